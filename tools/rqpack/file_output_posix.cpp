/*
 * Writes build output files through C stdio on Linux. CreateOutputFile turns the product's
 * Windows-form path into a Linux path, opens it for binary writing and hands the FILE to
 * PosixFileOutput, which writes, seeks and closes it. Any failure throws IOException with the
 * strerror text and the path as the caller gave it.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/common/errors.h"
#include "core/common/native_path_posix.h"
#include "core/common/text.h"
#include "file_output.h"

namespace Ravenquill::Tools {
namespace {

// errno is read at the throw, so this must be called right after the failing call, before anything
// else can change it.
[[noreturn]] void ThrowErrno(const std::wstring& path) {
    throw IOException(Text::FromUtf8(std::strerror(errno)) + L" : " + path);
}

class PosixFileOutput final : public FileOutput {
public:
    PosixFileOutput(std::FILE* file, std::wstring path) : file_(file), path_(std::move(path)) {}
    ~PosixFileOutput() override {
        if (file_ != nullptr) std::fclose(file_);
    }
    void Write(std::span<const std::byte> bytes) override {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ThrowErrno(path_);
    }
    void Seek(std::int64_t position) override {
        if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) ThrowErrno(path_);
    }
    void Close() override {
        // file_ is set to null before fclose, so the destructor cannot close the stream a second
        // time, even when fclose fails and this throws.
        std::FILE* file = std::exchange(file_, nullptr);
        if (file != nullptr && std::fclose(file) != 0) ThrowErrno(path_);
    }

private:
    std::FILE* file_;
    std::wstring path_;
};

}  // namespace

std::unique_ptr<FileOutput> CreateOutputFile(const std::wstring& path) {
    // A null character would end the narrow path early at c_str(), so another file than the one
    // named would be opened.
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    std::FILE* file = std::fopen(NativePath::ToPosixOrThrow(path).c_str(), "wb");
    if (file == nullptr) ThrowErrno(path);
    return std::make_unique<PosixFileOutput>(file, path);
}

}  // namespace Ravenquill::Tools

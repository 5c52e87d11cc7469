// File reading and writing for the native build: UTF-16 paths become UTF-8 file names.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "errors.h"
#include "file_read_stream.h"
#include "file_write.h"
#include "native_path_posix.h"
#include "posix_error.h"
#include "read_stream.h"
#include "text.h"

namespace Ravenquill {
namespace {

// Owns the FILE* and closes it once, in the destructor; copying is deleted so that no second copy
// closes it again.
class PosixFileStream final : public FileReadStream {
public:
    PosixFileStream(std::FILE* file, std::int64_t length) : FileReadStream(length), file_(file) {}
    ~PosixFileStream() override { std::fclose(file_); }
    PosixFileStream(const PosixFileStream&) = delete;
    PosixFileStream& operator=(const PosixFileStream&) = delete;

private:
    std::size_t ReadFromFile(std::span<std::byte> buffer) override {
        // A short read that still returns data comes back as is, and any error behind it shows on
        // the next call; ferror separates a failed read from end of file when nothing was read.
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
        if (n == 0 && std::ferror(file_)) throw IOException(Text::FromUtf8(std::strerror(errno)));
        return n;
    }
    void SeekFile(std::int64_t position) override {
        // fseeko takes an off_t, so positions past the range of long still work.
        if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0)
            throw IOException(Text::FromUtf8(std::strerror(errno)));
    }

    std::FILE* file_;
};

}  // namespace

// Maps errno onto the exception kinds, carrying the codes Windows gives the same failures (2, 3,
// 206), so callers can route both builds alike.
void ThrowPosixError(int error, const std::wstring& path) {
    std::wstring message = Text::FromUtf8(std::strerror(error)) + L" : " + path;
    switch (error) {
        case ENOENT:
            throw FileNotFoundException(std::move(message), 2);
        case ENOTDIR:
            throw DirectoryNotFoundException(std::move(message), 3);
        case EACCES:
        case EPERM:
            throw UnauthorizedAccessException(std::move(message));
        case ENAMETOOLONG:
            throw PathTooLongException(std::move(message), 206);
        default:
            throw IOException(std::move(message));
    }
}

std::unique_ptr<ReadStream> OpenFileForRead(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    std::FILE* file = std::fopen(NativePath::ToPosixOrThrow(path).c_str(), "rb");
    if (file == nullptr) ThrowPosixError(errno, path);
    // The length comes from seeking to the end. errno is saved first because fclose may change it.
    if (fseeko(file, 0, SEEK_END) != 0) {
        const int error = errno;
        std::fclose(file);
        ThrowPosixError(error, path);  // a directory lands here
    }
    const std::int64_t length = ftello(file);
    // Back to the start, so the file agrees with the stream's position of 0.
    fseeko(file, 0, SEEK_SET);
    return std::make_unique<PosixFileStream>(file, length);
}

// The sharing argument has no effect here.
void WriteAllBytes(const std::wstring& path, std::span<const std::byte> bytes, WriteSharing) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    struct Closer {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    // A file that cannot be created names a folder that is not there.
    auto fail = [&path](int error) { ThrowPosixError(error == ENOENT ? ENOTDIR : error, path); };
    // "wb" creates the file or truncates an existing one. In fail, ENOENT from any step is
    // reported as a missing folder.
    std::unique_ptr<std::FILE, Closer> file(std::fopen(NativePath::ToPosixOrThrow(path).c_str(), "wb"));
    if (!file) fail(errno);
    // With no bytes, nothing is written, so the file is only left empty.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) fail(errno);
    // Released before fclose so the Closer does not close it a second time; fclose also reports
    // failures in writing out buffered data.
    if (std::fclose(file.release()) != 0) fail(errno);
}

}  // namespace Ravenquill

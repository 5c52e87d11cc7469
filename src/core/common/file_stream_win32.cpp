/*
 * Reads and whole-file writes on Windows through handles opened with long-form paths.
 * OpenFileForRead takes the size once at open, and Win32FileStream then reads and seeks on the
 * handle it owns. WriteAllBytes replaces the file and writes it in full through WriteAll.
 */
#include <windows.h>

#include <algorithm>

#include "errors.h"
#include "file_read_stream.h"
#include "file_write.h"
#include "io_chunk.h"
#include "long_path.h"
#include "read_stream.h"
#include "unique_handle.h"
#include "win32_error.h"
#include "write_all_win32.h"

namespace Ravenquill {
namespace {

class Win32FileStream final : public FileReadStream {
public:
    Win32FileStream(UniqueFileHandle file, std::int64_t length) : FileReadStream(length), file_(std::move(file)) {}

private:
    std::size_t ReadFromFile(std::span<std::byte> buffer) override {
        // ReadFile takes a DWORD count, so one call reads at most MaxIoChunk bytes and a larger
        // buffer gets a partial read. An empty buffer skips the call and returns 0.
        const DWORD want = static_cast<DWORD>(std::min(buffer.size(), MaxIoChunk));
        DWORD got = 0;
        // The stream keeps no path, so errors name the failing call instead.
        if (want != 0 && !ReadFile(file_.get(), buffer.data(), want, &got, nullptr)) ThrowLastWin32Error(L"ReadFile");
        return got;
    }
    void SeekFile(std::int64_t position) override {
        LARGE_INTEGER to{};
        to.QuadPart = position;
        ThrowLastWin32ErrorIf(!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN), L"SetFilePointerEx");
    }

    UniqueFileHandle file_;
};

}  // namespace

std::unique_ptr<ReadStream> OpenFileForRead(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    // While the file is read, others may read it or delete and rename it, but may not write to it.
    UniqueFileHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) ThrowLastWin32Error(path);
    LARGE_INTEGER size{};
    ThrowLastWin32ErrorIf(!GetFileSizeEx(file.get(), &size), path);
    return std::make_unique<Win32FileStream>(std::move(file), size.QuadPart);
}

void WriteAllBytes(const std::wstring& path, std::span<const std::byte> bytes, WriteSharing sharing) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    // With AllowReaders, others may read the file while it is written; otherwise no one else may
    // open it. CREATE_ALWAYS truncates an existing file.
    const DWORD share = sharing == WriteSharing::AllowReaders ? FILE_SHARE_READ : 0;
    UniqueFileHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastWin32Error(path);
    WriteAll(file.get(), bytes, path);
}

}  // namespace Ravenquill

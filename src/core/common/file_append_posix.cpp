// Appending for the native build: O_APPEND puts every write at the end of the file, as the Windows
// build's append access does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors.h"
#include "file_append.h"
#include "native_path_posix.h"
#include "posix_error.h"

namespace Ravenquill {

// Holds the open descriptor, where -1 means none, and closes it when destroyed.
struct AppendFile::Handle {
    int Descriptor = -1;
    ~Handle() {
        if (Descriptor >= 0) ::close(Descriptor);
    }
};

AppendFile::AppendFile(const std::wstring& path) : path_(path) {
    // A POSIX path ends at its first null, so a later part would be silently dropped.
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    // Held at once, so a throwing fstat below still closes the descriptor.
    auto handle = std::make_unique<Handle>();
    handle->Descriptor =
        ::open(NativePath::ToPosixOrThrow(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // With O_CREAT a missing file is made, so ENOENT can only come from the path leading to it,
    // and is reported as ENOTDIR.
    if (handle->Descriptor < 0) ThrowPosixError(errno == ENOENT ? ENOTDIR : errno, path);
    struct stat status {};
    if (::fstat(handle->Descriptor, &status) != 0) ThrowPosixError(errno, path);
    // Read after the opening; with O_APPEND every later write lands after this size.
    wasEmpty_ = status.st_size == 0;
    handle_ = std::move(handle);
}

// Defaulted here, where Handle is complete, as unique_ptr needs for destroying it.
AppendFile::~AppendFile() = default;
AppendFile::AppendFile(AppendFile&&) noexcept = default;
AppendFile& AppendFile::operator=(AppendFile&&) noexcept = default;

void AppendFile::Append(std::span<const std::byte> bytes) {
    // A moved-from object has no handle.
    if (!handle_) throw ObjectDisposedException(path_);
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes after what it wrote.
        const ssize_t done = ::write(handle_->Descriptor, bytes.data() + written, bytes.size() - written);
        if (done < 0) {
            // Interrupted by a signal before writing anything: try again.
            if (errno == EINTR) continue;
            ThrowPosixError(errno, path_);
        }
        written += static_cast<std::size_t>(done);
    }
}

}  // namespace Ravenquill

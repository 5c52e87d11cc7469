// The native build's part of the file-system layer: what the portable code and its tests call.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "errors.h"
#include "file_system.h"
#include "file_system_platform.h"
#include "native_path_posix.h"
#include "path.h"
#include "posix_error.h"

namespace Ravenquill::FileSystem {
namespace {

// The Linux path of one that can name something here: not empty, no U+0000, on drive C:.
std::optional<std::string> Named(const std::wstring& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return std::nullopt;
    return NativePath::ToPosix(path);
}

}  // namespace

bool FileExists(const std::wstring& path) {
    const std::optional<std::string> named = Named(path);
    if (!named) return false;
    std::error_code error;
    const auto status = std::filesystem::status(*named, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool DirectoryExists(const std::wstring& path) {
    const std::optional<std::string> named = Named(path);
    if (!named) return false;
    std::error_code error;
    return std::filesystem::is_directory(*named, error);
}

namespace Detail {

bool CreateOneDirectory(const std::wstring& path) {
    if (mkdir(NativePath::ToPosixOrThrow(path).c_str(), 0777) == 0) return true;
    const int error = errno;
    if (error == EEXIST && DirectoryExists(path)) return false;
    // A folder that cannot be made lies below one that is not there or is a file.
    ThrowPosixError(error == ENOENT ? ENOTDIR : error, path);
}

}  // namespace Detail

std::uint64_t FreeBytesAvailable(const std::wstring& directory) {
    if (directory.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    struct statvfs info {};
    if (statvfs(NativePath::ToPosixOrThrow(directory).c_str(), &info) != 0) ThrowPosixError(errno, directory);
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::wstring TempDirectory() {
    std::wstring path = NativePath::FromPosix(std::filesystem::temp_directory_path().string());
    if (path.empty() || !Path::IsSeparator(path.back())) path += Path::Separator;
    return path;
}

}  // namespace Ravenquill::FileSystem

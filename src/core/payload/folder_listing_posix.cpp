/*
 * Lists every regular file below a folder on POSIX, giving each file's path relative to the root,
 * written with '\', and its size in bytes. Filesystem errors are mapped to a missing-folder,
 * access-denied or general I/O exception.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/common/errors.h"
#include "core/common/native_path_posix.h"
#include "core/common/text.h"
#include "folder_listing.h"

namespace Ravenquill::Core::PayloadDetail {
namespace {

[[noreturn]] void ThrowFileSystemError(const std::error_code& code, const std::wstring& path) {
    std::wstring message = Text::FromUtf8(code.message()) + L" : " + path;
    if (code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory)
        throw DirectoryNotFoundException(std::move(message), 3);
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted)
        throw UnauthorizedAccessException(std::move(message));
    throw IOException(std::move(message));
}

}  // namespace

std::vector<ListedFile> ListFilesBelow(const std::wstring& root) {
    namespace fs = std::filesystem;
    const std::optional<std::string> posixRoot = NativePath::ToPosix(root);
    // A root that cannot be turned into a POSIX path is reported as a missing folder.
    if (!posixRoot) ThrowFileSystemError(std::make_error_code(std::errc::no_such_file_or_directory), root);
    const fs::path rootPath(*posixRoot);
    std::vector<ListedFile> files;
    std::error_code error;
    fs::recursive_directory_iterator it(rootPath, fs::directory_options::none, error);
    if (error) ThrowFileSystemError(error, root);
    // increment reports through error instead of throwing; the check at the loop's top turns it
    // into an exception before the entry is used.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) ThrowFileSystemError(error, root);
        // The test follows links, so a link to a file is listed; with directory_options::none,
        // linked folders are not entered, and sockets and the like are skipped.
        if (!it->is_regular_file(error)) continue;
        std::wstring relative = Text::FromUtf8(it->path().lexically_relative(rootPath).generic_string());
        // Separators become '\', so "bin/tool" is listed as "bin\tool".
        std::replace(relative.begin(), relative.end(), L'/', L'\\');
        const auto size = it->file_size(error);
        if (error) ThrowFileSystemError(error, NativePath::FromPosix(it->path().string()));
        files.push_back(ListedFile{std::move(relative), static_cast<std::int64_t>(size)});
    }
    // Catches an error left by the increment that ended the loop, which the check inside the loop
    // never sees.
    if (error) ThrowFileSystemError(error, root);
    return files;
}

}  // namespace Ravenquill::Core::PayloadDetail

/*
 * Converts between the Windows paths the product uses and Linux paths, taking drive C: as the
 * Linux root. ToPosix strips a C: prefix and flips separators, and FromPosix flips them back and
 * puts C: before an absolute path. CurrentDirectory runs getcwd's result through FromPosix.
 */
#include "native_path_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "path.h"
#include "posix_error.h"
#include "text.h"

namespace Ravenquill::NativePath {

std::optional<std::string> ToPosix(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':') {
        // The drive letter is compared case-insensitively; any other drive names nothing here.
        if (Text::ToUpper(path[0]) != L'C') return std::nullopt;
        // "C:x" is relative to the current directory, which is always on C: here.
        path.remove_prefix(2);
        // A bare "C:" is the current directory itself.
        if (path.empty()) return ".";
    } else if (path.size() >= 2 && Path::IsSeparator(path[0]) && Path::IsSeparator(path[1])) {
        // A share path, one starting with two separators, has no Linux counterpart.
        return std::nullopt;
    }
    // For example, "C:\a\b" is "\a\b" once the prefix is gone, then "/a/b".
    std::string posix = Text::ToUtf8(path);
    for (char& c : posix)
        if (c == '\\') c = '/';
    return posix;
}

std::string ToPosixOrThrow(const std::wstring& path) {
    std::optional<std::string> posix = ToPosix(path);
    // ENOTDIR makes another drive or a share fail as a missing folder would.
    if (!posix) ThrowPosixError(ENOTDIR, path);
    return std::move(*posix);
}

std::wstring FromPosix(std::string_view path) {
    std::wstring windows = Text::FromUtf8(path);
    for (wchar_t& c : windows)
        if (c == L'/') c = L'\\';
    // Only absolute Linux paths gain "C:": "/a" becomes "C:\a", while "a/b" stays relative as
    // "a\b".
    if (!windows.empty() && windows.front() == L'\\') windows.insert(0, L"C:");
    return windows;
}

std::wstring CurrentDirectory() {
    struct Free {
        void operator()(char* text) const noexcept { std::free(text); }
    };
    // getcwd with a null buffer and size 0 allocates the buffer itself, which must be released
    // with free, hence the deleter.
    const std::unique_ptr<char, Free> current(getcwd(nullptr, 0));
    if (!current) ThrowPosixError(errno, L".");
    return FromPosix(current.get());
}

}  // namespace Ravenquill::NativePath

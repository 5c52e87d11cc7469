/*
 * Applies Windows path rules as plain text, so every build resolves paths alike. ResolveFullPath
 * builds one full path from a path and a current directory. SplitFullPath then separates the root,
 * and JoinResolvedLevels collapses "." and ".." and trims names. The other functions join, split
 * and trim text without touching the file system, except SameFullPath, which first makes both
 * paths full.
 */
#include "path.h"

#include <vector>

#include "errors.h"
#include "text.h"

namespace Ravenquill::Path {
namespace {

// Length of the root: "C:\", "\\server\share\", "\" or "/".
std::size_t RootLength(std::wstring_view p) noexcept {
    // A drive root is 3 long for "C:\", and 2 for a bare "C:" or "C:x".
    if (p.size() >= 2 && p[1] == L':') return (p.size() >= 3 && IsSeparator(p[2])) ? 3 : 2;
    if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        std::size_t i = 2;
        // The server and share names, with one separator after each: "\\srv\share\x" gives 12,
        // covering "\\srv\share\".
        for (int parts = 0; parts < 2 && i < p.size(); ++parts) {
            while (i < p.size() && !IsSeparator(p[i])) ++i;
            if (i < p.size()) ++i;
        }
        return i;
    }
    // A single leading separator is a root of length 1; anything else is relative and gives 0.
    return (!p.empty() && IsSeparator(p[0])) ? 1 : 0;
}

bool IsDriveLetter(wchar_t c) noexcept { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool StartsWithDrive(std::wstring_view p) noexcept { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == L':'; }

bool IsUnc(std::wstring_view p) noexcept { return p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1]); }

// A full path split into its root, written with '\' ("C:\" or "\\server\share\"), and the rest.
struct RootAndRest {
    std::wstring Root;
    std::wstring_view Rest;
};

// Expects a full path. When it is not UNC, the drive letter must be at index 0 and ':' at index 1.
RootAndRest SplitFullPath(std::wstring_view full) {
    if (IsUnc(full)) {
        // The server's and the share's names, each with the separators after it.
        std::size_t i = 2;
        std::wstring root = L"\\\\";
        for (int part = 0; part < 2 && i < full.size(); ++part) {
            const std::size_t start = i;
            while (i < full.size() && !IsSeparator(full[i])) ++i;
            root.append(full.substr(start, i - start));
            if (i < full.size()) root.push_back(L'\\');
            while (i < full.size() && IsSeparator(full[i])) ++i;
        }
        return {std::move(root), full.substr(i)};
    }
    // The root is always written as "X:\" whatever separator followed. The rest begins after the
    // third character, or is empty for a bare "C:".
    return {std::wstring{full[0], L':', L'\\'}, full.substr(std::min<std::size_t>(full.size(), 3))};
}

// The root followed by the levels after it, with "." and ".." resolved as GetFullPathNameW does.
std::wstring JoinResolvedLevels(std::wstring root, std::wstring_view rest) {
    // These are views into rest, so they stay valid only while the caller's text lives;
    // ResolveFullPath keeps it in its local variable full.
    std::vector<std::wstring_view> levels;
    bool endsWithSeparator = false;
    // The bound is <= so that the empty level after a final separator is still visited and can
    // mark the end.
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        std::wstring_view level = rest.substr(start, end - start);
        const bool last = end == rest.size();
        start = end + 1;
        if (level == L"..") {
            // A ".." at the root is dropped, so the result never climbs above the root.
            if (!levels.empty()) levels.pop_back();
        } else if (level != L"." && !level.empty()) {
            // Windows drops one dot ending a folder's name on the way, and every dot and blank
            // ending the last name.
            if (!last && level.back() == L'.') level.remove_suffix(1);
            // When the name is all dots and blanks, npos + 1 wraps to 0, so the name becomes empty
            // and is dropped.
            if (last) level = level.substr(0, level.find_last_not_of(L". ") + 1);
            if (!level.empty()) levels.push_back(level);
        }
        // A separator ending the path stays, as does the one before a last name of dots and blanks
        // alone; a final "." or ".." leaves none.
        if (last) endsWithSeparator = level.empty();
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) root.push_back(L'\\');
        root.append(levels[i]);
    }
    // Nothing is added when only the root is left, since the root already ends with '\': "C:\..\"
    // gives "C:\", not "C:\\".
    if (endsWithSeparator && !levels.empty()) root.push_back(L'\\');
    return root;
}

}  // namespace

bool IsFullyQualified(std::wstring_view path) noexcept {
    // "\\s" passes, but "\\\" does not; "C:" alone and "C:x" fail the drive test.
    return (path.size() >= 3 && StartsWithDrive(path) && IsSeparator(path[2])) ||
           (IsUnc(path) && path.size() >= 3 && !IsSeparator(path[2]));
}

std::wstring ResolveFullPath(std::wstring_view path, std::wstring_view currentDirectory) {
    // The null-character check runs before the empty check; both run before the current directory
    // is examined.
    if (path.find(L'\0') != std::wstring_view::npos) throw ArgumentException(L"Null character in path.");
    if (path.empty()) throw ArgumentException(L"The path is empty.");
    // The current directory must be full so that SplitFullPath can find its root.
    if (!IsFullyQualified(currentDirectory)) throw ArgumentException(L"The current directory is not a full path.");
    std::wstring full;
    // A UNC path is taken as given, even an incomplete one, and so is any fully qualified path.
    if (IsUnc(path) || IsFullyQualified(path)) {
        full = path;
    } else if (StartsWithDrive(path)) {
        // "C:x" goes on from the current directory when that is on drive C:, else from C:'s root.
        const bool sameDrive =
            StartsWithDrive(currentDirectory) && Text::ToUpper(currentDirectory[0]) == Text::ToUpper(path[0]);
        // With the current directory "C:\w", "c:x" gives "C:\w\x", while "D:x" gives "D:\x".
        full = sameDrive ? std::wstring(currentDirectory) : std::wstring{path[0], L':'};
        full.push_back(L'\\');
        full.append(path.substr(2));
    } else if (IsSeparator(path[0])) {
        // With the current directory "\\srv\share\w", "\x" gives "\\srv\share\x"; substr(1) skips
        // the path's own separator.
        full = SplitFullPath(currentDirectory).Root;
        full.append(path.substr(1));
    } else {
        // A current directory ending in '\' yields a doubled separator. JoinResolvedLevels reads
        // it as an empty level and drops it, so "C:\" and "a" give "C:\a".
        full = std::wstring(currentDirectory) + L'\\';
        full.append(path);
    }
    auto [root, rest] = SplitFullPath(full);
    return JoinResolvedLevels(std::move(root), rest);
}

bool IsPathRooted(std::wstring_view path) noexcept {
    // Also true for "C:x", which still depends on the current directory, unlike IsFullyQualified.
    return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

std::wstring_view GetPathRoot(std::wstring_view path) noexcept { return path.substr(0, RootLength(path)); }

std::wstring Combine(std::wstring_view first, std::wstring_view second) {
    if (second.empty()) return std::wstring(first);
    // A rooted second part replaces the first, so Combine("a", "\b") gives "\b".
    if (first.empty() || IsPathRooted(second)) return std::wstring(second);
    std::wstring out(first);
    // No separator is added after a drive, so Combine("C:", "x") gives "C:x".
    if (!IsSeparator(out.back()) && out.back() != L':') out.push_back(Separator);
    out.append(second);
    return out;
}

std::wstring Combine(std::wstring_view first, std::wstring_view second, std::wstring_view third) {
    return Combine(Combine(first, second), third);
}

std::wstring_view GetFileName(std::wstring_view path) noexcept {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]) || (i - 1 == 1 && path[1] == L':')) return path.substr(i);
    return path;
}

std::wstring GetDirectoryName(std::wstring_view path) {
    const std::size_t root = RootLength(path);
    // Empty text, or a root alone, has no directory.
    if (path.size() <= root) return {};
    // Steps back over the last name, then over the separators before it, never into the root. For
    // example, "C:\a\\b" gives "C:\a" and "C:\a" gives "C:\".
    std::size_t i = path.size();
    while (i > root && !IsSeparator(path[i - 1])) --i;
    std::size_t end = i;
    while (end > root && IsSeparator(path[end - 1])) --end;
    return std::wstring(path.substr(0, end));
}

std::wstring_view TrimEndingSeparators(std::wstring_view path) noexcept {
    const std::size_t root = RootLength(path);
    while (path.size() > root && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

std::wstring_view WithoutEndingSeparators(std::wstring_view path) noexcept {
    while (!path.empty() && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

std::wstring_view WithoutEndingBackslashes(std::wstring_view path) noexcept {
    while (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    return path;
}

bool SameFullPath(std::wstring_view a, std::wstring_view b) noexcept {
    // An empty path would be taken for the current folder.
    if (a.empty() || b.empty()) return false;
    try {
        // GetFullPath can throw, for example ArgumentException on a null character. Any exception
        // becomes false, which keeps the function noexcept.
        return Text::EqualsIgnoreCase(TrimEndingSeparators(GetFullPath(a)), TrimEndingSeparators(GetFullPath(b)));
    } catch (...) {
        return false;
    }
}

}  // namespace Ravenquill::Path

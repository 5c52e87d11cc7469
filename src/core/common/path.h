#pragma once
// Path text helpers, by Windows' rules in every build. Both '\' and '/' are read as separators;
// '\' is the one written. (The native build's machine is a Windows machine whose one drive, C:, is
// the Linux root: native_path_posix.h.)
#include <string>
#include <string_view>

namespace Ravenquill::Path {

inline constexpr wchar_t Separator = L'\\';

constexpr bool IsSeparator(wchar_t c) noexcept { return c == L'\\' || c == L'/'; }

// Joins with one separator; an absolute second part replaces the first.
std::wstring Combine(std::wstring_view first, std::wstring_view second);
std::wstring Combine(std::wstring_view first, std::wstring_view second, std::wstring_view third);
// Text after the last separator.
std::wstring_view GetFileName(std::wstring_view path) noexcept;
// Text before the last separator (root kept); empty when there is none or path is a root.
std::wstring GetDirectoryName(std::wstring_view path);
bool IsPathRooted(std::wstring_view path) noexcept;
// A full path that depends on no current directory or drive: "C:\..." or "\\server\share...".
bool IsFullyQualified(std::wstring_view path) noexcept;
// The root the path starts with: "C:\", "C:", "\\server\share\", "\" or "/"; empty when relative.
std::wstring_view GetPathRoot(std::wstring_view path) noexcept;
// Absolute, with "." and ".." resolved and separators normalised (GetFullPathNameW on Windows).
std::wstring GetFullPath(std::wstring_view path);
// GetFullPathNameW's rules as text, against the given full current directory: '/' is read as '\'
// and repeated separators as one; "." and ".." are resolved and never lead above the root; "\x"
// takes the current directory's root; "C:x" is relative to the current directory when that is on
// drive C:, else to "C:\"; a "\\server\share\" root is kept whole. Each level but the last loses
// one ending dot, the last loses every ending dot and blank, as Windows drops them; a separator at
// the end is kept. Device names and "\\?\" paths are not modelled. An empty path, or one holding
// U+0000, fails with ArgumentException.
std::wstring ResolveFullPath(std::wstring_view path, std::wstring_view currentDirectory);
// The path without the separators it ends with; a root keeps its own ("C:\", "\", "/").
std::wstring_view TrimEndingSeparators(std::wstring_view path) noexcept;
// The path without any separator it ends with, a root's included ("C:\" gives "C:", "\" gives
// ""): the text to compare with, or to join a separator and a name to, never a path to open.
std::wstring_view WithoutEndingSeparators(std::wstring_view path) noexcept;
// The same with '\' alone taken for a separator, for texts in which the system writes only '\'
// (a PATH entry, a folder kept in the registry or a record) and a final '/' is part of the text.
std::wstring_view WithoutEndingBackslashes(std::wstring_view path) noexcept;

// Whether two paths name one file or folder by their text: equal ignoring case once both are made
// full and trailing separators are dropped. False when either is empty or cannot be made full.
bool SameFullPath(std::wstring_view a, std::wstring_view b) noexcept;

}  // namespace Ravenquill::Path

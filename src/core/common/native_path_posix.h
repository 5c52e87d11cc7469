#pragma once
// The native build's machine is a Windows machine whose one drive, C:, is the Linux root. The
// product speaks Windows paths in every build; the native file layer turns them into Linux paths at
// its edge and turns the paths it gives back into Windows ones:
//   "C:\a\b", "\a\b" and "/a/b"  ->  "/a/b"        relative "a\b" and "C:a\b"  ->  "a/b"
//   "/a/b"  ->  "C:\a\b"                            relative "a/b"  ->  "a\b"
// Another drive and a "\\server\share" path name nothing on this machine: a missing folder.
#include <optional>
#include <string>
#include <string_view>

namespace Ravenquill::NativePath {

// The Linux path of a Windows one; none for another drive or a share.
std::optional<std::string> ToPosix(std::wstring_view path);
// The same, failing as a missing folder does (DirectoryNotFoundException) where it names none.
std::string ToPosixOrThrow(const std::wstring& path);
// The Windows path of a Linux one.
std::wstring FromPosix(std::string_view path);
// The process's current directory as a Windows path.
std::wstring CurrentDirectory();

}  // namespace Ravenquill::NativePath

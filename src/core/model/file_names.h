#pragma once
// What Windows can hold as one file or folder name, in one place: the payload's paths (checked by
// rqpack when an installer is built and by the installer before it writes anything), the
// installer's own names (links, the Start-menu folder, the log file, the user's data folder, the
// manifest's placeholders), the product id and the installation folder all ask here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Ravenquill::Core::FileNames {

// The most UTF-16 units that one name may hold.
inline constexpr std::size_t MaxNameLength = 255;

// Why a text cannot be one name on Windows.
enum class NameFault {
    Empty,               // "", "." or "..": no name, or a step to this folder or its parent
    RefusedCharacter,    // a control character or one of \ / : * ? " < > |
    TrailingDotOrBlank,  // the system strips it, naming another file
    DeviceName,          // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension, any case
    TooLong,             // more than MaxNameLength UTF-16 units
    NotUnicode,          // an unpaired surrogate (a name from a Linux folder: bytes that are not UTF-8)
};

// A character no name may hold: a control character (C0, DEL or C1) or one of \ / : * ? " < > |.
bool IsRefused(wchar_t c) noexcept;

// The text with each refused character replaced by '_', so that it stays one name inside the
// folder it is joined to.
std::wstring ReplaceRefused(std::wstring_view text);

// The first fault that keeps the text from being one name, in the order of NameFault; none for a
// name Windows holds as it is.
std::optional<NameFault> FindNameFault(std::wstring_view name) noexcept;

// True when the text can stand as one name of its own in any folder (FindNameFault finds nothing).
bool IsSingleName(std::wstring_view name) noexcept;

// True for a name the system takes for a device whatever folder it is in ("CON", "nul.txt",
// "Com1.tar.gz", "LPT9 .log").
bool IsDeviceName(std::wstring_view name) noexcept;

// The text made one name by the one rule every name of the manifest goes through: refused
// characters become '_', white space goes from both ends and dots and blanks from the end, a
// device name gets a '_' after its first part, and a name longer than the limit is cut (never
// between the halves of a surrogate pair). A text that leaves nothing (empty, ".", "..") gives the
// fallback, itself made one name the same way, or "_". The result always passes IsSingleName.
std::wstring ToSingleName(std::wstring_view text, std::wstring_view fallback = L"_");

// A level of a relative path and what is wrong with it.
struct PathFault {
    std::wstring Level;
    NameFault Fault;
    bool operator==(const PathFault&) const = default;
};

// The first level of a relative path ('\' or '/' between the levels) that Windows cannot hold as a
// name; none when every level is one.
std::optional<PathFault> FindPathFault(std::wstring_view relativePath);

// The levels of a folder's path, which the system joins and makes: the drive ("C:") or the share
// ("\\server\share") at its start, empty levels, "." and ".." are steps it resolves; every other
// level must be one name. The first that is none, or none when all are.
std::optional<PathFault> FindFolderPathFault(std::wstring_view path);

// What the fault is, in the system's (Russian) words, for the installer's messages.
std::wstring_view FaultText(NameFault fault) noexcept;

// Letter case folded and the dots and blanks at the end dropped: two names with one key are one
// file on Windows ("Notes", "NOTES.", "notes ").
std::wstring NameKey(std::wstring_view name);

}  // namespace Ravenquill::Core::FileNames

#pragma once
// What one file or folder name may hold on Windows, in one place: the installer's names (links,
// the Start-menu folder, the log file, the user's data folder) and the checks of a product id and
// a product name all ask here.
#include <string>
#include <string_view>

namespace Ravenquill::Core::FileNames {

// A character no name may hold: a control character (C0, DEL or C1) or one of \ / : * ? " < > |.
bool IsRefused(wchar_t c) noexcept;

// The text with each refused character replaced by '_', so that it stays one name inside the
// folder it is joined to.
std::wstring ReplaceRefused(std::wstring_view text);

// True when the text can stand as one name of its own in any folder: not empty, no refused
// character, not "." or "..", not ending in a dot or a space (which the system would strip,
// naming another file).
bool IsSingleName(std::wstring_view name) noexcept;

}  // namespace Ravenquill::Core::FileNames

#pragma once
// The pure rules of installing and uninstalling: which paths lie inside the install directory, the
// order in which directories are removed, and the text of durations (component membership is
// ComponentOwnership's, the text of sizes InstallEngine::FormatSize). No file system access, so
// they are tested natively as well.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/file_names.h"
#include "core/model/install_manifest.h"

namespace Ravenquill::Core::InstallRules {

// True when the full path lies strictly inside the directory (a full path too): the path begins,
// ignoring case, with the directory without trailing separators followed by a separator. A sibling
// whose name merely begins with the directory's name is outside.
bool IsInside(std::wstring_view fullPath, std::wstring_view directory) noexcept;

// The part of the full path below the directory, with '\' separators; none when the path does not
// lie strictly inside it.
std::optional<std::wstring> RelativeInside(std::wstring_view fullPath, std::wstring_view directory);

// A relative record path that stays inside the directory it is joined to: not rooted, no drive, no
// "." or ".." step, no empty step.
bool IsSafeRelativePath(std::wstring_view relative) noexcept;

// The directories in removal order: longest text first, equal lengths in their list order.
std::vector<std::wstring> RemovalOrder(std::vector<std::wstring> directories);

// Seconds with exactly one decimal, rounded half away from zero, in the user's number format.
std::wstring FormatSeconds(double seconds);

// The most UTF-16 units that one component of a path may hold.
inline constexpr std::size_t MaxNameLength = FileNames::MaxNameLength;

// The name under which a file is kept aside: the file's own name followed by the suffix, the name
// cut short (never between the two halves of a surrogate pair) so that the whole stays within
// MaxNameLength. The suffix must itself be shorter than that.
std::wstring AsideName(std::wstring_view name, std::wstring_view suffix);

}  // namespace Ravenquill::Core::InstallRules

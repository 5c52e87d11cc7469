#pragma once
// The payload's paths against what Windows can hold, by one rule for the packing tool and the
// installer (a zip or folder payload reaches the installer without the build's check): every level
// must be one name (FileNames::FindNameFault), no two paths may name one file, and none may take a
// name the installer writes itself. A payload that breaks the rule would install with files lost or
// fail half-way, so it is refused before anything is written. The messages here are the
// installer's (Russian); the packing tool words its own.
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/model/file_names.h"

namespace Ravenquill::Core::PayloadNames {

// The first pair of paths (in list order of the later one) that name one file on Windows, or a
// file and a folder of one name: names are one when equal after letter case is folded and the dots
// and blanks at their end are dropped (FileNames::NameKey): "Readme.txt" and "README.TXT",
// "notes" and "notes." and "notes ", "docs\a.txt" and "Docs\A.TXT", "bin" and "BIN\tool.exe". '/'
// reads as '\'. None when every path names a file of its own.
std::optional<std::pair<std::wstring, std::wstring>> FindClash(std::span<const std::wstring> paths);

// The first path that puts something where the installer writes its own: a folder named
// "uninstall.exe" at the top, or anything named ".ravenquill" (the folder of the installation's
// record) at the top. (A file "uninstall.exe" is replaced by the installer's own and kept aside.)
std::optional<std::wstring> FindInstallerName(std::span<const std::wstring> paths);

// The installer's messages for such a pair, such a path and a level Windows cannot hold.
std::wstring ClashMessage(const std::pair<std::wstring, std::wstring>& clash);
std::wstring InstallerNameMessage(const std::wstring& path);
std::wstring FaultMessage(const std::wstring& path, const FileNames::PathFault& fault);

// The first of the three refusals above that the paths meet, as the installer's message; a "." or
// ".." step or an empty level is left to the check of where each entry is written.
std::optional<std::wstring> FindRefusal(std::span<const std::wstring> paths);

}  // namespace Ravenquill::Core::PayloadNames

#pragma once
// A payload folder as the build reads it, for packing and for the check alike. Every name a Linux
// folder can hold is listed without failing: what Windows cannot hold (FileNames::FindNameFault,
// a '\' inside a name, bytes that are not UTF-8) is told as a problem that names the path, and so
// is every link that is not a link to a file inside the folder, and anything that is neither a file
// nor a folder.
//
// Links: a link to a file inside the payload folder is packed as that file, under the link's own
// name. A link that leads nowhere, out of the folder (the build machine's own files would be
// shipped) or to a folder is refused.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/model/file_names.h"

namespace Ravenquill::Tools {

struct FolderFile {
    std::filesystem::path Source;  // the file (or the link to it) to read
    std::wstring PackagePath;      // '\' between the levels
    std::int64_t Length = 0;
};

struct PayloadFolder {
    std::vector<FolderFile> Files;           // sorted by their package paths' UTF-8 bytes
    std::vector<std::wstring> Problems;      // in path order, each naming its path
    std::vector<std::wstring> EmptyFolders;  // holding no file at any depth, each only where its parent holds one
};

// The folder's files and problems. A folder that cannot be listed fails as the file system does.
PayloadFolder ReadPayloadFolder(const std::wstring& folder);

// The packing tool's wording of what keeps a path off Windows: two names of one file, or a name
// the installer writes itself (PayloadNames), or a level that is no name; English, as the build's
// messages are. Each tells what to rename.
std::wstring ClashText(const std::pair<std::wstring, std::wstring>& clash);
std::wstring InstallerNameText(const std::wstring& path);
std::wstring NameFaultText(const std::wstring& path, const Core::FileNames::PathFault& fault);

// Every refusal of the payload's paths (PayloadNames' rule) in the packing tool's words: each path
// that Windows cannot hold, then a name of the installer's own, then the first clash.
std::vector<std::wstring> PathRefusals(const std::vector<std::wstring>& paths);

}  // namespace Ravenquill::Tools

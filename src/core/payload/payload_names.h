#pragma once
// Windows compares file names without regard to letter case: two payload paths that differ only
// in case are one file there, and a file named like another entry's folder cannot be made at all.
// Such a payload would install with one of the files silently lost, so the packing tool and the
// installer both refuse it, with this one rule.
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace Ravenquill::Core::PayloadNames {

// The first pair of paths (in list order of the later one) that name one file on Windows, or a
// file and a folder of one name: "Readme.txt" and "README.TXT", "docs\a.txt" and "Docs\A.TXT",
// "bin" and "BIN\tool.exe". '/' reads as '\'. None when every path names a file of its own.
std::optional<std::pair<std::wstring, std::wstring>> FindClash(std::span<const std::wstring> paths);

// The installer's and the packing tool's message for such a pair.
std::wstring ClashMessage(const std::pair<std::wstring, std::wstring>& clash);

}  // namespace Ravenquill::Core::PayloadNames

#include "core/common/native_path_posix.h"
#include "core/common/text.h"
#include "fs_path.h"

namespace Ravenquill::Tools {

// The product's Windows form ("C:\a\b") and a publisher's Linux path ("/a/b") both name "/a/b".
std::filesystem::path ToFsPath(const std::wstring& path) {
    return std::filesystem::path(NativePath::ToPosix(path).value_or(Text::ToUtf8(path)));
}

// Told to a publisher on Linux, so in Linux form.
std::wstring FromFsPath(const std::filesystem::path& path) { return Text::FromUtf8(path.string()); }

}  // namespace Ravenquill::Tools

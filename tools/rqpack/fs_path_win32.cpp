/*
 * On Windows, the wide text is the filesystem path's native form, so it passes both ways
 * unchanged.
 */
#include "fs_path.h"

namespace Ravenquill::Tools {

std::filesystem::path ToFsPath(const std::wstring& path) { return std::filesystem::path(path); }

std::wstring FromFsPath(const std::filesystem::path& path) { return path.wstring(); }

}  // namespace Ravenquill::Tools

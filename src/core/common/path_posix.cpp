#include "native_path_posix.h"
#include "path.h"

namespace Ravenquill::Path {

// The native machine's current directory is on its one drive, C:, as every path it holds.
std::wstring GetFullPath(std::wstring_view path) { return ResolveFullPath(path, NativePath::CurrentDirectory()); }

}  // namespace Ravenquill::Path

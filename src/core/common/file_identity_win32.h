#pragma once
// The identity of an open file or folder as the system reports it (file_identity.h). Windows
// builds only.
#include <windows.h>

#include <optional>

#include "file_identity.h"

namespace Ravenquill::FileSystem {

// None when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file);
// The same, and none as well when the handle is not a folder's.
std::optional<FileIdentity> IdentityOfOpenFolder(HANDLE folder);

}  // namespace Ravenquill::FileSystem

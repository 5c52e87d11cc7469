#pragma once
// The identity of an open file, shared by the uninstaller's and the helper's sides of the
// self-deletion. Windows builds only.
#include <windows.h>

#include <optional>

#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

// None when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file);

}  // namespace Ravenquill::Core::SelfDelete

// The native build never runs from an installation: there is no uninstaller to delete, and no
// helper to be.
#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

void Schedule(const FoundInstallation&) {}

int RunHelper() noexcept { return 1; }

}  // namespace Ravenquill::Core::SelfDelete

/*
 * Picks the host that the program asks for its executable path and resources. A replacement
 * installed in the shared slot wins; otherwise it is this machine's own host.
 */
#include "host.h"

#include "path.h"

namespace Ravenquill {
const HostEnvironment*& Detail::ReplacedHost() noexcept {
    // A function-local static, so the slot exists on first use, even when a ScopedHost is built
    // during static initialisation.
    static const HostEnvironment* replaced = nullptr;
    return replaced;
}

const HostEnvironment& Host() {
    const HostEnvironment* replaced = Detail::ReplacedHost();
    return replaced != nullptr ? *replaced : HostEnvironment::ThisMachine();
}

// Empty when the host could not report its path, since GetDirectoryName of empty text is empty.
std::wstring ExecutableDirectory() { return Path::GetDirectoryName(Host().ExecutablePath()); }

}  // namespace Ravenquill

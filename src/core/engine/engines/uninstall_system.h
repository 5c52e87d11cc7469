#pragma once
// What the uninstaller asks of the machine besides what both engines ask (EngineSystem): the
// record, links and folder identities, and the product's uninstall entries. The engine's rules sit
// on top of it; tests put a recording or failing stand-in underneath.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/model/install_record.h"
#include "engine_system.h"

namespace Ravenquill::Core {

class UninstallSystem : public EngineSystem {
public:
    // The installation's record in the folder (InstallRecord::Read): none when there is none; a
    // record that is there but cannot be read fails with the platform's error.
    virtual std::optional<InstallRecord> ReadRecord(const std::wstring& folder) = 0;
    // True when both paths name one existing folder, however differently they spell it (a short
    // name, another route to the same volume).
    virtual bool IsSameDirectory(const std::wstring& a, const std::wstring& b) = 0;

    virtual bool UninstallEntryExists(const std::wstring& productId, bool machine) = 0;
    // The install location of a registered installation of the product.
    virtual std::optional<std::wstring> FindInstalledLocation(const std::wstring& productId) = 0;

    // The machine itself; natively one that finds nothing and refuses every change.
    static std::shared_ptr<UninstallSystem> ThisMachine();
};

}  // namespace Ravenquill::Core

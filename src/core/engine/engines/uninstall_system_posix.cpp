// The native build has no installation to remove: its tests drive the engine through stand-ins.
#include "engine_system_posix.h"
#include "uninstall_system.h"

namespace Ravenquill::Core {
namespace {

class UninstallSystemOfNoMachine final : public EngineSystemOfNoMachine<UninstallSystem> {
public:
    std::optional<InstallRecord> ReadRecord(const std::wstring&) override { return std::nullopt; }
    bool IsSameDirectory(const std::wstring&, const std::wstring&) override { return false; }
    bool UninstallEntryExists(const std::wstring&, bool) override { return false; }
    std::optional<std::wstring> FindInstalledLocation(const std::wstring&) override { return std::nullopt; }
};

}  // namespace

std::shared_ptr<UninstallSystem> UninstallSystem::ThisMachine() {
    static const auto machine = std::make_shared<UninstallSystemOfNoMachine>();
    return machine;
}

}  // namespace Ravenquill::Core

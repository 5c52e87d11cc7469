#pragma once
// The uninstall engine's seam over a FakeMachine: the record in a folder, which spellings name one
// folder, and the product's uninstall entries; what it removes is in the machine's call log.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/engine/engines/uninstall_system.h"
#include "fake_engine_system.h"
#include "fake_machine.h"

namespace Ravenquill::Core::Testing {

class FakeUninstallSystem final : public FakeEngineSystem<UninstallSystem> {
public:
    explicit FakeUninstallSystem(std::shared_ptr<FakeMachine> machine) : FakeEngineSystem(std::move(machine)) {}

    std::optional<InstallRecord> ReadRecord(const std::wstring& folder) override { return ReadRecordIn(folder); }

    bool IsSameDirectory(const std::wstring& a, const std::wstring& b) override {
        const std::wstring first = FolderNamed(a);
        return first == FolderNamed(b) && DirectoryExists(first);
    }

    bool UninstallEntryExists(const std::wstring& productId, bool machine) override {
        return machine_->Entry(productId, machine) != nullptr;
    }
    // The machine's entry, else the user's, as the registry's search goes.
    std::optional<std::wstring> FindInstalledLocation(const std::wstring& productId) override {
        if (std::optional<std::wstring> location = InstalledLocationIn(productId, true)) return location;
        return InstalledLocationIn(productId, false);
    }

private:
    std::wstring FolderNamed(const std::wstring& spelling) const {
        const std::wstring key = FakeMachine::Key(spelling);
        const auto other = machine_->OtherSpellings.find(key);
        return other == machine_->OtherSpellings.end() ? key : FakeMachine::Key(other->second);
    }
};

}  // namespace Ravenquill::Core::Testing

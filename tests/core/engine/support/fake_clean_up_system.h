#pragma once
// The clean-up helper's seam over a FakeMachine: the uninstaller has ended, the product is free,
// and a file's identity is its bytes, so that the helper deletes the uninstaller that ran and no
// other file in its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/engine/engines/self_delete.h"
#include "core/model/install_record.h"
#include "fake_machine.h"

namespace Ravenquill::Core::Testing {

class FakeCleanUpSystem final : public SelfDelete::CleanUpSystem {
public:
    explicit FakeCleanUpSystem(std::shared_ptr<FakeMachine> machine) : machine_(std::move(machine)) {}

    // The identity of the file at the path as the helper would be told it; none when there is none.
    static std::optional<FileSystem::FileIdentity> IdentityOf(const FakeMachine& machine, const std::wstring& path) {
        const std::optional<std::string> content = machine.Content(path);
        if (!content) return std::nullopt;
        return FileSystem::FileIdentity{1, std::hash<std::string>{}(*content), 0, content->size()};
    }

    bool WaitForProcessEnd(std::uint32_t, std::uint64_t, std::chrono::milliseconds) override { return true; }
    bool LockProduct(const std::wstring&, bool, std::chrono::milliseconds) override { return true; }
    bool RecordExists(const std::wstring& folder) override { return machine_->HasFile(InstallRecord::PathFor(folder)); }
    bool DeleteIfSameFile(const std::wstring& path, const FileSystem::FileIdentity& identity) override {
        if (IdentityOf(*machine_, path) != identity || machine_->InUse.contains(FakeMachine::Key(path))) return false;
        machine_->Now.Files.erase(FakeMachine::Key(path));
        machine_->Now.ReadOnly.erase(FakeMachine::Key(path));
        return true;
    }
    bool RemoveEmptyFolder(const std::wstring& path) override {
        if (!machine_->HasFolder(path) || machine_->HoldsAnything(path)) return false;
        machine_->Now.Directories.erase(FakeMachine::Key(path));
        return true;
    }

private:
    std::shared_ptr<FakeMachine> machine_;
};

}  // namespace Ravenquill::Core::Testing

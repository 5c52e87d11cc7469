/*
 * Decorates the services of this machine: two answers are made here and every other call goes
 * unchanged to a single instance of ThisMachine() that is held from construction, with arguments
 * taken by value moved on.
 */
#pragma once
// The engines of this machine as a user without administrator rights meets them: the test platform
// always runs elevated, so this answers the rights and the write probe as such a user gets them and
// hands everything else to EngineServices::ThisMachine().
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/engine/engines/engine_services.h"
#include "core/engine/platform/elevation.h"

namespace Ravenquill::Testing {

class EngineServicesWithoutRights final : public Core::EngineServices {
public:
    // Answers false whatever the process's real token holds, so code under test takes the path
    // meant for a standard user.
    bool IsAdministrator() override { return false; }
    // Elevation is needed exactly when IsWritableTarget returns false for the folder; this probe
    // neither records the folder nor asks the wrapped services.
    bool RequiresElevation(const std::wstring& installDir) override {
        return !Core::Elevation::IsWritableTarget(installDir);
    }

    Core::PayloadSummary LoadPayloadSummary(const Core::InstallManifest& manifest) override {
        return machine_->LoadPayloadSummary(manifest);
    }
    std::optional<Core::UninstallRegistry::InstalledEntry> FindInstalled(const std::wstring& productId) override {
        return machine_->FindInstalled(productId);
    }
    Core::EarlierInstallations FindEarlierInstallations(const std::wstring& productId) override {
        return machine_->FindEarlierInstallations(productId);
    }
    std::optional<Core::FoundInstallation> FindInstallation(const Core::InstallManifest& manifest,
                                                            const std::optional<std::wstring>& explicitDir) override {
        return machine_->FindInstallation(manifest, explicitDir);
    }
    std::unique_ptr<Core::ElevatedCopy> RelaunchElevated(std::span<const std::wstring> arguments) override {
        return machine_->RelaunchElevated(arguments);
    }
    bool IsProductBusy(const std::wstring& productId, bool perMachine) override {
        return machine_->IsProductBusy(productId, perMachine);
    }
    Core::InstallRecord Install(const Core::InstallOptions& options, const Core::EngineEvents& events,
                                Core::InstallEngine::LockHandler onFileLocked, CancellationToken token) override {
        // The handler and the token are moved on because this object keeps no copy of either; the
        // engine's result comes back as it is.
        return machine_->Install(options, events, std::move(onFileLocked), std::move(token));
    }
    std::optional<Core::FoundInstallation> Uninstall(const Core::InstallManifest& manifest,
                                                     const std::optional<std::wstring>& explicitDir, bool keepUserData,
                                                     const Core::EngineEvents& events,
                                                     CancellationToken token) override {
        // Whatever the wrapped removal returns, including an empty optional, is handed back
        // unchanged.
        return machine_->Uninstall(manifest, explicitDir, keepUserData, events, std::move(token));
    }
    void ScheduleSelfDelete(const Core::FoundInstallation& found) override { machine_->ScheduleSelfDelete(found); }
    std::vector<Core::LockingProcess> FindProcessesInDirectory(const std::wstring& directory) override {
        return machine_->FindProcessesInDirectory(directory);
    }
    std::vector<Core::LockingProcess> CloseProcesses(std::vector<Core::LockingProcess> processes,
                                                     CancellationToken token) override {
        return machine_->CloseProcesses(std::move(processes), std::move(token));
    }

private:
    // Made once per object when it is built, so every forwarded call reaches the same instance and
    // shares whatever state it keeps.
    std::shared_ptr<Core::EngineServices> machine_ = Core::EngineServices::ThisMachine();
};

}  // namespace Ravenquill::Testing

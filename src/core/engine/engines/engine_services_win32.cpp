// The engines, the elevation and the lookups of this machine.
#include <optional>
#include <utility>

#include "core/engine/platform/elevation.h"
#include "core/engine/platform/file_lock_service.h"
#include "core/engine/platform/product_lock.h"
#include "engine_services.h"
#include "self_delete.h"

namespace Ravenquill::Core {
namespace {

class ElevatedProcessCopy final : public ElevatedCopy {
public:
    explicit ElevatedProcessCopy(Elevation::ElevatedProcess process) : process_(std::move(process)) {}
    std::uint32_t WaitForExit() override { return process_.WaitForExit(); }

private:
    Elevation::ElevatedProcess process_;
};

// The product's lock for a whole run, taken on the thread that runs it (a mutex belongs to its
// thread): at once when it is free, else after a log line and a bounded wait.
ProductLock HoldProduct(const std::wstring& productId, const std::wstring& productName, bool perMachine,
                        const EngineEvents& events, const CancellationToken& token) {
    if (std::optional<ProductLock> lock = ProductLock::Acquire(productId, perMachine, {}, token))
        return std::move(*lock);
    if (events.Log) events.Log(L"Ожидание завершения другой установки или удаления «" + productName + L"»…");
    if (std::optional<ProductLock> lock = ProductLock::Acquire(productId, perMachine, ProductLock::RunWait, token))
        return std::move(*lock);
    throw ProductBusyException(productName);
}

class EngineServicesOfThisMachine final : public EngineServices {
public:
    PayloadSummary LoadPayloadSummary(const InstallManifest& manifest) override {
        return PayloadSummary::Load(manifest);
    }

    std::optional<UninstallRegistry::InstalledEntry> FindInstalled(const std::wstring& productId) override {
        // An id that cannot name an entry of its own has none: the wizard then speaks of a first
        // installation instead of ending before its window opens.
        if (!ProductId::IsEntryName(productId)) return std::nullopt;
        return UninstallRegistry::FindInstalled(productId);
    }

    EarlierInstallations FindEarlierInstallations(const std::wstring& productId) override {
        return Core::FindEarlierInstallations(productId, *InstallSystem::ThisMachine());
    }

    std::optional<FoundInstallation> FindInstallation(const InstallManifest& manifest,
                                                      const std::optional<std::wstring>& explicitDir) override {
        return UninstallEngine::FindInstallation(manifest, explicitDir);
    }

    bool IsAdministrator() override { return Elevation::IsAdministrator(); }

    bool RequiresElevation(const std::wstring& installDir) override { return Elevation::RequiresElevation(installDir); }

    std::unique_ptr<ElevatedCopy> RelaunchElevated(std::span<const std::wstring> arguments) override {
        std::optional<Elevation::ElevatedProcess> process = Elevation::RelaunchElevated(arguments);
        if (!process) return nullptr;
        return std::make_unique<ElevatedProcessCopy>(std::move(*process));
    }

    bool IsProductBusy(const std::wstring& productId, bool perMachine) override {
        return ProductLock::IsHeldElsewhere(productId, perMachine);
    }

    InstallRecord Install(const InstallOptions& options, const EngineEvents& events,
                          InstallEngine::LockHandler onFileLocked, CancellationToken token) override {
        // Options without a manifest fail in the engine, before anything is changed.
        std::optional<ProductLock> lock;
        if (options.Manifest)
            lock = HoldProduct(options.Manifest->ProductId, options.Manifest->ProductName, options.PerMachine, events,
                               token);
        InstallEngine engine;
        engine.FileLockHandler = std::move(onFileLocked);
        Subscribe(engine, events);
        return engine.Install(options, std::move(token));
    }

    std::optional<FoundInstallation> Uninstall(const InstallManifest& manifest,
                                               const std::optional<std::wstring>& explicitDir, bool keepUserData,
                                               const EngineEvents& events, CancellationToken token) override {
        // The record names the scope whose lock guards it, so it is read once to learn the scope
        // and again under that lock: what another run removed or changed meanwhile is seen. A
        // record that now names the other scope takes that lock too; with both held it cannot
        // change again. The running program's product: a record of another is never its to remove.
        std::optional<FoundInstallation> found = UninstallEngine::FindInstallation(manifest, explicitDir);
        std::optional<ProductLock> locks[2];
        while (found && !locks[found->Record.PerMachine ? 1 : 0]) {
            locks[found->Record.PerMachine ? 1 : 0] =
                HoldProduct(manifest.ProductId, manifest.ProductName, found->Record.PerMachine, events, token);
            found = UninstallEngine::FindInstallation(manifest, explicitDir);
        }
        if (!found) return std::nullopt;
        UninstallEngine engine(manifest);
        Subscribe(engine, events);
        engine.Uninstall(found->Record, keepUserData, std::move(token));
        return found;
    }

    void ScheduleSelfDelete(const FoundInstallation& found) override { SelfDelete::Schedule(found); }

    std::vector<LockingProcess> FindProcessesInDirectory(const std::wstring& directory) override {
        return FileLockService::FindProcessesInDirectory(directory);
    }

    std::vector<LockingProcess> CloseProcesses(std::vector<LockingProcess> processes,
                                               CancellationToken token) override {
        return FileLockService::CloseAsync(std::move(processes), std::move(token)).get();
    }

private:
    template <class Engine>
    static void Subscribe(Engine& engine, const EngineEvents& events) {
        if (events.Progress)
            engine.Progress.Subscribe([&events](Engine&, const InstallProgress& p) { events.Progress(p); });
        if (events.Log) engine.Log.Subscribe([&events](Engine&, const std::wstring& line) { events.Log(line); });
    }
};

}  // namespace

std::shared_ptr<EngineServices> EngineServices::ThisMachine() {
    static const std::shared_ptr<EngineServices> system = std::make_shared<EngineServicesOfThisMachine>();
    return system;
}

}  // namespace Ravenquill::Core

#pragma once
// Removes one installation, driven by its record: shortcuts, files, empty folders, the PATH entry,
// the uninstall entry, the record folder and the user's data. Best effort: a step that fails for an
// input/output reason or for lack of access is logged as skipped and the run goes on. Nothing the
// record names outside the install directory is touched, and no removal passes through a link.
// Finding the installation to remove is installation_finder.h's.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/cancellation.h"
#include "core/model/install_manifest.h"
#include "core/model/install_progress.h"
#include "core/model/install_record.h"
#include "engine_reports.h"
#include "installation_finder.h"
#include "uninstall_system.h"

namespace Ravenquill::Core {

class UninstallEngine : public EngineReports<UninstallEngine> {
public:
    // Every completed run lasts at least this long, so the progress page can be read.
    static constexpr std::chrono::milliseconds MinimumDuration{1200};

    // The running program's manifest: the product whose installation this engine removes.
    explicit UninstallEngine(const InstallManifest& running);
    UninstallEngine(const InstallManifest& running, std::shared_ptr<UninstallSystem> system);

    // The installation to remove, on the machine or the given system: InstallationFinder::Find.
    static std::optional<FoundInstallation> FindInstallation(const InstallManifest& manifest,
                                                             const std::optional<std::wstring>& explicitDir);
    static std::optional<FoundInstallation> FindInstallation(const InstallManifest& manifest,
                                                             const std::optional<std::wstring>& explicitDir,
                                                             UninstallSystem& system);

    // Runs Uninstall on the thread pool. The engine must outlive the future.
    std::future<void> UninstallAsync(InstallRecord record, bool keepUserData, CancellationToken token = {});
    // Blocking; cancellation is tested before every shortcut and file and during the final wait. A
    // record whose install directory is empty or not a full path fails with InvalidDataException
    // before anything is removed.
    void Uninstall(const InstallRecord& record, bool keepUserData, CancellationToken token = {});

private:
    class Run;

    std::shared_ptr<UninstallSystem> system_;
    std::wstring productName_;
};

}  // namespace Ravenquill::Core

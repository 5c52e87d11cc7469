// The native build installs nothing on its machine: its tests drive the engine through stand-ins.
#include "engine_system_posix.h"
#include "install_system.h"

namespace Ravenquill::Core {
namespace {

// Every override answers in one of two ways. Queries report nothing there: null, false, an empty
// list or no value. Calls that would change the machine, and OpenForRead, go to Unsupported.
class InstallSystemOfNoMachine final : public EngineSystemOfNoMachine<InstallSystem> {
public:
    // With no payload to open, the caller gets a null source.
    std::unique_ptr<PayloadSource> OpenPayload() override { return nullptr; }
    std::unique_ptr<ReadStream> OpenUninstallerImage() override { return nullptr; }
    // No path exists here, so every existence check fails.
    bool FileExists(const std::wstring&) override { return false; }
    void CreateDirectories(const std::wstring&, FileSystem::Protection,
                           const std::function<void(const std::wstring&)>&) override {
        Unsupported();
    }
    // With no folder to check, write access is reported as not granted.
    bool StandardUsersMayWrite(const std::wstring&) override { return false; }
    std::vector<std::wstring> ListFiles(const std::wstring&, const std::wstring&) override { return {}; }
    std::unique_ptr<InstallFile> CreateNewFile(const std::wstring&) override { Unsupported(); }
    std::unique_ptr<InstallFile> ReplaceFile(const std::wstring&) override { Unsupported(); }
    std::unique_ptr<ReadStream> OpenForRead(const std::wstring&) override { Unsupported(); }
    void ThrowIfInUse(const std::wstring&) override { Unsupported(); }
    void SetNormalAttributes(const std::wstring&) override { Unsupported(); }
    void MoveFile(const std::wstring&, const std::wstring&) override { Unsupported(); }
    void MoveFileReplacing(const std::wstring&, const std::wstring&) override { Unsupported(); }
    void CopyFile(const std::wstring&, const std::wstring&) override { Unsupported(); }
    // No record is ever found, so no folder counts as holding an installation.
    std::optional<InstallRecord> LoadRecord(const std::wstring&) override { return std::nullopt; }
    void SaveRecord(const InstallRecord&, const std::wstring&) override { Unsupported(); }
    void CreateShortcut(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                        const std::optional<std::wstring>&, const std::optional<std::wstring>&) override {
        Unsupported();
    }
    bool AddPathEntry(const std::wstring&, bool) override { Unsupported(); }
    // No entry is read, so there are never saved values to restore later.
    std::optional<UninstallRegistry::SavedValues> ReadUninstallEntry(const std::wstring&, bool) override {
        return std::nullopt;
    }
    void RestoreUninstallEntry(const std::wstring&, bool, const UninstallRegistry::SavedValues&) override {
        Unsupported();
    }
    void WriteUninstallEntry(const InstallRecord&, const std::wstring&, std::int64_t,
                             const std::optional<std::wstring>&, const std::optional<std::wstring>&) override {
        Unsupported();
    }
    // No process is reported as holding a path, so there is never one to name or wait for.
    std::vector<LockingProcess> FindLockingProcesses(const std::wstring&) override { return {}; }
};

}  // namespace

// The instance is a function-local static, built once on the first call. Every later call returns
// that same shared object.
std::shared_ptr<InstallSystem> InstallSystem::ThisMachine() {
    static const auto machine = std::make_shared<InstallSystemOfNoMachine>();
    return machine;
}

}  // namespace Ravenquill::Core

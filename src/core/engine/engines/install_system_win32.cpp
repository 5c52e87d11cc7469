// The machine under the install engine.
#include <utility>

#include "core/common/host.h"
#include "core/engine/platform/file_lock_service.h"
#include "core/engine/platform/path_variable.h"
#include "core/engine/platform/shortcut.h"
#include "core/engine/platform/uninstall_registry.h"
#include "core/payload/embedded_uninstaller.h"
#include "engine_machine_win32.h"
#include "install_system.h"

namespace Ravenquill::Core {
namespace {

class MachineFile final : public InstallFile {
public:
    explicit MachineFile(FileSystem::FileWriter writer) : writer_(std::move(writer)) {}
    void Write(std::span<const std::byte> bytes) override { writer_.Write(bytes); }
    void Close() override { writer_.Close(); }

private:
    FileSystem::FileWriter writer_;
};

class MachineSystem final : public MachineOf<InstallSystem> {
public:
    std::unique_ptr<PayloadSource> OpenPayload() override { return PayloadSource::Open(); }
    std::unique_ptr<ReadStream> OpenUninstallerImage() override { return EmbeddedUninstaller::OpenImage(Host()); }

    bool FileExists(const std::wstring& path) override { return FileSystem::FileExists(path); }
    void CreateDirectories(const std::wstring& path, const std::function<void(const std::wstring&)>& made) override {
        FileSystem::CreateDirectories(path, made);
    }
    std::vector<std::wstring> ListFiles(const std::wstring& directory, const std::wstring& pattern) override {
        return FileSystem::ListFiles(directory, pattern);
    }
    std::unique_ptr<InstallFile> CreateNewFile(const std::wstring& path) override {
        std::optional<FileSystem::FileWriter> writer = FileSystem::FileWriter::CreateNew(path);
        if (!writer) return nullptr;
        return std::make_unique<MachineFile>(std::move(*writer));
    }
    std::unique_ptr<InstallFile> ReplaceFile(const std::wstring& path) override {
        return std::make_unique<MachineFile>(FileSystem::FileWriter(path));
    }
    std::unique_ptr<ReadStream> OpenForRead(const std::wstring& path) override { return OpenFileForRead(path); }
    void ThrowIfInUse(const std::wstring& path) override { FileSystem::ThrowIfInUse(path); }
    void SetNormalAttributes(const std::wstring& path) override { FileSystem::SetNormalAttributes(path); }
    void MoveFile(const std::wstring& from, const std::wstring& to) override { FileSystem::MoveFileTo(from, to); }
    void MoveFileReplacing(const std::wstring& from, const std::wstring& to) override {
        FileSystem::MoveFileReplacing(from, to);
    }
    void CopyFile(const std::wstring& from, const std::wstring& to) override { FileSystem::CopyFileTo(from, to); }

    std::optional<InstallRecord> LoadRecord(const std::wstring& installDir) override {
        return InstallRecord::Load(installDir);
    }
    void SaveRecord(const InstallRecord& record, const std::wstring& installDir) override {
        InstallRecord::Save(record, installDir);
    }

    void CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& workingDir,
                        const std::wstring& description, const std::optional<std::wstring>& icon,
                        const std::optional<std::wstring>& arguments) override {
        Shortcut::Create(linkPath, target, workingDir, description, icon, arguments);
    }
    bool AddPathEntry(const std::wstring& dir, bool machine) override { return PathVariable::Add(dir, machine); }

    std::optional<UninstallRegistry::SavedValues> ReadUninstallEntry(const std::wstring& productId,
                                                                     bool machine) override {
        return UninstallRegistry::Save(productId, machine);
    }
    void RestoreUninstallEntry(const std::wstring& productId, bool machine,
                               const UninstallRegistry::SavedValues& values) override {
        UninstallRegistry::Restore(productId, machine, values);
    }
    void WriteUninstallEntry(const InstallRecord& record, const std::wstring& uninstaller, std::int64_t totalBytes,
                             const std::optional<std::wstring>& icon,
                             const std::optional<std::wstring>& website) override {
        UninstallRegistry::Write(record, uninstaller, totalBytes, icon, website);
    }

    std::vector<LockingProcess> FindLockingProcesses(const std::wstring& path) override {
        return FileLockService::FindLockingProcesses(path);
    }
};

}  // namespace

std::shared_ptr<InstallSystem> MachineInstallSystem() {
    static const auto machine = std::make_shared<MachineSystem>();
    return machine;
}

}  // namespace Ravenquill::Core

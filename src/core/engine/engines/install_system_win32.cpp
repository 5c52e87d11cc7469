// The machine under the install engine.
#include <utility>
#include <vector>

#include "core/common/admin_only_security_win32.h"
#include "core/common/host.h"
#include "core/common/long_path.h"
#include "core/common/path.h"
#include "core/engine/platform/file_lock_service.h"
#include "core/engine/platform/path_variable.h"
#include "core/engine/platform/shortcut.h"
#include "core/engine/platform/uninstall_registry.h"
#include "core/payload/embedded_uninstaller.h"
#include "engine_system_win32.h"
#include "install_system.h"

namespace Ravenquill::Core {
namespace {

// Owns the platform file object, passes writes and the close straight through, and releases the
// object when destroyed.
class MachineFile final : public InstallFile {
public:
    explicit MachineFile(std::unique_ptr<FileSystem::FileObject> file) : file_(std::move(file)) {}
    void Write(std::span<const std::byte> bytes) override { file_->Write(bytes); }
    void Close() override { file_->Close(); }

private:
    std::unique_ptr<FileSystem::FileObject> file_;
};

// Each override forwards to a platform helper. Directory creation, file creation, replacement,
// moves and attribute changes go through folders_, so every file the run writes passes the same
// path.
class InstallSystemOfThisMachine final : public EngineSystemOfThisMachine<InstallSystem> {
public:
    std::unique_ptr<PayloadSource> OpenPayload() override { return PayloadSource::Open(); }
    std::unique_ptr<ReadStream> OpenUninstallerImage() override { return EmbeddedUninstaller::OpenImage(Host()); }

    bool FileExists(const std::wstring& path) override { return FileSystem::FileExists(path); }
    void CreateDirectories(const std::wstring& path, FileSystem::Protection protection,
                           const std::function<void(const std::wstring&)>& made) override {
        folders_.CreateDirectories(path, protection, made);
    }
    bool StandardUsersMayWrite(const std::wstring& folder) override {
        // The folder is turned into its long-path form before its C string goes to the platform
        // check.
        return Ravenquill::StandardUsersMayWrite(LongPath(folder).c_str());
    }
    std::vector<std::wstring> ListFiles(const std::wstring& directory, const std::wstring& pattern) override {
        return FileSystem::ListFiles(directory, pattern);
    }
    std::unique_ptr<InstallFile> CreateNewFile(const std::wstring& path) override {
        std::unique_ptr<FileSystem::FileObject> file = folders_.CreateNewFile(path);
        // A null from folders_ is passed on as null rather than wrapped. The caller thus sees the
        // failed creation, and no MachineFile is built around an empty pointer.
        if (!file) return nullptr;
        return std::make_unique<MachineFile>(std::move(file));
    }
    std::unique_ptr<InstallFile> ReplaceFile(const std::wstring& path) override {
        // Unlike CreateNewFile, the object from OpenToReplace is wrapped without a null check.
        return std::make_unique<MachineFile>(folders_.OpenToReplace(path));
    }
    std::unique_ptr<ReadStream> OpenForRead(const std::wstring& path) override { return OpenFileForRead(path); }
    void ThrowIfInUse(const std::wstring& path) override { FileSystem::ThrowIfInUse(path); }
    void SetNormalAttributes(const std::wstring& path) override { folders_.SetNormalAttributes(path); }
    // The false flag asks folders_ not to replace an existing target; MoveFileReplacing passes
    // true.
    void MoveFile(const std::wstring& from, const std::wstring& to) override { folders_.Move(from, to, false); }
    void MoveFileReplacing(const std::wstring& from, const std::wstring& to) override { folders_.Move(from, to, true); }
    void CopyFile(const std::wstring& from, const std::wstring& to) override {
        // Read here and written as any file of the run, so that the copy goes where it was checked.
        const std::unique_ptr<ReadStream> source = OpenFileForRead(from);
        const std::unique_ptr<FileSystem::FileObject> target = folders_.OpenToReplace(to);
        // The buffer holds 262,144 bytes. Read returns the count filled and 0 at the end. A
        // 300,000-byte source is written as 262,144 bytes, then 37,856 bytes, and the loop stops
        // on the following 0.
        std::vector<std::byte> buffer(256 * 1024);
        while (const std::size_t n = source->Read(buffer)) target->Write(std::span(buffer.data(), n));
        // The target is closed only after the source reports its end.
        target->Close();
    }

    std::optional<InstallRecord> LoadRecord(const std::wstring& installDir) override {
        return InstallRecord::Load(installDir);
    }
    void SaveRecord(const InstallRecord& record, const std::wstring& installDir) override {
        const std::wstring path = InstallRecord::PathFor(installDir);
        // The record's parent folder is created first, with inherited protection, so that
        // OpenToReplace has a folder to write into. The callback ignores each folder made.
        folders_.CreateDirectories(Path::GetDirectoryName(path), FileSystem::Protection::Inherited,
                                   [](const std::wstring&) {});
        // The record is serialised before the target is opened.
        const std::string bytes = InstallRecord::FileBytes(record);
        const std::unique_ptr<FileSystem::FileObject> file = folders_.OpenToReplace(path);
        file->Write(std::as_bytes(std::span(bytes)));
        file->Close();
    }

    void CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& workingDir,
                        const std::wstring& description, const std::optional<std::wstring>& icon,
                        const std::optional<std::wstring>& arguments) override {
        Shortcut::Create(linkPath, target, workingDir, description, icon, arguments);
    }
    // Passes on the result of PathVariable::Add for the given scope.
    bool AddPathEntry(const std::wstring& dir, bool machine) override { return PathVariable::Add(dir, machine); }

    std::optional<UninstallRegistry::SavedValues> ReadUninstallEntry(const std::wstring& productId,
                                                                     bool machine) override {
        // The values are taken through UninstallRegistry::Save, in the form RestoreUninstallEntry
        // later hands to UninstallRegistry::Restore.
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

// As in the native build, one function-local static instance is built on the first call and shared
// by every caller.
std::shared_ptr<InstallSystem> InstallSystem::ThisMachine() {
    static const auto machine = std::make_shared<InstallSystemOfThisMachine>();
    return machine;
}

}  // namespace Ravenquill::Core

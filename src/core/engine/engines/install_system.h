#pragma once
// What an installation asks of the machine besides what both engines ask (EngineSystem): the
// payload, files and folders to make, shell links, the PATH entry to add, the record, the uninstall
// entry to write and the processes holding a file. The run's rules and its journal sit on top of
// it; tests put an in-memory machine underneath. A failed shell-link call is an
// InvalidOperationException.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/common/cancellation.h"
#include "core/common/file_system.h"
#include "core/common/read_stream.h"
#include "core/engine/platform/uninstall_registry.h"
#include "core/model/install_record.h"
#include "core/model/locking_process.h"
#include "core/payload/payload_source.h"
#include "engine_system.h"

namespace Ravenquill::Core {

// A file being written: created or emptied, shared with nobody (a FileSystem::FileObject opened
// through the held folders).
class InstallFile {
public:
    virtual ~InstallFile() = default;
    virtual void Write(std::span<const std::byte> bytes) = 0;
    // Flushes and closes; failures of closing are reported here. A second call does nothing.
    virtual void Close() = 0;
};

class InstallSystem : public EngineSystem {
public:
    // The payload the installer carries or finds beside it (PayloadSource::Open); none when there
    // is none.
    virtual std::unique_ptr<PayloadSource> OpenPayload() = 0;
    // The uninstaller image the program carries beside an embedded package
    // (EmbeddedUninstaller::OpenImage); none when it carries none, and the running program is then
    // copied as the uninstaller.
    virtual std::unique_ptr<ReadStream> OpenUninstallerImage() = 0;

    virtual bool FileExists(const std::wstring& path) = 0;
    // Creates the directory and its missing parents, outermost first, handing each one made to
    // `made` as soon as it exists: a level that fails leaves those above it known to the caller.
    // A folder made inside a held one gets the hold's protection, any other `protection`.
    virtual void CreateDirectories(const std::wstring& path, FileSystem::Protection protection,
                                   const std::function<void(const std::wstring&)>& made) = 0;
    // Whether standard users may add, change or delete what is in the existing folder.
    virtual bool StandardUsersMayWrite(const std::wstring& folder) = 0;
    // The names of the files directly in the folder that match the pattern ("*.exe").
    virtual std::vector<std::wstring> ListFiles(const std::wstring& directory, const std::wstring& pattern) = 0;
    // The file created only where no file or folder of that name is; none when one is.
    virtual std::unique_ptr<InstallFile> CreateNewFile(const std::wstring& path) = 0;
    // The file created, or an existing one truncated.
    virtual std::unique_ptr<InstallFile> ReplaceFile(const std::wstring& path) = 0;
    virtual std::unique_ptr<ReadStream> OpenForRead(const std::wstring& path) = 0;
    // Fails with the sharing violation while another program holds the file open.
    virtual void ThrowIfInUse(const std::wstring& path) = 0;
    virtual void SetNormalAttributes(const std::wstring& path) = 0;
    // Moves within one volume; fails when the target exists.
    virtual void MoveFile(const std::wstring& from, const std::wstring& to) = 0;
    // Moves within one volume in one step that replaces whatever file the target names.
    virtual void MoveFileReplacing(const std::wstring& from, const std::wstring& to) = 0;
    // Copies a whole file, replacing the target.
    virtual void CopyFile(const std::wstring& from, const std::wstring& to) = 0;

    // The record of the installation in the directory (InstallRecord::Load) and its saving.
    virtual std::optional<InstallRecord> LoadRecord(const std::wstring& installDir) = 0;
    virtual void SaveRecord(const InstallRecord& record, const std::wstring& installDir) = 0;

    // Shortcut::Create.
    virtual void CreateShortcut(const std::wstring& linkPath, const std::wstring& target,
                                const std::wstring& workingDir, const std::wstring& description,
                                const std::optional<std::wstring>& icon,
                                const std::optional<std::wstring>& arguments) = 0;
    // PathVariable::Add: true when the directory was appended, false when PATH held it already.
    virtual bool AddPathEntry(const std::wstring& dir, bool machine) = 0;

    // The product's uninstall entry as it is (UninstallRegistry::Save), put back as it was
    // (Restore) and written for the installation (UninstallRegistry::Write).
    virtual std::optional<UninstallRegistry::SavedValues> ReadUninstallEntry(const std::wstring& productId,
                                                                             bool machine) = 0;
    virtual void RestoreUninstallEntry(const std::wstring& productId, bool machine,
                                       const UninstallRegistry::SavedValues& values) = 0;
    virtual void WriteUninstallEntry(const InstallRecord& record, const std::wstring& uninstaller,
                                     std::int64_t totalBytes, const std::optional<std::wstring>& icon,
                                     const std::optional<std::wstring>& website) = 0;

    // The processes holding the file (FileLockService::FindLockingProcesses).
    virtual std::vector<LockingProcess> FindLockingProcesses(const std::wstring& path) = 0;

    // The machine itself; natively one that refuses every change.
    static std::shared_ptr<InstallSystem> ThisMachine();
};

}  // namespace Ravenquill::Core

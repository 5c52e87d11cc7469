#pragma once
// What both engines ask of the machine alike: the running program's file, folders and files to
// remove, the known folders, where each hive's uninstall entry says the product is installed, the
// PATH entry and the uninstall entry to take away, and the wait.
// InstallSystem and UninstallSystem each add what only their engine asks. Failures are the
// exception kinds of core/common/errors.h (access denied as UnauthorizedAccessException).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/common/cancellation.h"
#include "core/common/file_objects.h"
#include "core/common/file_system.h"
#include "core/common/held_folder.h"

namespace Ravenquill::Core {

using FileSystem::FolderHold;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;

    // The running program's file (Host().ExecutablePath()); empty when it is unknown.
    virtual std::wstring ExecutablePath() = 0;
    virtual bool DirectoryExists(const std::wstring& path) = 0;

    // Holds the folder (a full path, itself no link: one that is fails with an IOException) until
    // the hold ends. Meanwhile every removal, move and write below at a path inside it opens its
    // target without following a link, checks on that handle that it lies at that very path inside
    // the folder, and acts through the handle; a link at any level below the folder refuses the
    // change with an IOException ("Путь проходит через ссылку на другую папку."). What the machine
    // makes inside gets `madeInside`. A path inside no held folder is changed through its own
    // folder, its last level never followed.
    virtual std::unique_ptr<FolderHold> HoldFolder(const std::wstring& folder, FileSystem::Protection madeInside) = 0;

    // Clears the attributes and deletes the file; a missing file does nothing, while a missing
    // folder on the way is an input/output failure. A link is deleted as a link.
    virtual void DeleteFileIfExists(const std::wstring& path) = 0;
    // Removes the directory when it holds no entry at all; a missing, non-empty or linked one stays.
    virtual void DeleteDirectoryIfEmpty(const std::wstring& path) = 0;
    // Removes the directory with everything in it, links inside removed as links and never entered.
    virtual void DeleteTree(const std::wstring& path) = 0;
    // The known folder's path; none when the system has none.
    virtual std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder folder) = 0;

    // The install location that the product's entry in one hive names, if that hive has one
    // (UninstallRegistry::FindInHive): an update looks there for the installation it replaces, a
    // removal for the scope it acts in.
    virtual std::optional<std::wstring> InstalledLocationIn(const std::wstring& productId, bool machine) = 0;

    // PathVariable::Remove: every entry naming the directory goes from the scope's PATH.
    virtual void RemovePathEntry(const std::wstring& dir, bool machine) = 0;
    // UninstallRegistry::Delete: silent when the entry is missing or cannot be opened for writing.
    virtual void DeleteUninstallEntry(const std::wstring& productId, bool machine) = 0;

    // Waits, ending with OperationCanceledException when the token is cancelled meanwhile.
    virtual void Wait(std::chrono::nanoseconds duration, const CancellationToken& token) = 0;
};

}  // namespace Ravenquill::Core

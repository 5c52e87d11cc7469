/*
 * Each override hands its call to the machine's own services. Every change to a file or folder
 * goes through one shared folders_ object, so a hold taken by HoldFolder covers the deletions that
 * later go through the same instance. Lookups, the PATH and the uninstall entry go straight to
 * their platform calls, which keep no state here.
 */
#pragma once
// The machine's side of what both engines ask alike (EngineSystem), written once for both seams.
#include <memory>
#include <utility>

#include "core/common/cancellation.h"
#include "core/common/file_objects.h"
#include "core/common/file_system.h"
#include "core/common/held_folder.h"
#include "core/common/host.h"
#include "core/engine/platform/path_variable.h"
#include "core/engine/platform/uninstall_registry.h"
#include "engine_system.h"

namespace Ravenquill::Core {

// Seam is the interface to derive from and must declare each of these methods as virtual, or the
// overrides do not compile.
template <class Seam>
class EngineSystemOfThisMachine : public Seam {
public:
    std::wstring ExecutablePath() override { return Host().ExecutablePath(); }
    bool DirectoryExists(const std::wstring& path) override { return FileSystem::DirectoryExists(path); }
    std::unique_ptr<FolderHold> HoldFolder(const std::wstring& folder, FileSystem::Protection madeInside) override {
        // The hold is taken on the same folders_ that the three deletions below use, so while it
        // lasts they are checked against it.
        return folders_.HoldFolder(folder, madeInside);
    }
    void DeleteFileIfExists(const std::wstring& path) override { folders_.DeleteFileIfExists(path); }
    void DeleteDirectoryIfEmpty(const std::wstring& path) override { folders_.DeleteDirectoryIfEmpty(path); }
    void DeleteTree(const std::wstring& path) override { folders_.DeleteTree(path); }
    std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder folder) override {
        return FileSystem::KnownFolderPath(folder);
    }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring& productId, bool machine) override {
        // A hive with no entry for the product gives none, and an entry's install location is
        // passed on as it stands.
        if (auto entry = UninstallRegistry::FindInHive(productId, machine)) return entry->InstallLocation;
        return std::nullopt;
    }
    void RemovePathEntry(const std::wstring& dir, bool machine) override { PathVariable::Remove(dir, machine); }
    void DeleteUninstallEntry(const std::wstring& productId, bool machine) override {
        UninstallRegistry::Delete(productId, machine);
    }
    void Wait(std::chrono::nanoseconds duration, const CancellationToken& token) override { Delay(duration, token); }

protected:
    // Every change to a file or folder goes through here: what is held keeps them inside it.
    FileSystem::HeldFolders folders_{FileSystem::FileObjects::ThisMachine()};
};

}  // namespace Ravenquill::Core

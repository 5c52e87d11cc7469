/*
 * Windows side of UninstallSystem: records are read with InstallRecord::Read, uninstall entries
 * come from UninstallRegistry, and folders are compared by file identity instead of by path text.
 * Everything both engines need comes from EngineSystemOfThisMachine. ThisMachine hands every
 * caller the same instance.
 */
#include <windows.h>

#include <optional>

#include "core/common/file_identity_win32.h"
#include "core/common/file_system.h"
#include "core/common/long_path.h"
#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "core/engine/platform/path_variable.h"
#include "core/engine/platform/uninstall_registry.h"
#include "engine_system_win32.h"
#include "uninstall_system.h"

namespace Ravenquill::Core {
namespace {

// The identity of an existing folder: its volume and index are the same for every spelling of its
// path.
std::optional<FileSystem::FileIdentity> FolderIdentity(const std::wstring& path) {
    // Access zero asks for a handle only, FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a
    // folder, and full sharing leaves others' use of it unhindered.
    const UniqueFileHandle folder(CreateFileW(LongPath(path).c_str(), 0,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A folder that cannot be opened has no identity, so IsSameDirectory answers false.
    if (!folder) return std::nullopt;
    return FileSystem::IdentityOfOpenFolder(folder.get());
}

class UninstallSystemOfThisMachine final : public EngineSystemOfThisMachine<UninstallSystem> {
public:
    std::optional<InstallRecord> ReadRecord(const std::wstring& folder) override { return InstallRecord::Read(folder); }

    bool IsSameDirectory(const std::wstring& a, const std::wstring& b) override {
        const std::optional<FileSystem::FileIdentity> first = FolderIdentity(a);
        // The second folder is not opened once the first has failed.
        if (!first) return false;
        const std::optional<FileSystem::FileIdentity> second = FolderIdentity(b);
        return second && first->SameObject(*second);
    }

    bool UninstallEntryExists(const std::wstring& productId, bool machine) override {
        return UninstallRegistry::Exists(productId, machine);
    }

    std::optional<std::wstring> FindInstalledLocation(const std::wstring& productId) override {
        if (auto entry = UninstallRegistry::FindInstalled(productId)) return entry->InstallLocation;
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<UninstallSystem> UninstallSystem::ThisMachine() {
    // A function-local static is built once, on first call.
    static const auto machine = std::make_shared<UninstallSystemOfThisMachine>();
    return machine;
}

}  // namespace Ravenquill::Core

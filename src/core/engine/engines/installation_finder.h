#pragma once
// Finding the installation that an uninstall removes: which folder holds the product's record, the
// record read from it and anchored to that folder, and the scope whose uninstall entry names the
// folder. The removal itself (uninstall_engine.h) asks the same question of an entry again, as its
// own check, through WhichFolder and ScopeOfEntryNaming.
#include <optional>
#include <string>

#include "core/model/install_manifest.h"
#include "core/model/install_record.h"
#include "uninstall_system.h"

namespace Ravenquill::Core {

struct FoundInstallation {
    InstallRecord Record;
    // The directory the record was loaded from, as the candidate list spelled it.
    std::wstring InstallDir;
};

namespace InstallationFinder {

// The explicit directory, the executable's folder, then the registered install location; the
// first that holds a record of the manifest's product wins (another product's record is passed
// over), and a record file that is there but cannot be read fails the search with a message that
// says so (an input/output failure, or access denied, as the platform's was). A record whose
// install directory names another folder than the one it was found in (a copied or moved
// installation, a hand-made record) comes back with the found folder, in full form, as its install
// directory, so that the removal stays inside the folder that holds the record. Its scope
// (PerMachine) is the hive whose uninstall entry names that folder, where one does: the removal,
// the product's lock it holds and its clean-up all take the scope the removal acts in, whatever the
// record says.
std::optional<FoundInstallation> Find(const InstallManifest& manifest, const std::optional<std::wstring>& explicitDir,
                                      UninstallSystem& system);

// What a recorded or registered path says of the folder given in full form.
enum class FolderNamed {
    // It names that folder: by its spelling, else as the system resolves it (a short name, a link).
    This,
    Another,
    // Blank or not a full path: it names no folder to compare with.
    None,
};
FolderNamed WhichFolder(const std::wstring& path, const std::wstring& fullFolder, UninstallSystem& system);

// The hive whose entry of the product names the folder (full form) is the installation's scope,
// the record's own hive first; the record, which its installation's users may edit, decides only
// where neither does. The removal, its lock and its clean-up all take this scope.
bool ScopeOfEntryNaming(const InstallRecord& record, const std::wstring& fullFolder, UninstallSystem& system);

}  // namespace InstallationFinder
}  // namespace Ravenquill::Core

#include "installation_finder.h"

#include <utility>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/product_id.h"
#include "uninstall_rules.h"

namespace Ravenquill::Core::InstallationFinder {
namespace {

// A record lies in the folder it describes. One found in another folder (a copied or moved
// installation, a stale or hand-made record) names a directory that may hold another installation
// or anything at all; it is taken as the record of the folder it was found in, so that the removal
// never reaches beyond that folder. A record without a usable directory stays as it is and fails
// its run.
void AnchorToFoundFolder(InstallRecord& record, const std::wstring& found, UninstallSystem& system) {
    // Only a record naming another folder is taken as this folder's: one naming none fails its run.
    if (WhichFolder(record.InstallDir, found, system) != FolderNamed::Another) return;
    record.InstallDir = found;
}

// Only a missing record means that nothing is installed there. One that is there but cannot be
// read (held open by another program, access denied, any other refusal) fails the search: taken
// for no installation, the uninstall would report success and remove nothing.
std::optional<InstallRecord> ReadRecordOf(const std::wstring& candidate, UninstallSystem& system) {
    // The platform's message names the file.
    const auto message = [](const Exception& e) {
        return L"Не удалось прочитать сведения об установке, поэтому ничего не удалено: " + e.Message();
    };
    try {
        return system.ReadRecord(candidate);
    } catch (const IOException& e) {
        throw IOException(message(e), e.ErrorCode());
    } catch (const UnauthorizedAccessException& e) {
        throw UnauthorizedAccessException(message(e));
    }
}

}  // namespace

FolderNamed WhichFolder(const std::wstring& path, const std::wstring& fullFolder, UninstallSystem& system) {
    if (Text::IsNullOrWhiteSpace(path) || !Path::IsFullyQualified(path)) return FolderNamed::None;
    if (Path::SameFullPath(path, fullFolder) || system.IsSameDirectory(path, fullFolder)) return FolderNamed::This;
    return FolderNamed::Another;
}

bool ScopeOfEntryNaming(const InstallRecord& record, const std::wstring& fullFolder, UninstallSystem& system) {
    if (!ProductId::IsEntryName(record.ProductId)) return record.PerMachine;
    for (const bool machine : {record.PerMachine, !record.PerMachine}) {
        const std::optional<std::wstring> location = system.InstalledLocationIn(record.ProductId, machine);
        if (location && WhichFolder(*location, fullFolder, system) == FolderNamed::This) return machine;
    }
    return record.PerMachine;
}

std::optional<FoundInstallation> Find(const InstallManifest& manifest, const std::optional<std::wstring>& explicitDir,
                                      UninstallSystem& system) {
    std::optional<std::wstring> registered;
    // An id that cannot name an entry of its own has none to look up.
    if (ProductId::IsEntryName(manifest.ProductId)) registered = system.FindInstalledLocation(manifest.ProductId);
    for (const std::wstring& candidate : UninstallRules::InstallationCandidates(
             explicitDir, Path::GetDirectoryName(system.ExecutablePath()), registered)) {
        std::optional<InstallRecord> record = ReadRecordOf(candidate, system);
        if (!record) continue;
        // Another product's installation is not this program's to remove, whatever folder holds it.
        if (!Text::EqualsIgnoreCase(record->ProductId, manifest.ProductId)) continue;
        // A candidate without a full form leaves the record as it is.
        if (const std::optional<std::wstring> found = UninstallRules::FullFolderOrNone(candidate)) {
            AnchorToFoundFolder(*record, *found, system);
            record->PerMachine = ScopeOfEntryNaming(*record, *found, system);
        }
        return FoundInstallation{std::move(*record), candidate};
    }
    return std::nullopt;
}

}  // namespace Ravenquill::Core::InstallationFinder

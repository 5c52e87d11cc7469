// What a run takes over from this product's earlier installation in the same directory: its record,
// read before anything changes, tells which files are the product's own (its uninstallers among
// them), and what it listed that this run leaves in place (files, folders, links, the PATH entry,
// the Start-menu folder) is listed again, so that the uninstall still takes it away. Another
// product's installation in the directory refuses the run before anything changes.
#include <algorithm>

#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/install_layout.h"
#include "install_rules.h"
#include "install_run.h"

namespace Ravenquill::Core {

bool InstallRun::EarlierRecordAddedPath() const {
    // An update finds the entry that the earlier installation added; it stays the product's, so
    // that the uninstall still takes it away.
    return earlierRecord_ && earlierRecord_->PathEntryAdded && earlierRecord_->PerMachine == options_.PerMachine;
}

bool InstallRun::EarlierInstallationListed(std::wstring_view file) const {
    if (!earlierRecord_) return false;
    return std::any_of(earlierRecord_->Files.begin(), earlierRecord_->Files.end(),
                       [&](const std::wstring& listed) { return Text::EqualsIgnoreCase(listed, file); });
}

std::optional<InstallRecord> InstallRun::LoadEarlierRecord() const {
    std::optional<InstallRecord> earlier;
    try {
        earlier = system_.LoadRecord(installDir_);
    } catch (const Exception&) {
        return std::nullopt;
    }
    if (!earlier) return std::nullopt;
    // Another product's installation is not this one's to update: adopting its record would make
    // this product's uninstall remove that product's files, links and PATH entry.
    if (!Text::EqualsIgnoreCase(earlier->ProductId, manifest_.ProductId))
        throw InstallFailedException(L"В папке «" + installDir_ + L"» уже установлен другой продукт — «" +
                                     earlier->ProductName +
                                     L"». Выберите другую папку или сначала удалите этот продукт.");
    if (Path::SameFullPath(earlier->InstallDir, installDir_)) return earlier;
    return std::nullopt;
}

void InstallRun::AdoptEarlierRecord() {
    if (!earlierRecord_) return;
    // What an earlier version put here and this one does not replace stays on the disk; listing it
    // lets the uninstall take it away as well. Only what still lies inside the directory is taken.
    for (const std::wstring& file : earlierRecord_->Files) {
        // Another program's uninstaller now lies where this product's earlier one was.
        if (foreignOldUninstaller_ && Text::EqualsIgnoreCase(file, InstallLayout::OldUninstallerName)) continue;
        if (InstallRules::IsSafeRelativePath(file) && system_.FileExists(Path::Combine(installDir_, file)))
            ListInRecord(file);
    }
    for (const std::wstring& directory : earlierRecord_->Directories)
        if (InstallRules::IsSafeRelativePath(directory) &&
            system_.DirectoryExists(Path::Combine(installDir_, directory)) &&
            std::find(record_.Directories.begin(), record_.Directories.end(), directory) == record_.Directories.end())
            record_.Directories.push_back(directory);
    for (const std::wstring& link : earlierRecord_->Shortcuts) {
        const bool listed = std::any_of(record_.Shortcuts.begin(), record_.Shortcuts.end(),
                                        [&](const std::wstring& s) { return Text::EqualsIgnoreCase(s, link); });
        if (!listed && Text::EndsWithIgnoreCase(link, L".lnk") && system_.FileExists(link))
            record_.Shortcuts.push_back(link);
    }
    for (const std::wstring& parent : earlierRecord_->ParentDirectories) {
        const bool listed = std::any_of(record_.ParentDirectories.begin(), record_.ParentDirectories.end(),
                                        [&](const std::wstring& p) { return Path::SameFullPath(p, parent); });
        if (!listed && InstallRules::IsInside(installDir_, parent) && system_.DirectoryExists(parent))
            record_.ParentDirectories.push_back(parent);
    }
    // Also when this run did not ask for PATH: the entry stays on the machine all the same.
    if (EarlierRecordAddedPath()) record_.PathEntryAdded = true;
    if (!record_.StartMenuDirectory && earlierRecord_->StartMenuDirectory &&
        system_.DirectoryExists(*earlierRecord_->StartMenuDirectory))
        record_.StartMenuDirectory = earlierRecord_->StartMenuDirectory;
}

}  // namespace Ravenquill::Core

/*
 * Records each change of an installation run in plain lists and optionals, then either reverses
 * them in Undo or, after success, drops the aside copies in Discard. Written paths are kept twice:
 * in write order for Undo, and upper-cased in a set so WroteFile answers without scanning the
 * list. Each aside move notes, when it is recorded, whether the run had already written the
 * original, and that flag decides in Undo whether the copy is deleted or moved back. AsideScope
 * trims one failed step's moves through RestoreMovedAside, while Undo and Discard both empty
 * movedAside_ and release the folder hold.
 */
#include "install_journal.h"

#include <algorithm>
#include <utility>

#include "core/common/best_effort.h"
#include "core/common/text.h"
#include "install_rules.h"

namespace Ravenquill::Core {

void InstallJournal::Wrote(const std::wstring& path) {
    written_.push_back(path);
    writtenKeys_.insert(Text::ToUpper(path));
}

bool InstallJournal::WroteFile(const std::wstring& path) const { return writtenKeys_.contains(Text::ToUpper(path)); }

void InstallJournal::MovedAsideTo(const std::wstring& original, const std::wstring& aside, bool keepOnSuccess) {
    // WroteFile is asked at the moment of the move, so a file the run writes at that path
    // afterwards does not turn this into a run-written file.
    movedAside_.push_back(MovedAside{original, aside, keepOnSuccess, WroteFile(original)});
}

void InstallJournal::RestoreMovedAside(InstallSystem& system, std::size_t kept) noexcept {
    // Walks from the newest entry down to index kept: with 5 entries and kept 3, indices 4 then 3.
    // Erasing at i-1 while counting down leaves the lower indices unchanged.
    for (std::size_t i = movedAside_.size(); i > kept; --i) {
        MovedAside& moved = movedAside_[i - 1];
        try {
            system.MoveFileReplacing(moved.Aside, moved.Original);
        } catch (...) {
            // Still aside: the undo tries again, and a run that succeeds leaves it there.
            moved.KeepOnSuccess = true;
            continue;
        }
        // Once the file is back in place the entry is dropped, so neither Undo nor Discard acts on
        // it again.
        movedAside_.erase(movedAside_.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

bool InstallJournal::RestoredByMove(const std::wstring& path) const {
    return std::any_of(movedAside_.begin(), movedAside_.end(), [&](const MovedAside& moved) {
        // Only moves of files the run did not write count, compared ignoring case like WroteFile.
        return !moved.WrittenByRun && Text::EqualsIgnoreCase(moved.Original, path);
    });
}

void InstallJournal::MadeOnTheWay(const std::wstring& folder) { madeOnTheWay_.push_back(folder); }

void InstallJournal::MadeInside(const std::wstring& folder) { madeInside_.push_back(folder); }

void InstallJournal::RecordFolderWasMissing(const std::wstring& folder) { missingRecordFolder_ = folder; }

void InstallJournal::MadeShortcut(const std::wstring& link) { shortcuts_.push_back(link); }

void InstallJournal::MadeStartMenuFolder(const std::wstring& folder) { startMenuFolder_ = folder; }

void InstallJournal::WritingUninstallEntry(const std::wstring& productId, bool machine,
                                           std::optional<UninstallRegistry::SavedValues> earlier) {
    entry_ = EntryWritten{productId, machine, std::move(earlier)};
}

void InstallJournal::AddedPathEntry(const std::wstring& dir, bool machine) { pathEntry_ = PathAdded{dir, machine}; }

void InstallJournal::Undo(InstallSystem& system) {
    // Only what this run made: the record may also list what the earlier installation left here.
    for (const std::wstring& link : shortcuts_)
        if (!RestoredByMove(link)) RunIgnoringFailure([&] { system.DeleteFileIfExists(link); });
    for (const std::wstring& file : written_)
        if (!RestoredByMove(file)) RunIgnoringFailure([&] { system.DeleteFileIfExists(file); });
    // Newest first, so a file moved twice ends where it began.
    for (auto moved = movedAside_.rbegin(); moved != movedAside_.rend(); ++moved) {
        // A file the run itself wrote has no earlier version: its copy is deleted under the aside
        // name.
        if (moved->WrittenByRun)
            RunIgnoringFailure([&] { system.DeleteFileIfExists(moved->Aside); });
        else
            RunIgnoringFailure([&] { system.MoveFileReplacing(moved->Aside, moved->Original); });
    }
    // Emptied so that a later Discard finds nothing to delete.
    movedAside_.clear();
    // Longest path first, so "A\B\C" is emptied and removed before "A\B".
    for (const std::wstring& folder : InstallRules::RemovalOrder(madeInside_))
        RunIgnoringFailure([&] { system.DeleteDirectoryIfEmpty(folder); });
    if (missingRecordFolder_) RunIgnoringFailure([&] { system.DeleteTree(*missingRecordFolder_); });
    if (entry_) {
        RunIgnoringFailure([&] {
            // An entry saved before the run is written back; otherwise the entry did not exist and
            // is deleted.
            if (entry_->Earlier)
                system.RestoreUninstallEntry(entry_->ProductId, entry_->Machine, *entry_->Earlier);
            else
                system.DeleteUninstallEntry(entry_->ProductId, entry_->Machine);
        });
    }
    if (pathEntry_) RunIgnoringFailure([&] { system.RemovePathEntry(pathEntry_->Dir, pathEntry_->Machine); });
    if (startMenuFolder_) RunIgnoringFailure([&] { system.DeleteDirectoryIfEmpty(*startMenuFolder_); });
    // The install directory itself may be among them: no longer held, it can go.
    hold_.reset();
    // Recorded outermost first, so the reverse walk removes the innermost folder first.
    for (auto it = madeOnTheWay_.rbegin(); it != madeOnTheWay_.rend(); ++it)
        RunIgnoringFailure([&] { system.DeleteDirectoryIfEmpty(*it); });
}

void InstallJournal::Discard(InstallSystem& system) {
    for (const MovedAside& moved : movedAside_)
        if (!moved.KeepOnSuccess) TryBestEffort([&] { system.DeleteFileIfExists(moved.Aside); });
    movedAside_.clear();
    hold_.reset();
}

}  // namespace Ravenquill::Core

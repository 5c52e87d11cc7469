#pragma once
// What one installation run changed on the machine, in the order it changed it: the files it
// wrote, the files it moved out of the way, the folders, links, uninstall entry and PATH entry it
// made. A failed or cancelled run undoes itself from here through the machine it ran on; a run
// that succeeded discards what it kept aside. Portable: tested natively over a stand-in machine.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/engine/platform/uninstall_registry.h"
#include "install_system.h"

namespace Ravenquill::Core {

class InstallJournal {
public:
    // A file moved out of the way before this run put its own there.
    struct MovedAside {
        std::wstring Original;
        std::wstring Aside;
        // Stays where it was moved once the run has succeeded (the earlier uninstaller as ".old").
        bool KeepOnSuccess = false;
        // The file moved was one this run had written (a payload's own "uninstall.exe" making way
        // for the uninstaller): undoing the run deletes it under its new name, as it deletes every
        // file the run wrote, instead of putting it back.
        bool WrittenByRun = false;
    };

    // A step that moves earlier files aside and may fail while the run goes on (the uninstaller's
    // copy, a link): unless it commits, the files it moved aside go back when it ends, so that the
    // earlier ones stay in place.
    class [[nodiscard]] AsideScope {
    public:
        AsideScope(InstallJournal& journal, InstallSystem& system) noexcept
            : journal_(journal), system_(system), kept_(journal.movedAside_.size()) {}
        ~AsideScope() {
            if (!committed_) journal_.RestoreMovedAside(system_, kept_);
        }
        AsideScope(const AsideScope&) = delete;
        AsideScope& operator=(const AsideScope&) = delete;
        // The step succeeded: what it moved aside stays in the journal until the run ends.
        void Commit() noexcept { committed_ = true; }

    private:
        InstallJournal& journal_;
        InstallSystem& system_;
        std::size_t kept_;
        bool committed_ = false;
    };
    AsideScope BeginAsideStep(InstallSystem& system) noexcept { return AsideScope(*this, system); }

    // A file this run wrote (its full path); undone by deleting it.
    void Wrote(const std::wstring& path);
    // Whether this run wrote the file, however its path is cased.
    bool WroteFile(const std::wstring& path) const;

    // An earlier file moved aside; undone by moving it back over whatever the run put there, in one
    // replacing move (a file the run wrote there and another program holds with delete sharing
    // would otherwise stay as a deleted name that blocks the way back).
    void MovedAsideTo(const std::wstring& original, const std::wstring& aside, bool keepOnSuccess = false);

    // A folder made on the way to the install directory, the install directory included,
    // outermost first; undone innermost first when it is empty.
    void MadeOnTheWay(const std::wstring& folder);
    // A folder made inside the install directory (its full path); undone longest first when empty.
    void MadeInside(const std::wstring& folder);
    // The record folder was not there before the run: undone by removing it whole.
    void RecordFolderWasMissing(const std::wstring& folder);
    // A shortcut this run saved; undone by deleting it.
    void MadeShortcut(const std::wstring& link);
    // The Start-menu folder this run's links made; undone when it is then empty.
    void MadeStartMenuFolder(const std::wstring& folder);
    // About to write the product's uninstall entry, as it was before (none: there was none);
    // undone by putting that entry back, or by deleting the entry.
    void WritingUninstallEntry(const std::wstring& productId, bool machine,
                               std::optional<UninstallRegistry::SavedValues> earlier);
    // This run appended the directory to PATH; undone by removing it.
    void AddedPathEntry(const std::wstring& dir, bool machine);

    // Keeps the install directory held while the run may still undo itself: every change inside
    // it then stays there (EngineSystem::HoldFolder). Released before the folders made on the way
    // to it are removed, and once the run is discarded.
    void HoldInstallFolder(std::unique_ptr<FolderHold> hold) noexcept { hold_ = std::move(hold); }

    // Undoes everything in the journal and puts the files moved aside back. Never throws: a step
    // that fails in any way is left undone and the rest goes on, since a clean-up that stops
    // half-way would leave the machine neither as it was nor installed.
    void Undo(InstallSystem& system);
    // After a successful run: deletes what was moved aside and is not kept.
    void Discard(InstallSystem& system);

private:
    // Puts the files moved aside after the first `kept` back, newest first, replacing what this
    // run wrote there. Best effort like Undo: a file that cannot go back does not keep the others,
    // and stays in the journal (kept on success) so that it is neither lost nor deleted.
    void RestoreMovedAside(InstallSystem& system, std::size_t kept) noexcept;

    std::unique_ptr<FolderHold> hold_;
    std::vector<std::wstring> written_;
    // The same paths upper-cased: an update of many files asks once per entry.
    std::unordered_set<std::wstring> writtenKeys_;
    std::vector<MovedAside> movedAside_;
    // Whether a later restore puts an earlier file back at the path: deleting what the run wrote
    // there first is then left to that replacing move.
    bool RestoredByMove(const std::wstring& path) const;

    std::vector<std::wstring> madeOnTheWay_;
    std::vector<std::wstring> madeInside_;
    std::optional<std::wstring> missingRecordFolder_;
    std::vector<std::wstring> shortcuts_;
    std::optional<std::wstring> startMenuFolder_;
    struct EntryWritten {
        std::wstring ProductId;
        bool Machine = false;
        std::optional<UninstallRegistry::SavedValues> Earlier;
    };
    std::optional<EntryWritten> entry_;
    struct PathAdded {
        std::wstring Dir;
        bool Machine = false;
    };
    std::optional<PathAdded> pathEntry_;
};

}  // namespace Ravenquill::Core

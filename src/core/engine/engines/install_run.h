#pragma once
// One installation run: the steps in their order over the machine it is given, with everything
// they change written into the run's journal, so that a failure or a cancellation puts the machine
// back as it was. Portable: tests run it over a stand-in machine.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "install_engine.h"
#include "install_journal.h"
#include "install_system.h"

namespace Ravenquill::Core {

class InstallRun {
public:
    InstallRun(InstallEngine& engine, InstallSystem& system, const InstallOptions& options, CancellationToken token);
    InstallRecord Execute();

private:
    // Files are written in pieces of this size (an entry's straight from its decoded block): few
    // enough calls that each costs next to nothing beside its bytes (under Wine every call is also a
    // trip to the server), and a quarter of a block, so a cancellation is seen within one.
    static constexpr std::size_t WritePieceSize = 1024 * 1024;

    // Hands the step's name to the engine's step hook, if any.
    void EnterStep(std::wstring_view step);

    // The steps of Execute before anything changes: the install directory and product id refused
    // when unusable, the record begun, the run's first log lines, the payload opened (its names
    // checked) and the selected entries counted, the earlier installation in the directory read.
    void RefuseUnusableTarget();
    void StartRecord();
    void LogStart();
    std::unique_ptr<PayloadSource> OpenPayload();
    std::vector<const PayloadEntry*> SelectEntries(const PayloadSource& source);
    void FindEarlierInstallation();
    // Every step that changes the machine, in order; each change is in the journal, which Execute
    // undoes when one fails.
    void ChangeMachine(const PayloadSource& source, const std::vector<const PayloadEntry*>& entries);
    // Makes the install directory (each level journalled, the folders above it recorded) and holds it.
    void MakeInstallDirectory();
    // The record keeps these texts, and a strict JSON reader takes no unpaired surrogate back: such
    // a record could never be loaded again, so the installation could not be found for removal.
    void RefuseUnreadableRecordTexts() const;
    // The entries' blocks are decoded ahead on the other cores while one entry is written.
    void InstallEntries(const PayloadSource& source, const std::vector<const PayloadEntry*>& entries);
    void EnsureDirectory(const std::wstring& directory);
    // Writes the entry whole, asking the engine's handler about a locked file until it is written
    // or the handler gives up.
    void WriteEntry(EntryReader& reader, const PayloadEntry& entry, const std::wstring& target);
    // The file opened for the entry: made new, else (an existing file out of the way) replaced.
    std::unique_ptr<InstallFile> OpenTarget(const PayloadEntry& entry, const std::wstring& target);
    void MakeWayForTarget(const std::wstring& target);
    // Rethrows a failure that is no lock violation; for a locked file logs who holds it and asks the
    // handler: returns to try again, throws when there is no handler or it aborts.
    void AskAboutLockedFile(const std::wstring& target, const std::exception_ptr& failure);
    // Fills the file just opened for the entry.
    void CopyEntry(EntryReader& reader, const PayloadEntry& entry, const std::wstring& target, InstallFile& file);
    // Runs fill, then closes the file; a failure closes it and deletes what was written, so that
    // no partial file is left behind (it would look installed but is not), and is rethrown.
    void FillOrDelete(InstallFile& file, const std::wstring& path, const std::function<void()>& fill);
    // Deletes what a failed step wrote at the path. It runs while the step's failure unwinds, and
    // that failure is the one that goes on: a deletion that fails too leaves the file.
    void DeleteHalfWritten(const std::wstring& path) noexcept;
    std::wstring DeployUninstaller();
    // Writes the uninstaller from what the function opens, once the earlier one is out of the way.
    void WriteUninstaller(const std::function<std::unique_ptr<ReadStream>()>& open, const std::wstring& uninstaller);
    void CopySideManifest();
    void CreateShortcuts(const std::wstring& uninstaller);
    void CreateShortcut(const std::wstring& linkPath, const std::wstring& target,
                        const std::optional<std::wstring>& icon, const std::optional<std::wstring>& arguments);
    void AddToPath();
    bool EarlierRecordAddedPath() const;
    // Whether the earlier installation of this product in the directory lists the file.
    bool EarlierInstallationListed(std::wstring_view file) const;
    // The record of this product's earlier installation in the directory; a record of another
    // product there refuses the run before anything is changed.
    std::optional<InstallRecord> LoadEarlierRecord() const;
    // A payload path that Windows cannot hold, two that name one file there, or one that takes a
    // name of the installer's own would fail half-way or install with a file lost: refused before
    // anything is written (PayloadNames::FindRefusal).
    void RefuseUnfitNames(const PayloadSource& source) const;
    // Lists what the earlier installation's record names and this run left in place.
    void AdoptEarlierRecord();
    void SaveRecord();
    void WriteUninstallEntry(const std::wstring& uninstaller);
    void WaitForMinimumDuration();

    // Where an existing file is kept while the run may still put it back: beside it, under its
    // name with the run's suffix and a number, within the length one name may have.
    std::wstring AsidePath(const std::wstring& path);
    // Moves an existing file aside; the journal moves it back if the run is undone.
    void MoveAside(const std::wstring& path);
    void MoveAsideAs(const std::wstring& path, const std::wstring& aside, bool keepOnSuccess);
    // Adds the relative path to the record's file list, once.
    void ListInRecord(const std::wstring& relative);
    // Logs the line, then undoes the run whether or not the log took it.
    void LogThenUndo(const std::wstring& line);

    InstallEngine& engine_;
    InstallSystem& system_;
    const InstallOptions& options_;
    const InstallManifest& manifest_;
    CancellationToken token_;
    std::chrono::steady_clock::time_point started_;
    InstallRecord record_;
    std::wstring installDir_;
    InstallJournal journal_;
    std::int64_t total_ = 1;
    std::wstring asideSuffix_;
    std::size_t asideCount_ = 0;

    // The record's file list as a set: an update of many files asks once per entry.
    std::unordered_set<std::wstring> listed_;
    // Folders this run found or made, so that each is asked after once.
    std::unordered_set<std::wstring> knownDirectories_;
    // "uninstall.exe.old" is another program's uninstaller that this run renamed.
    bool foreignOldUninstaller_ = false;
    // The record of an earlier installation in the same directory, read before the run changed anything.
    std::optional<InstallRecord> earlierRecord_;
};

}  // namespace Ravenquill::Core

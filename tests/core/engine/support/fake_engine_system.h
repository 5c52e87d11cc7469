/*
 * Answers the calls both engines share over one FakeMachine. All state lives in the machine: its
 * Now snapshot (Files, ReadOnly, Directories, Path, Entries), its call log, its holds and its
 * recorded waits. Paths are normalised through FakeMachine::Key before they are looked up.
 * Removals check for links first, then log the call, then change Now. A Holding object keeps a
 * folder listed in Held for as long as it lives. Derived fakes share machine_ and ReadRecordIn
 * with this class.
 */
#pragma once
// What both engines ask of the machine alike (EngineSystem), answered once from a FakeMachine for
// both seams: FakeInstallSystem and FakeUninstallSystem add what only their engine asks. Every
// removal is listed in the machine's call log before it acts.
#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/common/cancellation.h"
#include "core/common/errors.h"
#include "core/engine/engines/engine_system.h"
#include "core/model/core_json.h"
#include "core/model/install_record.h"
#include "fake_machine.h"

namespace Ravenquill::Core::Testing {

// Seam is the engine interface being faked. machine_ is protected so that the install and
// uninstall fakes act on the same machine.
template <class Seam>
class FakeEngineSystem : public Seam {
public:
    explicit FakeEngineSystem(std::shared_ptr<FakeMachine> machine) : machine_(std::move(machine)) {}

    FakeMachine& Machine() { return *machine_; }

    std::wstring ExecutablePath() override { return machine_->Program; }
    bool DirectoryExists(const std::wstring& path) override { return machine_->HasFolder(path); }

    // The link check comes before the existence check, so a link in the folder's place throws for
    // the link even when its target is missing. The returned Holding lists the hold until it is
    // destroyed.
    std::unique_ptr<FolderHold> HoldFolder(const std::wstring& folder, FileSystem::Protection madeInside) override {
        if (machine_->Links.contains(FakeMachine::Key(folder))) FakeMachine::ThrowThroughLink();
        if (!DirectoryExists(folder))
            throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + folder, 3);
        return std::make_unique<Holding>(machine_, FakeMachine::Key(folder), madeInside);
    }

    void DeleteFileIfExists(const std::wstring& path) override {
        // A path that runs through a link throws before the call is logged, so the log lists only
        // removals that got past this check.
        machine_->ThrowIfThroughLink(path, false);
        machine_->Call(L"delete-file", path);
        const std::wstring key = FakeMachine::Key(path);
        // A missing parent folder throws. A missing file in a folder that is there returns
        // quietly, and only a file that is there is checked for being in use.
        machine_->ThrowIfMissingFolder(key);
        if (!machine_->HasFile(key)) return;
        machine_->ThrowIfInUse(key);
        // Its attributes are cleared first: a read-only file goes as well.
        machine_->Now.Files.erase(key);
        machine_->Now.ReadOnly.erase(key);
    }
    void DeleteDirectoryIfEmpty(const std::wstring& path) override {
        machine_->ThrowIfThroughLink(path, false);
        machine_->Call(L"delete-empty-dir", path);
        const std::wstring key = FakeMachine::Key(path);
        // A link in the folder's place is left as it is.
        if (!DirectoryExists(key) || machine_->Links.contains(key) || machine_->HoldsAnything(key)) return;
        machine_->Now.Directories.erase(key);
    }
    void DeleteTree(const std::wstring& path) override {
        // The true argument checks the whole tree, not only the path itself.
        machine_->ThrowIfThroughLink(path, true);
        machine_->Call(L"delete-tree", path);
        machine_->Remove(path);
    }
    std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder folder) override {
        if (const auto found = machine_->KnownFolders.find(folder); found != machine_->KnownFolders.end())
            return found->second;
        return std::nullopt;
    }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring& productId, bool machine) override {
        const FakeMachine::EntryValues* entry = machine_->Entry(productId, machine);
        if (!entry) return std::nullopt;
        // An entry with no InstallLocation, or one that is blank or whitespace, counts as no
        // location.
        const auto location = entry->find(L"InstallLocation");
        if (location == entry->end() || Text::IsNullOrWhiteSpace(location->second)) return std::nullopt;
        return location->second;
    }

    void RemovePathEntry(const std::wstring& dir, bool machine) override {
        // std::erase removes every equal entry. When a scope's list ends up empty, the list is
        // dropped, so an emptied scope looks like one that never had entries.
        machine_->Call(machine ? L"remove-machine-path" : L"remove-user-path", dir);
        std::erase(machine_->Now.Path[machine], dir);
        if (machine_->Now.Path[machine].empty()) machine_->Now.Path.erase(machine);
    }
    void DeleteUninstallEntry(const std::wstring& productId, bool machine) override {
        // The call is logged even when the scope's entries cannot be written, and in that case the
        // entry stays.
        machine_->Call(machine ? L"delete-machine-entry" : L"delete-user-entry", productId);
        if (!machine_->UnwritableEntries.contains(machine)) machine_->EraseEntry(productId, machine);
    }

    // Nothing sleeps here. The duration is recorded before cancellation is checked, so a cancelled
    // wait still shows in Waits.
    void Wait(std::chrono::nanoseconds duration, const CancellationToken& token) override {
        machine_->Waits.push_back(duration);
        ThrowIfCancellationRequested(token);
    }

protected:
    // As InstallRecord::Read: none for a missing file or one that holds no record; a file that is
    // there but cannot be read fails with the failure injected for it.
    std::optional<InstallRecord> ReadRecordIn(const std::wstring& folder) {
        const std::wstring path = FakeMachine::Key(InstallRecord::PathFor(folder));
        // An injected failure takes precedence over the file's presence, so it applies even when
        // no record file exists.
        if (const auto failure = machine_->ReadFailures.find(path); failure != machine_->ReadFailures.end())
            std::rethrow_exception(failure->second);
        const std::optional<std::string> bytes = machine_->Content(path);
        // Content larger than CoreJson::MaxTextBytes is treated as no record and is never parsed.
        if (!bytes || bytes->size() > CoreJson::MaxTextBytes) return std::nullopt;
        return CoreJson::ReadRecord(CoreJson::DecodeText(std::as_bytes(std::span(*bytes))));
    }

    std::shared_ptr<FakeMachine> machine_;

private:
    class Holding final : public FolderHold {
    public:
        Holding(std::shared_ptr<FakeMachine> machine, std::wstring folder, FileSystem::Protection madeInside)
            : machine_(std::move(machine)), folder_(std::move(folder)) {
            machine_->Held.emplace_back(folder_, madeInside);
            machine_->HoldLog.push_back(L"hold " + folder_);
        }
        ~Holding() override {
            // Only the first matching entry is removed, so two holds on one folder are released
            // one at a time.
            const auto held = std::find_if(machine_->Held.begin(), machine_->Held.end(),
                                           [&](const auto& entry) { return entry.first == folder_; });
            if (held != machine_->Held.end()) machine_->Held.erase(held);
            machine_->HoldLog.push_back(L"release " + folder_);
        }

    private:
        std::shared_ptr<FakeMachine> machine_;
        std::wstring folder_;
    };
};

}  // namespace Ravenquill::Core::Testing

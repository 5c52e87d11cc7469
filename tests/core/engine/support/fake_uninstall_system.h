#pragma once
// A stand-in for the machine under the uninstall engine: it records each removal it is asked for,
// answers from a small picture of folders, links and registry entries, and fails where told to.
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/held_folder.h"
#include "core/common/path.h"
#include "core/engine/engines/uninstall_rules.h"
#include "core/engine/engines/uninstall_system.h"

namespace Ravenquill::Core::Testing {

class FakeUninstallSystem final : public UninstallSystem {
public:
    // Every call, as "verb path" lines in call order.
    std::vector<std::wstring> Calls;
    // The running program's file.
    std::wstring Program;
    // The record in each folder, and the failure of reading one that is there but cannot be read.
    std::map<std::wstring, InstallRecord> Records;
    std::map<std::wstring, std::exception_ptr> RecordFailures;
    std::set<std::wstring> ExistingDirectories;
    // Folders that are junctions or links at the moment: a removal is refused when one lies between
    // the folder held around it (else its own folder) and its target, as the machine refuses it.
    std::set<std::wstring> LinkedDirectories;
    // The folders held at the moment, and "hold X" and "release X" in order.
    std::vector<std::wstring> Held;
    std::vector<std::wstring> HoldLog;
    // Thrown by the call on that path (or product id, or PATH directory).
    std::map<std::wstring, std::exception_ptr> Failures;
    // Run before the call on that path, for cancelling mid-run.
    std::map<std::wstring, std::function<void()>> Before;
    std::optional<std::wstring> Roaming;
    // The desktop and Start-menu folders.
    std::map<FileSystem::KnownFolder, std::wstring> KnownFolders;
    std::optional<std::wstring> RegisteredLocation;
    // The folder each hive's entry names (true: the machine's), where it has one.
    std::map<bool, std::wstring> LocationInHive;
    // Hives (true: the machine's) whose entry of the product names no install location.
    std::set<bool> EntriesWithoutLocation;
    // Whether the uninstall entry is still there after DeleteUninstallEntry.
    bool EntryRemains = false;
    std::vector<std::chrono::nanoseconds> Waits;

    std::wstring ExecutablePath() override { return Program; }
    std::optional<InstallRecord> ReadRecord(const std::wstring& folder) override {
        if (auto failure = RecordFailures.find(folder); failure != RecordFailures.end())
            std::rethrow_exception(failure->second);
        if (auto record = Records.find(folder); record != Records.end()) return record->second;
        return std::nullopt;
    }
    std::unique_ptr<FolderHold> HoldFolder(const std::wstring& folder, FileSystem::Protection) override {
        HoldLog.push_back(L"hold " + folder);
        if (LinkedDirectories.contains(folder)) ThrowThroughLink();
        return std::make_unique<Holding>(*this, folder);
    }
    void DeleteFileIfExists(const std::wstring& path) override {
        ThrowIfThroughLink(path, false);
        Call(L"delete-file", path);
    }
    void DeleteDirectoryIfEmpty(const std::wstring& path) override {
        ThrowIfThroughLink(path, false);
        Call(L"delete-empty-dir", path);
    }
    void DeleteTree(const std::wstring& path) override {
        ThrowIfThroughLink(path, true);
        Call(L"delete-tree", path);
    }
    bool DirectoryExists(const std::wstring& path) override { return ExistingDirectories.contains(path); }
    // Pairs of spellings that name one folder.
    std::set<std::pair<std::wstring, std::wstring>> SameDirectories;
    bool IsSameDirectory(const std::wstring& a, const std::wstring& b) override {
        return SameDirectories.contains({a, b}) || SameDirectories.contains({b, a});
    }
    void RemovePathEntry(const std::wstring& dir, bool machine) override {
        Call(machine ? L"remove-machine-path" : L"remove-user-path", dir);
    }
    void DeleteUninstallEntry(const std::wstring& productId, bool machine) override {
        deleted_.insert(machine);
        Call(machine ? L"delete-machine-entry" : L"delete-user-entry", productId);
    }
    bool UninstallEntryExists(const std::wstring&, bool machine) override {
        if (deleted_.contains(machine)) return EntryRemains;
        return LocationInHive.contains(machine) || EntriesWithoutLocation.contains(machine);
    }
    std::optional<std::wstring> FindInstalledLocation(const std::wstring&) override { return RegisteredLocation; }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring&, bool machine) override {
        if (auto found = LocationInHive.find(machine); found != LocationInHive.end()) return found->second;
        return std::nullopt;
    }
    std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder folder) override {
        if (folder == FileSystem::KnownFolder::RoamingAppData) return Roaming;
        if (auto found = KnownFolders.find(folder); found != KnownFolders.end()) return found->second;
        return std::nullopt;
    }
    void Wait(std::chrono::nanoseconds duration, const CancellationToken& token) override {
        Waits.push_back(duration);
        ThrowIfCancellationRequested(token);
    }

private:
    std::set<bool> deleted_;

    class Holding final : public FolderHold {
    public:
        Holding(FakeUninstallSystem& system, std::wstring folder) : system_(system), folder_(std::move(folder)) {
            system_.Held.push_back(folder_);
        }
        ~Holding() override {
            system_.Held.erase(std::find(system_.Held.begin(), system_.Held.end(), folder_));
            system_.HoldLog.push_back(L"release " + folder_);
        }

    private:
        FakeUninstallSystem& system_;
        std::wstring folder_;
    };

    [[noreturn]] static void ThrowThroughLink() { throw IOException(FileSystem::ThroughLinkMessage); }
    // Asked at each removal, as the machine asks on the handle it acts through.
    void ThrowIfThroughLink(const std::wstring& path, bool itselfToo) {
        std::wstring base;
        for (const std::wstring& held : Held)
            if (path.size() > held.size() + 1 && path.starts_with(held) && Path::IsSeparator(path[held.size()]) &&
                held.size() > base.size())
                base = held;
        if (base.empty()) base = Path::GetDirectoryName(path);
        for (const std::wstring& folder : UninstallRules::FoldersBetween(base, path))
            if (LinkedDirectories.contains(folder)) ThrowThroughLink();
        if (itselfToo && LinkedDirectories.contains(path)) ThrowThroughLink();
    }

    void Call(const std::wstring& verb, const std::wstring& subject) {
        if (auto before = Before.find(subject); before != Before.end()) before->second();
        Calls.push_back(verb + L" " + subject);
        if (auto failure = Failures.find(subject); failure != Failures.end()) std::rethrow_exception(failure->second);
    }
};

}  // namespace Ravenquill::Core::Testing

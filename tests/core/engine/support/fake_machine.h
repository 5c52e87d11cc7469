#pragma once
// One machine in memory under both engines: files with their bytes and read-only attribute,
// folders, links, both hives' uninstall entries and both PATH variables, a payload and a running program of its own,
// files other programs hold and failures to inject. The seams over it (FakeInstallSystem, FakeUninstallSystem, what
// both ask in FakeEngineSystem) share one FakeMachine, so an installation and its removal see the same machine. It
// behaves as the machine's calls do where a run can tell (a missing folder, a name already taken, a file another
// program holds or that is read-only, a link on the way), keeps each removal asked for in a call log, and its state
// compares as a whole, so a test can expect "the machine as it was". Paths read '\' and '/' alike and are kept with the
// platform's separator; product ids compare ignoring case, as registry keys do.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/file_system.h"
#include "core/common/held_folder.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/engines/uninstall_rules.h"
#include "core/model/locking_process.h"

namespace Ravenquill::Core::Testing {

class FakeMachine {
public:
    // An uninstall entry's values by name ("InstallLocation", "DisplayVersion", ...).
    using EntryValues = std::map<std::wstring, std::wstring>;

    // What a run can change, compared as a whole.
    struct State {
        std::map<std::wstring, std::string> Files;
        // Files whose read-only attribute is set: they cannot be written over until it is cleared.
        std::set<std::wstring> ReadOnly;
        std::set<std::wstring> Directories{std::wstring(1, Path::Separator)};
        // Each uninstall entry, by product id and scope (true: the machine's).
        std::map<std::pair<std::wstring, bool>, EntryValues> Entries;
        // Each scope's PATH entries (true: the machine's).
        std::map<bool, std::vector<std::wstring>> Path;
        bool operator==(const State&) const = default;
    };
    State Now;

    // The running program's file.
    std::wstring Program;
    // The payload the installer finds: each file's relative path (parts separated by '\') and content.
    std::vector<std::pair<std::wstring, std::string>> Payload;
    // The uninstaller image the program carries, if it carries one.
    std::optional<std::string> UninstallerImage;
    std::map<FileSystem::KnownFolder, std::wstring> KnownFolders;
    // Files another program holds open: they cannot be replaced, deleted or opened alone.
    std::set<std::wstring> InUse;
    std::vector<LockingProcess> Holders;
    // Folders that are junctions or links at the moment: a removal is refused when one lies between
    // the folder held around it (else its own folder) and its target, as the machine refuses it.
    std::set<std::wstring> Links;
    // Other spellings of a folder (a short name, another route to the volume), each to the folder it names.
    std::map<std::wstring, std::wstring> OtherSpellings;
    // Hives (true: the machine's) whose entry of the product this process may not open for writing:
    // its removal is silent and leaves it there, as the registry's is.
    std::set<bool> UnwritableEntries;
    // Existing folders that standard users may write.
    std::set<std::wstring> UserWritable;
    // Thrown by any change on that path (or product id, or PATH directory).
    std::map<std::wstring, std::exception_ptr> Failures;
    // Thrown when that file is opened for reading (a damaged or vanished medium, a record held open).
    std::map<std::wstring, std::exception_ptr> ReadFailures;
    // Run before the removal of that path (or product id, or PATH directory), for changing the
    // machine or cancelling mid-run.
    std::map<std::wstring, std::function<void()>> Before;

    // Each removal asked for, as "verb subject" lines in call order (the verbs: delete-file,
    // delete-empty-dir, delete-tree, remove-user-path, remove-machine-path, delete-user-entry,
    // delete-machine-entry); one refused for a link on the way is not listed.
    std::vector<std::wstring> Calls;
    std::vector<std::chrono::nanoseconds> Waits;
    // The protection each folder and file was made with (by key), and the folders held now.
    std::map<std::wstring, FileSystem::Protection> Protections;
    std::vector<std::pair<std::wstring, FileSystem::Protection>> Held;
    // "hold X" and "release X" in order.
    std::vector<std::wstring> HoldLog;

    static std::wstring Key(std::wstring path) {
        std::replace_if(path.begin(), path.end(), Path::IsSeparator, Path::Separator);
        while (path.size() > Path::GetPathRoot(path).size() && path.back() == Path::Separator) path.pop_back();
        return path;
    }
    // Whether the path lies strictly inside the folder (both keys).
    static bool Under(const std::wstring& path, const std::wstring& folder) {
        return path.size() > folder.size() && path.starts_with(folder) &&
               (folder.back() == Path::Separator || path[folder.size()] == Path::Separator);
    }

    // The folder and its missing parents, outermost first, each one made handed to `made`.
    void MakeFolders(const std::wstring& path, FileSystem::Protection protection,
                     const std::function<void(const std::wstring&)>& made) {
        std::vector<std::wstring> missing;
        for (std::wstring folder = Key(path); !folder.empty() && !Now.Directories.contains(folder);
             folder = Path::GetDirectoryName(folder)) {
            if (Now.Files.contains(folder)) throw IOException(L"Файл с таким именем уже существует.", 183);
            missing.insert(missing.begin(), folder);
        }
        for (const std::wstring& folder : missing) {
            Fail(folder);
            Now.Directories.insert(folder);
            Protections[folder] = MadeInside(folder).value_or(protection);
            made(folder);
        }
    }
    // The folders made, outermost first.
    std::vector<std::wstring> MakeFolders(const std::wstring& path) {
        std::vector<std::wstring> made;
        MakeFolders(path, FileSystem::Protection::Inherited,
                    [&](const std::wstring& folder) { made.push_back(folder); });
        return made;
    }
    void AddFolder(const std::wstring& path) { MakeFolders(path); }
    void AddFile(const std::wstring& path, std::string content) {
        MakeFolders(Path::GetDirectoryName(Key(path)));
        Now.Files[Key(path)] = std::move(content);
    }
    // Takes the file or folder, with everything in it, off the machine.
    void Remove(const std::wstring& path) {
        const std::wstring key = Key(path);
        std::erase_if(Now.Files, [&](const auto& file) { return file.first == key || Under(file.first, key); });
        std::erase_if(Now.ReadOnly, [&](const std::wstring& file) { return file == key || Under(file, key); });
        std::erase_if(Now.Directories, [&](const std::wstring& folder) { return folder == key || Under(folder, key); });
    }
    std::optional<std::string> Content(const std::wstring& path) const {
        const auto found = Now.Files.find(Key(path));
        if (found == Now.Files.end()) return std::nullopt;
        return found->second;
    }
    bool HasFile(const std::wstring& path) const { return Now.Files.contains(Key(path)); }
    bool HasFolder(const std::wstring& path) const { return Now.Directories.contains(Key(path)); }
    bool HoldsAnything(const std::wstring& folder) const {
        const std::wstring key = Key(folder);
        return std::any_of(Now.Files.begin(), Now.Files.end(),
                           [&](const auto& file) { return Under(file.first, key); }) ||
               std::any_of(Now.Directories.begin(), Now.Directories.end(),
                           [&](const std::wstring& other) { return Under(other, key); });
    }

    // The product's entry in one hive, found ignoring the id's case; none when there is none.
    EntryValues* Entry(const std::wstring& productId, bool machine) {
        for (auto& [key, values] : Now.Entries)
            if (key.second == machine && Text::EqualsIgnoreCase(key.first, productId)) return &values;
        return nullptr;
    }
    // Registers the product in one hive with the folder as its install location.
    void AddEntry(const std::wstring& productId, bool machine, std::optional<std::wstring> location) {
        EraseEntry(productId, machine);
        EntryValues& values = Now.Entries[{productId, machine}];
        if (location) values[L"InstallLocation"] = *location;
    }
    void EraseEntry(const std::wstring& productId, bool machine) {
        std::erase_if(Now.Entries, [&](const auto& entry) {
            return entry.first.second == machine && Text::EqualsIgnoreCase(entry.first.first, productId);
        });
    }

    // The failure injected for the subject, thrown.
    void Fail(const std::wstring& subject) const {
        if (const auto failure = Failures.find(Key(subject)); failure != Failures.end())
            std::rethrow_exception(failure->second);
    }
    // A removal asked for: what is to run before it runs, it is logged, and its failure thrown.
    void Call(const std::wstring& verb, const std::wstring& subject) {
        if (const auto before = Before.find(Key(subject)); before != Before.end()) before->second();
        Calls.push_back(verb + L" " + subject);
        Fail(subject);
    }
    void ThrowIfInUse(const std::wstring& path) const {
        if (InUse.contains(Key(path)))
            throw SharingViolationException(L"Процесс не может получить доступ к файлу. : " + path, 32);
    }
    // A read-only file refuses to be written over or replaced, as the machine's does.
    void ThrowIfReadOnly(const std::wstring& key) const {
        if (Now.ReadOnly.contains(key)) throw UnauthorizedAccessException(L"Отказано в доступе. : " + key);
    }
    void ThrowIfNoFile(const std::wstring& key) const {
        if (!Now.Files.contains(key)) throw FileNotFoundException(L"Не удается найти указанный файл. : " + key, 2);
    }
    void ThrowIfMissingFolder(const std::wstring& key) const {
        if (!Now.Directories.contains(Path::GetDirectoryName(key)))
            throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + key, 3);
    }
    [[noreturn]] static void ThrowThroughLink() { throw IOException(FileSystem::ThroughLinkMessage); }
    // Asked at each removal, as the machine asks on the handle it acts through: a link between the
    // innermost folder held around the path (else the path's own folder) and the path, or the path
    // itself when `itselfToo`, refuses it.
    void ThrowIfThroughLink(const std::wstring& path, bool itselfToo) const {
        const std::wstring key = Key(path);
        std::wstring base;
        for (const auto& [held, protection] : Held)
            if (Under(key, held) && held.size() > base.size()) base = held;
        if (base.empty()) base = Path::GetDirectoryName(key);
        for (const std::wstring& folder : UninstallRules::FoldersBetween(base, key))
            if (Links.contains(folder)) ThrowThroughLink();
        if (itselfToo && Links.contains(key)) ThrowThroughLink();
    }
    // The protection of the innermost held folder around the path, if any.
    std::optional<FileSystem::Protection> MadeInside(const std::wstring& key) const {
        std::optional<FileSystem::Protection> found;
        std::size_t length = 0;
        for (const auto& [folder, protection] : Held)
            if (Under(key, folder) && folder.size() >= length) {
                found = protection;
                length = folder.size();
            }
        return found;
    }
};

inline void PrintTo(const FakeMachine::State& state, std::ostream* out) {
    for (const std::wstring& folder : state.Directories) *out << "\n  folder " << Text::ToUtf8(folder);
    for (const auto& [path, content] : state.Files)
        *out << "\n  file " << Text::ToUtf8(path) << " (" << content.size() << " B"
             << (state.ReadOnly.contains(path) ? ", read-only)" : ")");
    for (const auto& [key, values] : state.Entries) {
        *out << "\n  entry " << Text::ToUtf8(key.first) << (key.second ? " machine" : " user");
        for (const auto& [name, value] : values) *out << " " << Text::ToUtf8(name) << "=" << Text::ToUtf8(value);
    }
    for (const auto& [machine, entries] : state.Path)
        for (const std::wstring& entry : entries)
            *out << "\n  PATH " << (machine ? "machine " : "user ") << Text::ToUtf8(entry);
}

}  // namespace Ravenquill::Core::Testing

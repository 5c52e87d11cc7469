/*
 * Fakes the install engine's seam over the shared FakeMachine. The payload and uninstaller image
 * come from the machine's in-memory data, or are none when it holds none. Files are made through
 * ReplaceFile, which returns a File whose writes append to Now.Files. The record and shortcuts are
 * written through ReplaceFile too, so injected failures, read-only files and files in use affect
 * them as they would a payload file. Moves, copies and registry changes check FakeMachine::Fail
 * before any state changes, so an injected failure leaves the machine untouched.
 */
#pragma once
// The install engine's seam over a FakeMachine: the payload and uninstaller image the machine
// holds, files and folders made, moved and copied, links, PATH entries, the record and the
// uninstall entry, each as the machine's calls behave where a run can tell.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/engines/install_system.h"
#include "fake_engine_system.h"
#include "fake_machine.h"

namespace Ravenquill::Core::Testing {

// A payload held in memory: each file's relative path (parts separated by '\') and content.
class MemoryPayload final : public PayloadSource {
public:
    // Each content is copied once into a shared string. Every call of the opener builds a fresh
    // stream from its start, so an entry can be read more than once and does not depend on the
    // vector passed in.
    explicit MemoryPayload(const std::vector<std::pair<std::wstring, std::string>>& files) {
        for (const auto& [path, content] : files) {
            auto bytes = std::make_shared<const std::string>(content);
            entries_.push_back(PayloadEntry{path, static_cast<std::int64_t>(content.size()), [bytes] {
                                                const auto* first = reinterpret_cast<const std::byte*>(bytes->data());
                                                return std::unique_ptr<ReadStream>(std::make_unique<MemoryReadStream>(
                                                    std::vector<std::byte>(first, first + bytes->size())));
                                            }});
        }
    }
    const std::vector<PayloadEntry>& Entries() const override { return entries_; }

private:
    std::vector<PayloadEntry> entries_;
};

class FakeInstallSystem final : public FakeEngineSystem<InstallSystem> {
public:
    explicit FakeInstallSystem(std::shared_ptr<FakeMachine> machine) : FakeEngineSystem(std::move(machine)) {}

    // An empty payload list gives no source at all, not an empty one.
    std::unique_ptr<PayloadSource> OpenPayload() override {
        if (machine_->Payload.empty()) return nullptr;
        return std::make_unique<MemoryPayload>(machine_->Payload);
    }
    // A machine with no uninstaller image gives no stream.
    std::unique_ptr<ReadStream> OpenUninstallerImage() override {
        if (!machine_->UninstallerImage) return nullptr;
        return std::make_unique<MemoryReadStream>(Bytes(*machine_->UninstallerImage));
    }

    bool FileExists(const std::wstring& path) override { return machine_->HasFile(path); }
    bool StandardUsersMayWrite(const std::wstring& folder) override {
        // Only folders listed in UserWritable, under their normalised key, count as writable by
        // standard users.
        return machine_->UserWritable.contains(FakeMachine::Key(folder));
    }
    void CreateDirectories(const std::wstring& path, FileSystem::Protection protection,
                           const std::function<void(const std::wstring&)>& made) override {
        machine_->MakeFolders(path, protection, made);
    }

    std::vector<std::wstring> ListFiles(const std::wstring& directory, const std::wstring& pattern) override {
        // Only the text after the first '*' is used, matched as a case-insensitive ending: "*.tmp"
        // gives ".tmp". With no '*', npos + 1 wraps to 0 and the whole pattern is the ending.
        const std::wstring ending = pattern.substr(pattern.find(L'*') + 1);
        std::vector<std::wstring> names;
        // Only files directly in the folder match, not files in subfolders, and only their names
        // are returned.
        for (const auto& [path, content] : machine_->Now.Files)
            if (Path::GetDirectoryName(path) == FakeMachine::Key(directory) && Text::EndsWithIgnoreCase(path, ending))
                names.emplace_back(Path::GetFileName(path));
        return names;
    }

    std::unique_ptr<InstallFile> CreateNewFile(const std::wstring& path) override {
        // When a file or folder is already there, this returns no file instead of throwing.
        // Otherwise it behaves exactly as ReplaceFile.
        if (FileExists(path) || DirectoryExists(path)) return nullptr;
        return ReplaceFile(path);
    }
    std::unique_ptr<InstallFile> ReplaceFile(const std::wstring& path) override {
        const std::wstring key = FakeMachine::Key(path);
        // The checks run in a fixed order: injected failure, missing folder, a folder in the
        // file's place, read-only, in use. The first that applies decides the exception.
        machine_->Fail(key);
        machine_->ThrowIfMissingFolder(key);
        if (DirectoryExists(key)) throw UnauthorizedAccessException(L"Отказано в доступе. : " + key);
        machine_->ThrowIfReadOnly(key);
        ThrowIfInUse(key);
        // A file made new gets the protection asked for where it is made.
        if (!machine_->Now.Files.contains(key))
            machine_->Protections[key] = machine_->MadeInside(key).value_or(FileSystem::Protection::Inherited);
        // An existing file is emptied here, before anything is written.
        machine_->Now.Files[key].clear();
        return std::make_unique<File>(machine_, key);
    }
    std::unique_ptr<ReadStream> OpenForRead(const std::wstring& path) override {
        // An injected read failure takes precedence over the content.
        if (const auto failure = machine_->ReadFailures.find(FakeMachine::Key(path));
            failure != machine_->ReadFailures.end())
            std::rethrow_exception(failure->second);
        const std::optional<std::string> content = machine_->Content(path);
        if (!content) throw FileNotFoundException(L"Не удается найти указанный файл. : " + path, 2);
        return std::make_unique<MemoryReadStream>(Bytes(*content));
    }
    void ThrowIfInUse(const std::wstring& path) override { machine_->ThrowIfInUse(path); }
    void SetNormalAttributes(const std::wstring& path) override {
        const std::wstring key = FakeMachine::Key(path);
        machine_->ThrowIfNoFile(key);
        machine_->Now.ReadOnly.erase(key);
    }
    void MoveFile(const std::wstring& from, const std::wstring& to) override {
        const std::wstring source = FakeMachine::Key(from), target = FakeMachine::Key(to);
        // Injected failures are keyed by the source here. CopyFile keys them by the target.
        machine_->Fail(source);
        machine_->ThrowIfNoFile(source);
        machine_->ThrowIfMissingFolder(target);
        // An existing target, whether file or folder, stops the move, so nothing is overwritten.
        if (FileExists(target) || DirectoryExists(target)) throw IOException(L"Файл уже существует. : " + to, 183);
        Move(source, target);
    }
    void MoveFileReplacing(const std::wstring& from, const std::wstring& to) override {
        const std::wstring source = FakeMachine::Key(from), target = FakeMachine::Key(to);
        machine_->Fail(source);
        machine_->ThrowIfNoFile(source);
        machine_->ThrowIfMissingFolder(target);
        // Unlike MoveFile, an existing file at the target is replaced. Only a folder, a read-only
        // file or a file in use stops the move.
        if (DirectoryExists(target)) throw UnauthorizedAccessException(L"Отказано в доступе. : " + to);
        machine_->ThrowIfReadOnly(target);
        // A file held without delete sharing cannot be replaced.
        ThrowIfInUse(target);
        Move(source, target);
    }
    void CopyFile(const std::wstring& from, const std::wstring& to) override {
        const std::wstring source = FakeMachine::Key(from), target = FakeMachine::Key(to);
        // ThrowIfNoFile has already confirmed the source, so reading Files[source] below never
        // creates an empty file.
        machine_->Fail(target);
        machine_->ThrowIfNoFile(source);
        machine_->ThrowIfMissingFolder(target);
        machine_->ThrowIfReadOnly(target);
        ThrowIfInUse(target);
        // Written as any file of the run: the source's attributes stay behind.
        machine_->Now.Files[target] = machine_->Now.Files[source];
    }

    // As InstallRecord::Load: a record that cannot be read for an input/output reason is none.
    std::optional<InstallRecord> LoadRecord(const std::wstring& installDir) override {
        // Only IOException is treated as no record. Any other injected failure propagates to the
        // caller.
        try {
            return ReadRecordIn(installDir);
        } catch (const IOException&) {
            return std::nullopt;
        }
    }
    void SaveRecord(const InstallRecord& record, const std::wstring& installDir) override {
        const std::wstring path = InstallRecord::PathFor(installDir);
        // The folder is made without a callback or a protection. ReplaceFile then applies the
        // usual file checks to the record.
        machine_->MakeFolders(Path::GetDirectoryName(FakeMachine::Key(path)));
        // The temporary string from FileBytes lives to the end of this statement, so the span from
        // AsBytes stays valid for the whole Write.
        ReplaceFile(path)->Write(AsBytes(InstallRecord::FileBytes(record)));
    }

    void CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring&,
                        const std::wstring&, const std::optional<std::wstring>&,
                        const std::optional<std::wstring>& arguments) override {
        // The description, working folder and icon are ignored. The shortcut is stored as text: a
        // target of C:\a\x.exe with no arguments gives "link to C:\a\x.exe " with a trailing
        // blank.
        machine_->MakeFolders(Path::GetDirectoryName(FakeMachine::Key(linkPath)));
        ReplaceFile(linkPath)->Write(
            AsBytes("link to " + Text::ToUtf8(target) + " " + Text::ToUtf8(arguments.value_or(L""))));
    }
    bool AddPathEntry(const std::wstring& dir, bool machine) override {
        // The failure is keyed by the folder text as given, not by its normalised key.
        machine_->Fail(dir);
        std::vector<std::wstring>& entries = machine_->Now.Path[machine];
        // An exact duplicate, compared case-sensitively, is left unchanged and reported as false.
        if (std::find(entries.begin(), entries.end(), dir) != entries.end()) return false;
        entries.push_back(dir);
        return true;
    }

    // Each value of the entry as a string of UTF-8 bytes.
    std::optional<UninstallRegistry::SavedValues> ReadUninstallEntry(const std::wstring& productId,
                                                                     bool machine) override {
        const FakeMachine::EntryValues* entry = machine_->Entry(productId, machine);
        if (!entry) return std::nullopt;
        UninstallRegistry::SavedValues values;
        // Every value gets the same type 1, and its text is stored as UTF-8 with no terminator.
        for (const auto& [name, value] : *entry) values.push_back({name, 1, Bytes(Text::ToUtf8(value))});
        return values;
    }
    void RestoreUninstallEntry(const std::wstring& productId, bool machine,
                               const UninstallRegistry::SavedValues& values) override {
        // The failure check comes before the old entry is erased, so a failed restore leaves the
        // entry as it was.
        machine_->Fail(productId);
        FakeMachine::EntryValues restored;
        for (const UninstallRegistry::SavedValue& value : values)
            restored[value.Name] =
                Text::FromUtf8(std::string(reinterpret_cast<const char*>(value.Data.data()), value.Data.size()));
        machine_->EraseEntry(productId, machine);
        machine_->Now.Entries[{productId, machine}] = std::move(restored);
    }
    void WriteUninstallEntry(const InstallRecord& record, const std::wstring& uninstaller, std::int64_t totalBytes,
                             const std::optional<std::wstring>&, const std::optional<std::wstring>&) override {
        machine_->Fail(record.ProductId);
        // The entry is replaced as a whole by exactly four values. EstimatedSize is the decimal
        // text of totalBytes.
        machine_->EraseEntry(record.ProductId, record.PerMachine);
        machine_->Now.Entries[{record.ProductId, record.PerMachine}] = {
            {L"DisplayVersion", record.Version},
            {L"InstallLocation", record.InstallDir},
            {L"UninstallString", uninstaller},
            {L"EstimatedSize", std::to_wstring(totalBytes)}};
    }

    // The path is ignored: the same Holders list is returned for every path.
    std::vector<LockingProcess> FindLockingProcesses(const std::wstring&) override { return machine_->Holders; }

private:
    class File final : public InstallFile {
    public:
        File(std::shared_ptr<FakeMachine> machine, std::wstring key)
            : machine_(std::move(machine)), key_(std::move(key)) {}
        void Write(std::span<const std::byte> bytes) override {
            // Every write checks for an injected failure, so a failure can strike partway through,
            // after ReplaceFile has already emptied the file.
            machine_->Fail(key_);
            machine_->Now.Files[key_].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        // Closing does nothing: the content is visible as soon as it is written.
        void Close() override {}

    private:
        std::shared_ptr<FakeMachine> machine_;
        std::wstring key_;
    };

    static std::span<const std::byte> AsBytes(const std::string& text) { return std::as_bytes(std::span(text)); }
    static std::vector<std::byte> Bytes(const std::string& text) {
        const auto* first = reinterpret_cast<const std::byte*>(text.data());
        return std::vector<std::byte>(first, first + text.size());
    }
    // The file goes with its attributes.
    void Move(const std::wstring& source, const std::wstring& target) {
        // The content is moved before the source is erased. The read-only flag moves only when the
        // source had it, and the callers have already excluded a read-only target.
        machine_->Now.Files[target] = std::move(machine_->Now.Files[source]);
        machine_->Now.Files.erase(source);
        if (machine_->Now.ReadOnly.erase(source) != 0) machine_->Now.ReadOnly.insert(target);
    }
};

}  // namespace Ravenquill::Core::Testing

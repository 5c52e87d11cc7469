// One installation run in its order: the checks before anything changes, the install directory,
// the payload entries (each written whole or not at all, a locked file asked about), the
// uninstaller and links (install_run_uninstaller.cpp, install_run_links.cpp), PATH, the record
// with what the earlier installation leaves (install_run_earlier.cpp), the uninstall entry and the
// minimum duration; a failure or a cancellation anywhere undoes the journal.
#include "install_run.h"

#include <algorithm>
#include <limits>

#include "core/common/best_effort.h"
#include "core/common/path.h"
#include "core/common/random_name.h"
#include "core/common/text.h"
#include "core/common/undo_on_failure.h"
#include "core/payload/payload_names.h"
#include "install_rules.h"

namespace Ravenquill::Core {
namespace {

std::wstring NewAsideSuffix() { return L".rq-aside-" + RandomHexDigits(12); }

}  // namespace

InstallRun::InstallRun(InstallEngine& engine, InstallSystem& system, const InstallOptions& options,
                       CancellationToken token)
    : engine_(engine),
      system_(system),
      options_(options),
      manifest_(*options.Manifest),
      token_(std::move(token)),
      started_(std::chrono::steady_clock::now()),
      asideSuffix_(NewAsideSuffix()) {}

void InstallRun::EnterStep(std::wstring_view step) {
    if (engine_.OnStep) engine_.OnStep(step);
}

InstallRecord InstallRun::Execute() {
    RefuseUnusableTarget();
    StartRecord();
    LogStart();
    const std::unique_ptr<PayloadSource> source = OpenPayload();
    const std::vector<const PayloadEntry*> entries = SelectEntries(*source);
    FindEarlierInstallation();
    try {
        ChangeMachine(*source, entries);
    } catch (const OperationCanceledException&) {
        LogThenUndo(L"Установка отменена, выполняется откат…");
        throw;
    } catch (const InstallFailedException&) {
        // A bad payload path or a locked file given up ends the run as well: without the rollback
        // the files copied so far would stay behind, listed in no record and out of reach of any
        // uninstaller.
        journal_.Undo(system_);
        throw;
    } catch (const std::exception& e) {
        const std::wstring message = MessageOf(e);
        const std::exception_ptr failure = std::current_exception();
        LogThenUndo(L"Ошибка: " + message);
        throw InstallFailedException(message, failure);
    }
    journal_.Discard(system_);
    return record_;
}

void InstallRun::RefuseUnusableTarget() {
    if (Text::IsNullOrWhiteSpace(options_.InstallDir)) throw ArgumentException(L"Не задан каталог установки.");
    // Refused before anything is written rather than after every file is copied.
    InstallEngine::ThrowIfProductIdUnusable(manifest_);
    // Asked of the folder as given: making the full path drops a level's trailing blanks and dots.
    InstallEngine::ThrowIfInstallDirUnusable(options_.InstallDir);
    installDir_ = Path::GetFullPath(options_.InstallDir);
}

void InstallRun::StartRecord() {
    record_.ProductName = manifest_.ProductName;
    record_.ProductId = manifest_.ProductId;
    record_.Version = manifest_.Version;
    record_.Publisher = manifest_.Publisher;
    record_.InstallDir = installDir_;
    record_.PerMachine = options_.PerMachine;
    record_.Components.assign(options_.SelectedComponentIds.begin(), options_.SelectedComponentIds.end());
    for (const ComponentDefinition& component : manifest_.Components) record_.OfferedComponents.push_back(component.Id);
    record_.MainExecutable = manifest_.MainExecutable;
    RefuseUnreadableRecordTexts();
}

void InstallRun::LogStart() {
    engine_.Report(0, L"Подготовка к установке", installDir_);
    engine_.WriteLog(L"Ravenquill — установка «" + manifest_.ProductName + L"» " + manifest_.Version);
    engine_.WriteLog(L"Каталог установки: " + installDir_);
    engine_.WriteLog(options_.PerMachine ? L"Режим: для всех пользователей"
                                         : L"Режим: только для текущего пользователя");
}

std::unique_ptr<PayloadSource> InstallRun::OpenPayload() {
    std::unique_ptr<PayloadSource> source = system_.OpenPayload();
    if (!source)
        throw InstallFailedException(
            L"Не найден пакет с файлами приложения (payload.zip). Соберите установщик заново вместе с пакетом файлов.");
    RefuseUnfitNames(*source);
    return source;
}

std::vector<const PayloadEntry*> InstallRun::SelectEntries(const PayloadSource& source) {
    std::vector<const PayloadEntry*> entries =
        InstallEngine::SelectEntries(source, manifest_, options_.SelectedComponentIds);
    if (entries.empty()) throw InstallFailedException(L"В выбранных компонентах нет файлов для установки.");
    // Saturated: lengths come from the package and must not wrap the sum.
    std::int64_t total = 0;
    for (const PayloadEntry* entry : entries)
        total += std::min(std::max<std::int64_t>(entry->Length, 0), std::numeric_limits<std::int64_t>::max() - total);
    total_ = std::max<std::int64_t>(total, 1);
    engine_.WriteLog(L"Файлов к установке: " + Text::Decimal(entries.size()) + L" (" +
                     InstallEngine::FormatSize(total_) + L")");
    return entries;
}

void InstallRun::FindEarlierInstallation() {
    const std::wstring recordFolder = Path::GetDirectoryName(InstallRecord::PathFor(installDir_));
    if (!system_.DirectoryExists(recordFolder)) journal_.RecordFolderWasMissing(recordFolder);
    earlierRecord_ = LoadEarlierRecord();
    if (earlierRecord_)
        engine_.WriteLog(L"Найдена установленная версия " + earlierRecord_->Version + L" в " + installDir_);
}

void InstallRun::ChangeMachine(const PayloadSource& source, const std::vector<const PayloadEntry*>& entries) {
    EnterStep(InstallSteps::Directory);
    MakeInstallDirectory();
    InstallEntries(source, entries);

    engine_.Report(0.90, L"Регистрация приложения");
    ThrowIfCancellationRequested(token_);
    EnterStep(InstallSteps::Uninstaller);
    const std::wstring uninstaller = DeployUninstaller();
    EnterStep(InstallSteps::Shortcuts);
    CreateShortcuts(uninstaller);
    EnterStep(InstallSteps::PathEntry);
    if (options_.AddToPath) AddToPath();

    engine_.Report(0.96, L"Завершение");
    EnterStep(InstallSteps::Record);
    SaveRecord();
    EnterStep(InstallSteps::Registry);
    WriteUninstallEntry(uninstaller);
    EnterStep(InstallSteps::Wait);
    WaitForMinimumDuration();

    engine_.Report(1.0, L"Готово");
    EnterStep(InstallSteps::Finish);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
    engine_.WriteLog(L"Установка завершена за " + InstallRules::FormatSeconds(elapsed.count()) + L" с");
}

void InstallRun::MakeInstallDirectory() {
    // Each folder is journalled as soon as it exists, so that a deeper level that cannot be
    // made (a name too long) still has the ones made above it taken away.
    // A per-machine installation is the administrators': what it makes gets the programs
    // folder's permissions, not those of a parent that standard users may write.
    const FileSystem::Protection protection =
        options_.PerMachine ? FileSystem::Protection::Administrators : FileSystem::Protection::Inherited;
    bool madeInstallDir = false;
    system_.CreateDirectories(installDir_, protection, [&](const std::wstring& made) {
        journal_.MadeOnTheWay(made);
        // Made on the way to the install directory (a publisher's folder): the uninstall takes
        // it too once it is empty, as nothing else on the machine put it there.
        if (!Path::SameFullPath(made, installDir_))
            record_.ParentDirectories.push_back(made);
        else
            madeInstallDir = true;
    });
    FileSystem::Protection madeInside = FileSystem::Protection::Inherited;
    if (options_.PerMachine && !madeInstallDir && system_.StandardUsersMayWrite(installDir_)) {
        engine_.WriteLog(
            L"Каталог установки доступен для записи обычным пользователям: устанавливаемые файлы и "
            L"папки получат права, при которых изменять их могут только администраторы");
        madeInside = FileSystem::Protection::Administrators;
    }
    journal_.HoldInstallFolder(system_.HoldFolder(installDir_, madeInside));
}

void InstallRun::RefuseUnreadableRecordTexts() const {
    // An NTFS name may hold such a unit, so a typed or given directory can.
    if (!Text::IsWellFormedUtf16(installDir_))
        throw InstallFailedException(L"Путь установки содержит недопустимые символы: " + installDir_);
    std::vector<const std::wstring*> texts{&record_.ProductName, &record_.Version, &record_.Publisher};
    if (record_.MainExecutable) texts.push_back(&*record_.MainExecutable);
    if (manifest_.StartMenuFolder) texts.push_back(&*manifest_.StartMenuFolder);
    for (const std::wstring& id : record_.Components) texts.push_back(&id);
    for (const std::wstring& id : record_.OfferedComponents) texts.push_back(&id);
    for (const std::wstring* text : texts)
        if (!Text::IsWellFormedUtf16(*text))
            throw InstallFailedException(L"Данные установки содержат недопустимые символы: " + *text);
}

void InstallRun::InstallEntries(const PayloadSource& source, const std::vector<const PayloadEntry*>& entries) {
    // Gone (its threads joined) when this returns or fails, before any clean-up begins.
    const std::unique_ptr<EntryReader> reader =
        source.ReadInOrder(entries, ReadAheadOptions{DefaultReadAheadThreads(), token_});
    std::int64_t done = 0;
    for (const PayloadEntry* entry : entries) {
        ThrowIfCancellationRequested(token_);
        const std::wstring target = Path::GetFullPath(Path::Combine(installDir_, entry->RelativePath));
        // A name with an unpaired surrogate (possible only in a folder payload) would be written
        // into the record as an escape that no strict JSON reader accepts: the installation
        // could then never be found for removal. It is refused like a path outside.
        if (!InstallRules::IsInside(target, installDir_) || !Text::IsWellFormedUtf16(entry->RelativePath))
            throw InstallFailedException(L"Недопустимый путь в пакете: " + entry->RelativePath);
        const std::wstring folder = Path::GetDirectoryName(target);
        EnsureDirectory(folder);
        engine_.Report(0.05 + 0.85 * static_cast<double>(done) / static_cast<double>(total_), L"Копирование файлов",
                       entry->RelativePath);
        EnterStep(InstallSteps::Entry);
        try {
            WriteEntry(*reader, *entry, target);
        } catch (const DirectoryNotFoundException&) {
            // The folder was found or made once and has gone since (the user or another program
            // removed it): the disk is asked again, the folder made again, and the entry written.
            knownDirectories_.erase(folder);
            EnsureDirectory(folder);
            WriteEntry(*reader, *entry, target);
        }
        done += std::max<std::int64_t>(entry->Length, 0);
        ListInRecord(entry->RelativePath);
    }
}

void InstallRun::EnsureDirectory(const std::wstring& directory) {
    // Most entries share their folder with others: the disk is asked once for each folder, not
    // once for each file.
    if (knownDirectories_.contains(directory)) return;
    if (system_.DirectoryExists(directory)) {
        knownDirectories_.insert(directory);
        return;
    }
    // Every folder made on the way is listed, so that clean-up and uninstall leave none behind.
    // Inside the held install directory the folders get its protection.
    system_.CreateDirectories(directory, FileSystem::Protection::Inherited, [&](const std::wstring& made) {
        const std::optional<std::wstring> relative = InstallRules::RelativeInside(made, installDir_);
        if (!relative || relative->starts_with(L"..")) return;
        if (std::find(record_.Directories.begin(), record_.Directories.end(), *relative) == record_.Directories.end()) {
            record_.Directories.push_back(*relative);
            journal_.MadeInside(made);
        }
    });
    knownDirectories_.insert(directory);
}

void InstallRun::WriteEntry(EntryReader& reader, const PayloadEntry& entry, const std::wstring& target) {
    for (;;) {
        ThrowIfCancellationRequested(token_);
        std::exception_ptr failure;
        try {
            const std::unique_ptr<InstallFile> file = OpenTarget(entry, target);
            CopyEntry(reader, entry, target, *file);
            return;
        } catch (const OperationCanceledException&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        AskAboutLockedFile(target, failure);
    }
}

std::unique_ptr<InstallFile> InstallRun::OpenTarget(const PayloadEntry& entry, const std::wstring& target) {
    // Where nothing is in the way yet (a fresh installation: nearly every file), the one call that
    // makes the file is the only question asked of the disk.
    if (std::unique_ptr<InstallFile> file = system_.CreateNewFile(target)) return file;
    // Refused as a folder, a file could only be reported as held by another program.
    if (system_.DirectoryExists(target))
        throw InstallFailedException(L"На месте файла «" + entry.RelativePath + L"» находится папка с тем же именем: " +
                                     target + L". Удалите или переименуйте её и повторите установку.");
    if (system_.FileExists(target)) MakeWayForTarget(target);
    return system_.ReplaceFile(target);
}

void InstallRun::MakeWayForTarget(const std::wstring& target) {
    // A file this run wrote has nothing to put back: its undo deletes it, so it is written over.
    if (journal_.WroteFile(target)) {
        system_.SetNormalAttributes(target);
        return;
    }
    // A file of an earlier installation goes aside first, so a failed update can put it back.
    // A file that another program holds open is locked even when that program lets it be
    // renamed (a running program does): moving it aside would skip the question and leave
    // the renamed file behind, since it cannot be deleted while it is held.
    system_.ThrowIfInUse(target);
    MoveAside(target);
}

void InstallRun::AskAboutLockedFile(const std::wstring& target, const std::exception_ptr& failure) {
    if (!InstallEngine::IsLockViolation(failure)) std::rethrow_exception(failure);
    const std::wstring message = InstallEngine::DescribeLockedFile(target, failure);
    if (!engine_.FileLockHandler) throw InstallFailedException(message, failure);
    auto processes = std::make_shared<const std::vector<LockingProcess>>(system_.FindLockingProcesses(target));
    std::wstring line = L"Файл занят: " + std::wstring(Path::GetFileName(target));
    if (!processes->empty()) {
        line += L" (";
        for (std::size_t i = 0; i < processes->size(); ++i) line += (i ? L", " : L"") + (*processes)[i].Name();
        line += L")";
    }
    engine_.WriteLog(line);
    if (engine_.FileLockHandler(FileLockInfo(target, processes)) == FileLockResolution::Abort)
        throw InstallFailedException(message, failure);
}

void InstallRun::FillOrDelete(InstallFile& file, const std::wstring& path, const std::function<void()>& fill) {
    const UndoOnFailure deletePart([&]() noexcept {
        RunIgnoringFailure([&] { file.Close(); });
        DeleteHalfWritten(path);
    });
    fill();
    file.Close();
}

void InstallRun::DeleteHalfWritten(const std::wstring& path) noexcept {
    RunIgnoringFailure([&] { system_.DeleteFileIfExists(path); });
}

void InstallRun::CopyEntry(EntryReader& reader, const PayloadEntry& entry, const std::wstring& target,
                           InstallFile& file) {
    FillOrDelete(file, target, [&] {
        const std::unique_ptr<EntryStream> content = reader.Open(entry);
        std::int64_t copied = 0;
        for (;;) {
            ThrowIfCancellationRequested(token_);
            const std::span<const std::byte> piece = content->ReadSpan(WritePieceSize);
            if (piece.empty()) break;
            copied += static_cast<std::int64_t>(piece.size());
            if (copied > entry.Length) break;
            EnterStep(InstallSteps::Piece);
            file.Write(piece);
        }
        // A source that delivers another length than it states is damaged: never install it cut short.
        if (copied != entry.Length)
            throw InvalidDataException(L"Пакет повреждён: файл «" + entry.RelativePath +
                                       L"» не совпадает с заявленной длиной (" + Text::Decimal(entry.Length) + L" Б).");
    });
    journal_.Wrote(target);
}

void InstallRun::AddToPath() {
    record_.PathEntryAdded = system_.AddPathEntry(installDir_, options_.PerMachine);
    if (!record_.PathEntryAdded) return;
    journal_.AddedPathEntry(installDir_, options_.PerMachine);
    engine_.WriteLog(L"Каталог добавлен в переменную PATH");
}

void InstallRun::RefuseUnfitNames(const PayloadSource& source) const {
    std::vector<std::wstring> paths;
    paths.reserve(source.Entries().size());
    for (const PayloadEntry& entry : source.Entries()) paths.push_back(entry.RelativePath);
    if (const std::optional<std::wstring> refusal = PayloadNames::FindRefusal(paths))
        throw InstallFailedException(*refusal);
}

void InstallRun::SaveRecord() {
    AdoptEarlierRecord();
    const std::wstring path = InstallRecord::PathFor(installDir_);
    // The earlier installation's record stays aside until this run has succeeded.
    if (system_.FileExists(path)) MoveAside(path);
    journal_.Wrote(path);
    system_.SaveRecord(record_, installDir_);
}

void InstallRun::WriteUninstallEntry(const std::wstring& uninstaller) {
    journal_.WritingUninstallEntry(record_.ProductId, record_.PerMachine,
                                   system_.ReadUninstallEntry(record_.ProductId, record_.PerMachine));
    system_.WriteUninstallEntry(record_, uninstaller, total_,
                                InstallEngine::ResolveIcon(manifest_, installDir_, system_), manifest_.Website);
    engine_.WriteLog(L"Запись в «Установка и удаление программ» создана");
}

void InstallRun::WaitForMinimumDuration() {
    const auto remaining = options_.MinimumDuration - (std::chrono::steady_clock::now() - started_);
    if (remaining > std::chrono::steady_clock::duration::zero())
        system_.Wait(std::chrono::duration_cast<std::chrono::nanoseconds>(remaining), token_);
}

std::wstring InstallRun::AsidePath(const std::wstring& path) {
    // The number keeps two long names that are cut to the same beginning apart.
    const std::wstring suffix = asideSuffix_ + L"-" + Text::Decimal(++asideCount_);
    return Path::Combine(Path::GetDirectoryName(path), InstallRules::AsideName(Path::GetFileName(path), suffix));
}

void InstallRun::MoveAside(const std::wstring& path) { MoveAsideAs(path, AsidePath(path), false); }

void InstallRun::MoveAsideAs(const std::wstring& path, const std::wstring& aside, bool keepOnSuccess) {
    system_.MoveFile(path, aside);
    journal_.MovedAsideTo(path, aside, keepOnSuccess);
}

void InstallRun::ListInRecord(const std::wstring& relative) {
    if (listed_.insert(relative).second) record_.Files.push_back(relative);
}

void InstallRun::LogThenUndo(const std::wstring& line) {
    // A log subscriber that fails here (a log file that cannot be written, a journal that throws)
    // must not keep the machine from being put back: the run's own failure is what is reported.
    RunIgnoringFailure([&] { engine_.WriteLog(line); });
    journal_.Undo(system_);
}

}  // namespace Ravenquill::Core

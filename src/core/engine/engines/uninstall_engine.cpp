#include "uninstall_engine.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/common/async.h"
#include "core/common/best_effort.h"
#include "core/common/errors.h"
#include "core/common/held_folder.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/install_layout.h"
#include "core/model/product_id.h"
#include "install_rules.h"
#include "installation_finder.h"
#include "uninstall_rules.h"

namespace Ravenquill::Core {
namespace {

constexpr wchar_t OutsideInstallDir[] = L"Путь ведёт за пределы каталога установки.";
constexpr wchar_t NotAShortcut[] = L"Путь не является полным путём к файлу ярлыка (.lnk).";
constexpr wchar_t NotAFullPath[] = L"Путь не является полным путём.";
constexpr wchar_t NoProductId[] = L"Идентификатор продукта в записи об установке недопустим.";
constexpr wchar_t NotAFolderName[] = L"Название продукта не может служить именем папки.";
constexpr wchar_t BadInstallDir[] = L"Запись об установке повреждена: каталог установки не указан полным путём.";
constexpr wchar_t EntryOfAnotherFolder[] =
    L"Запись в списке установленных программ относится к установке в другом каталоге.";
constexpr wchar_t EntryOfNoFolder[] =
    L"Запись в списке установленных программ не указывает каталог этой установки, поэтому оставлена.";
constexpr wchar_t OutsideShortcutFolders[] = L"Ярлык находится вне папок рабочего стола и меню «Пуск».";
constexpr wchar_t OutsideStartMenu[] = L"Папка находится вне меню «Пуск».";
constexpr wchar_t NoRightsForEntry[] =
    L"Недостаточно прав, чтобы удалить программу из списка установленных. Запустите удаление от имени "
    L"администратора.";
constexpr wchar_t NoRightsForRecord[] =
    L"Недостаточно прав, чтобы удалить служебные данные установки. Запустите удаление от имени администратора.";

// The file of the running program, in full form, so a recorded path can be compared with it.
std::wstring RunningExecutable(UninstallSystem& system) {
    const std::wstring path = system.ExecutablePath();
    return path.empty() ? path : Path::GetFullPath(path);
}

}  // namespace

// One pass over one record; holds what the steps share.
class UninstallEngine::Run {
public:
    Run(UninstallEngine& engine, const InstallRecord& record, CancellationToken token)
        : engine_(engine),
          system_(*engine.system_),
          record_(record),
          token_(std::move(token)),
          ownProductName_(engine.productName_) {}

    void Execute(bool keepUserData);

private:
    // Whose the product's entry in one hive is.
    enum class EntryOwner { NoEntry, ThisFolder, AnotherFolder, NoFolder };
    EntryOwner OwnerOfEntry(bool machine);
    bool ScopeOfThisInstallation();
    // The desktop and Start-menu programs folders of this installation's scope: the only places
    // where its links and Start-menu folder may be. None where the system has no such folder.
    std::optional<std::wstring> ScopeFolder(FileSystem::KnownFolder perUser, FileSystem::KnownFolder perMachine);
    // The full form of a recorded absolute path when it lies strictly inside the folder; none
    // otherwise. (The machine refuses a link on the way when it removes it.)
    std::optional<std::wstring> InsideScopeFolder(const std::optional<std::wstring>& folder, const std::wstring& path);
    void RemoveShortcuts();
    void RemoveStartMenuFolder();
    void RemoveFiles();
    void RemoveDirectories();
    void RemovePathEntry();
    void RemoveUninstallEntry();
    void RemoveRecordFolder();
    void RemoveUserData();

    // Runs one removal step: a failure a best-effort step absorbs is logged as a skipped step and
    // answers false; anything else ends the run.
    template <class Action>
    bool RunOrSkip(Action&& action, const std::wstring& label) {
        return TryBestEffort(action, IsBestEffortFailure,
                             [&](const std::exception& failure) { Skip(label, MessageOf(failure)); });
    }

    // As RunOrSkip, but lack of access ends the run with the message: a per-machine installation whose
    // entry or record stayed is not removed, and must not be reported as if it were.
    template <class Action>
    void RunNeedingRights(Action&& action, const std::wstring& label, const wchar_t* noRights) {
        TryBestEffort(action, IsBestEffortFailure, [&](const std::exception& failure) {
            const bool accessDenied = dynamic_cast<const UnauthorizedAccessException*>(&failure) != nullptr;
            if (accessDenied && perMachine_)
                throw UnauthorizedAccessException(std::wstring(noRights) + L" " + MessageOf(failure));
            Skip(label, MessageOf(failure));
        });
    }

    // A recorded file that is not there is gone, also when its folder went with it: nothing to
    // report. (A shortcut in a missing folder is reported, as deleting it would fail.)
    void DeleteRecordedFile(const std::wstring& path) {
        try {
            system_.DeleteFileIfExists(path);
        } catch (const DirectoryNotFoundException&) {
        }
    }

    void Skip(const std::wstring& label, const std::wstring& message) {
        engine_.WriteLog(L"Пропущено (" + label + L"): " + message);
    }

    // Holds the folder for the removals inside it (EngineSystem::HoldFolder); none when it is not
    // there. A folder that is itself a link is logged under the label and not held.
    std::unique_ptr<FolderHold> Hold(const std::optional<std::wstring>& folder, const std::wstring& label);

    UninstallEngine& engine_;
    UninstallSystem& system_;
    const InstallRecord& record_;
    CancellationToken token_;
    // The running program's product name: it alone names the user's data folder.
    const std::wstring& ownProductName_;
    std::wstring installDir_;
    // The scope whose entry and PATH this run removes: the hive that lists this folder.
    bool perMachine_ = false;
    // Whose the entry of that scope is: only one that names this folder is removed.
    EntryOwner entryOwner_ = EntryOwner::NoEntry;
};

void UninstallEngine::Run::Execute(bool keepUserData) {
    const auto started = std::chrono::steady_clock::now();
    engine_.WriteLog(L"Удаление «" + record_.ProductName + L"» " + record_.Version);
    // Every later step joins recorded paths to this directory: without a full one they would land
    // wherever the current directory happens to be.
    if (Text::IsNullOrWhiteSpace(record_.InstallDir) || !Path::IsFullyQualified(record_.InstallDir)) {
        throw InvalidDataException(BadInstallDir);
    }
    installDir_ = UninstallRules::FullFolder(record_.InstallDir);
    perMachine_ = ScopeOfThisInstallation();
    engine_.Report(0.02, L"Подготовка", record_.InstallDir);
    // Every removal inside acts only on what lies at its path there, no link followed, while the
    // folder cannot be renamed. A folder that is itself a link is no installation to remove from.
    std::unique_ptr<FolderHold> held;
    try {
        held = system_.HoldFolder(installDir_, FileSystem::Protection::Inherited);
    } catch (const DirectoryNotFoundException&) {
        // Nothing is left inside to remove; the entries and the user's data still go.
    }

    engine_.Report(0.10, L"Удаление ярлыков");
    RemoveShortcuts();
    RemoveStartMenuFolder();

    engine_.Report(0.20, L"Удаление файлов");
    RemoveFiles();

    engine_.Report(0.80, L"Очистка каталогов");
    RemoveDirectories();
    RemovePathEntry();

    engine_.Report(0.90, L"Удаление записи в системе");
    RemoveUninstallEntry();
    RemoveRecordFolder();
    if (!keepUserData) RemoveUserData();

    const auto remaining = MinimumDuration - (std::chrono::steady_clock::now() - started);
    if (remaining >= std::chrono::nanoseconds(100)) {
        system_.Wait(std::chrono::duration_cast<std::chrono::nanoseconds>(remaining), token_);
    }
    engine_.Report(1.0, L"Готово");
    engine_.WriteLog(L"Удаление завершено");
}

// The record is a file that its installation's users may edit, and the uninstall may run with
// more rights than they have: a link is deleted only where the installation makes its links.
void UninstallEngine::Run::RemoveShortcuts() {
    if (record_.Shortcuts.empty()) return;
    const std::optional<std::wstring> desktop =
        ScopeFolder(FileSystem::KnownFolder::Desktop, FileSystem::KnownFolder::PublicDesktop);
    const std::optional<std::wstring> programs =
        ScopeFolder(FileSystem::KnownFolder::Programs, FileSystem::KnownFolder::CommonPrograms);
    const std::unique_ptr<FolderHold> heldDesktop = Hold(desktop, L"папка рабочего стола");
    const std::unique_ptr<FolderHold> heldPrograms = Hold(programs, L"папка меню «Пуск»");
    for (const std::wstring& shortcut : record_.Shortcuts) {
        ThrowIfCancellationRequested(token_);
        const std::wstring label = L"ярлык " + std::wstring(Path::GetFileName(shortcut));
        if (!UninstallRules::IsShortcutPath(shortcut)) {
            Skip(label, NotAShortcut);
            continue;
        }
        std::optional<std::wstring> link = InsideScopeFolder(desktop, shortcut);
        if (!link) link = InsideScopeFolder(programs, shortcut);
        if (!link) {
            Skip(label, OutsideShortcutFolders);
            continue;
        }
        RunOrSkip([&] { system_.DeleteFileIfExists(*link); }, label);
    }
}

void UninstallEngine::Run::RemoveStartMenuFolder() {
    if (!record_.StartMenuDirectory || record_.StartMenuDirectory->empty()) return;
    const std::wstring& folder = *record_.StartMenuDirectory;
    const std::wstring label = L"папка меню «Пуск»";
    if (!Path::IsFullyQualified(folder)) {
        Skip(label, NotAFullPath);
        return;
    }
    const std::optional<std::wstring> programs =
        ScopeFolder(FileSystem::KnownFolder::Programs, FileSystem::KnownFolder::CommonPrograms);
    const std::optional<std::wstring> inside = InsideScopeFolder(programs, folder);
    if (!inside) {
        Skip(label, OutsideStartMenu);
        return;
    }
    const std::unique_ptr<FolderHold> held = Hold(programs, label);
    RunOrSkip([&] { system_.DeleteDirectoryIfEmpty(*inside); }, label);
}

std::optional<std::wstring> UninstallEngine::Run::ScopeFolder(FileSystem::KnownFolder perUser,
                                                              FileSystem::KnownFolder perMachine) {
    std::optional<std::wstring> folder = system_.KnownFolderPath(perMachine_ ? perMachine : perUser);
    if (!folder || !Path::IsFullyQualified(*folder)) return std::nullopt;
    return UninstallRules::FullFolderOrNone(*folder);
}

std::optional<std::wstring> UninstallEngine::Run::InsideScopeFolder(const std::optional<std::wstring>& folder,
                                                                    const std::wstring& path) {
    if (!folder) return std::nullopt;
    std::wstring full;
    try {
        // The full form: a ".." step must not lead out of the folder.
        full = Path::GetFullPath(path);
    } catch (const ArgumentException&) {
        return std::nullopt;
    }
    if (!InstallRules::IsInside(full, *folder)) return std::nullopt;
    return full;
}

std::unique_ptr<FolderHold> UninstallEngine::Run::Hold(const std::optional<std::wstring>& folder,
                                                       const std::wstring& label) {
    if (!folder) return nullptr;
    std::unique_ptr<FolderHold> held;
    RunOrSkip(
        [&] {
            try {
                held = system_.HoldFolder(*folder, FileSystem::Protection::Inherited);
            } catch (const DirectoryNotFoundException&) {
                // No folder: no link in it to remove either.
            }
        },
        label);
    return held;
}

void UninstallEngine::Run::RemoveFiles() {
    const std::wstring running = RunningExecutable(system_);
    const std::size_t total = std::max<std::size_t>(record_.Files.size(), 1);
    std::size_t done = 0;
    for (const std::wstring& relative : record_.Files) {
        ThrowIfCancellationRequested(token_);
        const std::optional<std::wstring> full = UninstallRules::ResolveInside(installDir_, relative);
        if (!full) {
            Skip(relative, OutsideInstallDir);
        } else if (Text::EqualsIgnoreCase(*full, running)) {
            // The running uninstaller stays; its self-deletion takes it once it has ended (self_delete.h).
        } else {
            RunOrSkip([&] { DeleteRecordedFile(*full); }, relative);
        }
        ++done;
        if (done % 16 == 0 || done == total) {
            engine_.Report(0.2 + 0.55 * static_cast<double>(done) / static_cast<double>(total), L"Удаление файлов",
                           relative);
        }
    }
}

void UninstallEngine::Run::RemoveDirectories() {
    // Longest first, so a folder comes after the folders recorded inside it.
    for (const std::wstring& relative : InstallRules::RemovalOrder(record_.Directories)) {
        const std::optional<std::wstring> full = UninstallRules::ResolveInside(installDir_, relative);
        if (!full) {
            Skip(relative, OutsideInstallDir);
        } else {
            RunOrSkip([&] { system_.DeleteDirectoryIfEmpty(*full); }, relative);
        }
    }
}

// The record is a file in the installation's own folder, which its user can edit: a per-user
// installation whose record claims the machine's scope would otherwise remove the machine's entry of
// the product and the folder from the machine's PATH. The hive whose entry names this folder is the
// installation's scope; the record decides only where no entry names it.
bool UninstallEngine::Run::ScopeOfThisInstallation() {
    if (!ProductId::IsEntryName(record_.ProductId)) return record_.PerMachine;
    const bool machine = InstallationFinder::ScopeOfEntryNaming(record_, installDir_, system_);
    entryOwner_ = OwnerOfEntry(machine);
    return machine;
}

UninstallEngine::Run::EntryOwner UninstallEngine::Run::OwnerOfEntry(bool machine) {
    if (const std::optional<std::wstring> location = system_.InstalledLocationIn(record_.ProductId, machine)) {
        switch (InstallationFinder::WhichFolder(*location, installDir_, system_)) {
            case InstallationFinder::FolderNamed::This:
                return EntryOwner::ThisFolder;
            case InstallationFinder::FolderNamed::Another:
                return EntryOwner::AnotherFolder;
            case InstallationFinder::FolderNamed::None:
                break;
        }
        return EntryOwner::NoFolder;
    }
    return system_.UninstallEntryExists(record_.ProductId, machine) ? EntryOwner::NoFolder : EntryOwner::NoEntry;
}

void UninstallEngine::Run::RemovePathEntry() {
    if (!record_.PathEntryAdded) return;
    // The full form: the install added it so, and a record spelling it otherwise ("C:\App\.") still
    // names this folder.
    if (RunOrSkip([&] { system_.RemovePathEntry(installDir_, perMachine_); }, L"запись в PATH")) {
        engine_.WriteLog(L"Каталог удалён из PATH");
    }
}

void UninstallEngine::Run::RemoveUninstallEntry() {
    const std::wstring label = L"ключ реестра";
    // A blank id, or one that reaches into another key, would name the entries of other programs.
    if (!ProductId::IsEntryName(record_.ProductId)) {
        Skip(label, NoProductId);
        return;
    }
    // Removing a copied or stale folder must not unlist the real installation elsewhere, and an
    // entry that names no folder may be another program's that happens to share the id.
    if (entryOwner_ == EntryOwner::NoEntry) return;
    if (entryOwner_ != EntryOwner::ThisFolder) {
        Skip(label, entryOwner_ == EntryOwner::AnotherFolder ? EntryOfAnotherFolder : EntryOfNoFolder);
        return;
    }
    RunNeedingRights([&] { system_.DeleteUninstallEntry(record_.ProductId, perMachine_); }, label, NoRightsForEntry);
    // The removal is silent about a key it could not open for writing; without the rights to remove
    // a per-machine entry it is still listed, and the run has not done its work.
    if (perMachine_ && system_.UninstallEntryExists(record_.ProductId, true)) {
        throw UnauthorizedAccessException(NoRightsForEntry);
    }
}

void UninstallEngine::Run::RemoveRecordFolder() {
    const std::wstring folder = Path::Combine(installDir_, InstallLayout::RecordFolderName);
    const std::wstring label = L"служебные данные";
    if (!system_.DirectoryExists(folder)) return;
    // A link in the folder's place is refused by the removal itself, at the moment it acts.
    RunNeedingRights([&] { system_.DeleteTree(folder); }, label, NoRightsForRecord);
}

void UninstallEngine::Run::RemoveUserData() {
    const std::wstring label = L"пользовательские данные";
    // The running program names its own data folder: a name edited into the record (another
    // product's, or "Microsoft") must not choose which of the user's folders goes.
    if (!Text::EqualsIgnoreCase(record_.ProductName, ownProductName_)) {
        Skip(label, L"Название продукта в записи об установке («" + record_.ProductName +
                        L"») не совпадает с названием этой программы («" + ownProductName_ +
                        L"»), поэтому папка с данными оставлена.");
        return;
    }
    if (!UninstallRules::IsUserDataFolderName(ownProductName_)) {
        Skip(label, NotAFolderName);
        return;
    }
    const std::optional<std::wstring> roaming = system_.KnownFolderPath(FileSystem::KnownFolder::RoamingAppData);
    if (!roaming || roaming->empty()) return;
    const std::wstring folder = Path::Combine(*roaming, ownProductName_);
    if (!system_.DirectoryExists(folder)) return;
    RunOrSkip([&] { system_.DeleteTree(folder); }, label);
}

UninstallEngine::UninstallEngine(const InstallManifest& running)
    : UninstallEngine(running, UninstallSystem::ThisMachine()) {}

UninstallEngine::UninstallEngine(const InstallManifest& running, std::shared_ptr<UninstallSystem> system)
    : system_(std::move(system)), productName_(running.ProductName) {}

std::optional<FoundInstallation> UninstallEngine::FindInstallation(const InstallManifest& manifest,
                                                                   const std::optional<std::wstring>& explicitDir) {
    return FindInstallation(manifest, explicitDir, *UninstallSystem::ThisMachine());
}

std::optional<FoundInstallation> UninstallEngine::FindInstallation(const InstallManifest& manifest,
                                                                   const std::optional<std::wstring>& explicitDir,
                                                                   UninstallSystem& system) {
    return InstallationFinder::Find(manifest, explicitDir, system);
}

std::future<void> UninstallEngine::UninstallAsync(InstallRecord record, bool keepUserData, CancellationToken token) {
    return RunAsync([this, record = std::move(record), keepUserData, token = std::move(token)] {
        Uninstall(record, keepUserData, token);
    });
}

void UninstallEngine::Uninstall(const InstallRecord& record, bool keepUserData, CancellationToken token) {
    Run(*this, record, std::move(token)).Execute(keepUserData);
}

}  // namespace Ravenquill::Core

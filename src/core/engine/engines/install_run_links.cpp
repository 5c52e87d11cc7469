// The run's links: the program on the desktop and in the Start-menu folder, and the uninstaller
// beside it there, each named after the product as one file name of its own. A link that cannot
// be saved is left out with a log line and the run goes on, the earlier link in its place.
#include "core/common/best_effort.h"
#include "core/common/path.h"
#include "install_run.h"

namespace Ravenquill::Core {

void InstallRun::CreateShortcuts(const std::wstring& uninstaller) {
    const std::optional<std::wstring> main = InstallEngine::ResolveMainExecutable(manifest_, installDir_, system_);
    const std::optional<std::wstring> icon = InstallEngine::ResolveIcon(manifest_, installDir_, system_);
    if (!main) {
        engine_.WriteLog(L"Основной исполняемый файл не задан — ярлыки не создаются");
        return;
    }
    // A name is one file in its folder: a '/' or ':' in the product's name would make a folder or
    // a stream that nothing records.
    const std::wstring name = manifest_.FileNameOf(manifest_.ProductName);
    if (options_.DesktopShortcut) {
        if (const auto desktop = system_.KnownFolderPath(options_.PerMachine ? FileSystem::KnownFolder::PublicDesktop
                                                                             : FileSystem::KnownFolder::Desktop))
            CreateShortcut(Path::Combine(*desktop, name + L".lnk"), *main, icon, std::nullopt);
        else
            engine_.WriteLog(L"Не удалось создать ярлык " + name + L".lnk: не найдена папка рабочего стола");
    }
    if (options_.StartMenuShortcut) {
        const auto programs = system_.KnownFolderPath(options_.PerMachine ? FileSystem::KnownFolder::CommonPrograms
                                                                          : FileSystem::KnownFolder::Programs);
        if (!programs) {
            engine_.WriteLog(L"Не удалось создать ярлык " + name + L".lnk: не найдена папка меню «Пуск»");
            return;
        }
        const std::wstring folder = Path::Combine(*programs, manifest_.EffectiveStartMenuFolder());
        record_.StartMenuDirectory = folder;
        if (!system_.DirectoryExists(folder)) journal_.MadeStartMenuFolder(folder);
        CreateShortcut(Path::Combine(folder, name + L".lnk"), *main, icon, std::nullopt);
        CreateShortcut(Path::Combine(folder, L"Удалить " + name + L".lnk"), uninstaller, std::nullopt,
                       std::wstring(L"--uninstall"));
    }
}

void InstallRun::CreateShortcut(const std::wstring& linkPath, const std::wstring& target,
                                const std::optional<std::wstring>& icon, const std::optional<std::wstring>& arguments) {
    const std::wstring description = manifest_.Tagline ? *manifest_.Tagline : manifest_.ProductName;
    // The run goes on without a link that cannot be saved: the earlier one stays where it was,
    // since only a successful save replaces it.
    InstallJournal::AsideScope step = journal_.BeginAsideStep(system_);
    // A shell link that cannot be saved fails as an HResultException (an InvalidOperationException).
    const auto absorbs = [](const std::exception& e) {
        return IsBestEffortFailure(e) || dynamic_cast<const InvalidOperationException*>(&e) != nullptr;
    };
    TryBestEffort(
        [&] {
            if (system_.FileExists(linkPath) && !journal_.WroteFile(linkPath)) MoveAside(linkPath);
            EnterStep(InstallSteps::Link);
            system_.CreateShortcut(linkPath, target, Path::GetDirectoryName(target), description, icon, arguments);
            record_.Shortcuts.push_back(linkPath);
            journal_.MadeShortcut(linkPath);
            step.Commit();
            engine_.WriteLog(L"Создан ярлык: " + linkPath);
        },
        absorbs,
        [&](const std::exception& failure) {
            engine_.WriteLog(L"Не удалось создать ярлык " + std::wstring(Path::GetFileName(linkPath)) + L": " +
                             MessageOf(failure));
        });
}

}  // namespace Ravenquill::Core

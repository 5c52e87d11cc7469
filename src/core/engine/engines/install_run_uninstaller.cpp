// How a run leaves an uninstaller in the install directory: the uninstaller image the program
// carries written out as "uninstall.exe", or, for a program that carries none, the running program
// copied as that file (unless it already is that file), with the side manifest beside it. An earlier
// uninstaller of this product is kept as "uninstall.exe.old" and listed, so that the uninstall
// takes it away; another program's uninstaller found there is kept and never listed, nor is an
// "uninstall.exe.old" that this product did not put there. A copy that fails leaves the earlier
// uninstaller in its place and the run goes on.
#include <functional>
#include <memory>
#include <vector>

#include "core/common/path.h"
#include "core/common/undo_on_failure.h"
#include "core/model/install_layout.h"
#include "install_run.h"

namespace Ravenquill::Core {

std::wstring InstallRun::DeployUninstaller() {
    const std::wstring uninstaller = Path::Combine(installDir_, InstallLayout::UninstallerName);
    const std::wstring program = system_.ExecutablePath();
    try {
        // An installer with its package embedded carries the same program without the package:
        // the installed uninstaller holds none of the package's bytes.
        if (std::unique_ptr<ReadStream> image = system_.OpenUninstallerImage()) {
            WriteUninstaller([&image] { return std::move(image); }, uninstaller);
        } else if (program.empty() || !system_.FileExists(program)) {
            engine_.WriteLog(L"Не удалось определить путь к установщику — деинсталлятор не скопирован");
            return uninstaller;
        } else if (Path::SameFullPath(program, uninstaller)) {
            // Started from the installed uninstaller: it already is the copy and stays as it is.
            ListInRecord(std::wstring(InstallLayout::UninstallerName));
        } else {
            WriteUninstaller([&] { return system_.OpenForRead(program); }, uninstaller);
        }
        CopySideManifest();
        engine_.WriteLog(L"Деинсталлятор установлен");
    } catch (const IOException& e) {
        engine_.WriteLog(L"Не удалось скопировать деинсталлятор: " + e.Message());
    }
    return uninstaller;
}

void InstallRun::WriteUninstaller(const std::function<std::unique_ptr<ReadStream>()>& open,
                                  const std::wstring& uninstaller) {
    // Without a new copy the earlier uninstaller goes back in place, so the entry still works.
    InstallJournal::AsideScope step = journal_.BeginAsideStep(system_);
    // Whose uninstaller stays as ".old" once the run has succeeded.
    enum class KeptAsOld { Nothing, Ours, AnotherProgram } keptAsOld = KeptAsOld::Nothing;
    const std::wstring old = Path::Combine(installDir_, InstallLayout::OldUninstallerName);
    if (system_.FileExists(uninstaller)) {
        // A payload's own "uninstall.exe" is this run's file.
        const bool ours = journal_.WroteFile(uninstaller) || EarlierInstallationListed(InstallLayout::UninstallerName);
        if (system_.FileExists(old) && !EarlierInstallationListed(InstallLayout::OldUninstallerName)) {
            // The ".old" is another program's uninstaller, renamed when this product was first
            // installed over it, or found here: it stays as it is.
            if (ours) {
                // This product's earlier uninstaller goes once the run has succeeded.
                MoveAside(uninstaller);
            } else {
                // Yet another program's uninstaller: kept beside, under a name of its own.
                const std::wstring aside = AsidePath(uninstaller);
                MoveAsideAs(uninstaller, aside, true);
                engine_.WriteLog(L"Деинсталлятор другой программы сохранён как " +
                                 std::wstring(Path::GetFileName(aside)));
            }
        } else {
            // This product's older ".old" is kept aside until the run succeeds; the earlier
            // uninstaller then stays as ".old".
            if (system_.FileExists(old)) MoveAside(old);
            MoveAsideAs(uninstaller, old, true);
            keptAsOld = ours ? KeptAsOld::Ours : KeptAsOld::AnotherProgram;
        }
    }
    const std::unique_ptr<ReadStream> program = open();
    const std::unique_ptr<InstallFile> file = system_.ReplaceFile(uninstaller);
    FillOrDelete(*file, uninstaller, [&] {
        std::vector<std::byte> buffer(WritePieceSize);
        for (;;) {
            ThrowIfCancellationRequested(token_);
            const std::size_t n = program->Read(buffer);
            if (n == 0) break;
            file->Write(std::span<const std::byte>(buffer.data(), n));
        }
    });
    step.Commit();
    journal_.Wrote(uninstaller);
    ListInRecord(std::wstring(InstallLayout::UninstallerName));
    // This product's earlier uninstaller goes with the installation; another program's stays.
    if (keptAsOld == KeptAsOld::Ours) ListInRecord(std::wstring(InstallLayout::OldUninstallerName));
    if (keptAsOld == KeptAsOld::AnotherProgram) foreignOldUninstaller_ = true;
}

void InstallRun::CopySideManifest() {
    const std::wstring folder = Path::GetDirectoryName(system_.ExecutablePath());
    const std::wstring side = Path::Combine(folder, InstallLayout::SideManifestName);
    if (!system_.FileExists(side) || Path::SameFullPath(folder, installDir_)) return;
    const std::wstring target = Path::Combine(installDir_, InstallLayout::SideManifestName);
    // The installed uninstaller reads this file as its manifest: a copy that fails puts the
    // earlier one back.
    InstallJournal::AsideScope step = journal_.BeginAsideStep(system_);
    if (system_.FileExists(target) && !journal_.WroteFile(target)) MoveAside(target);
    {
        const UndoOnFailure deletePart([&]() noexcept { DeleteHalfWritten(target); });
        system_.CopyFile(side, target);
    }
    step.Commit();
    journal_.Wrote(target);
    ListInRecord(std::wstring(InstallLayout::SideManifestName));
}

}  // namespace Ravenquill::Core

// Installations, updates and removals over one machine in memory: whatever a case installs, and
// however often, its removal (the uninstall engine from the installed uninstaller, then the
// clean-up helper once that has ended) leaves the machine as it was before the first installation:
// files, folders, uninstall entries and PATH, but for the user's data where the case keeps it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/engines/install_engine.h"
#include "core/engine/engines/self_delete.h"
#include "core/engine/engines/uninstall_engine.h"
#include "core/engine/engines/uninstall_rules.h"
#include "core/engine/support/fake_clean_up_system.h"
#include "core/engine/support/fake_install_system.h"
#include "core/engine/support/fake_uninstall_system.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeCleanUpSystem;
using Testing::FakeInstallSystem;
using Testing::FakeMachine;
using Testing::FakeUninstallSystem;

const std::wstring Root = L"C:\\RqFake";
const std::wstring MachinePrograms = Path::Combine(Root, L"Program Files");
const std::wstring UserPrograms = Path::Combine(Root, L"User", L"Programs");
const std::wstring Setup = Path::Combine(Root, L"Setup");
const std::wstring Roaming = Path::Combine(Root, L"User", L"Roaming");
const std::wstring UserData = Path::Combine(Roaming, L"Quill");

// Below the scope's programs folder, in a publisher's folder that the first installation makes.
std::wstring InstallDirOf(bool perMachine) {
    return Path::Combine(perMachine ? MachinePrograms : UserPrograms, L"Raven", L"Quill");
}
std::wstring SetupProgramOf(const std::wstring& version) { return Path::Combine(Setup, L"quill-" + version + L".exe"); }

struct Version {
    std::wstring Number;
    std::vector<std::pair<std::wstring, std::string>> Files;
    bool AddToPath = false;
    bool Shortcuts = false;
};

const std::vector<std::pair<std::wstring, std::string>> FilesOf1 = {
    {L"app.exe", "app v1"}, {L"bin\\core.dll", "core v1"}, {L"old.txt", "only in v1"}};
const std::vector<std::pair<std::wstring, std::string>> FilesOf2 = {{L"app.exe", "app v2"},
                                                                    {L"bin\\core.dll", "core v2"},
                                                                    {L"bin\\plugins\\a.dll", "plugin"},
                                                                    {L"docs\\guide.txt", "guide v2"}};

std::shared_ptr<InstallManifest> ManifestOf(const std::wstring& version) {
    auto manifest = std::make_shared<InstallManifest>();
    manifest->ProductName = L"Quill";
    manifest->ProductId = L"RqQuill";
    manifest->Version = version;
    manifest->Publisher = L"Raven";
    manifest->MainExecutable = L"app.exe";
    return manifest;
}

// A machine with the scopes' folders and each version's installer, nothing of the product yet.
std::shared_ptr<FakeMachine> NewMachine() {
    auto machine = std::make_shared<FakeMachine>();
    const std::pair<FileSystem::KnownFolder, std::wstring> known[] = {
        {FileSystem::KnownFolder::Desktop, Path::Combine(Root, L"User", L"Desktop")},
        {FileSystem::KnownFolder::Programs, Path::Combine(Root, L"User", L"Start Menu")},
        {FileSystem::KnownFolder::PublicDesktop, Path::Combine(Root, L"Public", L"Desktop")},
        {FileSystem::KnownFolder::CommonPrograms, Path::Combine(Root, L"Public", L"Start Menu")},
        {FileSystem::KnownFolder::RoamingAppData, Roaming},
    };
    for (const auto& [folder, path] : known) {
        machine->KnownFolders[folder] = path;
        machine->AddFolder(path);
    }
    machine->AddFolder(MachinePrograms);
    machine->AddFolder(UserPrograms);
    for (const wchar_t* version : {L"1.0", L"2.0"})
        machine->AddFile(SetupProgramOf(version), "setup program " + Text::ToUtf8(version));
    // Another program's, in both PATH variables and the machine's list: none of it is the product's.
    machine->Now.Path[false] = {Path::Combine(Root, L"Tools")};
    machine->Now.Path[true] = {Path::Combine(Root, L"Shared Tools")};
    machine->AddEntry(L"RqInk", true, Path::Combine(MachinePrograms, L"Ink"));
    return machine;
}

// One version installed from its setup program, as the silent installer does it.
void Install(const std::shared_ptr<FakeMachine>& machine, bool perMachine, const Version& version) {
    machine->Payload = version.Files;
    machine->Program = SetupProgramOf(version.Number);
    InstallOptions options;
    options.Manifest = ManifestOf(version.Number);
    options.InstallDir = InstallDirOf(perMachine);
    options.PerMachine = perMachine;
    options.DesktopShortcut = version.Shortcuts;
    options.StartMenuShortcut = version.Shortcuts;
    options.AddToPath = version.AddToPath;
    InstallEngine(std::make_shared<FakeInstallSystem>(machine)).Install(options);
}

// The removal as the installed uninstaller runs it: it finds the installation from its own
// folder, removes it, and its clean-up takes the uninstaller and the empty folders once it has
// ended. Answers the lines the removal logged.
std::vector<std::wstring> Uninstall(const std::shared_ptr<FakeMachine>& machine, const InstallManifest& manifest,
                                    bool keepUserData) {
    for (const bool perMachine : {false, true})
        if (machine->HasFile(Path::Combine(InstallDirOf(perMachine), L"uninstall.exe")))
            machine->Program = Path::Combine(InstallDirOf(perMachine), L"uninstall.exe");
    const std::optional<FileSystem::FileIdentity> ran = FakeCleanUpSystem::IdentityOf(*machine, machine->Program);
    EXPECT_TRUE(ran) << "no installed uninstaller";

    const auto system = std::make_shared<FakeUninstallSystem>(machine);
    const std::optional<FoundInstallation> found = UninstallEngine::FindInstallation(manifest, std::nullopt, *system);
    if (!found) {
        ADD_FAILURE() << "no installation found";
        return {};
    }
    std::vector<std::wstring> log;
    UninstallEngine engine(manifest, system);
    engine.Log.Subscribe([&](UninstallEngine&, const std::wstring& line) { log.push_back(line); });
    engine.Uninstall(found->Record, keepUserData);

    SelfDelete::Request request;
    request.Folder = std::wstring(Path::TrimEndingSeparators(Path::GetFullPath(found->InstallDir)));
    request.Uninstaller = ran;
    request.ProductId = found->Record.ProductId;
    request.PerMachine = found->Record.PerMachine;
    request.Parents = UninstallRules::ParentsToRemove(request.Folder, found->Record.ParentDirectories);
    FakeCleanUpSystem cleanUp(machine);
    EXPECT_EQ(SelfDelete::CleanUp(request, cleanUp), SelfDelete::Outcome::Done);
    return log;
}

TEST(InstallRoundTrip, TheRemovalLeavesTheMachineAsItWasBeforeTheFirstInstallation) {
    const Version bare1{L"1.0", FilesOf1};
    const Version full1{L"1.0", FilesOf1, true, true};
    const Version bare2{L"2.0", FilesOf2};
    const Version full2{L"2.0", FilesOf2, true, true};
    struct Case {
        const char* Name;
        bool PerMachine;
        // Installed in order into the same folder.
        std::vector<Version> Installs;
        // The program made its data folder while installed.
        bool UsedData = false;
        bool KeepUserData = false;
        // A file of the first installation that its user made read-only.
        std::optional<std::wstring> MadeReadOnly;
    };
    const Case cases[] = {
        {"per user, files only", false, {bare2}},
        {"per user, with PATH and links", false, {full2}},
        {"per machine, files only", true, {bare2}},
        {"per machine, with PATH and links", true, {full2}},
        {"an update over a version with a file it drops", false, {full1, full2}},
        {"a per-machine update", true, {full1, full2}},
        {"an update that adds PATH and links", false, {bare1, full2}},
        {"an update that leaves out the PATH and links it had", false, {full1, bare2}},
        {"the same version installed twice into one folder", false, {full2, full2}},
        {"the user's data removed with it", false, {full2}, true, false},
        {"the user's data kept", false, {full2}, true, true},
        {"the user's data of a per-machine installation removed", true, {full2}, true, false},
        {"a read-only file removed", false, {full2}, false, false, L"bin\\core.dll"},
        {"an update over a read-only file", false, {full1, full2}, false, false, L"app.exe"},
        {"an update over a read-only file it drops", true, {full1, full2}, false, false, L"old.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::shared_ptr<FakeMachine> machine = NewMachine();
        const FakeMachine::State before = machine->Now;

        for (const Version& version : c.Installs) {
            Install(machine, c.PerMachine, version);
            if (c.MadeReadOnly && &version == &c.Installs.front())
                machine->Now.ReadOnly.insert(
                    FakeMachine::Key(Path::Combine(InstallDirOf(c.PerMachine), *c.MadeReadOnly)));
        }
        ASSERT_NE(machine->Now, before);
        if (c.UsedData) machine->AddFile(Path::Combine(UserData, L"settings.ini"), "theme=dark");
        FakeMachine::State expected = before;
        if (c.KeepUserData) {
            expected.Directories.insert(UserData);
            expected.Files[Path::Combine(UserData, L"settings.ini")] = "theme=dark";
        }

        const std::vector<std::wstring> log = Uninstall(machine, *ManifestOf(c.Installs.back().Number), c.KeepUserData);

        EXPECT_EQ(machine->Now, expected);
        EXPECT_TRUE(machine->Held.empty());
        for (const std::wstring& line : log) EXPECT_FALSE(line.starts_with(L"Пропущено")) << Text::ToUtf8(line);
    }
}

}  // namespace
}  // namespace Ravenquill::Core

// The built installer's runs around one installation as scripts and administrators meet them: the
// clean-up that follows a removal (of a folder whose name a command processor would expand, and
// with an installation right behind it), two runs of the product at once, and the installed
// uninstaller started as other programs' uninstallers are.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/installer/installed_product_win32.h"
#include "app/installer/installer_fixture_win32.h"
#include "app/installer/installer_process_win32.h"
#include "core/common/system_text_win32.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/engine/install_test_support.h"
#include "core/engine/platform/product_lock.h"
#include "core/model/install_record.h"
#include "support/scoped_variable_win32.h"

namespace Ravenquill::Core::Testing {
namespace {

using Ravenquill::Testing::ScopedVariable;

using InstallerRunsTest = InstallerTest;

bool Contains(const std::vector<std::wstring>& list, const std::wstring& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The file the product's uninstall entry starts, from its quoted first part.
std::optional<fs::path> UninstallStringProgram() {
    wchar_t text[2048] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(HKEY_CURRENT_USER, TestEntryKey, L"UninstallString", RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const std::wstring value(text);
    if (value.size() < 2 || value[0] != L'"' || value.find(L'"', 1) == std::wstring::npos) return std::nullopt;
    return fs::path(value.substr(1, value.find(L'"', 1) - 1));
}

// An installation is whole when its record lists every file and folder it holds, its payload and
// its uninstaller are there, the uninstaller is the one the installer carries and the entry starts
// it. (An update keeps the earlier uninstaller as "uninstall.exe.old", listed too.)
void ExpectWholeInstallation(const fs::path& target) {
    std::vector<std::wstring> payload = PayloadFiles(target);
    std::erase(payload, L"uninstall.exe.old");
    EXPECT_EQ(payload, DefaultSelection);
    EXPECT_TRUE(ReadText(target / "uninstall.exe") == ReadText(EmbeddedUninstaller()))
        << "the uninstaller is not this installation's";
    const std::optional<InstallRecord> record = InstallRecord::Load(target.wstring());
    ASSERT_TRUE(record) << target;
    for (const auto& [path, content] : Tree(target)) {
        if (path.starts_with(L".ravenquill")) continue;
        if (content == "<dir>")
            EXPECT_TRUE(Contains(record->Directories, path)) << "not in the record: " << Text::ToUtf8(path);
        else
            EXPECT_TRUE(Contains(record->Files, path)) << "not in the record: " << Text::ToUtf8(path);
    }
    const std::optional<fs::path> uninstaller = UninstallStringProgram();
    ASSERT_TRUE(uninstaller);
    EXPECT_TRUE(fs::exists(*uninstaller)) << *uninstaller;
}

// No folder's name is ever read by a command processor: the folders named with what it would
// expand go, and the folders those names would expand to (another program's) stay as they were.
TEST_F(InstallerRunsTest, ARemovalFromAFolderNamedWithVariablesCleansThatFolderOnly) {
    struct Case {
        const wchar_t* Named;  // the installation's folder above its "App", made by it
        const wchar_t* Decoy;  // the same name expanded, another program's folder
    };
    const Case cases[] = {
        {L"AS10f %OS% x", L"AS10f Windows_NT x"},
        {L"AS10g !OS! x", L"AS10g Windows_NT x"},
    };
    const fs::path setup = Place(EmbeddedProgram());
    // A substring expansion needs a ':', which no Windows folder name holds: such a folder is
    // refused before anything is made (Wine alone would make it).
    const fs::path substring = Target() / L"AS10h %OS:~0,7% x";
    EXPECT_EQ(RunProgram(setup, {L"/S", DirArgument(substring / "App"), L"--per-user", L"--no-shortcuts"}).ExitCode,
              1u);
    EXPECT_FALSE(fs::exists(substring));
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Named));
        const fs::path named = Target() / c.Named;
        const fs::path decoy = Target() / c.Decoy / "App";
        WriteText(decoy / "uninstall.exe", "another program's uninstaller");
        ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(named / "App"), L"--per-user", L"--no-shortcuts"}).ExitCode,
                  0u);
        ASSERT_TRUE(fs::exists(named / "App" / "uninstall.exe"));

        UninstallThroughInstalledCopy(named / "App");
        EXPECT_FALSE(fs::exists(named)) << "made by the installation, and empty once it was removed";
        EXPECT_EQ(ReadText(decoy / "uninstall.exe"), "another program's uninstaller");
    }
}

// A script that removes the product and installs it again at once: the removal's clean-up must
// leave the new installation whole, whenever it starts. (The gaps are the scenario itself.)
TEST_F(InstallerRunsTest, AnInstallationRightAfterARemovalIsWholeOnceTheRemovalsCleanUpHasEnded) {
    const fs::path setup = Place(EmbeddedProgram());
    for (const int gap : {0, 500, 1000}) {
        SCOPED_TRACE(std::to_string(gap) + " ms");
        const fs::path target = Target() / ("gap " + std::to_string(gap));
        const Args install{L"/S", DirArgument(target), L"--per-user", L"--no-shortcuts"};
        ASSERT_EQ(RunProgram(setup, install).ExitCode, 0u);

        const Finished removed = RunProgram(target / "uninstall.exe", {L"--uninstall", L"--silent"});
        ASSERT_EQ(removed.ExitCode, 0u) << removed.Err;
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        const Finished installed = RunProgram(setup, install);
        ASSERT_EQ(installed.ExitCode, 0u) << installed.Err;
        EXPECT_TRUE(WaitForProcessesStartedBy(removed)) << "the removal's clean-up did not end";

        ExpectWholeInstallation(target);
        EXPECT_FALSE(fs::exists(target / "uninstall.exe.old"));
        UninstallThroughInstalledCopy(target);
        EXPECT_FALSE(fs::exists(target));
    }
}

// Two installations of the product into one folder, started together by a script: one waits for
// the other, which it then updates, and the record lists all that the folder holds, so that the
// removal leaves nothing. Repeated, as the two meet at another moment each time.
TEST_F(InstallerRunsTest, TwoInstallationsStartedTogetherLeaveOneWholeInstallation) {
    const fs::path setup = Place(EmbeddedProgram());
    // Both the target and its "App" are made by the installation.
    const fs::path target = Target() / "App";
    const Args install{L"/S", DirArgument(target), L"--per-user", L"--no-shortcuts"};
    for (int attempt = 1; attempt <= 16 && !HasFailure(); ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        StartedProgram first(setup, install, "-first");
        StartedProgram second(setup, install, "-second");
        const Finished firstEnded = first.Finish();
        const Finished secondEnded = second.Finish();
        EXPECT_EQ(firstEnded.ExitCode, 0u) << firstEnded.Err;
        EXPECT_EQ(secondEnded.ExitCode, 0u) << secondEnded.Err;

        ExpectWholeInstallation(target);
        const std::optional<InstallRecord> record = InstallRecord::Load(target.wstring());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ParentDirectories, std::vector<std::wstring>{Target().wstring()});
        UninstallThroughInstalledCopy(target);
        EXPECT_FALSE(fs::exists(Target())) << "left behind: " << Tree(Target()).size() << " entries";
    }
}

// While another run of the product holds its lock (an installation or a removal in another
// process), a silent run of either kind waits, then ends with 1618 and the reason in the log, and
// changes nothing. Once the lock is free, the same runs succeed.
TEST_F(InstallerRunsTest, AHeldProductMakesASilentRunEndWith1618AndChangeNothing) {
    const fs::path setup = Place(EmbeddedProgram());
    const fs::path installed = Target() / "Installed";
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(installed), L"--per-user", L"--no-shortcuts"}).ExitCode, 0u);
    const auto files = Tree(installed);
    const MachineState before = sandbox_.Snapshot();

    const std::wstring id = L"RQInstallerTest";
    std::optional<ProductLock> user = ProductLock::Acquire(id, false, std::chrono::milliseconds(0));
    std::optional<ProductLock> machine = ProductLock::Acquire(id, true, std::chrono::milliseconds(0));
    ASSERT_TRUE(user && machine);
    // Each run logs into a temporary folder of its own: the three refusals come at one moment.
    const fs::path temps = fs::temp_directory_path() / ("RqInstallerRun-" + TestName() + "-temp");
    {
        struct Run {
            const char* Tag;
            fs::path Program;
            std::vector<std::wstring> Arguments;
            std::optional<StartedProgram> Started;
        };
        Run runs[] = {
            {"removal", installed / "uninstall.exe", {L"--uninstall", L"/S"}, {}},
            {"user", setup, {L"/S", DirArgument(Target() / "User"), L"--per-user"}, {}},
            {"machine", setup, {L"/S", DirArgument(Target() / "Machine"), L"--per-machine"}, {}},
        };
        for (Run& run : runs) StartWithOwnTemp(run.Started, temps / run.Tag, run.Program, run.Arguments, run.Tag);
        const std::string refusal = Text::ToUtf8(
            L"\r\nОШИБКА: Другая установка или удаление «RQ Installer Test» ещё не "
            L"завершены. Дождитесь их окончания и повторите попытку.\r\n");
        for (Run& run : runs) {
            SCOPED_TRACE(run.Tag);
            const Finished finished = run.Started->Finish();
            EXPECT_EQ(finished.ExitCode, 1618u);
            EXPECT_TRUE(WaitForProcessesStartedBy(finished));
            const std::string log = OwnTempLog(temps / run.Tag);
            const std::size_t at = log.find(refusal);
            EXPECT_TRUE(at != std::string::npos && log.find(refusal, at + 1) == std::string::npos) << log;
        }
    }
    EXPECT_EQ(Tree(installed), files);
    EXPECT_FALSE(fs::exists(Target() / "User"));
    EXPECT_FALSE(fs::exists(Target() / "Machine"));
    EXPECT_EQ(sandbox_.Snapshot(), before);
    std::error_code ignored;
    fs::remove_all(temps, ignored);

    user.reset();
    machine.reset();
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target() / "User"), L"--per-user"}).ExitCode, 0u);
    UninstallThroughInstalledCopy(Target() / "User");
    UninstallThroughInstalledCopy(installed);
    EXPECT_FALSE(fs::exists(installed));
}

// The temporary folders' entries that clean-up helpers left.
std::vector<fs::path> HelperLeftovers(const fs::path& folder) {
    std::vector<fs::path> left;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().wstring().starts_with(L"Ravenquill-cleanup-")) left.push_back(entry.path());
    return left;
}

// A user's process replaces every new program in both temporary folders with its own, as soon as
// it can, while an elevated removal (this platform runs everything elevated) starts its clean-up:
// the helper's copy is held from its making until it runs, so nothing of the user's runs, and the
// clean-up still leaves nothing behind.
TEST_F(InstallerRunsTest, AUsersProcessCannotSwapTheProgramOfAnElevatedRemovalsCleanUp) {
    const fs::path setup = Place(EmbeddedProgram());
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user", L"--no-shortcuts"}).ExitCode, 0u);
    const fs::path userTemp = fs::temp_directory_path();
    const fs::path systemTemp = fs::path(SystemWindowsDirectory()) / L"Temp";
    const std::vector<fs::path> userBefore = HelperLeftovers(userTemp);
    const std::vector<fs::path> systemBefore = HelperLeftovers(systemTemp);
    const fs::path report = sandbox_.Setup() / "swap-report.txt";
    const fs::path swapped = sandbox_.Setup() / "swapped.txt";
    const ScopedVariable marker(L"RQ_TEST_SWAPPED", swapped.wstring());
    {
        StartedProgram swapper(fs::path(ModuleFileName()).parent_path() / L"swap-programs.exe",
                               {report.wstring(), userTemp.wstring(), systemTemp.wstring()}, "-swapper");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ReadText(report).find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(ReadText(report).find("ready"), std::string::npos) << "the swapper did not start";

        const Finished removed = RunProgram(Target() / "uninstall.exe", {L"--uninstall", L"--silent"});
        EXPECT_EQ(removed.ExitCode, 0u) << removed.Err;
        EXPECT_TRUE(WaitForProcessesStartedBy(removed)) << "the clean-up did not end";
    }
    EXPECT_NE(ReadText(report).find("seen"), std::string::npos) << "the swapper never saw the helper's program";
    EXPECT_FALSE(fs::exists(swapped)) << "the user's program ran in the helper's place: " << ReadText(report);
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(HelperLeftovers(userTemp), userBefore);
    // The elevated clean-up's folder is the Administrators' alone: on Windows the swapper cannot
    // even list it. Wine keeps no permissions, so the swapper works in it, and its listing (opened
    // without delete sharing on Wine) or a program it moves in can keep the command processor's
    // "rd" from removing it. What may stay is the swapper's doing alone: nothing of the clean-up's.
    const std::string swapperBytes = ReadText(fs::path(ModuleFileName()).parent_path() / L"swap-programs.exe");
    for (const fs::path& left : HelperLeftovers(systemTemp)) {
        if (std::find(systemBefore.begin(), systemBefore.end(), left) != systemBefore.end()) continue;
        for (const auto& entry : fs::recursive_directory_iterator(left)) {
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(ReadText(entry.path()), swapperBytes) << "the clean-up left " << entry.path();
        }
        std::error_code ignored;
        fs::remove_all(left, ignored);
    }
}

// Variables of the helper's names that the user set before the removal (on Windows through
// HKCU\Environment, which the user may write) never reach the helper: the folders they name stay.
TEST_F(InstallerRunsTest, CleanUpVariablesSetBeforeTheRemovalRemoveNothingOfTheUsers) {
    const fs::path setup = Place(EmbeddedProgram());
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user", L"--no-shortcuts"}).ExitCode, 0u);
    const fs::path victim = Target().parent_path() / "victim";
    fs::create_directories(victim / "inner");
    {
        const ScopedVariable parents(L"RQ_CLEANUP_PARENTS", (victim / "inner").wstring() + L"|" + victim.wstring());
        const ScopedVariable file(L"RQ_CLEANUP_FILE", L"1:2:3:4");
        UninstallThroughInstalledCopy(Target());
    }
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_TRUE(fs::exists(victim / "inner"));
}

// The removal and its clean-up take the lock of the scope they act in, the hive whose entry names
// the folder: a per-user installation whose record was edited to claim the machine is removed
// while another run holds the machine's lock.
TEST_F(InstallerRunsTest, TheRemovalTakesTheLockOfTheScopeItRemoves) {
    const fs::path setup = Place(EmbeddedProgram());
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user", L"--no-shortcuts"}).ExitCode, 0u);
    const fs::path recordFile = Target() / ".ravenquill" / "record.json";
    std::string record = ReadText(recordFile);
    const std::string scope = "\"perMachine\": false";
    ASSERT_NE(record.find(scope), std::string::npos) << record;
    record.replace(record.find(scope), scope.size(), "\"perMachine\": true");
    WriteText(recordFile, record);

    std::optional<ProductLock> machine = ProductLock::Acquire(L"RQInstallerTest", true, std::chrono::milliseconds(0));
    ASSERT_TRUE(machine);
    UninstallThroughInstalledCopy(Target());
    EXPECT_FALSE(fs::exists(Target()));
}

// Any program may make an object of the lock's name: one that is no lock is named in the refusal
// at once, never taken for another installation that a run waits for and blames.
TEST_F(InstallerRunsTest, AnObjectSquattingTheLocksNameIsNamedInTheRefusal) {
    const fs::path setup = Place(EmbeddedProgram());
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user", L"--no-shortcuts"}).ExitCode, 0u);
    const MachineState installed = sandbox_.Snapshot();
    const std::wstring session = ProductLock::Name(L"RQInstallerTest", false);
    const std::wstring machine = ProductLock::Name(L"RQInstallerTest", true);
    {
        const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, session.c_str()));
        const UniqueHandle semaphore(CreateSemaphoreW(nullptr, 0, 1, machine.c_str()));
        ASSERT_TRUE(event && semaphore);

        const Finished removal = RunProgram(Target() / "uninstall.exe", {L"--uninstall", L"--silent"});
        EXPECT_EQ(removal.ExitCode, 1u);
        EXPECT_EQ(LastLogLine(), Text::ToUtf8(L"ОШИБКА: " + ProductLockUnusableException(session, true).Message()));
        EXPECT_TRUE(WaitForProcessesStartedBy(removal));
        EXPECT_EQ(sandbox_.Snapshot(), installed);

        const Finished forMachine =
            RunProgram(setup, {L"/S", DirArgument(Target().parent_path() / "Machine"), L"--per-machine"});
        EXPECT_EQ(forMachine.ExitCode, 1u);
        EXPECT_EQ(LastLogLine(), Text::ToUtf8(L"ОШИБКА: " + ProductLockUnusableException(machine, true).Message()));
        EXPECT_FALSE(fs::exists(Target().parent_path() / "Machine"));
    }
    UninstallThroughInstalledCopy(Target());
    EXPECT_FALSE(fs::exists(Target()));
}

// Administrators type "uninstall.exe /S" for other products' uninstallers: the installed
// uninstaller removes its installation without "--uninstall", and one whose record cannot be read
// says so instead of installing over it. A program named so that lies in no installation of the
// product stays an installer.
TEST_F(InstallerRunsTest, TheInstalledUninstallerRemovesWithoutTheUninstallSwitch) {
    const fs::path setup = Place(EmbeddedProgram());
    const MachineState before = sandbox_.Snapshot();
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user"}).ExitCode, 0u);

    const MachineState installed = sandbox_.Snapshot();
    {
        const HeldFile held(Target() / ".ravenquill" / "record.json");
        ASSERT_TRUE(held.Held());
        const Finished refused = RunProgram(Target() / "uninstall.exe", {L"/S"});
        EXPECT_EQ(refused.ExitCode, 1u);
        EXPECT_TRUE(LastLogLine().starts_with(
            Text::ToUtf8(L"ОШИБКА: Не удалось прочитать сведения об установке, поэтому ничего не удалено: ")))
            << LastLogLine();
        EXPECT_TRUE(WaitForProcessesStartedBy(refused));
    }
    EXPECT_EQ(sandbox_.Snapshot(), installed);

    const Finished removed = RunProgram(Target() / "uninstall.exe", {L"/S"});
    EXPECT_EQ(removed.ExitCode, 0u) << removed.Err;
    EXPECT_TRUE(WaitForProcessesStartedBy(removed));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(sandbox_.Snapshot(), before);

    const fs::path named = sandbox_.Setup() / "uninstall.exe";
    fs::copy_file(setup, named, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunProgram(named, {L"/S", DirArgument(Target()), L"--per-user"}).ExitCode, 0u);
    EXPECT_EQ(PayloadFiles(Target()), DefaultSelection);
    UninstallThroughInstalledCopy(Target());
    EXPECT_FALSE(fs::exists(Target()));
}

}  // namespace
}  // namespace Ravenquill::Core::Testing

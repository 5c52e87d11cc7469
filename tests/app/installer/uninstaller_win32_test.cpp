// The uninstaller that a publisher's installer leaves, as users, scripts and administrators meet it:
// small, with none of the package in it (the payload holds a file that no compression shrinks), an
// uninstaller in every state and place (run again, run twice at once, copied elsewhere, opened
// after the removal), never an installer; and the installer renamed "uninstall.exe" stays one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/installer/installed_product_win32.h"
#include "app/installer/installer_fixture_win32.h"
#include "app/installer/installer_process_win32.h"
#include "core/common/system_text_win32.h"
#include "core/common/text.h"
#include "core/engine/install_test_support.h"
#include "core/engine/platform/product_lock.h"

namespace Ravenquill::Core::Testing {
namespace {

inline fs::path LargeProgram() { return FromEnvironment("RQ_INSTALLER_LARGE"); }
inline fs::path LargeUninstaller() { return FromEnvironment("RQ_INSTALLER_LARGE_UNINSTALLER"); }

const std::wstring NothingToRemove = L"Установленная версия не найдена — нечего удалять";

std::uintmax_t FolderBytes(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    return bytes;
}

std::size_t Count(const std::string& text, const std::wstring& what) {
    const std::string needle = Text::ToUtf8(what);
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The file kept open for reading, as a virus scanner or an indexer keeps a file: it can be run and
// read, but nobody can delete it meanwhile, so the removal's clean-up leaves it in place.
class KeptFile {
public:
    explicit KeptFile(const fs::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
    }
    ~KeptFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    HANDLE handle_;
};

class UninstallerTest : public InstallerTest {
protected:
    void TearDown() override {
        InstallerTest::TearDown();
        std::error_code ignored;
        for (const bool perMachine : {false, true}) fs::remove_all(DefaultFolder(perMachine), ignored);
    }

    // Installs the large payload's product into the target, silently.
    fs::path Install(const fs::path& setup) const {
        const Finished installed = RunProgram(setup, {L"/S", DirArgument(Target()), L"--per-user", L"--no-shortcuts"});
        EXPECT_EQ(installed.ExitCode, 0u) << installed.Err;
        return Target() / "uninstall.exe";
    }

    // Nothing of the product is installed anywhere: neither in the target nor in a default folder,
    // and it has no uninstall entry in either hive.
    void ExpectNothingInstalled() const {
        EXPECT_FALSE(fs::exists(Target() / ".ravenquill")) << "an installation in the target";
        EXPECT_FALSE(fs::exists(Target() / "app")) << "an installation in the target";
        for (const bool perMachine : {false, true}) {
            EXPECT_FALSE(fs::exists(DefaultFolder(perMachine))) << DefaultFolder(perMachine);
            EXPECT_FALSE(EntryLocation(perMachine)) << (perMachine ? "the machine's entry" : "the user's entry");
        }
    }
};

// The uninstaller is the program with the manifest and the logo, not the installer with its
// package: its size is that of the uninstaller the build linked, whatever the package holds, and the
// installation folder is the payload and little more.
TEST_F(UninstallerTest, TheInstalledUninstallerHoldsNoneOfThePackage) {
    const fs::path setup = Place(LargeProgram());
    const fs::path uninstaller = Install(setup);
    ASSERT_TRUE(fs::exists(uninstaller));
    const std::uintmax_t size = fs::file_size(uninstaller);
    EXPECT_EQ(ReadText(uninstaller), ReadText(LargeUninstaller()));
    // The program, the manifest and the logo, within 64 KB: the plain program is all of them but
    // the manifest and the logo.
    const std::uintmax_t parts =
        fs::file_size(PlainProgram()) + fs::file_size(FromEnvironment("RQ_TEST_DATA") / "app" / "installer.json") +
        fs::file_size(FromEnvironment("RQ_TEST_DATA") / ".." / ".." / "samples" / "demo" / "logo.png");
    EXPECT_LE(size, parts + 64 * 1024) << "uninstall.exe is " << size << " bytes";
    EXPECT_LT(size, fs::file_size(setup) - 6 * 1024 * 1024) << "the incompressible file travelled with it";

    std::uintmax_t payload = 0;
    for (const auto& entry : fs::recursive_directory_iterator(FromEnvironment("RQ_TEST_DATA") / "app" / "payload"))
        if (entry.is_regular_file() && !entry.path().wstring().ends_with(L"sample.txt")) payload += entry.file_size();
    payload += 6 * 1024 * 1024;
    EXPECT_LE(FolderBytes(Target()), payload + 1'500'000);

    UninstallThroughInstalledCopy(Target());
    EXPECT_TRUE(WaitUntilGone(Target()));
}

// The installer itself started with "--uninstall" leaves the clean-up to a helper in the temporary
// folder: that helper is the small uninstaller, not the installer with its package. Held back by
// the product's lock, taken by the test once the removal has let it go, the helper's copy waits
// there to be measured.
TEST_F(UninstallerTest, TheCleanUpHelperIsTheSmallUninstallerNotTheInstaller) {
    const fs::path setup = Place(LargeProgram());
    Install(setup);
    // The helper's copy lies in a folder of its own, named as the copy without ".exe": in the
    // system's temporary folder when the removal is elevated (as this platform runs everything),
    // else in the user's.
    const fs::path temporaries[] = {fs::temp_directory_path(), fs::path(SystemWindowsDirectory()) / L"Temp"};
    const auto helperCopies = [&] {
        std::vector<fs::path> copies;
        std::error_code ignored;
        for (const fs::path& temporary : temporaries)
            for (const auto& entry : fs::directory_iterator(temporary, ignored))
                if (entry.path().filename().wstring().starts_with(L"Ravenquill-cleanup-") && entry.is_directory())
                    copies.push_back(entry.path() / (entry.path().filename().wstring() + L".exe"));
        return copies;
    };
    // Another test's helper that was stopped before its end may have left its copy.
    const std::vector<fs::path> before = helperCopies();

    StartedProgram removal(setup, {L"--uninstall", L"/S"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ProductLock::IsHeldElsewhere(L"RQInstallerTest", false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::optional<ProductLock> held;
    while (!held && std::chrono::steady_clock::now() < deadline)
        held = ProductLock::Acquire(L"RQInstallerTest", false, std::chrono::milliseconds(2));
    ASSERT_TRUE(held) << "the removal never held the product's lock, or never let it go";
    const Finished removed = removal.Finish();
    EXPECT_EQ(removed.ExitCode, 0u) << removed.Err;

    std::vector<fs::path> copies = helperCopies();
    std::erase_if(copies,
                  [&](const fs::path& copy) { return std::find(before.begin(), before.end(), copy) != before.end(); });
    ASSERT_EQ(copies.size(), 1u) << "no clean-up helper waits in the temporary folders";
    EXPECT_EQ(ReadText(copies.front()), ReadText(LargeUninstaller()));
    EXPECT_LE(fs::file_size(copies.front()), 1'500'000u);
    held.reset();
    EXPECT_TRUE(WaitForProcessesStartedBy(removed));
    EXPECT_TRUE(WaitUntilGone(copies.front()));
    EXPECT_TRUE(WaitUntilGone(Target()));
    ExpectNothingInstalled();
}

// A deployment tool retries the uninstall string, a user clicks twice: the second run, at once or
// a moment later, finds nothing to remove and ends with 0, never installing the product again.
TEST_F(UninstallerTest, RunAgainAfterTheRemovalItFindsNothingAndInstallsNothing) {
    const fs::path setup = Place(LargeProgram());
    for (const int gap : {0, 300, 1000}) {
        SCOPED_TRACE(std::to_string(gap) + " ms");
        const fs::path uninstaller = Install(setup);
        ASSERT_TRUE(fs::exists(uninstaller));
        std::error_code ignored;
        fs::remove(LogPath(), ignored);
        {
            // Kept, so that the second run starts whenever the clean-up would have come.
            const KeptFile kept(uninstaller);
            const Finished first = RunProgram(uninstaller, {L"/S"});
            EXPECT_EQ(first.ExitCode, 0u) << first.Err;
            std::this_thread::sleep_for(std::chrono::milliseconds(gap));
            const Finished second = RunProgram(uninstaller, {L"/S"});
            EXPECT_EQ(second.ExitCode, 0u) << second.Err;
            EXPECT_TRUE(WaitForProcessesStartedBy(first));
            EXPECT_TRUE(WaitForProcessesStartedBy(second));
        }
        EXPECT_EQ(LastLogLine(), Text::ToUtf8(NothingToRemove));
        EXPECT_EQ(Count(ReadText(LogPath()), L"Удаление «RQ Installer Test»"), 1u) << ReadText(LogPath());
        ExpectNothingInstalled();
        fs::remove_all(Target(), ignored);
    }
}

// Two "uninstall.exe /S" started together: the installation is found under the product's lock, so
// one removes it and the other finds nothing; neither installs.
TEST_F(UninstallerTest, TwoStartedTogetherRemoveOnce) {
    const fs::path setup = Place(LargeProgram());
    for (int attempt = 1; attempt <= 4 && !HasFailure(); ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const fs::path uninstaller = Install(setup);
        const fs::path temps = fs::temp_directory_path() / ("RqInstallerRun-" + TestName() + "-temp");
        std::string log;
        {
            const KeptFile kept(uninstaller);
            std::optional<StartedProgram> first, second;
            StartWithOwnTemp(first, temps / "first", uninstaller, {L"/S"}, "-first");
            StartWithOwnTemp(second, temps / "second", uninstaller, {L"/S"}, "-second");
            const Finished firstEnded = first->Finish();
            const Finished secondEnded = second->Finish();
            EXPECT_EQ(firstEnded.ExitCode, 0u) << firstEnded.Err;
            EXPECT_EQ(secondEnded.ExitCode, 0u) << secondEnded.Err;
            EXPECT_TRUE(WaitForProcessesStartedBy(firstEnded));
            EXPECT_TRUE(WaitForProcessesStartedBy(secondEnded));
            log = OwnTempLog(temps / "first") + OwnTempLog(temps / "second");
        }
        EXPECT_EQ(Count(log, L"Удаление «RQ Installer Test»"), 1u) << log;
        EXPECT_EQ(Count(log, NothingToRemove), 1u) << log;
        ExpectNothingInstalled();
        std::error_code ignored;
        fs::remove_all(temps, ignored);
        fs::remove_all(Target(), ignored);
    }
}

// The uninstaller copied to another folder, under its own name or another, and started alone, in
// either mode's way: there is nothing of its product to remove, and it installs nothing.
TEST_F(UninstallerTest, CopiedElsewhereItRemovesNothingAndInstallsNothing) {
    const fs::path setup = Place(LargeProgram());
    const fs::path uninstaller = Install(setup);
    const fs::path elsewhere = sandbox_.Setup() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(uninstaller, elsewhere / "uninstall.exe");
    fs::copy_file(uninstaller, elsewhere / "setup.exe");
    UninstallThroughInstalledCopy(Target());
    ASSERT_TRUE(WaitUntilGone(Target()));

    for (const char* name : {"uninstall.exe", "setup.exe"}) {
        for (const Args& arguments : {Args{L"/S"}, Args{L"/S", DirArgument(Target()), L"--per-user"}}) {
            SCOPED_TRACE(std::string(name) + (arguments.size() > 1 ? " with a folder" : ""));
            const Finished run = RunProgram(elsewhere / name, arguments);
            EXPECT_EQ(run.ExitCode, 0u) << run.Err;
            EXPECT_EQ(LastLogLine(), Text::ToUtf8(NothingToRemove));
            EXPECT_TRUE(WaitForProcessesStartedBy(run));
            ExpectNothingInstalled();
            EXPECT_FALSE(fs::exists(Target()));
        }
    }
    EXPECT_TRUE(fs::exists(elsewhere / "uninstall.exe")) << "a copy outside every installation is nobody's to delete";
}

// A user who renames the installer "uninstall.exe", even beside an installation's record, still
// has an installer: it installs where it is told to.
TEST_F(UninstallerTest, TheInstallerRenamedUninstallExeStillInstalls) {
    const fs::path setup = Place(EmbeddedProgram());
    ASSERT_EQ(RunProgram(setup, {L"/S", DirArgument(Target() / "First"), L"--per-user", L"--no-shortcuts"}).ExitCode,
              0u);
    const fs::path renamed = Target() / "First" / "uninstall.exe";
    fs::remove(renamed);
    fs::copy_file(setup, renamed);

    const Finished installed =
        RunProgram(renamed, {L"/S", DirArgument(Target() / "Second"), L"--per-user", L"--no-shortcuts"});
    EXPECT_EQ(installed.ExitCode, 0u) << installed.Err;
    EXPECT_EQ(PayloadFiles(Target() / "Second"), DefaultSelection);
    EXPECT_TRUE(fs::exists(Target() / "First" / "app" / "core.txt")) << "the first installation was removed";

    UninstallThroughInstalledCopy(Target() / "Second");
    EXPECT_TRUE(WaitUntilGone(Target() / "Second"));
}

}  // namespace
}  // namespace Ravenquill::Core::Testing

// The elevation test and relaunch on the test platform. The platform always runs as an
// administrator, so the non-administrator path is taken through the replaceable administrator
// test; the relaunch starts this test executable again and reads back what the copy received.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/common/command_line_win32.h"
#include "core/common/file_system.h"
#include "core/common/host.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/platform/command_line_quoting.h"
#include "core/engine/platform/elevation.h"
#include "core/engine/support/argument_lists.h"
#include "core/model/command_line_options.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace Ravenquill::Core {
namespace {

using Ravenquill::Testing::FakeHost;
using Ravenquill::Testing::TempFolder;

// The relaunched child writes its record to the file this environment variable names; when the
// variable is unset, the child skips.
constexpr wchar_t RecordVariable[] = L"RQ_RELAUNCH_RECORD";
// Passed as a gtest filter so the relaunched copy runs only the disabled child test.
constexpr char ChildTest[] = "ElevationRelaunchChild.DISABLED_RecordsItsCommandLine";

// The list the platform's own parser makes of a command line.
std::vector<std::wstring> Split(const std::wstring& commandLine) { return SplitCommandLine(commandLine.c_str()); }

// Returns every entry name except . and ..; an unreadable folder gives an empty list.
std::vector<std::wstring> Entries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

// A drive letter with nothing behind it.
std::wstring MissingDrive() {
    // Returns the first root from Q to Y that has no volume. It returns empty if all of them are
    // in use, which every caller asserts against.
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return root;
    }
    return {};
}

TEST(ElevationWin32Test, TheTestPlatformRunsAsAdministrator) {
    EXPECT_TRUE(Elevation::CheckAdministrator());
    EXPECT_TRUE(Elevation::IsAdministrator());
}

TEST(ElevationWin32Test, AnAdministratorNeverNeedsElevation) {
    const std::wstring missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    const TempFolder existing;
    // An absent drive, an empty path and an existing folder all need no elevation once the process
    // is an administrator.
    for (const std::wstring& target : {missing + L"Rq", std::wstring(L""), existing.Path()}) {
        EXPECT_FALSE(Elevation::RequiresElevation(target)) << target;
    }
}

// What a user without administrator rights meets: the test platform always runs elevated.
TEST(ElevationWin32Test, TheNearestExistingFolderIsProbed) {
    const TempFolder temp;
    const std::wstring folder = temp.Path();
    const std::wstring missing = MissingDrive();
    ASSERT_FALSE(missing.empty());
    const struct {
        std::wstring target;
        bool writable;
    } cases[] = {
        {folder, true},
        // Not made yet: the probe goes to the folder that exists.
        {folder + L"\\New Product\\bin", true},
        {missing + L"Program Files\\Rq", false},
        {missing, false},
        // Paths that cannot be resolved count as unwritable.
        {L"", false},
        {std::wstring(L"C:\\Rq\0Null", 10), false},
    };
    // After each probe the folder must be empty again, which shows the probe leaves no file
    // behind, even when the target lies below folders that do not exist yet.
    for (const auto& c : cases) {
        EXPECT_EQ(Elevation::IsWritableTarget(c.target), c.writable) << c.target;
        EXPECT_EQ(Entries(folder), std::vector<std::wstring>{}) << c.target;
    }
}

TEST(ElevationWin32Test, ExistingAncestorIsAFullPathOfADirectory) {
    const TempFolder temp;
    const std::wstring folder = temp.Path();
    const std::wstring file = folder + L"\\plain.txt";
    // A plain file in the folder, so a path running below it checks that a file is never taken for
    // an ancestor.
    std::ofstream(file.c_str()).put('x');
    wchar_t current[MAX_PATH];
    // The current directory is saved and restored because relative paths resolve against it. The
    // checks in between are EXPECTs, which do not return early, so the restore always runs.
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(folder.c_str());

    // A relative path resolves against the current directory, which is folder.
    EXPECT_EQ(Elevation::FindExistingAncestor(L"relative\\child"), folder);
    EXPECT_EQ(Elevation::FindExistingAncestor(folder + L"\\plain.txt\\below"), folder);
    // The .. segment is resolved before the search, so the answer is folder itself and not a path
    // containing ..
    EXPECT_EQ(Elevation::FindExistingAncestor(folder + L"\\..\\" + temp.Get().filename().wstring() + L"\\x"), folder);
    EXPECT_EQ(Elevation::FindExistingAncestor(MissingDrive() + L"a\\b"), std::nullopt);

    SetCurrentDirectoryW(current);
}

TEST(ElevationWin32Test, RelaunchArgumentsParseBackToTheSameList) {
    const std::vector<std::vector<std::wstring>> lists{
        {},
        {L"--elevated", L"--per-user"},
        {L"C:\\Program Files\\Rq\\", L"next"},
        {L"D:\\", L"\\\\server\\share\\", L"a\\\\b\\"},
        {L"", L"--components=", L"tab\there"},
        {L"Пробел в имени\\", L"--shortcuts=desktop,startmenu"},
    };
    // Local cases plus the shared lists are checked. Each list is joined behind a program name and
    // must split back exactly, including empty arguments, trailing backslashes, tabs and non-ASCII
    // text.
    std::vector<std::vector<std::wstring>> all = lists;
    all.insert(all.end(), Testing::ArgumentLists().begin(), Testing::ArgumentLists().end());
    for (const std::vector<std::wstring>& list : all) {
        std::vector<std::wstring> expected{L"rq.exe"};
        expected.insert(expected.end(), list.begin(), list.end());
        const std::wstring line = L"rq.exe " + JoinArguments(list);
        EXPECT_EQ(Split(line), expected) << line;
    }
}

TEST(ElevationWin32Test, RelaunchOfTheChoicesGivesTheSameChoices) {
    CommandLineOptions original;
    original.Silent = true;
    original.KeepData = true;
    const std::vector<std::wstring> components{L"core", L"docs"};
    // An empty directory arrives empty (the elevated copy then asks for one) rather than absent,
    // which would put the installation into the default folder.
    // A folder with quotes stays the folder: its rest never becomes switches of the elevated copy.
    for (const std::wstring dir : {L"C:\\Program Files\\Rq Product", L"D:\\", L"C:\\Trailing Slash\\", L"",
                                   L"C:\\a\" --uninstall --silent \"b"}) {
        // Every choice must survive the quoting and the parse. The argument count must stay the
        // same, so a directory containing quotes never splits into extra switches.
        const std::vector<std::wstring> arguments = original.ToArguments(dir, true, true, false, true, components);
        std::vector<std::wstring> parsed = Split(L"rq.exe " + JoinArguments(arguments));
        // The program name is dropped, because Parse takes only the arguments.
        parsed.erase(parsed.begin());
        const CommandLineOptions copy = CommandLineOptions::Parse(parsed);
        EXPECT_TRUE(copy.Elevated) << dir;
        EXPECT_FALSE(copy.Uninstall) << dir;
        EXPECT_TRUE(copy.Silent) << dir;
        EXPECT_TRUE(copy.KeepData) << dir;
        EXPECT_EQ(copy.InstallDir, dir) << dir;
        EXPECT_EQ(copy.PerMachine, true) << dir;
        EXPECT_EQ(copy.DesktopShortcut, true) << dir;
        EXPECT_EQ(copy.StartMenuShortcut, false) << dir;
        EXPECT_TRUE(copy.AddToPath) << dir;
        EXPECT_EQ(copy.Components, components) << dir;
        EXPECT_EQ(parsed.size(), arguments.size()) << dir;
    }
}

TEST(ElevationWin32Test, RelaunchStartsTheProgramInItsFolderWithTheArguments) {
    const std::wstring record = Path::Combine(FileSystem::TempDirectory(), L"rq-relaunch-record.txt");
    DeleteFileW(record.c_str());
    // The variable is set before the relaunch so the child can read where to write. It is cleared
    // straight afterwards, so other runs of the child test skip.
    SetEnvironmentVariableW(RecordVariable, record.c_str());

    // These cover a quoted directory ending in a backslash, an argument with a space and a
    // trailing backslash, and a directory with embedded quotes, each of which must arrive as
    // exactly one argument.
    const std::vector<std::wstring> passed{L"--elevated", L"--dir=\"C:\\Program Files\\Rq\\\"", L"two words\\",
                                           L"--components=a,b", L"--dir=C:\\a\" --uninstall --silent \"b"};
    std::vector<std::wstring> arguments{L"--gtest_filter=" + Text::FromUtf8(ChildTest),
                                        L"--gtest_also_run_disabled_tests"};
    arguments.insert(arguments.end(), passed.begin(), passed.end());
    std::optional<Elevation::ElevatedProcess> process = Elevation::RelaunchElevated(arguments);
    SetEnvironmentVariableW(RecordVariable, nullptr);
    ASSERT_TRUE(process.has_value());
    // Exit code 37 is the one the child test exits with, which shows the child actually ran rather
    // than skipped. WaitForExit without a timeout must answer the same code.
    ASSERT_TRUE(process->WaitForExit(std::chrono::seconds(60)));
    EXPECT_EQ(process->ExitCode(), 37u);
    EXPECT_EQ(process->WaitForExit(), 37u);

    std::wifstream in(record.c_str());
    std::wstring commandLine;
    std::wstring folder;
    std::getline(in, commandLine);
    std::getline(in, folder);
    in.close();
    DeleteFileW(record.c_str());

    std::vector<std::wstring> received = Split(commandLine);
    // The child sees its own path and the two gtest switches before the passed arguments, hence
    // the extra 3 and the slice from index 3.
    ASSERT_EQ(received.size(), passed.size() + 3) << commandLine;
    EXPECT_EQ(std::vector<std::wstring>(received.begin() + 3, received.end()), passed);
    // The working folder is compared with the executable's folder after trimming separators and
    // ignoring case.
    EXPECT_TRUE(Text::EqualsIgnoreCase(Path::TrimEndingSeparators(folder), ExecutableDirectory())) << folder;
}

TEST(ElevationWin32Test, RelaunchWithoutAStartableProgramGivesNothing) {
    for (const std::wstring path : {L"", L"C:\\RqMissing\\not-there.exe"}) {
        // With the host reporting an empty or nonexistent executable path, the relaunch must give
        // no process.
        FakeHost host(path);
        ScopedHost scope(host);
        EXPECT_FALSE(Elevation::RelaunchElevated(std::vector<std::wstring>{L"--elevated"}).has_value()) << path;
    }
}

// Run only as the relaunched copy: records the command line and working folder it was given.
TEST(ElevationRelaunchChild, DISABLED_RecordsItsCommandLine) {
    wchar_t record[MAX_PATH] = {};
    // A normal run, even one with disabled tests enabled, skips here and writes nothing.
    if (GetEnvironmentVariableW(RecordVariable, record, MAX_PATH) == 0) GTEST_SKIP();
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    {
        // The stream lives in its own block so it is closed and flushed before ExitProcess, which
        // ends the process without unwinding this frame.
        std::wofstream out(record);
        out << GetCommandLineW() << L'\n' << folder << L'\n';
    }
    // The parent checks for this exit code.
    ExitProcess(37);
}

}  // namespace
}  // namespace Ravenquill::Core

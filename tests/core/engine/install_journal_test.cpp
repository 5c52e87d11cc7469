// The journal of an install run undoing itself over a machine in memory: each kind of change put
// back, the refusals a clean-up step absorbs, and what a successful run keeps of what it moved aside.
#include "core/engine/engines/install_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/engine/support/fake_install_system.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeInstallSystem;
using Testing::FakeMachine;

const std::wstring Root = L"C:\\RqJournal";
const std::wstring Dir = Path::Combine(Root, L"App");

std::wstring At(const std::wstring& name) { return FakeMachine::Key(Path::Combine(Dir, name)); }

// A machine with an earlier installation: its file, its entry and no PATH entry.
FakeInstallSystem Earlier() {
    FakeInstallSystem machine(std::make_shared<FakeMachine>());
    machine.Machine().AddFile(At(L"app.exe"), "app v1");
    machine.Machine().Now.Entries[{L"RqApp", false}] = {{L"DisplayVersion", L"1.0"}};
    return machine;
}

// What a run did over it: the earlier file moved aside and replaced, a folder and a file of its
// own, its entry and PATH entry.
void Change(FakeInstallSystem& machine, InstallJournal& journal) {
    machine.MoveFile(At(L"app.exe"), At(L"app.exe.aside"));
    journal.MovedAsideTo(At(L"app.exe"), At(L"app.exe.aside"));
    machine.Machine().AddFile(At(L"app.exe"), "app v2");
    journal.Wrote(At(L"app.exe"));
    for (const std::wstring& made : machine.Machine().MakeFolders(At(L"bin"))) journal.MadeInside(made);
    machine.Machine().AddFile(At(L"bin\\core.dll"), "core");
    journal.Wrote(At(L"bin\\core.dll"));
    journal.WritingUninstallEntry(L"RqApp", false, machine.ReadUninstallEntry(L"RqApp", false));
    machine.Machine().Now.Entries[{L"RqApp", false}] = {{L"DisplayVersion", L"2.0"}};
    ASSERT_TRUE(machine.AddPathEntry(Dir, false));
    journal.AddedPathEntry(Dir, false);
}

TEST(InstallJournalTest, UndoPutsEveryChangeBackAndARefusalLeavesOnlyItsOwnStep) {
    struct Case {
        const char* name;
        std::wstring failingSubject;
        std::function<std::exception_ptr()> failure;
        // What stays of the run when that step is refused.
        std::function<void(FakeMachine::State&)> stays;
    };
    const Case cases[] = {
        {"nothing refused", L"", nullptr, [](FakeMachine::State&) {}},
        {"a file held open", At(L"bin\\core.dll"), [] { return std::make_exception_ptr(IOException(L"занят", 32)); },
         [](FakeMachine::State& state) {
             state.Directories.insert(At(L"bin"));
             state.Files[At(L"bin\\core.dll")] = "core";
         }},
        {"the entry's key refused", L"RqApp", [] { return std::make_exception_ptr(PlatformException(L"отказано", 5)); },
         [](FakeMachine::State& state) {
             state.Entries[{L"RqApp", false}] = {{L"DisplayVersion", L"2.0"}};
         }},
        {"the user's PATH without rights", Dir, [] { return std::make_exception_ptr(SecurityException(L"нет прав")); },
         [](FakeMachine::State& state) { state.Path[false] = {Dir}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstallSystem machine = Earlier();
        FakeMachine::State expected = machine.Machine().Now;
        c.stays(expected);
        InstallJournal journal;
        Change(machine, journal);
        if (c.failure) machine.Machine().Failures[FakeMachine::Key(c.failingSubject)] = c.failure();
        journal.Undo(machine);
        EXPECT_EQ(machine.Machine().Now, expected);
    }
}

TEST(InstallJournalTest, ASuccessfulRunDeletesWhatItMovedAsideUnlessItIsKept) {
    FakeInstallSystem machine(std::make_shared<FakeMachine>());
    machine.Machine().AddFile(At(L"uninstall.exe"), "uninstaller v1");
    machine.Machine().AddFile(At(L"readme.txt"), "readme v1");
    InstallJournal journal;
    machine.MoveFile(At(L"uninstall.exe"), At(L"uninstall.exe.old"));
    journal.MovedAsideTo(At(L"uninstall.exe"), At(L"uninstall.exe.old"), true);
    machine.MoveFile(At(L"readme.txt"), At(L"readme.txt.aside"));
    journal.MovedAsideTo(At(L"readme.txt"), At(L"readme.txt.aside"));
    journal.Discard(machine);
    EXPECT_EQ(machine.Machine().Content(At(L"uninstall.exe.old")), "uninstaller v1");
    EXPECT_FALSE(machine.FileExists(At(L"readme.txt.aside")));
    // Nothing is left to put back once the run has succeeded.
    journal.Undo(machine);
    EXPECT_EQ(machine.Machine().Content(At(L"uninstall.exe.old")), "uninstaller v1");
    EXPECT_FALSE(machine.FileExists(At(L"uninstall.exe")));
}

TEST(InstallJournalTest, AStepPutsBackWhatItMovedAsideUnlessItCommits) {
    for (const bool commits : {false, true}) {
        FakeInstallSystem machine = Earlier();
        InstallJournal journal;
        {
            InstallJournal::AsideScope step = journal.BeginAsideStep(machine);
            machine.MoveFile(At(L"app.exe"), At(L"app.exe.aside"));
            journal.MovedAsideTo(At(L"app.exe"), At(L"app.exe.aside"));
            machine.Machine().AddFile(At(L"app.exe"), "app v2, cut short");
            if (commits) step.Commit();
        }
        EXPECT_EQ(machine.Machine().Content(At(L"app.exe")), commits ? "app v2, cut short" : "app v1") << commits;
        EXPECT_EQ(machine.FileExists(At(L"app.exe.aside")), commits) << commits;
    }
}

// A file that cannot go back when its step fails stays journalled: the undo of the run tries again,
// and a run that succeeds leaves it under its aside name rather than deleting it.
TEST(InstallJournalTest, AFileThatCannotGoBackStaysInTheJournal) {
    for (const bool runFails : {true, false}) {
        FakeInstallSystem machine = Earlier();
        InstallJournal journal;
        machine.Machine().Failures[At(L"app.exe.aside")] = std::make_exception_ptr(IOException(L"занят", 32));
        {
            InstallJournal::AsideScope step = journal.BeginAsideStep(machine);
            machine.MoveFile(At(L"app.exe"), At(L"app.exe.aside"));
            journal.MovedAsideTo(At(L"app.exe"), At(L"app.exe.aside"));
        }
        EXPECT_EQ(machine.Machine().Content(At(L"app.exe.aside")), "app v1");
        machine.Machine().Failures.clear();
        if (runFails)
            journal.Undo(machine);
        else
            journal.Discard(machine);
        EXPECT_EQ(machine.Machine().Content(runFails ? At(L"app.exe") : At(L"app.exe.aside")), "app v1") << runFails;
    }
}

// The install directory stays held while the run may undo itself, and is let go before the folders
// made on the way to it (itself among them) are removed.
TEST(InstallJournalTest, TheInstallFolderIsHeldUntilTheFoldersMadeOnTheWayGo) {
    FakeInstallSystem machine(std::make_shared<FakeMachine>());
    InstallJournal journal;
    for (const std::wstring& made : machine.Machine().MakeFolders(Dir)) journal.MadeOnTheWay(made);
    journal.HoldInstallFolder(machine.HoldFolder(Dir, FileSystem::Protection::Inherited));
    ASSERT_EQ(machine.Machine().Held.size(), 1u);
    machine.Machine().AddFile(At(L"app.exe"), "app");
    journal.Wrote(At(L"app.exe"));
    journal.Undo(machine);
    EXPECT_TRUE(machine.Machine().Held.empty());
    EXPECT_FALSE(machine.DirectoryExists(Dir));
    EXPECT_EQ(machine.Machine().HoldLog,
              (std::vector<std::wstring>{L"hold " + FakeMachine::Key(Dir), L"release " + FakeMachine::Key(Dir)}));
}

// A file the run wrote and then moved aside (a payload's own uninstaller making way for the copy)
// is the run's own: undone, it goes under its new name instead of coming back.
TEST(InstallJournalTest, AFileTheRunWroteAndMovedAsideIsDeletedNotPutBack) {
    FakeInstallSystem machine(std::make_shared<FakeMachine>());
    machine.Machine().AddFolder(Dir);
    InstallJournal journal;
    machine.Machine().AddFile(At(L"uninstall.exe"), "the payload's uninstaller");
    journal.Wrote(At(L"uninstall.exe"));
    machine.MoveFile(At(L"uninstall.exe"), At(L"uninstall.exe.old"));
    journal.MovedAsideTo(At(L"uninstall.exe"), At(L"uninstall.exe.old"), true);
    machine.Machine().AddFile(At(L"uninstall.exe"), "the uninstaller, cut short");

    journal.Undo(machine);

    EXPECT_FALSE(machine.FileExists(At(L"uninstall.exe")));
    EXPECT_FALSE(machine.FileExists(At(L"uninstall.exe.old")));
}

TEST(InstallJournalTest, FilesWrittenAreKnownHoweverTheirPathIsCased) {
    InstallJournal journal;
    journal.Wrote(L"C:\\App\\Bin\\Core.dll");
    EXPECT_TRUE(journal.WroteFile(L"c:\\app\\bin\\CORE.DLL"));
    EXPECT_FALSE(journal.WroteFile(L"C:\\App\\Bin\\Other.dll"));
}

}  // namespace
}  // namespace Ravenquill::Core

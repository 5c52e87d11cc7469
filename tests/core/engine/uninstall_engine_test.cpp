// The uninstall engine's rules over a stand-in machine: what it removes and in which order, which
// failures it skips, what it refuses to trust in a record, progress, cancellation and the final wait.
#include "core/engine/engines/uninstall_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/support/fake_uninstall_system.h"
#include "core/model/install_manifest.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeMachine;
using Testing::FakeUninstallSystem;

// Every folder these tests make or expect lies under this root, so no case reaches a folder the
// fixture did not set up.
const std::wstring Root = L"C:\\RqFake";
// InstallDir is both the record's folder and the install location the constructor registers in
// both hives, so by default the record's own PerMachine picks the scope removed.
const std::wstring InstallDir = Path::Combine(Root, L"App");
// These five are the known folders the constructor hands to the machine; the shortcut and
// Start-menu rules are judged against them, and Roaming holds the product's user-data folder.
const std::wstring Roaming = Path::Combine(Root, L"Roaming");
const std::wstring Desktop = Path::Combine(Root, L"Desktop");
const std::wstring Programs = Path::Combine(Root, L"Programs");
const std::wstring PublicDesktop = Path::Combine(Root, L"Public Desktop");
const std::wstring CommonPrograms = Path::Combine(Root, L"Common Programs");

// The running program's manifest.
InstallManifest Running(std::wstring productName) {
    // The id equals record_.ProductId and the registered entries' id, so the record counts as this
    // program's product; a record's ProductName must match this name before its roaming data
    // folder may go.
    InstallManifest manifest;
    manifest.ProductName = std::move(productName);
    manifest.ProductId = L"RqFakeApp";
    return manifest;
}

// Maps a record-relative path to the full path the engine names in its calls, e.g. "bin\\core.dll"
// becomes InstallDir, "bin" and "core.dll" joined with the platform's separator; both separator
// kinds are rewritten first so a table written for Windows reads the same on any build.
std::wstring Under(std::wstring relative) {
    std::replace_if(relative.begin(), relative.end(), Path::IsSeparator, Path::Separator);
    return Path::GetFullPath(Path::Combine(InstallDir, relative));
}

// gtest builds a fresh fixture for each test: one machine shared by the seam and the engine, the
// program's folders and registrations, and the engine's log lines and progress reports collected
// in call order.
class UninstallEngineTest : public testing::Test {
protected:
    UninstallEngineTest() {
        // The running program lies outside InstallDir, so no recorded file is the program itself;
        // TheRunningExecutableStaysSilentlyAndStillCounts moves it inside.
        machine_->Program = Path::Combine(Path::Combine(Root, L"Elsewhere"), L"uninstaller.exe");
        machine_->KnownFolders = {{FileSystem::KnownFolder::RoamingAppData, Roaming},
                                  {FileSystem::KnownFolder::Desktop, Desktop},
                                  {FileSystem::KnownFolder::Programs, Programs},
                                  {FileSystem::KnownFolder::PublicDesktop, PublicDesktop},
                                  {FileSystem::KnownFolder::CommonPrograms, CommonPrograms}};
        // AddFolder also makes every missing parent, so Root exists too; without these folders the
        // shortcut, Start-menu and user-data steps would have nothing to remove from.
        for (const std::wstring& folder : {InstallDir, Roaming, Desktop, Programs, PublicDesktop, CommonPrograms})
            machine_->AddFolder(folder);
        // The product's entry in either scope names this installation's folder.
        Register(InstallDir, InstallDir);
        // Only the fixture's own engine is subscribed; a test that builds another engine must
        // subscribe that one itself, as UserDataFolderIsRemovedOnlyForAPlainFolderName does.
        engine_.Log.Subscribe([this](UninstallEngine&, const std::wstring& line) { log_.push_back(line); });
        engine_.Progress.Subscribe([this](UninstallEngine&, const InstallProgress& p) { progress_.push_back(p); });
        // The default record matches the running manifest in name and id and names InstallDir;
        // each test changes only the fields it is about.
        record_.ProductName = L"Fake App";
        record_.ProductId = L"RqFakeApp";
        record_.Version = L"2.5";
        record_.InstallDir = InstallDir;
    }

    // True only for an exact "verb subject" line in the machine's call log; a removal refused for
    // a link on the way is never logged, so it is never found here.
    bool Called(const std::wstring& call) const {
        return std::find(machine_->Calls.begin(), machine_->Calls.end(), call) != machine_->Calls.end();
    }
    // The product's entry in the machine's and the user's hive, each naming its folder, where it has one.
    void Register(std::optional<std::wstring> machine, std::optional<std::wstring> user) {
        // Both hives are emptied first so a case sees only the entries it names; an absent
        // argument leaves that hive with no entry at all, while a given one is written as the
        // entry's InstallLocation.
        machine_->Now.Entries.clear();
        if (machine) machine_->AddEntry(L"RqFakeApp", true, std::move(machine));
        if (user) machine_->AddEntry(L"RqFakeApp", false, std::move(user));
    }
    void PutRecord(const std::wstring& folder, const InstallRecord& record) {
        // AddFile also makes the record's missing folders, and writing again at the same path
        // replaces the earlier record.
        machine_->AddFile(InstallRecord::PathFor(folder), InstallRecord::FileBytes(record));
    }
    bool Logged(const std::wstring& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }
    // Keeps call order and strips "verb " from each matching line, e.g. "delete-file X" gives "X";
    // the space in the prefix keeps a longer verb that begins with the same letters from matching.
    std::vector<std::wstring> CallsStartingWith(const std::wstring& verb) const {
        std::vector<std::wstring> out;
        for (const auto& c : machine_->Calls)
            if (c.starts_with(verb + L" ")) out.push_back(c.substr(verb.size() + 1));
        return out;
    }

    // Members are built in declaration order, and each of these three needs the one above it: the
    // seam is made over machine_, the engine over system_; reordering them would use a member not
    // yet built.
    std::shared_ptr<FakeMachine> machine_ = std::make_shared<FakeMachine>();
    std::shared_ptr<FakeUninstallSystem> system_ = std::make_shared<FakeUninstallSystem>(machine_);
    UninstallEngine engine_{Running(L"Fake App"), system_};
    // Each test starts from the record the constructor fills, since every test gets its own
    // fixture.
    InstallRecord record_;
    std::vector<std::wstring> log_;
    std::vector<InstallProgress> progress_;
};

// With both hives naming InstallDir the record's scope decides, and the user-scope calls below
// show the default record is per user; false as the second argument lets the roaming data folder
// go, which KeepingUserDataLeavesTheRoamingFolderAlone contrasts by passing true.
TEST_F(UninstallEngineTest, RemovesEverythingTheRecordListsInOrder) {
    const std::wstring link = Path::Combine(Root, L"Desktop", L"Fake App.lnk");
    const std::wstring menu = Path::Combine(Root, L"Programs", L"Fake App");
    record_.Shortcuts = {link};
    record_.StartMenuDirectory = menu;
    record_.Files = {L"app.exe", L"bin\\core.dll"};
    record_.Directories = {L"bin"};
    record_.PathEntryAdded = true;
    // The .ravenquill folder and the roaming "Fake App" folder exist so that their delete-tree
    // calls, the last two, are expected.
    machine_->AddFolder(Under(L".ravenquill"));
    machine_->AddFolder(Path::Combine(Roaming, L"Fake App"));

    engine_.Uninstall(record_, false);

    // The expected order: shortcuts, the Start-menu folder, files in record order, directories,
    // the PATH entry, the uninstall entry, then the two whole folders.
    const std::vector<std::wstring> expected = {
        L"delete-file " + link,
        L"delete-empty-dir " + menu,
        L"delete-file " + Under(L"app.exe"),
        L"delete-file " + Under(L"bin\\core.dll"),
        L"delete-empty-dir " + Under(L"bin"),
        L"remove-user-path " + InstallDir,
        L"delete-user-entry RqFakeApp",
        L"delete-tree " + Under(L".ravenquill"),
        L"delete-tree " + Path::Combine(Roaming, L"Fake App"),
    };
    EXPECT_EQ(machine_->Calls, expected);
    // When nothing is skipped only the start, PATH and closing lines are logged.
    EXPECT_EQ(log_, (std::vector<std::wstring>{L"Удаление «Fake App» 2.5", L"Каталог удалён из PATH",
                                               L"Удаление завершено"}));
}

// An update of the product lists the earlier uninstaller it kept aside; one that no record lists
// is another program's (renamed when this product was first installed over it) and stays.
TEST_F(UninstallEngineTest, TheEarlierUninstallerGoesOnlyWhenTheRecordListsIt) {
    // Each case pairs the files a record lists with the delete-file subjects expected;
    // uninstall.exe.old is deleted only where the list names it.
    const std::pair<std::vector<std::wstring>, std::vector<std::wstring>> cases[] = {
        {{L"app.exe", L"uninstall.exe.old"}, {Under(L"app.exe"), Under(L"uninstall.exe.old")}},
        {{L"app.exe"}, {Under(L"app.exe")}},
    };
    for (const auto& [files, deleted] : cases) {
        // The call log is cleared so each case sees only its own run's calls.
        machine_->Calls.clear();
        record_.Files = files;
        engine_.Uninstall(record_, true);
        EXPECT_EQ(CallsStartingWith(L"delete-file"), deleted);
    }
}

TEST_F(UninstallEngineTest, DirectoriesGoLongestFirstWithEqualLengthsInRecordOrder) {
    // Sorting is by length alone, longest first: "a\bb\c" (6), "a\bb" (4), then "cc" and "dd" (2
    // each) kept in record order, then "a" (1); a child thus always goes before its parent.
    record_.Directories = {L"a", L"a\\bb", L"cc", L"a\\bb\\c", L"dd"};
    engine_.Uninstall(record_, true);
    EXPECT_EQ(
        CallsStartingWith(L"delete-empty-dir"),
        (std::vector<std::wstring>{Under(L"a\\bb\\c"), Under(L"a\\bb"), Under(L"cc"), Under(L"dd"), Under(L"a")}));
}

TEST_F(UninstallEngineTest, ProgressReportsEverySixteenthAndTheLastFile) {
    struct Case {
        int files;
        std::vector<double> fileFractions;  // the per-file reports between 0.20 and 0.80
    };
    // Files report after every 16th and after the last, at 0.2 + 0.55 * done / total, so the last
    // is always 0.75; e.g. 17 files report about 0.7176 at f16 and 0.75 at f17, while 16 files
    // give only 0.75, the 16th also being the last.
    const Case cases[] = {
        {0, {}},
        {1, {0.75}},
        {16, {0.75}},
        {17, {0.2 + 0.55 * 16 / 17, 0.75}},
        {33, {0.2 + 0.55 * 16 / 33, 0.2 + 0.55 * 32 / 33, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        progress_.clear();
        record_.Files.clear();
        for (int i = 1; i <= c.files; ++i) record_.Files.push_back(L"f" + std::to_wstring(i));
        engine_.Uninstall(record_, true);

        // The fixed reports around the file phase; only the first carries a detail, the
        // installation folder.
        std::vector<InstallProgress> expected = {
            {0.02, L"Подготовка", InstallDir}, {0.10, L"Удаление ярлыков"}, {0.20, L"Удаление файлов"}};
        for (std::size_t i = 0; i < c.fileFractions.size(); ++i) {
            // Each file report's detail names the file just reached: every 16th, then the last;
            // with 33 files that is f16, f32 and f33.
            const int done = i + 1 == c.fileFractions.size() ? c.files : static_cast<int>(16 * (i + 1));
            expected.emplace_back(c.fileFractions[i], L"Удаление файлов", L"f" + std::to_wstring(done));
        }
        expected.insert(expected.end(),
                        {{0.80, L"Очистка каталогов"}, {0.90, L"Удаление записи в системе"}, {1.0, L"Готово"}});
        // ASSERT rather than EXPECT, since the loop below indexes both vectors up to the expected
        // count.
        ASSERT_EQ(progress_.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The fractions come from double arithmetic, so they compare within 1e-12 rather than
            // exactly.
            EXPECT_NEAR(progress_[i].Fraction(), expected[i].Fraction(), 1e-12) << i;
            EXPECT_EQ(progress_[i].Status(), expected[i].Status()) << i;
            EXPECT_EQ(progress_[i].Detail(), expected[i].Detail()) << i;
        }
    }
}

TEST_F(UninstallEngineTest, InputOutputAndAccessDeniedFailuresAreSkippedWithALine) {
    // busy.dll and denied.dll throw from their removals; next.dll after them shows the run goes on
    // past a skipped file.
    record_.Files = {L"busy.dll", L"denied.dll", L"next.dll"};
    machine_->Failures[Under(L"busy.dll")] = std::make_exception_ptr(SharingViolationException(L"Файл занят.", 32));
    machine_->Failures[Under(L"denied.dll")] = std::make_exception_ptr(UnauthorizedAccessException(L"Отказано."));

    engine_.Uninstall(record_, true);

    EXPECT_TRUE(Logged(L"Пропущено (busy.dll): Файл занят."));
    EXPECT_TRUE(Logged(L"Пропущено (denied.dll): Отказано."));
    EXPECT_TRUE(Called(L"delete-file " + Under(L"next.dll")));
    EXPECT_TRUE(Logged(L"Удаление завершено"));
}

// The same DirectoryNotFoundException is passed over without a line for a file but logged for a
// shortcut, whose skip line names only the shortcut's file name.
TEST_F(UninstallEngineTest, AMissingFolderSilencesAFileButSkipsAShortcut) {
    const std::wstring link = Path::Combine(Programs, L"Gone Menu", L"x.lnk");
    record_.Shortcuts = {link};
    record_.Files = {L"gone\\x.dll"};
    const auto missingFolder = std::make_exception_ptr(DirectoryNotFoundException(L"Нет папки.", 3));
    machine_->Failures[link] = missingFolder;
    machine_->Failures[Under(L"gone\\x.dll")] = missingFolder;

    engine_.Uninstall(record_, true);

    EXPECT_TRUE(Logged(L"Пропущено (ярлык x.lnk): Нет папки."));
    EXPECT_FALSE(Logged(L"Пропущено (gone\\x.dll): Нет папки."));
    EXPECT_TRUE(Logged(L"Удаление завершено"));
}

// An InvalidOperationException is none of the skipped kinds: it leaves Uninstall, next.dll is
// never asked for, and no closing line is logged.
TEST_F(UninstallEngineTest, OtherFailuresEndTheRun) {
    record_.Files = {L"odd.dll", L"next.dll"};
    machine_->Failures[Under(L"odd.dll")] = std::make_exception_ptr(InvalidOperationException(L"Странно."));
    EXPECT_THROW(engine_.Uninstall(record_, true), InvalidOperationException);
    EXPECT_FALSE(Called(L"delete-file " + Under(L"next.dll")));
    EXPECT_FALSE(Logged(L"Удаление завершено"));
}

TEST_F(UninstallEngineTest, PathStepIsSkippedOnInputOutputAndEndsTheRunOnASecurityError) {
    // PerMachine with both hives naming InstallDir puts the run in the machine scope; the failure
    // keyed by InstallDir is thrown by the PATH removal, whose subject is that folder.
    record_.PathEntryAdded = true;
    record_.PerMachine = true;
    machine_->Failures[InstallDir] = std::make_exception_ptr(IOException(L"Сбой записи."));
    engine_.Uninstall(record_, true);
    EXPECT_TRUE(Logged(L"Пропущено (запись в PATH): Сбой записи."));
    EXPECT_FALSE(Logged(L"Каталог удалён из PATH"));
    EXPECT_TRUE(Called(L"delete-machine-entry RqFakeApp"));

    // A SecurityException from the same step is not skipped: the run stops before the machine
    // entry is deleted.
    machine_->Calls.clear();
    machine_->Failures[InstallDir] = std::make_exception_ptr(SecurityException(L"Нет доступа к реестру."));
    EXPECT_THROW(engine_.Uninstall(record_, true), SecurityException);
    EXPECT_FALSE(Called(L"delete-machine-entry RqFakeApp"));

    machine_->Calls.clear();
    // The SecurityException stays injected for InstallDir; with no PATH entry recorded no PATH
    // call is made, and this run must end without throwing.
    record_.PathEntryAdded = false;
    engine_.Uninstall(record_, true);
    EXPECT_TRUE(CallsStartingWith(L"remove-machine-path").empty());
}

// The install added the folder's full form to PATH; a record that spells it otherwise still has
// that entry removed.
TEST_F(UninstallEngineTest, ThePathEntryOfAFolderSpelledWithAFinalDotIsRemoved) {
    record_.PathEntryAdded = true;
    // "App\." still reaches the PATH call as InstallDir itself, and the PATH success line is
    // logged.
    record_.InstallDir = Path::Combine(InstallDir, L".");
    engine_.Uninstall(record_, true);
    EXPECT_EQ(CallsStartingWith(L"remove-user-path"), std::vector<std::wstring>{InstallDir});
    EXPECT_TRUE(Logged(L"Каталог удалён из PATH"));
}

// The record lies in a folder its user can write; the hive whose entry lists the folder decides
// whose entry and PATH the run removes.
TEST_F(UninstallEngineTest, TheScopeRemovedIsTheHiveWhoseEntryNamesTheFolder) {
    // elsewhere is only registered as another folder's install location; it need not exist on the
    // machine.
    const std::wstring elsewhere = Path::Combine(Root, L"Other");
    // What becomes of the entry of the scope removed: only one that names this folder is deleted.
    enum class Entry { Deleted, OfAnotherFolder, OfNoFolder, None };
    // Each case: the record's scope, each hive's registered location (no entry when absent),
    // whether the machine scope is removed, and what becomes of that scope's entry; the hive whose
    // entry names InstallDir wins, and when both or neither do, the record decides.
    struct Case {
        bool recorded;
        std::optional<std::wstring> machineEntry;
        std::optional<std::wstring> userEntry;
        bool removesMachine;
        Entry entry = Entry::Deleted;
    } const cases[] = {
        {true, InstallDir, std::nullopt, true},    // as recorded
        {false, std::nullopt, InstallDir, false},  // as recorded
        {true, std::nullopt, InstallDir, false},   // an edited record claims the machine
        {true, elsewhere, InstallDir, false},      // ... while the machine's entry is another folder's
        {false, InstallDir, std::nullopt, true},   // a record that understates its scope
        {true, InstallDir, InstallDir, true},      // both list it: the record picks
        {false, InstallDir, InstallDir, false},
        {true, std::nullopt, std::nullopt, true, Entry::None},  // no entry lists it: the record decides
        {false, elsewhere, std::nullopt, false, Entry::None},
        {true, std::nullopt, InstallDir + Path::Separator, false},      // the same folder, spelt with a separator
        {true, elsewhere, std::nullopt, true, Entry::OfAnotherFolder},  // the record's scope lists another installation
        {false, std::nullopt, elsewhere, false, Entry::OfAnotherFolder},
        {true, L"relative", std::nullopt, true, Entry::OfNoFolder},  // a location that cannot be compared
        {true, L"", std::nullopt, true, Entry::OfNoFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "recorded " << c.recorded << ", machine "
                                        << (c.machineEntry ? Text::ToUtf8(*c.machineEntry) : "-") << ", user "
                                        << (c.userEntry ? Text::ToUtf8(*c.userEntry) : "-"));
        // Calls and log are cleared because each case also checks that some calls and skip lines
        // are absent.
        machine_->Calls.clear();
        Register(c.machineEntry, c.userEntry);
        record_.PerMachine = c.recorded;
        // PathEntryAdded is set so every case also shows which scope's PATH is removed.
        record_.PathEntryAdded = true;
        log_.clear();

        engine_.Uninstall(record_, true);

        const std::wstring scope = c.removesMachine ? L"machine" : L"user";
        const std::wstring other = c.removesMachine ? L"user" : L"machine";
        // E.g. recorded per machine, machine entry at elsewhere, user entry at InstallDir: the
        // user scope is removed and its entry deleted, and the machine's entry of another folder
        // is left with no skip line, since that hive is not the scope removed.
        EXPECT_EQ(Called(L"delete-" + scope + L"-entry RqFakeApp"), c.entry == Entry::Deleted);
        EXPECT_EQ(Logged(L"Пропущено (ключ реестра): Запись в списке установленных программ относится к установке в "
                         L"другом каталоге."),
                  c.entry == Entry::OfAnotherFolder);
        EXPECT_EQ(Logged(L"Пропущено (ключ реестра): Запись в списке установленных программ не указывает каталог "
                         L"этой установки, поэтому оставлена."),
                  c.entry == Entry::OfNoFolder);
        // The PATH entry goes from the chosen scope even where that scope's uninstall entry stays.
        EXPECT_TRUE(Called(L"remove-" + scope + L"-path " + InstallDir));
        // Nothing of the other scope is touched in any case.
        EXPECT_FALSE(Called(L"delete-" + other + L"-entry RqFakeApp"));
        EXPECT_TRUE(CallsStartingWith(L"remove-" + other + L"-path").empty());
    }
}

// The record lies in a folder that the installation's users may write, and the uninstall may run
// with more rights than they have: nothing a record says reaches beyond what the installation made.
TEST_F(UninstallEngineTest, AnEditedRecordReachesNothingOutsideTheInstallation) {
    // menu is the product's per-user Start-menu folder, inside Programs.
    const std::wstring menu = Path::Combine(Programs, L"Fake App");
    // Only the first two lie inside the user's desktop or programs folders; "Desktop\.." leads out
    // of them once resolved, and the public desktop belongs to the machine's scope, which this
    // per-user run is not.
    record_.Shortcuts = {
        Path::Combine(Desktop, L"Fake App.lnk"),
        Path::Combine(menu, L"Fake App.lnk"),
        Path::Combine(Root, L"Documents", L"Other.lnk"),
        Path::Combine(Path::Combine(Desktop, L".."), L"Documents", L"Other.lnk"),
        Path::Combine(PublicDesktop, L"Shared.lnk"),  // the machine's desktop, for a per-user installation
    };
    record_.StartMenuDirectory = Path::Combine(Root, L"Documents", L"Empty");
    // A name other than the running program's "Fake App": the roaming "Microsoft" folder must
    // survive although it exists.
    record_.ProductName = L"Microsoft";
    machine_->AddFolder(Path::Combine(Roaming, L"Microsoft"));
    machine_->AddFolder(Path::Combine(Roaming, L"Fake App"));
    // Another program's entry under the same id, with no install location.
    Register(std::nullopt, std::nullopt);
    machine_->AddEntry(L"RqFakeApp", false, std::nullopt);

    engine_.Uninstall(record_, false);

    EXPECT_EQ(CallsStartingWith(L"delete-file"), (std::vector<std::wstring>{Path::Combine(Desktop, L"Fake App.lnk"),
                                                                            Path::Combine(menu, L"Fake App.lnk")}));
    // The recorded Start-menu folder lies outside Programs, so no folder removal is asked for at
    // all.
    EXPECT_TRUE(CallsStartingWith(L"delete-empty-dir").empty());
    EXPECT_TRUE(CallsStartingWith(L"delete-tree").empty());
    EXPECT_TRUE(CallsStartingWith(L"delete-user-entry").empty());
    EXPECT_TRUE(Logged(L"Пропущено (ярлык Other.lnk): Ярлык находится вне папок рабочего стола и меню «Пуск»."));
    EXPECT_TRUE(Logged(L"Пропущено (ярлык Shared.lnk): Ярлык находится вне папок рабочего стола и меню «Пуск»."));
    EXPECT_TRUE(Logged(L"Пропущено (папка меню «Пуск»): Папка находится вне меню «Пуск»."));
    EXPECT_TRUE(
        Logged(L"Пропущено (пользовательские данные): Название продукта в записи об установке («Microsoft») "
               L"не совпадает с названием этой программы («Fake App»), поэтому папка с данными оставлена."));

    // The Start-menu folder goes only from inside the programs folder, never the folder itself; per
    // machine, the machine's folders are the ones.
    const struct {
        bool perMachine;
        std::wstring folder;
        bool removed;
    } menus[] = {
        {false, menu, true},
        {false, Programs, false},
        {false, Path::Combine(CommonPrograms, L"Fake App"), false},
        {true, Path::Combine(CommonPrograms, L"Fake App"), true},
        {true, menu, false},
    };
    // Shortcuts are cleared so each case below runs only the Start-menu step.
    record_.Shortcuts.clear();
    for (const auto& c : menus) {
        SCOPED_TRACE(Text::ToUtf8(c.folder));
        machine_->Calls.clear();
        // No hive names InstallDir here, so the record's PerMachine picks which programs folder
        // counts: Programs per user, CommonPrograms per machine.
        record_.PerMachine = c.perMachine;
        record_.StartMenuDirectory = c.folder;
        engine_.Uninstall(record_, true);
        // Only a subfolder of the scope's own programs folder is removed; the programs folder
        // itself never is.
        EXPECT_EQ(Called(L"delete-empty-dir " + c.folder), c.removed);
    }
}

TEST_F(UninstallEngineTest, AnInstallDirectoryThatIsNotAFullPathFailsBeforeAnythingIsRemoved) {
    // None of these is a full path: empty, blank, relative, dotted, drive-relative "C:App", rooted
    // without a drive, a bare drive, and one starting with '/'.
    const std::wstring dirs[] = {L"", L"   ", L"App", L"..\\App", L".\\App", L"C:App", L"\\App", L"C:", L"/App"};
    // Files, a shortcut and a PATH entry are recorded so that any step running before the check
    // would show in the call log.
    record_.Files = {L"app.exe"};
    record_.Shortcuts = {Path::Combine(Root, L"x.lnk")};
    record_.PathEntryAdded = true;
    for (const std::wstring& dir : dirs) {
        SCOPED_TRACE(Text::ToUtf8(dir));
        record_.InstallDir = dir;
        EXPECT_THROW(engine_.Uninstall(record_, false), InvalidDataException);
        // The log is not cleared between cases, so it stays empty only if no case asked for any
        // removal.
        EXPECT_TRUE(machine_->Calls.empty());
    }
}

TEST_F(UninstallEngineTest, RecordedPathsOutsideTheInstallDirectoryAreSkipped) {
    // sibling shares the "App" prefix with InstallDir: a plain prefix check would take a path in
    // App2 for one inside App.
    const std::wstring elsewhere = Path::Combine(Root, L"Other", L"victim.dll");
    const std::wstring sibling = Path::Combine(Root, L"App2", L"victim.dll");
    // Each entry leaves InstallDir once resolved, or names InstallDir itself ("" and "."); only
    // ok.dll is removed.
    record_.Files = {L"..\\Other\\victim.dll", L"../Other/victim.dll", elsewhere, sibling, L"", L".", L"ok.dll"};
    record_.Directories = {L"..", L"..\\Other", elsewhere, L"", L"."};

    engine_.Uninstall(record_, true);

    EXPECT_EQ(CallsStartingWith(L"delete-file"), std::vector<std::wstring>{Under(L"ok.dll")});
    EXPECT_TRUE(CallsStartingWith(L"delete-empty-dir").empty());
    const std::wstring reason = L"Путь ведёт за пределы каталога установки.";
    // Each skip line quotes the path as recorded, not its resolved form.
    for (const std::wstring& rel : record_.Files) {
        if (rel != L"ok.dll") {
            EXPECT_TRUE(Logged(L"Пропущено (" + rel + L"): " + reason)) << Text::ToUtf8(rel);
        }
    }
    for (const std::wstring& rel : record_.Directories)
        EXPECT_TRUE(Logged(L"Пропущено (" + rel + L"): " + reason)) << Text::ToUtf8(rel);
}

TEST_F(UninstallEngineTest, NothingIsRemovedThroughALinkedFolder) {
    // Links may name folders that do not exist: data is only listed as a link, while the roaming
    // and .ravenquill folders are also made so their tree removals would otherwise be asked for.
    machine_->Links = {Under(L"data"), Path::Combine(Roaming, L"Fake App")};
    machine_->AddFolder(Path::Combine(Roaming, L"Fake App"));
    machine_->AddFolder(Under(L".ravenquill"));
    machine_->Links.insert(Under(L".ravenquill"));
    // app.exe lies beside the link, not through it, so it is still deleted.
    record_.Files = {L"data\\victim.txt", L"data\\deep\\victim.txt", L"app.exe"};
    record_.Directories = {L"data\\deep", L"data"};

    engine_.Uninstall(record_, false);

    // data\deep\victim.txt lies through the same link as data\victim.txt, so the only file call is
    // app.exe.
    EXPECT_EQ(CallsStartingWith(L"delete-file"), std::vector<std::wstring>{Under(L"app.exe")});
    // The link itself goes to the file layer, which leaves a link alone; what lies behind it does not.
    EXPECT_EQ(CallsStartingWith(L"delete-empty-dir"), std::vector<std::wstring>{Under(L"data")});
    EXPECT_TRUE(CallsStartingWith(L"delete-tree").empty());
    // The .ravenquill and roaming folders' skip lines use those folders' labels rather than their
    // paths.
    const std::wstring reason = L"Путь проходит через ссылку на другую папку.";
    EXPECT_TRUE(Logged(L"Пропущено (data\\victim.txt): " + reason));
    EXPECT_TRUE(Logged(L"Пропущено (data\\deep): " + reason));
    EXPECT_TRUE(Logged(L"Пропущено (служебные данные): " + reason));
    EXPECT_TRUE(Logged(L"Пропущено (пользовательские данные): " + reason));
}

// A standard user may swap a folder of the installation for a link while the uninstall runs: what
// was no link at one removal is asked again at the next, at the moment it acts.
TEST_F(UninstallEngineTest, AFolderSwappedForALinkDuringTheRunIsRefusedAtTheNextRemoval) {
    record_.Files = {L"data\\one.txt", L"data\\two.txt", L"data\\deep\\three.txt"};
    record_.Directories = {L"data\\deep", L"data"};
    // The hook runs when the removal of data\one.txt is asked, so data is a link from then on.
    machine_->Before[Under(L"data\\one.txt")] = [&] { machine_->Links.insert(Under(L"data")); };

    engine_.Uninstall(record_, true);

    // That first removal stays in the log, while every later one under data is refused.
    EXPECT_EQ(CallsStartingWith(L"delete-file"), std::vector<std::wstring>{Under(L"data\\one.txt")});
    // The link itself is left to the file layer, which leaves a link alone.
    EXPECT_EQ(CallsStartingWith(L"delete-empty-dir"), std::vector<std::wstring>{Under(L"data")});
    const std::wstring reason = L"Путь проходит через ссылку на другую папку.";
    EXPECT_TRUE(Logged(L"Пропущено (data\\two.txt): " + reason));
    EXPECT_TRUE(Logged(L"Пропущено (data\\deep\\three.txt): " + reason));
    EXPECT_TRUE(Logged(L"Пропущено (data\\deep): " + reason));
}

// The removals inside the installation stay inside it while the folder is held; the holds end with
// the run, so that the clean-up after it can remove the folder.
TEST_F(UninstallEngineTest, TheInstallationFolderIsHeldForTheWholeRun) {
    // A file and a desktop shortcut make the run hold InstallDir and also the desktop folder
    // around the shortcut.
    record_.Files = {L"app.exe"};
    record_.Shortcuts = {Path::Combine(Desktop, L"Fake App.lnk")};
    engine_.Uninstall(record_, true);
    ASSERT_FALSE(machine_->HoldLog.empty());
    // InstallDir is held first and released last, so every other hold and release lies between
    // them.
    EXPECT_EQ(machine_->HoldLog.front(), L"hold " + InstallDir);
    EXPECT_EQ(machine_->HoldLog.back(), L"release " + InstallDir);
    EXPECT_NE(std::find(machine_->HoldLog.begin(), machine_->HoldLog.end(), L"hold " + Desktop),
              machine_->HoldLog.end());
    // No folder stays held once the run is over.
    EXPECT_TRUE(machine_->Held.empty());

    // A folder that is itself a link is no installation to remove anything from.
    machine_->Calls.clear();
    // With InstallDir itself a link the run throws IOException before any removal is asked.
    machine_->Links.insert(InstallDir);
    EXPECT_THROW(engine_.Uninstall(record_, true), IOException);
    EXPECT_TRUE(machine_->Calls.empty());
}

TEST_F(UninstallEngineTest, OnlyFullShortcutPathsEndingInLnkAreDeleted) {
    // The extension compares ignoring case, so ".LNK" counts.
    const std::wstring good = Path::Combine(Root, L"Desktop", L"Fake App.LNK");
    const std::wstring document = Path::Combine(Root, L"Documents", L"thesis.docx");
    // A document, a bare file name, a full .lnk path and a folder: only the full .lnk path is
    // deleted.
    record_.Shortcuts = {document, L"Fake App.lnk", good, Path::Combine(Root, L"Desktop")};
    // A relative Start-menu folder is refused as not a full path.
    record_.StartMenuDirectory = L"Programs\\Fake App";

    engine_.Uninstall(record_, true);

    EXPECT_EQ(CallsStartingWith(L"delete-file"), std::vector<std::wstring>{good});
    EXPECT_TRUE(CallsStartingWith(L"delete-empty-dir").empty());
    EXPECT_TRUE(Logged(L"Пропущено (ярлык thesis.docx): Путь не является полным путём к файлу ярлыка (.lnk)."));
    EXPECT_TRUE(Logged(L"Пропущено (ярлык Fake App.lnk): Путь не является полным путём к файлу ярлыка (.lnk)."));
    EXPECT_TRUE(Logged(L"Пропущено (папка меню «Пуск»): Путь не является полным путём."));
}

TEST_F(UninstallEngineTest, UserDataFolderIsRemovedOnlyForAPlainFolderName) {
    struct Case {
        std::wstring name;
        bool removed;
    };
    // Accepted names are single folder names; refused ones are blank, dot names, names holding a
    // separator, a drive colon, '|' or a wildcard, names ending in a dot or a space, and a full
    // path.
    const Case cases[] = {
        {L"Fake App", true}, {L"Приложение 2", true}, {L"", false},    {L"  ", false},  {L".", false},
        {L"..", false},      {L"a\\b", false},        {L"a/b", false}, {L"C:x", false}, {L"x.", false},
        {L"x ", false},      {L"a|b", false},         {L"a*", false},  {Root, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.name));
        machine_->Calls.clear();
        log_.clear();
        record_.ProductName = c.name;
        // The folder is made for every name, so a missing delete-tree means the name was refused,
        // not that the folder was absent.
        machine_->AddFolder(Path::Combine(Roaming, c.name));
        // A fresh engine whose running name equals the record's, so the name-mismatch rule never
        // applies and only the name's form decides.
        UninstallEngine engine(Running(c.name), system_);
        engine.Log.Subscribe([this](UninstallEngine&, const std::wstring& line) { log_.push_back(line); });
        engine.Uninstall(record_, false);
        const auto trees = CallsStartingWith(L"delete-tree");
        if (c.removed) {
            EXPECT_EQ(trees, std::vector<std::wstring>{Path::Combine(Roaming, c.name)});
        } else {
            EXPECT_TRUE(trees.empty());
            EXPECT_TRUE(
                Logged(L"Пропущено (пользовательские данные): Название продукта не может служить именем папки."));
        }
    }
}

TEST_F(UninstallEngineTest, KeepingUserDataLeavesTheRoamingFolderAlone) {
    machine_->AddFolder(Path::Combine(Roaming, L"Fake App"));
    // true as the second argument keeps the user data: the existing roaming "Fake App" folder gets
    // no delete-tree.
    engine_.Uninstall(record_, true);
    EXPECT_TRUE(CallsStartingWith(L"delete-tree").empty());
}

TEST_F(UninstallEngineTest, TheRunningExecutableStaysSilentlyAndStillCounts) {
    machine_->Program = Under(L"uninstall.exe");
    for (int i = 1; i <= 15; ++i) record_.Files.push_back(L"f" + std::to_wstring(i));
    record_.Files.push_back(L"UNINSTALL.EXE");

    engine_.Uninstall(record_, true);

    // Only the 15 other files are deleted; the program's own file gets no call.
    EXPECT_EQ(CallsStartingWith(L"delete-file").size(), 15u);
    EXPECT_FALSE(Called(L"delete-file " + Under(L"UNINSTALL.EXE")));
    // Two lines only, start and end: the program's file gets no skip line either.
    EXPECT_EQ(log_.size(), 2u);
    // With 16 files the 16th is also the last, so the single file report, index 3 after the three
    // fixed ones, is at 0.75 and names UNINSTALL.EXE: the kept file still counts.
    EXPECT_EQ(progress_[3], InstallProgress(0.75, L"Удаление файлов", L"UNINSTALL.EXE"));
}

TEST_F(UninstallEngineTest, PerMachineEntryOrRecordLeftForLackOfRightsFailsTheRun) {
    // Both hives name InstallDir, so the record's machine scope is the one removed.
    record_.PerMachine = true;
    // The .ravenquill folder is made so that a delete-tree of it would show in the call log.
    machine_->AddFolder(Under(L".ravenquill"));

    // The registry layer keeps quiet about an entry it may not open for writing.
    machine_->UnwritableEntries = {true, false};
    // Both hives' entries stay after their silent deletion; per machine the run throws
    // UnauthorizedAccessException and asks for no delete-tree, so the record is kept.
    EXPECT_THROW(engine_.Uninstall(record_, false), UnauthorizedAccessException);
    EXPECT_TRUE(CallsStartingWith(L"delete-tree").empty()) << "the record stays for a later try with rights";

    machine_->Calls.clear();
    machine_->UnwritableEntries.clear();
    // Here the entry deletion itself throws, keyed by the product id.
    machine_->Failures[L"RqFakeApp"] = std::make_exception_ptr(UnauthorizedAccessException(L"Отказано."));
    EXPECT_THROW(engine_.Uninstall(record_, false), UnauthorizedAccessException);

    machine_->Calls.clear();
    machine_->Failures.clear();
    // Now the .ravenquill tree removal is refused, and the per-machine run fails on it too.
    machine_->Failures[Under(L".ravenquill")] = std::make_exception_ptr(UnauthorizedAccessException(L"Отказано."));
    EXPECT_THROW(engine_.Uninstall(record_, false), UnauthorizedAccessException);

    // Per user, the same refusals stay skipped steps.
    log_.clear();
    // Failures still holds the .ravenquill refusal from the step above; with the id's refusal and
    // both hives unwritable as well, the per-user run logs both as skipped and finishes.
    record_.PerMachine = false;
    machine_->UnwritableEntries = {true, false};
    machine_->Failures[L"RqFakeApp"] = std::make_exception_ptr(UnauthorizedAccessException(L"Отказано."));
    EXPECT_NO_THROW(engine_.Uninstall(record_, false));
    EXPECT_TRUE(Logged(L"Пропущено (ключ реестра): Отказано."));
    EXPECT_TRUE(Logged(L"Пропущено (служебные данные): Отказано."));
}

TEST_F(UninstallEngineTest, ABlankOrNestedProductIdNeverReachesTheRegistry) {
    // An empty id, a blank one and one holding a '\', which in the registry names a key below
    // another; none of them leads to an entry deletion.
    for (const std::wstring id : {L"", L"  ", L"Other\\Sub"}) {
        record_.ProductId = id;
        engine_.Uninstall(record_, true);
    }
    EXPECT_TRUE(CallsStartingWith(L"delete-user-entry").empty());
}

TEST_F(UninstallEngineTest, CancellationIsTestedBeforeEachShortcutAndFileAndDuringTheWait) {
    // Two shortcuts and three files give the run several points at which to notice the stop.
    record_.Shortcuts = {Path::Combine(Desktop, L"a.lnk"), Path::Combine(Desktop, L"b.lnk")};
    record_.Files = {L"one", L"two", L"three"};
    struct Case {
        std::wstring cancelAt;  // the call during which the token is cancelled
        std::wstring lastCall;
    };
    // Cancelling during a.lnk stops before b.lnk, during "two" before "three", and during the
    // entry deletion, this run's last removal, the stop is seen in the closing wait.
    const Case cases[] = {
        {Path::Combine(Desktop, L"a.lnk"), L"delete-file " + Path::Combine(Desktop, L"a.lnk")},
        {Under(L"two"), L"delete-file " + Under(L"two")},
        {L"RqFakeApp", L"delete-user-entry RqFakeApp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.cancelAt));
        machine_->Calls.clear();
        machine_->Waits.clear();
        progress_.clear();
        CancellationTokenSource source;
        // The map is replaced, so each case has exactly one hook; it captures source by reference,
        // and source lives until the case ends.
        machine_->Before = {{c.cancelAt, [&] { source.request_stop(); }}};
        EXPECT_THROW(engine_.Uninstall(record_, true, source.get_token()), OperationCanceledException);
        // The call during which the stop was requested is the last one asked for, and no closing
        // "Готово" report follows.
        EXPECT_EQ(machine_->Calls.back(), c.lastCall);
        EXPECT_NE(progress_.back().Status(), L"Готово");
    }
}

TEST_F(UninstallEngineTest, AQuickRunWaitsForTheRestOfTheMinimumDuration) {
    engine_.Uninstall(record_, true);
    // The run records exactly one wait, the rest of its minimum duration, which lies above 1000 ms
    // and at most 1200 ms to leave room for the time the run itself took.
    ASSERT_EQ(machine_->Waits.size(), 1u);
    EXPECT_LE(machine_->Waits[0], std::chrono::milliseconds(1200));
    EXPECT_GT(machine_->Waits[0], std::chrono::milliseconds(1000));
}

TEST_F(UninstallEngineTest, AsyncRunEndsWithTheRunsFailure) {
    CancellationTokenSource source;
    // The token is stopped before the run starts, so the async run asks for no removal and its
    // future rethrows OperationCanceledException from get().
    source.request_stop();
    record_.Files = {L"one"};
    auto future = engine_.UninstallAsync(record_, true, source.get_token());
    EXPECT_THROW(future.get(), OperationCanceledException);
    EXPECT_TRUE(machine_->Calls.empty());
    // A run without a token completes, and get() returns without throwing.
    EXPECT_NO_THROW(engine_.UninstallAsync(record_, true).get());
}

// A record lies in the folder it describes. One found in another folder (a copied or moved
// installation, a record made by hand) must not lead the removal into the folder it names.
TEST_F(UninstallEngineTest, AFoundRecordNamingAnotherFolderIsTheRecordOfTheFolderItWasFoundIn) {
    // found is where the record lies; alias is entered in OtherSpellings as another name of that
    // same folder.
    const std::wstring found = Path::Combine(Root, L"Copy");
    const std::wstring alias = Path::Combine(Root, L"Alias of Copy");
    machine_->OtherSpellings[alias] = found;
    InstallManifest manifest;
    manifest.ProductId = record_.ProductId;
    const struct {
        std::wstring recorded;
        std::wstring expected;
    } cases[] = {
        {InstallDir, found},  // elsewhere: the folder it was found in
        {Text::ToUpper(found) + Path::Separator, Text::ToUpper(found) + Path::Separator},  // the same, spelt otherwise
        {alias, alias},                                                                    // the same folder on disk
        {L"", L""},  // no usable directory: left to fail its run
        {L"App", L"App"},
    };
    // Each case writes a record naming c.recorded into found and searches there: a folder
    // elsewhere is replaced by found, a spelling of found itself is kept as written, and an
    // unusable value is kept for the run's own check to refuse.
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.recorded));
        record_.InstallDir = c.recorded;
        PutRecord(found, record_);
        const std::optional<FoundInstallation> installation =
            UninstallEngine::FindInstallation(manifest, found, *system_);
        ASSERT_TRUE(installation.has_value());
        // Whatever the record says, the installation found is the folder searched.
        EXPECT_EQ(installation->InstallDir, found);
        EXPECT_EQ(installation->Record.InstallDir, c.expected);
    }

    // The record again names InstallDir while lying in found; the run removes found\app.exe and
    // nothing in InstallDir.
    record_.InstallDir = InstallDir;
    record_.Files = {L"app.exe"};
    PutRecord(found, record_);
    const auto installation = UninstallEngine::FindInstallation(manifest, found, *system_);
    ASSERT_TRUE(installation.has_value());
    engine_.Uninstall(installation->Record, true);
    EXPECT_EQ(CallsStartingWith(L"delete-file"), std::vector<std::wstring>{Path::Combine(found, L"app.exe")});
}

// Where the removal looks for its record, in order: the folder given, the running program's own,
// the registered location; the first that holds this product's record wins, and a record that is
// there but cannot be read ends the search with the platform's reason.
TEST_F(UninstallEngineTest, FindInstallationLooksInTheGivenTheProgramsAndTheRegisteredFolder) {
    // Three candidates: given is passed explicitly, own holds the running program, registered is
    // the location in both hives.
    const std::wstring given = Path::Combine(Root, L"Given");
    const std::wstring own = Path::Combine(Root, L"Own");
    const std::wstring registered = Path::Combine(Root, L"Registered");
    InstallManifest manifest;
    manifest.ProductId = record_.ProductId;
    machine_->Program = Path::Combine(own, L"uninstall.exe");
    Register(registered, registered);
    const struct {
        const char* name;
        std::vector<std::wstring> holding;
        std::optional<std::wstring> explicitDir;
        std::optional<std::wstring> found;
    } cases[] = {
        {"all three", {given, own, registered}, given, given},
        {"none given", {given, own, registered}, std::nullopt, own},
        {"only the registered", {registered}, given, registered},
        {"none", {}, given, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Records of earlier cases are removed first; otherwise a folder a case leaves out would
        // still hold one.
        for (const std::wstring& folder : {given, own, registered}) machine_->Remove(InstallRecord::PathFor(folder));
        for (const std::wstring& folder : c.holding) {
            // Each record names the folder it lies in, so none is rewritten to its finding folder.
            record_.InstallDir = folder;
            PutRecord(folder, record_);
        }
        const std::optional<FoundInstallation> found =
            UninstallEngine::FindInstallation(manifest, c.explicitDir, *system_);
        // Presence is compared first; the folder is checked only where one was expected.
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->InstallDir, *c.found);
        }
    }

    // A held file and a denied read are failures to read, not an absent record: the search must
    // stop with its own message instead of moving on.
    const std::pair<std::exception_ptr, const char*> failures[] = {
        {std::make_exception_ptr(IOException(L"Процесс не может получить доступ к файлу.", 32)), "held"},
        {std::make_exception_ptr(UnauthorizedAccessException(L"Отказано в доступе.")), "denied"},
    };
    for (const auto& [failure, name] : failures) {
        SCOPED_TRACE(name);
        // No folder is given, so the search starts at own; the key is the machine's form of the
        // record's path, and the second case replaces the first at the same key.
        machine_->ReadFailures[FakeMachine::Key(InstallRecord::PathFor(own))] = failure;
        try {
            UninstallEngine::FindInstallation(manifest, std::nullopt, *system_);
            ADD_FAILURE() << "a record that cannot be read was taken for none";
        } catch (const Exception& e) {
            // The message must begin with this prefix; the platform's reason follows it.
            EXPECT_TRUE(
                e.Message().starts_with(L"Не удалось прочитать сведения об установке, поэтому ничего не удалено: "))
                << Text::ToUtf8(e.Message());
        }
    }
}

// The installation found carries the scope the removal acts in, the hive whose entry names its
// folder: the product's lock the removal holds, and the clean-up's, are that scope's, whatever an
// edited record claims.
TEST_F(UninstallEngineTest, TheInstallationFoundHasTheScopeWhoseEntryNamesItsFolder) {
    const std::wstring elsewhere = Path::Combine(Root, L"Other");
    InstallManifest manifest;
    manifest.ProductId = record_.ProductId;
    // The same rule as the Uninstall scope test, read here from the scope the found record
    // carries.
    const struct {
        bool recorded;
        std::optional<std::wstring> machineEntry;
        std::optional<std::wstring> userEntry;
        bool perMachine;
    } cases[] = {
        {true, InstallDir, std::nullopt, true},
        {false, std::nullopt, InstallDir, false},
        {true, std::nullopt, InstallDir, false},  // an edited record claims the machine
        {true, elsewhere, InstallDir, false},
        {false, InstallDir, std::nullopt, true},   // a record that understates its scope
        {false, InstallDir, InstallDir, false},    // both list it: the record picks
        {true, std::nullopt, std::nullopt, true},  // no entry lists it: the record decides
        {false, elsewhere, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "recorded " << c.recorded << ", machine "
                                        << (c.machineEntry ? Text::ToUtf8(*c.machineEntry) : "-") << ", user "
                                        << (c.userEntry ? Text::ToUtf8(*c.userEntry) : "-"));
        Register(c.machineEntry, c.userEntry);
        record_.PerMachine = c.recorded;
        // InstallDir's record is rewritten in each case with that case's PerMachine.
        PutRecord(InstallDir, record_);
        const std::optional<FoundInstallation> found =
            UninstallEngine::FindInstallation(manifest, InstallDir, *system_);
        ASSERT_TRUE(found.has_value());
        // E.g. recorded per machine with only a user entry naming InstallDir: the record found is
        // per user.
        EXPECT_EQ(found->Record.PerMachine, c.perMachine);
    }
}

// Another product's installation is not this program's to remove, whichever folder holds it.
TEST_F(UninstallEngineTest, ARecordOfAnotherProductIsNoInstallationOfThisOne) {
    const std::wstring other = Path::Combine(Root, L"Other");
    const std::wstring own = Path::Combine(Root, L"Own");
    // A copy of the default record, given another product id and placed in other.
    InstallRecord theirs = record_;
    theirs.ProductId = L"SomeoneElse";
    theirs.InstallDir = other;
    PutRecord(other, theirs);
    InstallManifest manifest;
    manifest.ProductId = L"rqfakeapp";  // ids compare ignoring case

    // other holds only SomeoneElse's record, and neither InstallDir nor the program's folder holds
    // any record, so the search finds nothing.
    EXPECT_FALSE(UninstallEngine::FindInstallation(manifest, other, *system_).has_value());

    // The search goes on to the next candidate: the registered location holds this product's record.
    record_.InstallDir = own;
    PutRecord(own, record_);
    // own is registered in both hives; its record's id "RqFakeApp" matches "rqfakeapp" ignoring
    // case, so the search moves past other to it.
    Register(own, own);
    const std::optional<FoundInstallation> found = UninstallEngine::FindInstallation(manifest, other, *system_);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->InstallDir, own);
}

}  // namespace
}  // namespace Ravenquill::Core

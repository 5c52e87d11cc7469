// The install run over a machine in memory: what a first installation and an update put in place,
// and that a run stopped at any step (cancelled or failed) leaves the machine exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/engine/engines/install_engine.h"
#include "core/engine/support/fake_install_system.h"
#include "core/engine/support/install_stops.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeInstallSystem;
using Testing::FakeMachine;
using Testing::StepCase;
using Testing::Stop;
using State = FakeMachine::State;

const std::wstring Root = L"C:\\RqFake";
const std::wstring Programs = Path::Combine(Root, L"Programs");
const std::wstring Publisher = Path::Combine(Programs, L"Raven");
const std::wstring InstallDir = Path::Combine(Publisher, L"Quill");
const std::wstring SetupFolder = Path::Combine(Root, L"Setup");
const std::wstring Desktop = Path::Combine(Root, L"Desktop");
const std::wstring Menu = Path::Combine(Root, L"Menu");

std::wstring Installed(const std::wstring& relative) { return Path::Combine(InstallDir, relative); }

std::shared_ptr<InstallManifest> Manifest() {
    auto manifest = std::make_shared<InstallManifest>();
    manifest->ProductName = L"Quill";
    manifest->ProductId = L"RqQuill";
    manifest->Version = L"2.0";
    manifest->Publisher = L"Raven";
    manifest->MainExecutable = L"app.exe";
    return manifest;
}

InstallOptions Options(std::shared_ptr<const InstallManifest> manifest = Manifest()) {
    InstallOptions options;
    options.Manifest = std::move(manifest);
    options.InstallDir = InstallDir;
    options.DesktopShortcut = true;
    options.StartMenuShortcut = true;
    options.AddToPath = true;
    // Long enough that the run waits: the machine's wait returns at once.
    options.MinimumDuration = std::chrono::seconds(1);
    return options;
}

// A machine with its program folders, a setup folder (the program and its side manifest) and the
// payload of version 2.
std::shared_ptr<FakeMachine> NewMachine() {
    auto machine = std::make_shared<FakeMachine>();
    machine->AddFolder(Programs);
    machine->AddFolder(Desktop);
    machine->AddFolder(Menu);
    machine->AddFile(Path::Combine(SetupFolder, L"setup.exe"), "setup program v2");
    machine->AddFile(Path::Combine(SetupFolder, L"installer.json"), "{\"productId\": \"RqQuill\"}");
    machine->Program = Path::Combine(SetupFolder, L"setup.exe");
    machine->KnownFolders = {{FileSystem::KnownFolder::Desktop, Desktop}, {FileSystem::KnownFolder::Programs, Menu}};
    machine->Payload = {{L"app.exe", "app v2"},
                        {L"bin\\core.dll", "core v2"},
                        {L"bin\\plugins\\a.dll", "plugin"},
                        {L"docs\\guide.txt", "guide v2"}};
    return machine;
}

class InstallRunTest : public testing::Test {
protected:
    InstallRunTest() { Listen(engine_); }

    void Listen(InstallEngine& engine) {
        engine.Log.Subscribe([this](InstallEngine&, const std::wstring& line) { log_.push_back(line); });
    }

    // An earlier version in the same folder, as a successful run left it, then changed by its user.
    void InstallEarlierVersion() {
        const auto payload = machine_->Payload;
        machine_->Payload = {{L"app.exe", "app v1"}, {L"bin\\core.dll", "core v1"}, {L"old.txt", "only in v1"}};
        auto manifest = Manifest();
        manifest->Version = L"1.0";
        machine_->AddFile(Path::Combine(SetupFolder, L"setup.exe"), "setup program v1");
        InstallEngine earlier(std::make_shared<FakeInstallSystem>(machine_));
        earlier.Install(Options(manifest));
        machine_->AddFile(Installed(L"app.exe"), "app v1, changed by the user");
        machine_->AddFile(Path::Combine(SetupFolder, L"setup.exe"), "setup program v2");
        machine_->Payload = payload;
    }

    bool Logged(const std::wstring& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    std::shared_ptr<FakeMachine> machine_ = NewMachine();
    InstallEngine engine_{std::make_shared<FakeInstallSystem>(machine_)};
    std::vector<std::wstring> log_;
};

TEST_F(InstallRunTest, AFirstInstallationPutsEveryPartInPlaceAndKeepsNothingAside) {
    const InstallRecord record = engine_.Install(Options());

    EXPECT_EQ(machine_->Content(Installed(L"app.exe")), "app v2");
    EXPECT_EQ(machine_->Content(Installed(L"bin\\plugins\\a.dll")), "plugin");
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe")), "setup program v2");
    EXPECT_EQ(machine_->Content(Installed(L"installer.json")), "{\"productId\": \"RqQuill\"}");
    EXPECT_TRUE(machine_->HasFile(Path::Combine(Desktop, L"Quill.lnk")));
    EXPECT_TRUE(machine_->HasFile(Path::Combine(Menu, L"Quill", L"Удалить Quill.lnk")));
    EXPECT_EQ(machine_->Now.Path[false], std::vector<std::wstring>{InstallDir});
    EXPECT_TRUE(machine_->Now.Entries.contains({L"RqQuill", false}));
    EXPECT_EQ(FakeInstallSystem(machine_).LoadRecord(InstallDir)->Files, record.Files);

    EXPECT_EQ(record.Files, (std::vector<std::wstring>{L"app.exe", L"bin\\core.dll", L"bin\\plugins\\a.dll",
                                                       L"docs\\guide.txt", L"uninstall.exe", L"installer.json"}));
    EXPECT_EQ(record.Directories.size(), 3u);
    // The publisher's folder was made on the way: the uninstall takes it once it is empty.
    EXPECT_EQ(record.ParentDirectories, std::vector<std::wstring>{FakeMachine::Key(Publisher)});
    EXPECT_EQ(record.Shortcuts.size(), 3u);
    EXPECT_TRUE(record.PathEntryAdded);
    for (const auto& [path, content] : machine_->Now.Files)
        EXPECT_EQ(path.find(L".rq-aside-"), std::wstring::npos) << Text::ToUtf8(path);
    EXPECT_EQ(machine_->Waits.size(), 1u);
}

// A per-machine installation is the administrators': the folders it makes get the programs
// folder's permissions; in a folder that was there and that standard users may write, so does all
// it writes. A per-user installation asks for nothing of the kind.
TEST_F(InstallRunTest, APerMachineInstallationAsksForTheAdministratorsPermissions) {
    using FileSystem::Protection;
    const std::wstring writable =
        L"Каталог установки доступен для записи обычным пользователям: устанавливаемые "
        L"файлы и папки получат права, при которых изменять их могут только администраторы";
    struct Case {
        const char* name;
        bool perMachine;
        bool folderThere;
        bool usersMayWrite;
        // Of the publisher's and install folder made, of a folder and of a file written inside.
        std::optional<Protection> madeOnTheWay;
        Protection inside;
        bool logged;
    };
    const Case cases[] = {
        {"per machine, new folder", true, false, false, Protection::Administrators, Protection::Inherited, false},
        {"per machine, folder users may write", true, true, true, std::nullopt, Protection::Administrators, true},
        {"per machine, folder users may not write", true, true, false, std::nullopt, Protection::Inherited, false},
        {"per user, new folder", false, false, false, Protection::Inherited, Protection::Inherited, false},
        {"per user, folder users may write", false, true, true, std::nullopt, Protection::Inherited, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_ = NewMachine();
        if (c.folderThere) machine_->AddFolder(InstallDir);
        if (c.usersMayWrite) machine_->UserWritable.insert(FakeMachine::Key(InstallDir));
        InstallEngine engine(std::make_shared<FakeInstallSystem>(machine_));
        Listen(engine);
        log_.clear();
        InstallOptions options = Options();
        options.PerMachine = c.perMachine;
        options.StartMenuShortcut = false;
        options.DesktopShortcut = false;
        engine.Install(options);
        const auto protection = [&](const std::wstring& path) {
            const auto found = machine_->Protections.find(FakeMachine::Key(path));
            return found == machine_->Protections.end() ? std::nullopt : std::optional<Protection>(found->second);
        };
        if (c.madeOnTheWay) {
            EXPECT_EQ(protection(Publisher), c.madeOnTheWay);
            EXPECT_EQ(protection(InstallDir), c.madeOnTheWay);
        }
        EXPECT_EQ(protection(Installed(L"bin")), c.inside);
        EXPECT_EQ(protection(Installed(L"app.exe")), c.inside);
        EXPECT_EQ(protection(Installed(L"uninstall.exe")), c.inside);
        EXPECT_EQ(Logged(writable), c.logged);
        // Held while the run could still undo itself, and let go at its end.
        EXPECT_EQ(machine_->HoldLog, (std::vector<std::wstring>{L"hold " + FakeMachine::Key(InstallDir),
                                                                L"release " + FakeMachine::Key(InstallDir)}));
    }
}

TEST_F(InstallRunTest, AnUpdateReplacesTheEarlierFilesKeepsTheEarlierUninstallerAndListsWhatStays) {
    InstallEarlierVersion();
    const InstallRecord record = engine_.Install(Options());
    EXPECT_EQ(machine_->Content(Installed(L"app.exe")), "app v2");
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe")), "setup program v2");
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe.old")), "setup program v1");
    // Left by the earlier version and replaced by nothing: still listed, so the uninstall takes it.
    EXPECT_EQ(machine_->Content(Installed(L"old.txt")), "only in v1");
    EXPECT_NE(std::find(record.Files.begin(), record.Files.end(), L"old.txt"), record.Files.end());
    EXPECT_EQ(machine_->Now.Path[false], std::vector<std::wstring>{InstallDir});
    for (const auto& [path, content] : machine_->Now.Files)
        EXPECT_EQ(path.find(L".rq-aside-"), std::wstring::npos) << Text::ToUtf8(path);
}

// An installer that carries its package carries the uninstaller image too: that is what is written,
// never the running program with the package in it; an update keeps the earlier one as ".old", and
// a rolled-back run puts it back.
TEST_F(InstallRunTest, TheCarriedUninstallerImageIsWrittenInsteadOfTheProgram) {
    InstallEarlierVersion();
    machine_->UninstallerImage = "uninstaller image v2";
    const InstallRecord record = engine_.Install(Options());
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe")), "uninstaller image v2");
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe.old")), "setup program v1");
    EXPECT_EQ(std::count(record.Files.begin(), record.Files.end(), L"uninstall.exe"), 1);

    const State before = machine_->Now;
    machine_->UninstallerImage = "uninstaller image v3";
    InstallEngine failing(std::make_shared<FakeInstallSystem>(machine_));
    Testing::RunStoppedAt(failing, Options(), {InstallSteps::Registry, 1}, Stop::Fail);
    EXPECT_EQ(machine_->Now, before);
}

TEST_F(InstallRunTest, ARunStoppedAtAnyStepLeavesTheMachineAsItWas) {
    for (const bool update : {false, true}) {
        for (const Stop stop : {Stop::Cancel, Stop::Fail}) {
            for (const StepCase& step : Testing::EveryStep) {
                if (!Testing::StopsTheRun(step, stop)) continue;
                SCOPED_TRACE(std::string(update ? "update, " : "first installation, ") +
                             (stop == Stop::Cancel ? "cancelled at " : "failed at ") + Text::ToUtf8(step.Step) + " " +
                             std::to_string(step.Occurrence));
                machine_ = NewMachine();
                if (update) InstallEarlierVersion();
                const State before = machine_->Now;
                InstallEngine engine(std::make_shared<FakeInstallSystem>(machine_));
                Listen(engine);
                log_.clear();
                Testing::RunStoppedAt(engine, Options(), step, stop);
                EXPECT_EQ(machine_->Now, before);
                EXPECT_TRUE(Logged(Testing::UndoLine(stop)));
            }
        }
    }
}

// The payload's own uninstaller is renamed to ".old" before the copy; a copy that then fails puts
// the earlier ".old" back, and a later failure must not take it for this run's file.
TEST_F(InstallRunTest, AFailedUninstallerCopyThenALaterFailureKeepsTheEarlierOldUninstaller) {
    InstallEarlierVersion();
    engine_.Install(Options());
    ASSERT_EQ(machine_->Content(Installed(L"uninstall.exe.old")), "setup program v1");
    machine_->Payload.push_back({L"uninstall.exe", "the payload's own uninstaller"});
    machine_->ReadFailures[FakeMachine::Key(machine_->Program)] =
        std::make_exception_ptr(IOException(L"Ошибка в данных (CRC).", 23));
    const State before = machine_->Now;
    engine_.OnStep = [](std::wstring_view step) {
        if (step == InstallSteps::Registry) throw IOException(L"Сбой для проверки");
    };

    EXPECT_THROW(engine_.Install(Options()), InstallFailedException);

    EXPECT_TRUE(Logged(L"Не удалось скопировать деинсталлятор: Ошибка в данных (CRC)."));
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe.old")), "setup program v1");
    EXPECT_EQ(machine_->Now, before);
}

TEST_F(InstallRunTest, AnUndoStepThatCannotBeDoneIsLeftAndTheRestIsUndone) {
    const State before = machine_->Now;
    engine_.OnStep = [&](std::wstring_view step) {
        if (step != InstallSteps::Registry) return;
        // The file is held now: the clean-up cannot delete it, nor the folders that hold it.
        machine_->InUse.insert(FakeMachine::Key(Installed(L"app.exe")));
        throw IOException(L"Сбой для проверки");
    };
    EXPECT_THROW(engine_.Install(Options()), InstallFailedException);

    State expected = before;
    expected.Directories.insert(FakeMachine::Key(Publisher));
    expected.Directories.insert(FakeMachine::Key(InstallDir));
    expected.Files[FakeMachine::Key(Installed(L"app.exe"))] = "app v2";
    EXPECT_EQ(machine_->Now, expected);
}

// A file whose writing fails is deleted while the failure goes on. A deletion that fails too, in
// whatever way, leaves the file but never takes the place of the failure that ended the run.
TEST_F(InstallRunTest, AWriteThatFailsIsReportedWhateverTheDeletionOfItsPartMeets) {
    engine_.OnStep = [&](std::wstring_view step) {
        if (step != InstallSteps::Piece) return;
        for (const auto& [relative, content] : machine_->Payload)
            machine_->Failures[FakeMachine::Key(Installed(relative))] =
                std::make_exception_ptr(PlatformException(L"Непредвиденный сбой.", 1117));
        throw IOException(L"Сбой для проверки");
    };
    try {
        engine_.Install(Options());
        ADD_FAILURE() << "the run succeeded";
    } catch (const InstallFailedException& e) {
        EXPECT_EQ(e.Message(), L"Сбой для проверки");
    }
}

// The same for the side manifest copied beside the uninstaller: its copy's failure is logged and
// the run goes on without it, whatever the deletion of the half-made copy meets.
TEST_F(InstallRunTest, ASideManifestThatCannotBeCopiedIsLoggedWhateverItsDeletionMeets) {
    const std::wstring side = FakeMachine::Key(Installed(L"installer.json"));
    machine_->InUse.insert(side);
    machine_->Before[side] = [&] {
        machine_->Failures[side] = std::make_exception_ptr(PlatformException(L"Непредвиденный сбой.", 1117));
    };
    const InstallRecord record = engine_.Install(Options());
    EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const std::wstring& line) {
        return line.starts_with(L"Не удалось скопировать деинсталлятор: Процесс не может получить доступ к файлу.");
    })) << "the copy's own failure is logged";
    EXPECT_EQ(std::count(record.Files.begin(), record.Files.end(), L"installer.json"), 0);
    EXPECT_EQ(machine_->Calls, std::vector<std::wstring>{L"delete-file " + side});
}

TEST_F(InstallRunTest, ALockedFileIsAskedAboutAndAnAnswerToGiveUpLeavesTheMachineAsItWas) {
    InstallEarlierVersion();
    const std::wstring app = FakeMachine::Key(Installed(L"app.exe"));
    machine_->InUse.insert(app);
    machine_->Holders = {LockingProcess(4242, L"app", true)};
    const State before = machine_->Now;

    // Without a handler the run fails at once, with the file named.
    try {
        engine_.Install(Options());
        ADD_FAILURE() << "the run succeeded";
    } catch (const InstallFailedException& e) {
        EXPECT_TRUE(e.Message().starts_with(L"Файл «app.exe» занят другим приложением. ")) << Text::ToUtf8(e.Message());
    }
    EXPECT_EQ(machine_->Now, before);

    std::vector<FileLockInfo> asked;
    engine_.FileLockHandler = [&](const FileLockInfo& info) {
        asked.push_back(info);
        return FileLockResolution::Abort;
    };
    EXPECT_THROW(engine_.Install(Options()), InstallFailedException);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(FakeMachine::Key(asked[0].Path()), app);
    EXPECT_EQ(asked[0].Processes(), machine_->Holders);
    EXPECT_TRUE(Logged(L"Файл занят: app.exe (app)"));
    EXPECT_EQ(machine_->Now, before);

    // Closed meanwhile: the retry writes it.
    asked.clear();
    engine_.FileLockHandler = [&](const FileLockInfo& info) {
        asked.push_back(info);
        machine_->InUse.clear();
        return FileLockResolution::Retry;
    };
    engine_.Install(Options());
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(machine_->Content(Installed(L"app.exe")), "app v2");
}

// The message of the run's failure; an empty text when it did not fail so.
std::wstring FailureOf(InstallEngine& engine, const InstallOptions& options) {
    try {
        engine.Install(options);
    } catch (const InstallFailedException& e) {
        return e.Message();
    }
    return {};
}

// A folder that holds another product's installation is not this product's to update: adopting
// its record would make this product's uninstall remove the other's files, links and PATH entry.
TEST_F(InstallRunTest, AFolderHoldingAnotherProductIsRefusedBeforeAnythingChanges) {
    auto other = Manifest();
    other->ProductId = L"RqInk";
    other->ProductName = L"Ink";
    InstallEngine(std::make_shared<FakeInstallSystem>(machine_)).Install(Options(other));
    const State before = machine_->Now;

    const std::wstring message = FailureOf(engine_, Options());

    EXPECT_EQ(message, L"В папке «" + InstallDir +
                           L"» уже установлен другой продукт — «Ink». Выберите другую папку или сначала удалите этот "
                           L"продукт.");
    EXPECT_EQ(machine_->Now, before);
    EXPECT_EQ(FakeInstallSystem(machine_).LoadRecord(InstallDir)->ProductId, L"RqInk");
}

// Two payload names that are one file on Windows would install as one, the other lost.
TEST_F(InstallRunTest, PayloadNamesEqualButForCaseAreRefusedBeforeAnythingIsCopied) {
    machine_->Payload.push_back({L"Docs\\GUIDE.TXT", "another guide"});
    const State before = machine_->Now;
    EXPECT_EQ(FailureOf(engine_, Options()),
              L"В пакете есть пути, которые в Windows означают один и тот же файл или папку: «docs\\guide.txt» и "
              L"«Docs\\GUIDE.TXT». Переименуйте один из них.");
    EXPECT_EQ(machine_->Now, before);
}

TEST_F(InstallRunTest, AFolderWhereTheUpdatePutsAFileIsNamedAsAFolder) {
    InstallEarlierVersion();
    machine_->Payload.push_back({L"notes", "notes v2"});
    machine_->AddFolder(Installed(L"notes"));
    const State before = machine_->Now;
    EXPECT_EQ(FailureOf(engine_, Options()), L"На месте файла «notes» находится папка с тем же именем: " +
                                                 FakeMachine::Key(Installed(L"notes")) +
                                                 L". Удалите или переименуйте её и повторите установку.");
    EXPECT_EQ(machine_->Now, before);
}

// Every folder a run makes is undone, also those above a level that could not be made, and a
// payload's own "uninstall.exe" renamed to make way for the uninstaller goes too.
TEST_F(InstallRunTest, AStoppedRunTakesAwayWhatNoStepTableReaches) {
    const struct {
        const char* name;
        std::function<void(FakeMachine&, InstallEngine&, CancellationTokenSource&)> arrange;
    } cases[] = {
        {"the install directory cannot be made below a new publisher folder",
         [](FakeMachine& m, InstallEngine&, CancellationTokenSource&) {
             m.Failures[FakeMachine::Key(InstallDir)] =
                 std::make_exception_ptr(PathTooLongException(L"Имя файла слишком длинное."));
         }},
        {"an entry's folder cannot be made below a new one",
         [](FakeMachine& m, InstallEngine&, CancellationTokenSource&) {
             m.Failures[FakeMachine::Key(Installed(L"bin\\plugins"))] =
                 std::make_exception_ptr(PathTooLongException(L"Имя файла слишком длинное."));
         }},
        {"the payload's own uninstaller, cancelled during the uninstaller copy",
         [](FakeMachine& m, InstallEngine& engine, CancellationTokenSource& cancel) {
             m.Payload.push_back({L"uninstall.exe", "the payload's own uninstaller"});
             engine.OnStep = [&](std::wstring_view step) {
                 if (step == InstallSteps::Uninstaller) cancel.request_stop();
             };
         }},
        {"the payload's own uninstaller, access denied to the running program",
         [](FakeMachine& m, InstallEngine& engine, CancellationTokenSource&) {
             m.Payload.push_back({L"uninstall.exe", "the payload's own uninstaller"});
             engine.OnStep = [&m](std::wstring_view step) {
                 if (step == InstallSteps::Uninstaller)
                     m.ReadFailures[FakeMachine::Key(m.Program)] =
                         std::make_exception_ptr(UnauthorizedAccessException(L"Отказано в доступе."));
             };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine_ = NewMachine();
        const State before = machine_->Now;
        InstallEngine engine(std::make_shared<FakeInstallSystem>(machine_));
        CancellationTokenSource cancel;
        c.arrange(*machine_, engine, cancel);
        EXPECT_ANY_THROW(engine.Install(Options(), cancel.get_token()));
        EXPECT_EQ(machine_->Now, before);
    }
}

// A product name is one file name in its folder: a '/' would make a folder that nothing records,
// a ':' an alternate stream.
TEST_F(InstallRunTest, LinkNamesAreOneFileInTheirFolder) {
    auto manifest = Manifest();
    manifest->ProductName = L"AC/DC: Live";
    const InstallRecord record = engine_.Install(Options(manifest));
    const std::wstring name = L"AC_DC_ Live";
    EXPECT_EQ(record.Shortcuts, (std::vector<std::wstring>{Path::Combine(Desktop, name + L".lnk"),
                                                           Path::Combine(Menu, name, name + L".lnk"),
                                                           Path::Combine(Menu, name, L"Удалить " + name + L".lnk")}));
    for (const std::wstring& link : record.Shortcuts) EXPECT_TRUE(machine_->HasFile(link)) << Text::ToUtf8(link);
}

// Another program's "uninstall.exe.old" is never this installation's to delete, nor is the other
// program's "uninstall.exe" that stood beside it.
TEST_F(InstallRunTest, AnotherProgramsUninstallersAreKept) {
    machine_->AddFile(Installed(L"uninstall.exe"), "another program's uninstaller");
    machine_->AddFile(Installed(L"uninstall.exe.old"), "another program's older uninstaller");

    const InstallRecord record = engine_.Install(Options());

    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe")), "setup program v2");
    EXPECT_EQ(machine_->Content(Installed(L"uninstall.exe.old")), "another program's older uninstaller");
    std::vector<std::string> kept;
    for (const auto& [path, content] : machine_->Now.Files)
        if (path.find(L"uninstall.exe.rq-aside-") != std::wstring::npos) kept.push_back(content);
    EXPECT_EQ(kept, std::vector<std::string>{"another program's uninstaller"});
    EXPECT_EQ(std::count(record.Files.begin(), record.Files.end(), L"uninstall.exe.old"), 0);
}

// The clean-up goes on past any failure of one of its steps: one that ended it would leave the
// earlier version's files aside, neither installed nor put back.
TEST_F(InstallRunTest, AnUndoStepFailingInAnyWayLeavesTheRestUndone) {
    InstallEarlierVersion();
    const State before = machine_->Now;
    const std::wstring plugin = FakeMachine::Key(Installed(L"bin\\plugins\\a.dll"));
    engine_.OnStep = [&](std::wstring_view step) {
        if (step != InstallSteps::Registry) return;
        machine_->Failures[plugin] = std::make_exception_ptr(InvalidOperationException(L"Непредвиденный сбой."));
        throw IOException(L"Сбой для проверки");
    };
    EXPECT_THROW(engine_.Install(Options()), InstallFailedException);

    State expected = before;
    expected.Files[plugin] = "plugin";
    expected.Directories.insert(FakeMachine::Key(Installed(L"bin\\plugins")));
    EXPECT_EQ(machine_->Now, expected);
}

}  // namespace
}  // namespace Ravenquill::Core

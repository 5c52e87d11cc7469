/*
 * Tests the Wizard. On construction it loads the payload and looks up installed and earlier
 * installations to seed Settings. Show and ShowDialog/CloseDialog update the current page, the
 * step marks and the dialog, and each asks for a frame. BeginInstall makes checks in order: a
 * folder name Windows can make, then the product's lock, then elevation. Elevation either proceeds
 * at once, relaunches with the choices as arguments and closes, or, when the relaunch is declined,
 * offers a per-user install in a dialog. Only then does MakeProgressPage supply the progress page.
 * Self-deletion runs on window close, and AfterFrame queues work that runs outside the frame.
 */
#include "shell/wizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "shell/support/fake_page.h"
#include "shell/support/fake_shell_platform.h"
#include "support/fake_engine_services.h"

namespace Ravenquill::Shell {
namespace {

using Core::CommandLineOptions;
using Core::InstallManifest;
using Testing::FakeEngineServices;
using Testing::FakePage;
using Testing::FakeShellPlatform;
using Args = std::vector<std::wstring>;

// The per-machine and per-user defaults differ and contain the {ProductName} placeholder. The
// expected "C:\User\Quill" therefore shows both the scope chosen and the substitution.
InstallManifest PlainManifest() {
    InstallManifest manifest;
    manifest.ProductName = L"Quill";
    manifest.ProductId = L"RavenQuill";
    manifest.Publisher = L"Raven";
    manifest.DefaultInstallDir = L"C:\\Machine\\{ProductName}";
    manifest.PerUserInstallDir = L"C:\\User\\{ProductName}";
    return manifest;
}

struct WizardFixture : ::testing::Test {
    // Given to the engines when the wizard is made.
    bool administrator = false;
    std::shared_ptr<FakeEngineServices> engines = std::make_shared<FakeEngineServices>();
    std::shared_ptr<FakeShellPlatform> platform = std::make_shared<FakeShellPlatform>();
    InstallManifest manifest = PlainManifest();
    std::unique_ptr<Wizard> wizard;
    int redraws = 0;
    int closes = 0;
    int progressPagesMade = 0;

    // Administrator is handed to the engines before construction, because the wizard reads it when
    // it is made. The hooks count redraws, closes and progress pages. The fake progress page is on
    // step 3 and animated, which is what ShowsProgressPage looks for.
    Wizard& Make(std::vector<std::wstring> arguments = {}) {
        engines->Administrator = administrator;
        auto state = std::make_shared<ShellState>();
        state->SetSteps({{1, L"Начало"}, {2, L"Параметры"}, {3, L"Установка"}, {4, L"Готово"}});
        wizard =
            std::make_unique<Wizard>(std::make_shared<const InstallManifest>(manifest),
                                     CommandLineOptions::Parse(arguments), Ui::Theme::Dark(), state, engines, platform);
        wizard->RequestRedraw = [this] { ++redraws; };
        wizard->RequestClose = [this] { ++closes; };
        wizard->MakeProgressPage = [this](Wizard&) {
            ++progressPagesMade;
            return std::make_shared<FakePage>(3, true);
        };
        return *wizard;
    }

    bool ShowsProgressPage() const {
        const auto page = wizard->CurrentPage();
        return page && page->Step() == 3 && page->Animated();
    }
};

// The self-deletion starts once, when the window has closed; one that cannot even be asked for
// leaves the folder, and the closing goes on.
TEST_F(WizardFixture, TheSelfDeletionAskedForStartsOnceWhenTheWindowHasClosed) {
    Wizard& w = Make();
    Core::FoundInstallation removed;
    removed.InstallDir = L"C:\\Apps\\Quill";
    // A close with nothing scheduled deletes nothing. After scheduling, two closes start exactly
    // one deletion.
    w.WindowClosed();
    EXPECT_TRUE(engines->Recorded().SelfDeletes.empty());
    w.ScheduleSelfDeleteOnClose(removed);
    EXPECT_TRUE(engines->Recorded().SelfDeletes.empty()) << "not while the window is open";
    w.WindowClosed();
    w.WindowClosed();
    EXPECT_EQ(engines->Recorded().SelfDeletes, Args{L"C:\\Apps\\Quill"});

    // The fake engine throws bad_alloc on scheduling. WindowClosed must still return without
    // throwing.
    engines->OnScheduleSelfDelete = [](const Core::FoundInstallation&) { throw std::bad_alloc(); };
    w.ScheduleSelfDeleteOnClose(removed);
    EXPECT_NO_THROW(w.WindowClosed());
}

TEST_F(WizardFixture, ConstructionLoadsThePayloadOnceAndLooksUpTheProduct) {
    engines->Payload.HasPayload = true;
    engines->Payload.TotalBytes = 1234;
    engines->Installed = Core::UninstallRegistry::InstalledEntry{L"C:\\Old\\Quill", L"1.2"};
    // The --dir argument wins over the installed entry's C:\Old\Quill. Both lookups use the
    // ProductId, not the product name.
    Wizard& w = Make({L"--dir=D:\\Chosen"});
    EXPECT_EQ(engines->PayloadLoads, 1);
    EXPECT_EQ(engines->InstalledLookups, Args{L"RavenQuill"});
    EXPECT_EQ(engines->EarlierLookups, Args{L"RavenQuill"});
    EXPECT_EQ(w.Payload.TotalBytes, 1234);
    EXPECT_TRUE(w.HasExisting());
    EXPECT_EQ(w.Existing->DisplayVersion, L"1.2");
    EXPECT_EQ(w.Settings.InstallDir, L"D:\\Chosen");
    EXPECT_EQ(w.CurrentPage(), nullptr);
    EXPECT_EQ(w.Dialog(), nullptr);
}

TEST_F(WizardFixture, AnInstallationFoundMakesTheSettingsItsUpdate) {
    // The entry's third field, false, makes the settings per-user, and the entry's folder becomes
    // the install folder.
    engines->Installed = Core::UninstallRegistry::InstalledEntry{L"C:\\RQCustom\\Place", L"1.2", false};
    Wizard& w = Make();
    EXPECT_EQ(w.Settings.InstallDir, L"C:\\RQCustom\\Place");
    EXPECT_FALSE(w.Settings.PerMachine);
}

TEST_F(WizardFixture, AWizardWithoutAWindowAsksForNothing) {
    auto state = std::make_shared<ShellState>();
    state->SetSteps({{1, L"Начало"}, {2, L"Готово"}});
    Wizard w(std::make_shared<const InstallManifest>(manifest), {}, Ui::Theme::Dark(), state, engines, platform);
    // With no hooks set, Show still marks the steps: showing step 2 completes step 1 and activates
    // step 2.
    w.Show(std::make_shared<FakePage>(2));  // the do-nothing requests: nothing to post to yet
    w.ShowDialog(std::make_shared<Dialog>(L"t", L"m", L"p", L""));
    w.RequestClose();
    EXPECT_EQ(w.CurrentPage()->Step(), 2);
    EXPECT_TRUE((*state->Steps())[0].IsCompleted);
    EXPECT_TRUE((*state->Steps())[1].IsActive);
    EXPECT_FALSE(w.HasExisting());
}

TEST_F(WizardFixture, ShowReplacesThePageMarksItsStepAndAsksForAFrame) {
    Wizard& w = Make();
    auto first = std::make_shared<FakePage>(1);
    w.Show(first);
    EXPECT_EQ(w.CurrentPage(), first);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE((*w.State->Steps())[0].IsActive);

    // A frame that took the page keeps it alive after the page was replaced.
    const std::shared_ptr<IPage> drawing = w.CurrentPage();
    std::weak_ptr<FakePage> firstAlive = first;
    first.reset();
    // Showing step 4 completes the steps before it, including step 3, and activates step 4. The
    // copy in `drawing` keeps the first page alive.
    w.Show(std::make_shared<FakePage>(4));
    EXPECT_FALSE(firstAlive.expired());
    EXPECT_EQ(drawing->Step(), 1);
    EXPECT_EQ(redraws, 2);
    const auto steps = w.State->Steps();
    EXPECT_TRUE((*steps)[2].IsCompleted && (*steps)[3].IsActive);
}

TEST_F(WizardFixture, DialogsReplaceEachOtherAndClosingNoneStillAsksForAFrame) {
    Wizard& w = Make();
    // Closing when no dialog is open still counts as a redraw request.
    w.CloseDialog();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(w.Dialog(), nullptr);
    auto first = std::make_shared<Dialog>(L"Первый", L"", L"Да", L"Нет");
    auto second = std::make_shared<Dialog>(L"Второй", L"", L"Да", L"");
    w.ShowDialog(first);
    // The second dialog replaces the first, and each ShowDialog asks for a frame.
    w.ShowDialog(second);
    EXPECT_EQ(w.Dialog(), second);
    EXPECT_EQ(redraws, 3);
    w.CloseDialog();
    EXPECT_EQ(w.Dialog(), nullptr);
    EXPECT_EQ(redraws, 4);
}

TEST_F(WizardFixture, ElevatedCopyStartsAtOnceWithoutTheWriteProbe) {
    engines->TargetNeedsElevation = true;
    Wizard& w = Make({L"--elevated", L"--per-machine"});
    // With --elevated, neither the write probe nor a relaunch happens, even though the target
    // needs elevation.
    w.BeginInstall();
    EXPECT_TRUE(engines->ElevationProbes.empty());
    EXPECT_TRUE(engines->Relaunches.empty());
    EXPECT_TRUE(ShowsProgressPage());
    EXPECT_EQ(w.Dialog(), nullptr);
}

TEST_F(WizardFixture, AWritableTargetStartsAtOnce) {
    for (const bool admin : {false, true}) {
        administrator = admin;
        // A fresh engine per pass clears the recorded probes. A per-user install into a writable
        // folder probes that folder once and starts, whatever the rights.
        engines = std::make_shared<FakeEngineServices>();
        Wizard& w = Make({L"--dir=C:\\Writable", L"--per-user"});
        w.BeginInstall();
        EXPECT_EQ(engines->ElevationProbes, Args{L"C:\\Writable"});
        EXPECT_TRUE(engines->Relaunches.empty());
        EXPECT_TRUE(ShowsProgressPage());
        EXPECT_EQ(w.Dialog(), nullptr);
        EXPECT_EQ(closes, 0);
    }
}

TEST_F(WizardFixture, PerMachineWithoutRightsRelaunchesEvenIntoAWritableFolder) {
    Wizard& w = Make({L"--per-machine", L"--dir=C:\\Writable"});
    engines->TargetNeedsElevation = false;
    // Per-machine without rights relaunches without asking whether the folder is writable. The
    // wizard then closes and makes no progress page.
    w.BeginInstall();
    ASSERT_EQ(engines->Relaunches.size(), 1u);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(progressPagesMade, 0);

    // With the rights the same choice installs at once.
    administrator = true;
    engines = std::make_shared<FakeEngineServices>();
    Make({L"--per-machine", L"--dir=C:\\Writable"}).BeginInstall();
    EXPECT_TRUE(engines->Relaunches.empty());
    EXPECT_TRUE(ShowsProgressPage());
}

TEST_F(WizardFixture, RelaunchCarriesTheChoicesAndClosesWithoutWaiting) {
    manifest.Components = {Core::ComponentDefinition{}};
    manifest.Components[0].Id = L"core";
    manifest.Components[0].Required = true;
    engines->TargetNeedsElevation = true;
    Wizard& w = Make({L"--per-user"});
    w.Settings.InstallDir = L"C:\\Program Files\\Quill";
    w.Settings.DesktopShortcut = true;
    w.Settings.StartMenuShortcut = false;
    w.BeginInstall();
    ASSERT_EQ(engines->Relaunches.size(), 1u);
    // The order is: --elevated, --dir quoted because the path has a space, the scope, only the
    // enabled shortcuts, then the component ids. The wizard shows nothing further before closing.
    EXPECT_EQ(engines->Relaunches[0], (Args{L"--elevated", L"--dir=\"C:\\Program Files\\Quill\"", L"--per-user",
                                            L"--shortcuts=desktop", L"--components=core"}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(w.CurrentPage(), nullptr);
    EXPECT_EQ(w.Dialog(), nullptr);
}

TEST_F(WizardFixture, RelaunchAfterAnUninstallInstallsAndKeepsTheOptionsUntouched) {
    engines->TargetNeedsElevation = true;
    Wizard& w = Make({L"--uninstall", L"--keep-data"});
    w.BeginInstall();
    ASSERT_EQ(engines->Relaunches.size(), 1u);
    const Args& args = engines->Relaunches[0];
    // The relaunch is for installing, so --uninstall and --keep-data are not passed on, while this
    // wizard's own Options keep both.
    EXPECT_EQ(std::count(args.begin(), args.end(), L"--uninstall"), 0);
    EXPECT_EQ(std::count(args.begin(), args.end(), L"--keep-data"), 0);
    EXPECT_TRUE(w.Options.Uninstall);
    EXPECT_TRUE(w.Options.KeepData);
}

TEST_F(WizardFixture, PathTurnedOffAgainstTheManifestsDefaultStaysOffAfterTheRelaunch) {
    struct Case {
        bool offer, byDefault, chosen;
        bool addSwitch, noAddSwitch;
    };
    // Fields are: offered, on by default, chosen, then whether --add-to-path and --no-add-to-path
    // are expected. Only a choice of off against a default of on needs --no-add-to-path.
    const Case cases[] = {
        {true, true, false, false, true},    // unticked against the default: said explicitly
        {true, true, true, true, false},     // ticked: the usual switch
        {true, false, false, false, false},  // off by default anyway
        {false, false, false, false, false},
    };
    engines->TargetNeedsElevation = true;
    for (const Case& c : cases) {
        manifest.OfferAddToPath = c.offer;
        manifest.AddToPathByDefault = c.byDefault;
        // The engine is reused across cases, so its relaunches are cleared to keep one relaunch
        // per case.
        engines->Relaunches.clear();
        Wizard& w = Make();
        w.Settings.AddToPath = c.chosen;
        w.BeginInstall();
        ASSERT_EQ(engines->Relaunches.size(), 1u);
        const Args& args = engines->Relaunches[0];
        EXPECT_EQ(std::count(args.begin(), args.end(), L"--add-to-path"), c.addSwitch ? 1 : 0);
        EXPECT_EQ(std::count(args.begin(), args.end(), L"--no-add-to-path"), c.noAddSwitch ? 1 : 0);
        // The elevated copy reads the same choice back.
        const Settings back =
            Settings::FromOptions(w.Manifest, CommandLineOptions::Parse(args), Core::PayloadSummary{}, {}, true);
        EXPECT_EQ(back.AddToPath, c.chosen);
    }
}

TEST_F(WizardFixture, DeclinedElevationOffersAPerUserInstall) {
    engines->TargetNeedsElevation = true;
    // RelaunchStarts false stands for the user refusing elevation: nothing closes and the offer
    // dialog appears.
    engines->RelaunchStarts = false;
    Wizard& w = Make({L"--per-machine"});
    w.Settings.InstallDir = L"D:\\Typed";
    const auto page = std::make_shared<FakePage>(2);
    w.Show(page);
    w.BeginInstall();
    EXPECT_EQ(closes, 0);
    const auto dialog = w.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title, L"Нужны права администратора");
    EXPECT_EQ(dialog->Message,
              L"Для установки в «D:\\Typed» требуется подтверждение администратора.\n\n"
              L"Установить только для текущего пользователя в «C:\\User\\Quill»?");
    EXPECT_EQ(dialog->PrimaryText, L"Установить для себя");
    EXPECT_EQ(dialog->SecondaryText, L"Отмена");
    EXPECT_TRUE(dialog->Items.empty());

    // Declining leaves the page, the scope and the typed folder as they were.
    dialog->OnSecondary();
    EXPECT_EQ(w.Dialog(), nullptr);
    EXPECT_EQ(w.CurrentPage(), page);
    EXPECT_TRUE(w.Settings.PerMachine);
    EXPECT_EQ(w.Settings.InstallDir, L"D:\\Typed");

    w.BeginInstall();
    w.Dialog()->OnPrimary();
    EXPECT_EQ(w.Dialog(), nullptr);
    EXPECT_FALSE(w.Settings.PerMachine);
    EXPECT_EQ(w.Settings.InstallDir, L"C:\\User\\Quill");  // the typed directory is replaced too
    EXPECT_TRUE(ShowsProgressPage());
    EXPECT_EQ(engines->ElevationProbes.size(), 0u);  // per-machine without rights: no probe needed
    // Both BeginInstall calls relaunched and were refused. Taking the offer installs per-user
    // directly, with no probe because per-machine without rights skips the probe.
    EXPECT_EQ(engines->Relaunches.size(), 2u);       // no second relaunch after the choice
}

TEST_F(WizardFixture, DeclinedElevationOffersTheUsersOwnInstallationWhereThereIsOne) {
    engines->TargetNeedsElevation = true;
    engines->RelaunchStarts = false;
    Core::EarlierInstallations found;
    found.PerMachine = Core::EarlierInstallation{L"C:\\E1", true, std::nullopt};
    found.PerUser = Core::EarlierInstallation{L"C:\\E2", false, std::nullopt};
    engines->Earlier = found;
    Wizard& w = Make();
    // Construction picks the per-machine earlier installation, so the settings start at C:\E1.
    ASSERT_TRUE(w.Settings.PerMachine);
    EXPECT_EQ(w.Settings.InstallDir, L"C:\\E1");
    w.BeginInstall();
    ASSERT_NE(w.Dialog(), nullptr);
    // The offer names the user's earlier folder C:\E2 rather than the per-user default.
    EXPECT_EQ(w.Dialog()->Message,
              L"Для установки в «C:\\E1» требуется подтверждение администратора.\n\n"
              L"Установить только для текущего пользователя в «C:\\E2»?");
    w.Dialog()->OnPrimary();
    // Into the default folder it would be a second installation for the user, and the one in
    // C:\E2 would lose its entry.
    EXPECT_FALSE(w.Settings.PerMachine);
    EXPECT_EQ(w.Settings.InstallDir, L"C:\\E2");
}

// While another run of the product holds its lock, "Установить" names it in a dialog and starts
// nothing: no progress page, no write probe, no relaunch. The question is asked for the scope
// chosen, and again for the user's scope when the refused elevation's offer is taken.
TEST_F(WizardFixture, AnotherRunOfTheProductIsNamedAndNothingStarts) {
    engines->ProductBusy = true;
    engines->TargetNeedsElevation = true;
    Wizard& w = Make({L"--per-machine"});
    const auto page = std::make_shared<FakePage>(2);
    w.Show(page);
    w.BeginInstall();
    const auto dialog = w.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title, L"Уже выполняется другая установка");
    EXPECT_EQ(dialog->Message,
              L"Другая установка или удаление «Quill» ещё не завершены. Дождитесь их окончания и "
              L"повторите попытку.");
    EXPECT_EQ(dialog->PrimaryText, L"ОК");
    EXPECT_EQ(dialog->SecondaryText, L"");
    // The busy check runs before any probe or relaunch. Each question pairs the ProductId with the
    // scope, true meaning per-machine.
    EXPECT_EQ(engines->BusyQuestions, (std::vector<std::pair<std::wstring, bool>>{{L"RavenQuill", true}}));
    EXPECT_EQ(progressPagesMade, 0);
    EXPECT_TRUE(engines->ElevationProbes.empty());
    EXPECT_TRUE(engines->Relaunches.empty());
    dialog->OnPrimary();
    EXPECT_EQ(w.Dialog(), nullptr);
    EXPECT_EQ(w.CurrentPage(), page);

    // Free for all users now, but the elevation is declined and the offer taken: the user's own
    // run is still under way.
    engines->ProductBusy = false;
    engines->RelaunchStarts = false;
    w.BeginInstall();
    ASSERT_NE(w.Dialog(), nullptr);
    // The lock is taken again before the offer is accepted. Accepting asks once more, for the
    // per-user scope (false), and shows the busy dialog instead of a progress page.
    engines->ProductBusy = true;
    w.Dialog()->OnPrimary();
    ASSERT_NE(w.Dialog(), nullptr);
    EXPECT_EQ(w.Dialog()->Title, L"Уже выполняется другая установка");
    EXPECT_EQ(engines->BusyQuestions.back(), (std::pair<std::wstring, bool>{L"RavenQuill", false}));
    EXPECT_EQ(progressPagesMade, 0);
    EXPECT_EQ(w.CurrentPage(), page);
}

// A folder Windows cannot make as named is refused before anything starts: no progress page, no
// write probe, no relaunch, whatever the scope; the dialog names the level and what is wrong.
TEST_F(WizardFixture, AFolderWindowsCannotMakeIsRefusedAndNothingStarts) {
    // The cases are a name ending in a space, a name holding a quote character, and a device name.
    // Each message quotes the folder and the offending path level.
    const struct {
        std::wstring dir;
        std::wstring message;
    } cases[] = {
        {L"C:\\x\\b \\App",
         L"Каталог установки «C:\\x\\b \\App» не может быть создан в Windows: «b » — точка или пробел в конце "
         L"имени, которые Windows отбрасывает. Выберите другой каталог."},
        {L"C:\\a\"b",
         L"Каталог установки «C:\\a\"b» не может быть создан в Windows: «a\"b» — символ, недопустимый в именах "
         L"файлов (\\ / : * ? \" < > | или управляющий символ). Выберите другой каталог."},
        {L"D:\\Apps\\nul\\Quill",
         L"Каталог установки «D:\\Apps\\nul\\Quill» не может быть создан в Windows: «nul» — имя устройства "
         L"Windows (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9). Выберите другой каталог."},
    };
    for (const auto& c : cases) {
        engines->TargetNeedsElevation = true;
        // A fresh wizard per case. Because each case is refused first, the shared engine records
        // no probes or relaunches.
        Wizard& w = Make({L"--per-machine"});
        w.Settings.InstallDir = c.dir;
        const auto page = std::make_shared<FakePage>(2);
        w.Show(page);
        w.BeginInstall();
        const auto dialog = w.Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Title, L"Недопустимый каталог установки");
        EXPECT_EQ(dialog->Message, c.message);
        EXPECT_EQ(dialog->PrimaryText, L"ОК");
        EXPECT_EQ(progressPagesMade, 0);
        EXPECT_TRUE(engines->ElevationProbes.empty());
        EXPECT_TRUE(engines->Relaunches.empty());
        dialog->OnPrimary();
        EXPECT_EQ(w.Dialog(), nullptr);
        EXPECT_EQ(w.CurrentPage(), page);
    }
}

TEST_F(WizardFixture, BeginInstallWithoutAProgressPageMakerIsRefused) {
    Wizard& w = Make();
    w.MakeProgressPage = nullptr;
    // Without a progress page maker, BeginInstall throws rather than starting.
    EXPECT_THROW(w.BeginInstall(), InvalidOperationException);
}

}  // namespace
}  // namespace Ravenquill::Shell

namespace Ravenquill::Shell {
namespace {

TEST_F(WizardFixture, WorkAfterTheFrameRunsInOrderAndNeverInsideItself) {
    Wizard& w = Make();
    std::vector<std::string> order;
    EXPECT_FALSE(w.RunAfterFrameWork()) << "nothing asked for";
    w.AfterFrame([&] {
        order.push_back("picker");
        // Its modal loop dispatches messages, whose handling asks again, and a frame drawn meanwhile
        // asks for work of its own.
        w.AfterFrame([&] { order.push_back("asked meanwhile"); });
        // Inside running work, a nested RunAfterFrameWork runs nothing and returns false, so work
        // never runs inside itself. Work queued meanwhile waits at the end of the queue and still
        // runs within this outer call.
        EXPECT_FALSE(w.RunAfterFrameWork());
        order.push_back("picker closed");
    });
    w.AfterFrame([&] { order.push_back("second"); });
    EXPECT_TRUE(order.empty()) << "asking runs nothing";
    // It returns true when it ran work, false when the queue was empty.
    EXPECT_TRUE(w.RunAfterFrameWork());
    EXPECT_EQ(order, (std::vector<std::string>{"picker", "picker closed", "second", "asked meanwhile"}));
    EXPECT_FALSE(w.RunAfterFrameWork());

    // Work that fails leaves the rest for the next call.
    order.clear();
    w.AfterFrame([] { throw InvalidOperationException(L"odd"); });
    w.AfterFrame([&] { order.push_back("after the failure"); });
    // The failing item's exception propagates. The item after it stays queued and runs on the next
    // call.
    EXPECT_THROW(w.RunAfterFrameWork(), InvalidOperationException);
    EXPECT_TRUE(w.RunAfterFrameWork());
    EXPECT_EQ(order, (std::vector<std::string>{"after the failure"}));
}

}  // namespace
}  // namespace Ravenquill::Shell

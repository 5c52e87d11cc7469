/*
 * Tests for the wizard's closing page and its factories: each factory's kind, title, message and
 * record; the badge colour and glyph; the vertical layout; and what the footer buttons, folder
 * link and launch check box do. Each test builds a PageFixture, creates a page through a factory
 * and reads a drawn frame from a recording canvas. Clicks go through Testing::ClickOn, and their
 * effects are checked on the fixture's settings, the platform's recorded starts and the count of
 * window closes.
 */
#include "pages/finish_page.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "pages/pages.h"
#include "pages/welcome_page.h"
#include "support/page_fixture.h"

namespace Ravenquill::Pages {
namespace {

using Testing::CanvasCall;
using Testing::CanvasOp;
using Testing::PageFixture;

// Footer and link rectangles shared by the click tests. The done button sits at the right edge,
// and the restart button sits 12 px to its left.
constexpr Ui::Rect DoneButton{744, 488, 876, 524};
constexpr Ui::Rect RestartButton{608, 488, 732, 524};
constexpr Ui::Rect FolderLink{328, 488, 412, 524};
constexpr wchar_t LaunchLabel[] = L"Запустить приложение после завершения";
const std::wstring InstalledMessage =
    L"Версия 2.0 готова к работе. Ярлыки созданы, приложение зарегистрировано в системе.";

// Casts each wide character to char, so a missing text can be named in a gtest failure message.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Builds a manifest with a relative main executable. The done tests expect it to be joined onto
// the record's install directory.
Core::InstallManifest LaunchManifest() {
    Core::InstallManifest manifest = Testing::PageManifest();
    manifest.MainExecutable = L"bin\\quill.exe";
    return manifest;
}

// Builds the record that the installed and uninstalled factories take. Its InstallDir is the path
// shown on the card, used as the launch working directory and passed to explorer.exe.
Core::InstallRecord Record() {
    Core::InstallRecord record;
    record.ProductName = L"Quill";
    record.Version = L"2.0";
    record.InstallDir = L"C:\\Apps\\Quill";
    return record;
}

// Downcasts a page to FinishPage. EXPECT_NE only records a failure, so a null page still comes
// back and callers must ASSERT before using it.
std::shared_ptr<FinishPage> Finish(const std::shared_ptr<Shell::IPage>& page) {
    auto finish = std::dynamic_pointer_cast<FinishPage>(page);
    EXPECT_NE(finish, nullptr);
    return finish;
}

// Returns a default CanvasCall when the text was never drawn. The test then fails once here
// instead of crashing on an empty optional.
CanvasCall TextOf(const Testing::RecordingCanvas& canvas, const std::wstring& text) {
    const auto call = canvas.TextCall(text);
    EXPECT_TRUE(call.has_value()) << Narrow(text);
    return call.value_or(CanvasCall{});
}

// Builds each factory's page against one wizard. Every page must keep a reference to that wizard,
// must not be animated, and must report step 5 under the fixture's default steps.
TEST(FinishPage, FactoriesSetKindTitleMessageAndRecord) {
    PageFixture f;
    Shell::Wizard& w = *f.Wizard;
    struct Case {
        const char* Name;
        std::shared_ptr<Shell::IPage> Page;
        FinishKind Kind;
        std::wstring Title, Message;
        bool HasRecord;
    };
    const Case cases[] = {
        {"installed", MakeInstalledPage(w, Record()), FinishKind::Installed, L"Quill установлен", InstalledMessage,
         true},
        {"uninstalled", MakeUninstalledPage(w, Record()), FinishKind::Uninstalled, L"Quill удалён",
         L"Файлы, ярлыки и запись в списке установленных программ удалены.", false},
        {"installation cancelled", MakeInstallCancelledPage(w), FinishKind::Cancelled, L"Установка отменена",
         L"Скопированные файлы удалены — на диске ничего не осталось.", false},
        // An interrupted removal may have left files: it must not claim the disk is clean.
        {"removal cancelled", MakeUninstallCancelledPage(w), FinishKind::Cancelled, L"Удаление отменено",
         L"Удаление прервано: часть файлов приложения могла остаться на диске. Запустите удаление ещё раз, чтобы "
         L"завершить его.",
         false},
        {"failed", MakeFailedPage(w, L"Файл «app.asar» занят."), FinishKind::Failed, L"Не удалось завершить операцию",
         L"Файл «app.asar» занят.", false},
    };
    for (const Case& c : cases) {
        const auto page = Finish(c.Page);
        ASSERT_NE(page, nullptr) << c.Name;
        EXPECT_EQ(page->Kind, c.Kind) << c.Name;
        EXPECT_EQ(page->Title, c.Title) << c.Name;
        EXPECT_EQ(page->Message, c.Message) << c.Name;
        EXPECT_EQ(page->Record.has_value(), c.HasRecord) << c.Name;
        EXPECT_EQ(&page->Wizard, &w) << c.Name;
        EXPECT_EQ(page->Step(), 5) << c.Name;
        EXPECT_FALSE(page->Animated()) << c.Name;
    }
    // With a three-step rail, the page's step becomes 3, so Step() follows the steps set on the
    // shared state.
    f.State->SetSteps({{1, L"Подтверждение"}, {2, L"Удаление"}, {3, L"Готово"}});
    EXPECT_EQ(MakeUninstallCancelledPage(w)->Step(), 3);
}

// A fixture given an installed 1.0 entry makes this run an update. The cancelled install then gets
// the update wording, while its title stays unchanged.
TEST(FinishPage, ACancelledUpdateSaysTheEarlierVersionStaysAsItWas) {
    // Its clean-up puts the earlier version's files back, so nothing of it is gone from the disk.
    PageFixture f(Testing::PageManifest(), Testing::PayloadOf(2048, 3),
                  Core::UninstallRegistry::InstalledEntry{L"C:\\Apps\\Quill", L"1.0"});
    const auto page = Finish(MakeInstallCancelledPage(*f.Wizard));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Kind, FinishKind::Cancelled);
    EXPECT_EQ(page->Title, L"Установка отменена");
    EXPECT_EQ(page->Message, L"Обновление прервано: установленная версия осталась без изменений.");
}

// Success pages get the accent colour and a check mark. The cancelled pages get the warning colour
// and a triangle, and the failure gets the error colour and a triangle.
TEST(FinishPage, BadgeColourAndGlyphPerKind) {
    PageFixture f;
    const Ui::Theme& t = f.Wizard->Theme;
    const std::wstring check = L"M 0,5 L 4.2,9.2 L 12,1";
    const std::wstring triangle = L"M 8,1 L 15.5,14.5 L 0.5,14.5 Z M 8,6 L 8,10 M 8,12.2 L 8,12.6";
    struct Case {
        std::shared_ptr<Shell::IPage> Page;
        std::uint32_t Color;
        std::wstring Glyph;
        float Inset, Stroke;
    };
    const Case cases[] = {
        {MakeInstalledPage(*f.Wizard, Record()), t.Accent, check, 0, 2.4f},
        {MakeUninstalledPage(*f.Wizard, Record()), t.Accent, check, 0, 2.4f},
        {MakeInstallCancelledPage(*f.Wizard), t.Warning, triangle, 19, 1.6f},
        {MakeUninstallCancelledPage(*f.Wizard), t.Warning, triangle, 19, 1.6f},
        {MakeFailedPage(*f.Wizard, L"x"), t.Error, triangle, 19, 1.6f},
    };
    for (const Case& c : cases) {
        const auto canvas = Testing::DrawFrame(*c.Page);
        const auto circle = canvas.Of(CanvasOp::FillCircle);
        ASSERT_EQ(circle.size(), 1u);
        // A radius of 34 matches the 68-px square badge that the layout test expects.
        EXPECT_EQ(circle[0].Radius, 34);
        EXPECT_EQ(circle[0].Color, c.Color);
        const Ui::Rect badge = circle[0].Area;
        const CanvasCall glyph = canvas.Of(CanvasOp::DrawPath)[0];
        EXPECT_EQ(glyph.Text, c.Glyph);
        EXPECT_EQ(glyph.Color, t.OnAccent);
        EXPECT_EQ(glyph.Width, c.Stroke);
        // An inset of 0 selects the check mark's 28 by 21 box, offset (20, 24) inside the badge.
        // Any other inset selects a 30-px square offset 19 on both axes.
        const Ui::Rect expected = c.Inset == 0
                                      ? Ui::Rect{badge.Left + 20, badge.Top + 24, badge.Left + 48, badge.Top + 45}
                                      : Ui::Rect{badge.Left + 19, badge.Top + 19, badge.Left + 49, badge.Top + 49};
        EXPECT_EQ(glyph.Area, expected);
    }
}

// Title 35 high, message two lines of 20 (one for the short failure), card 62 + 24, launch 41.
TEST(FinishPage, MainBlockLayout) {
    struct Case {
        const char* Name;
        Core::InstallManifest Manifest;
        bool Installed;
        float Top;
        bool Card, Launch;
    };
    // A main executable that is only whitespace counts as absent, so no launch box is drawn.
    Core::InstallManifest noExe = LaunchManifest();
    noExe.MainExecutable = L"  ";
    Core::InstallManifest noOffer = LaunchManifest();
    noOffer.OfferLaunchAfterInstall = false;
    // The block's top drops as the block gets shorter. Without the 41-px launch row the top moves
    // from 110 to 130. The failure drops the card and one message line, 147 px in all, and starts
    // at 183. Each step down is about half the height removed.
    const Case cases[] = {
        {"installed", LaunchManifest(), true, 110, true, true},
        {"no main executable", noExe, true, 130, true, false},
        {"launch not offered", noOffer, true, 130, true, false},
        {"failed", LaunchManifest(), false, 183, false, false},
    };
    for (const Case& c : cases) {
        PageFixture f(c.Manifest);
        const auto page = c.Installed ? MakeInstalledPage(*f.Wizard, Record())
                                      : MakeFailedPage(*f.Wizard, L"Файл «app.asar» занят другим приложением.");
        const auto canvas = Testing::DrawFrame(*page);
        const float y = c.Top;
        const FinishPage& p = *Finish(page);
        // The badge is a 68-px square at the block's top. The title follows at y + 92, and the
        // message at y + 139.
        EXPECT_EQ(canvas.Of(CanvasOp::FillCircle)[0].Area, (Ui::Rect{328, y, 396, y + 68})) << c.Name;
        const CanvasCall title = TextOf(canvas, p.Title);
        EXPECT_EQ(title.Area, (Ui::Rect{328, y + 92, 876, y + 127})) << c.Name;
        EXPECT_EQ(title.Style, Ui::TextStyle(L"Segoe UI Variable Display", 26, 600, p.Theme.Text, true));
        // The installed message wraps to two 20-px lines, while the short failure text fits on
        // one.
        const float msgH = c.Installed ? 40 : 20;
        const CanvasCall message = TextOf(canvas, p.Message);
        EXPECT_EQ(message.Area, (Ui::Rect{328, y + 139, 856, y + 139 + msgH})) << c.Name;
        EXPECT_EQ(message.Style, Ui::TextStyle(L"Segoe UI Variable Text", 13.5f, 400, p.Theme.TextSecondary, true, 20));

        const auto card = canvas.TextCall(L"Установлено в");
        EXPECT_EQ(card.has_value(), c.Card) << c.Name;
        EXPECT_EQ(canvas.TextCall(LaunchLabel).has_value(), c.Launch) << c.Name;
        EXPECT_EQ(canvas.TextCall(L"Открыть папку").has_value(), c.Card) << c.Name;
        // Only pages other than the installed one offer "Начать заново".
        EXPECT_EQ(canvas.TextCall(L"Начать заново").has_value(), !c.Installed) << c.Name;
        if (!c.Card) continue;
        // For the installed case, 110 + 139 + 40 + 24 gives a card top of 313.
        const float cardTop = y + 139 + msgH + 24;
        EXPECT_EQ(canvas.Of(CanvasOp::FillRoundedRect)[0].Area, (Ui::Rect{328, cardTop, 876, cardTop + 62}));
        EXPECT_EQ(card->Area, (Ui::Rect{344, cardTop + 14, 860, cardTop + 29}));
        const CanvasCall dir = TextOf(canvas, L"C:\\Apps\\Quill");
        EXPECT_EQ(dir.Area, (Ui::Rect{344, cardTop + 33, 860, cardTop + 51}));
        EXPECT_TRUE(dir.Style->Ellipsis);
        EXPECT_FALSE(dir.Style->Wrap);
        if (!c.Launch) continue;
        // The box top is 313 + 62 + 22 = 397, the same row that LaunchCheckBoxTogglesTheSetting
        // clicks.
        const float boxTop = cardTop + 62 + 22;
        const CanvasCall launch = TextOf(canvas, LaunchLabel);
        // The label starts 31 px right of the box's left edge at 330.
        EXPECT_EQ(launch.Area.Left, 330 + 31);
        EXPECT_EQ(launch.Area.Right, 878);
        // Index 1 skips the first outlined rounded rectangle drawn on the page, which comes before
        // the check box.
        EXPECT_EQ(canvas.Of(CanvasOp::StrokeRoundedRect)[1].Area, (Ui::Rect{330, boxTop + 1, 349, boxTop + 20}));
    }
}

// A relative executable is joined onto the install directory, and a rooted one is started as
// given. Either way it starts in the install directory with no arguments. An unticked box or an
// absent executable starts nothing, and the window closes exactly once in every case.
TEST(FinishPage, DoneLaunchesTheProgramWhenChosenThenCloses) {
    struct Case {
        const char* Name;
        std::optional<std::wstring> MainExecutable;
        bool Launch;
        std::optional<std::wstring> Started;
    };
    const Case cases[] = {
        {"ticked", L"bin\\quill.exe", true, L"C:\\Apps\\Quill\\bin\\quill.exe"},
        {"unticked", L"bin\\quill.exe", false, std::nullopt},
        {"rooted executable stands alone", L"D:\\Tools\\quill.exe", true, L"D:\\Tools\\quill.exe"},
        {"no main executable", std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        Core::InstallManifest manifest = LaunchManifest();
        manifest.MainExecutable = c.MainExecutable;
        PageFixture f(manifest);
        f.Wizard->Settings.LaunchAfterInstall = c.Launch;
        const auto page = MakeInstalledPage(*f.Wizard, Record());
        Testing::ClickOn(*page, DoneButton);
        EXPECT_EQ(f.Closes, 1) << c.Name;
        if (!c.Started) {
            EXPECT_TRUE(f.Platform->Starts.empty()) << c.Name;
            continue;
        }
        ASSERT_EQ(f.Platform->Starts.size(), 1u) << c.Name;
        const auto& start = f.Platform->Starts[0];
        EXPECT_EQ(start.File, *c.Started) << c.Name;
        EXPECT_EQ(start.Arguments, std::nullopt);
        EXPECT_EQ(start.WorkingDirectory, L"C:\\Apps\\Quill") << c.Name;
    }
}

// The uninstalled and failed pages never launch, even with the setting on.
TEST(FinishPage, OnlyAnInstallationLaunchesAndAFailingStartStillCloses) {
    PageFixture f(LaunchManifest());
    f.Wizard->Settings.LaunchAfterInstall = true;
    Testing::ClickOn(*MakeUninstalledPage(*f.Wizard, Record()), DoneButton);
    Testing::ClickOn(*MakeFailedPage(*f.Wizard, L"x"), DoneButton);
    EXPECT_TRUE(f.Platform->Starts.empty());
    EXPECT_EQ(f.Closes, 2);

    // A start that throws is still recorded. The click must not let the exception escape, and the
    // window still closes.
    f.Platform->StartFailure =
        std::make_exception_ptr(PlatformException(L"The system cannot find the file specified.", 2));
    EXPECT_NO_THROW(Testing::ClickOn(*MakeInstalledPage(*f.Wizard, Record()), DoneButton));
    EXPECT_EQ(f.Platform->Starts.size(), 1u);
    EXPECT_EQ(f.Closes, 3);
}

TEST(FinishPage, LaunchCheckBoxTogglesTheSetting) {
    PageFixture f(LaunchManifest());
    ASSERT_TRUE(f.Wizard->Settings.LaunchAfterInstall);
    const auto page = MakeInstalledPage(*f.Wizard, Record());
    // This rectangle is the launch row at box top 397 for the installed layout. Clicking it clears
    // the setting, so Done then starts nothing.
    Testing::ClickOn(*page, {330, 397, 878, 416});
    EXPECT_FALSE(f.Wizard->Settings.LaunchAfterInstall);
    Testing::ClickOn(*page, DoneButton);
    EXPECT_TRUE(f.Platform->Starts.empty());
}

TEST(FinishPage, OpenFolderStartsTheFileExplorerOnTheInstallDirectory) {
    PageFixture f(LaunchManifest());
    const auto page = MakeInstalledPage(*f.Wizard, Record());
    // The point (411, 490) lies inside FolderLink, whose right edge is 412. The link text switches
    // to the main text colour while hovered.
    Ui::Input over = Testing::PointerAt(411, 490);
    Testing::RecordingCanvas hovered;
    page->Draw(hovered, over);
    EXPECT_TRUE(over.Hot);
    EXPECT_EQ(TextOf(hovered, L"Открыть папку").Color, f.Wizard->Theme.Text);
    EXPECT_EQ(TextOf(Testing::DrawFrame(*page), L"Открыть папку").Color, f.Wizard->Theme.TextSecondary);

    Testing::ClickOn(*page, FolderLink);
    ASSERT_EQ(f.Platform->Starts.size(), 1u);
    // Explorer gets the install directory as a quoted argument and no working directory. The link
    // leaves the window open.
    EXPECT_EQ(f.Platform->Starts[0],
              (Testing::FakeShellPlatform::ShellStart{L"explorer.exe", L"\"C:\\Apps\\Quill\"", std::nullopt}));
    EXPECT_EQ(f.Closes, 0);

    // A failing explorer start is swallowed.
    f.Platform->StartFailure = std::make_exception_ptr(InvalidOperationException(L"No file name."));
    EXPECT_NO_THROW(Testing::ClickOn(*page, FolderLink));
}

// After an uninstall, "Начать заново" is the last filled button, drawn after Done. Clicking it
// shows the welcome page while keeping the three-step rail with its first step active, and it
// closes nothing.
TEST(FinishPage, StartAgainShowsTheWelcomePageUnderTheSameRail) {
    PageFixture f;
    f.State->SetSteps({{1, L"Подтверждение"}, {2, L"Удаление"}, {3, L"Готово"}});
    const auto page = MakeUninstalledPage(*f.Wizard, Record());
    f.Wizard->Show(page);
    const auto canvas = Testing::DrawFrame(*page);
    const auto fills = canvas.Of(CanvasOp::FillRoundedRect);
    EXPECT_EQ(fills[fills.size() - 2].Area, DoneButton);
    EXPECT_EQ(fills.back().Area, RestartButton);
    Testing::ClickOn(*page, RestartButton);
    ASSERT_NE(std::dynamic_pointer_cast<WelcomePage>(f.Wizard->CurrentPage()), nullptr);
    const auto steps = f.State->Steps();
    ASSERT_EQ(steps->size(), 3u);
    EXPECT_TRUE((*steps)[0].IsActive);
    EXPECT_EQ((*steps)[1].Title, L"Удаление");
    EXPECT_EQ(f.Closes, 0);

    // After an installation there is no way back: "Готово" only.
    PageFixture g;
    const auto installed = MakeInstalledPage(*g.Wizard, Record());
    g.Wizard->Show(installed);
    Testing::ClickOn(*installed, RestartButton);
    EXPECT_EQ(g.Wizard->CurrentPage(), installed);
}

}  // namespace
}  // namespace Ravenquill::Pages

/*
 * Exercises DrawFrame, which draws the chrome, the wizard's current page and, when there is one, a
 * dialog over a scrim. Without a dialog the page receives the real input with Hot cleared. Under a
 * dialog the page gets an inert input (pointer at -1, -1, nothing pressed) while the dialog takes
 * the click and writes Hot back into the caller's input. The page and dialog are taken once at the
 * start of a frame: a dialog opened mid-frame appears in the next frame, and a replaced page or
 * closed dialog stays alive until the frame returns. An overload draws an explicitly given page
 * and dialog against a ShellState.
 */
#include "shell/frame.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/support/fake_page.h"
#include "shell/support/fake_shell_platform.h"
#include "support/fake_engine_services.h"
#include "support/pointer_input.h"
#include "ui/canvas_recorder.h"

namespace Ravenquill::Shell {
namespace {

using Testing::CanvasOp;
using Testing::FakePage;
using Testing::RecordingCanvas;

// Each test gets a two-step state, a wizard over an empty manifest with fake engines and platform,
// a Chrome built from the wizard's theme, and a canvas and input to reuse.
struct FrameFixture : ::testing::Test {
    std::shared_ptr<ShellState> state = [] {
        auto s = std::make_shared<ShellState>();
        s->SetSteps({{1, L"Начало"}, {2, L"Готово"}});
        return s;
    }();
    Wizard wizard{std::make_shared<const Core::InstallManifest>(),
                  {},
                  Ui::Theme::Dark(),
                  state,
                  std::make_shared<Testing::FakeEngineServices>(),
                  std::make_shared<Testing::FakeShellPlatform>()};
    Chrome chrome{wizard.Theme};
    RecordingCanvas canvas;
    Ui::Input input;

    // (534, 327, 666, 363) is the primary button of a one-line dialog under the recorder's rule.
    std::shared_ptr<Dialog> MakeDialog(int& primaryClicks) {
        auto dialog = std::make_shared<Dialog>(L"Заголовок", L"Сообщение", L"Да", L"Нет");
        // The counter is captured by reference, so it must outlive the dialog.
        dialog->OnPrimary = [&primaryClicks] { ++primaryClicks; };
        return dialog;
    }
    // The scrim is recognised as a FillRect exactly over Chrome::CardRect in the theme's Scrim
    // colour. Any other fill does not count.
    bool ScrimDrawn() const {
        for (const auto& c : canvas.Calls)
            if (c.Op == CanvasOp::FillRect && c.Area == Chrome::CardRect && c.Color == wizard.Theme.Scrim) return true;
        return false;
    }
};

TEST_F(FrameFixture, WithoutADialogThePageGetsTheRealInput) {
    auto page = std::make_shared<FakePage>();
    wizard.Show(page);
    input = Testing::ClickAt(400, 200);
    input.Hot = true;  // left from the last frame: a frame starts with nothing hot
    DrawFrame(canvas, chrome, wizard, input);
    ASSERT_EQ(page->Inputs.size(), 1u);
    EXPECT_EQ(page->Inputs[0].X, 400);
    EXPECT_TRUE(page->Inputs[0].Clicked);
    // The Hot value left over from the last frame is cleared before the page sees the input.
    EXPECT_FALSE(page->Inputs[0].Hot);
    EXPECT_FALSE(ScrimDrawn());
}

TEST_F(FrameFixture, UnderADialogThePageIsInertAndTheDialogTakesTheClick) {
    auto page = std::make_shared<FakePage>();
    wizard.Show(page);
    int clicks = 0;
    wizard.ShowDialog(MakeDialog(clicks));
    // The measurer makes text 10 px per character and 20 px tall, or 40 px when wrapped. That
    // fixed layout places the primary button where the click at (600, 340) lands.
    canvas.Measurer = [](std::wstring_view text, const Ui::TextStyle& style, float) {
        return std::pair<float, float>{10.0f * static_cast<float>(text.size()), style.Wrap ? 40.0f : 20.0f};
    };
    input = Testing::ClickAt(600, 340);
    DrawFrame(canvas, chrome, wizard, input);
    ASSERT_EQ(page->Inputs.size(), 1u);
    const Ui::Input& seen = page->Inputs[0];
    EXPECT_EQ(seen.X, -1);
    EXPECT_EQ(seen.Y, -1);
    EXPECT_FALSE(seen.Clicked || seen.Down || seen.Hot);
    EXPECT_TRUE(ScrimDrawn());
    EXPECT_EQ(clicks, 1);
    // The dialog's hover state is written back into the caller's input, not into the page's copy.
    EXPECT_TRUE(input.Hot);  // the dialog's button under the pointer
}

TEST_F(FrameFixture, TheDialogIsTakenOnceBeforeTheFrame) {
    auto page = std::make_shared<FakePage>();
    int clicks = 0;
    auto dialog = MakeDialog(clicks);
    page->OnDraw = [&](Ui::Canvas&, Ui::Input&) {
        // The dialog opens on the first draw only, because a second frame finds it already shown.
        if (!wizard.Dialog()) wizard.ShowDialog(dialog);
    };
    wizard.Show(page);
    DrawFrame(canvas, chrome, wizard, input);
    EXPECT_FALSE(ScrimDrawn());             // opened during this frame: shown by the next one
    EXPECT_FALSE(page->Inputs[0].X != -1);  // the real input, which points nowhere here
    // Clearing the canvas makes ScrimDrawn look only at the second frame.
    canvas.Clear();
    DrawFrame(canvas, chrome, wizard, input);
    EXPECT_TRUE(ScrimDrawn());
}

TEST_F(FrameFixture, APageReplacedWhileItDrawsLivesUntilTheFrameEnds) {
    auto first = std::make_shared<FakePage>();
    std::weak_ptr<FakePage> firstAlive = first;
    bool aliveAfterShow = false;
    first->OnDraw = [&](Ui::Canvas&, Ui::Input&) {
        wizard.Show(std::make_shared<FakePage>(2));
        // The frame still holds the first page while it draws, so the page survives its own
        // replacement.
        aliveAfterShow = !firstAlive.expired();
    };
    // Moving the pointer leaves the wizard and the frame as the only owners, so the page expires
    // once the frame ends.
    wizard.Show(std::move(first));
    DrawFrame(canvas, chrome, wizard, input);
    EXPECT_TRUE(aliveAfterShow);
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_EQ(wizard.CurrentPage()->Step(), 2);
}

TEST_F(FrameFixture, ADialogClosedByItsOwnButtonIsDrawnToTheEndOfItsFrame) {
    wizard.Show(std::make_shared<FakePage>());
    auto dialog = std::make_shared<Dialog>(L"Заголовок", L"Сообщение", L"Да", L"Нет");
    std::weak_ptr<Dialog> dialogAlive = dialog;
    // The primary action closes the dialog. The "Нет" text being drawn shows that the frame
    // finished drawing the dialog afterwards. The dialog expiring shows that the frame's reference
    // was the last one.
    dialog->OnPrimary = [this] { wizard.CloseDialog(); };
    wizard.ShowDialog(std::move(dialog));
    canvas.Measurer = [](std::wstring_view text, const Ui::TextStyle& style, float) {
        return std::pair<float, float>{10.0f * static_cast<float>(text.size()), style.Wrap ? 40.0f : 20.0f};
    };
    input = Testing::ClickAt(600, 340);
    DrawFrame(canvas, chrome, wizard, input);
    EXPECT_EQ(wizard.Dialog(), nullptr);
    EXPECT_TRUE(canvas.TextCall(L"Нет"));  // the secondary button after the primary's action
    EXPECT_TRUE(dialogAlive.expired());
}

TEST_F(FrameFixture, AGivenPageAndDialogDrawAsTheWizardsWould) {
    auto page = std::make_shared<FakePage>();
    int clicks = 0;
    Ui::Input inert;
    // A default input has no pointer on any button, so `inert` stays not hot even though the
    // dialog is drawn.
    DrawFrame(canvas, chrome, *state, page, MakeDialog(clicks), inert);
    EXPECT_EQ(page->Inputs.size(), 1u);
    EXPECT_TRUE(ScrimDrawn());
    EXPECT_TRUE(canvas.TextCall(L"Да"));
    EXPECT_FALSE(inert.Hot);

    canvas.Clear();
    DrawFrame(canvas, chrome, *state, nullptr, nullptr, inert);  // neither: the chrome alone
    EXPECT_FALSE(ScrimDrawn());
    // With neither a page nor a dialog, the recorded calls end with the chrome's stroked rounded
    // rectangle.
    EXPECT_EQ(canvas.Calls.back().Op, CanvasOp::StrokeRoundedRect);
}

}  // namespace
}  // namespace Ravenquill::Shell

// The progress page natively: its layout against the recording canvas, its one run however often
// it is drawn, the journal, "Отмена", and the result page its run shows, with fake engines.

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <numbers>

#include "core/common/errors.h"
#include "pages/pages.h"
#include "pages/progress_page.h"
#include "support/page_fixture.h"

namespace Ravenquill::Pages {
namespace {

using namespace Testing;
using Ravenquill::Testing::CanvasCall;
using Ravenquill::Testing::CanvasOp;
using Ravenquill::Testing::RecordingCanvas;

// An engine run that the test drives step by step from its own thread: each step runs on the
// worker, inside the engine call, until the test ends the run or the run is cancelled.
class Puppet {
public:
    using Step = std::function<void(const Core::EngineEvents&)>;

    // Runs the step on the worker and waits until it has run.
    void Do(Step step) {
        // The lock is held from the push to the wait, so the worker cannot take the step before
        // its number is fixed. The wait releases the mutex while it sleeps.
        std::unique_lock lock(mutex_);
        steps_.push_back(std::move(step));
        // The count of steps queued so far names this step. The wait ends once the worker's count
        // of finished steps reaches it, so a step queued behind others also waits for those.
        const std::size_t target = ++queued_;
        wake_.notify_all();
        wake_.wait(lock, [&] { return done_ >= target; });
    }
    // Play returns only when the queue is empty, so steps already queued still run after this. The
    // flag is never cleared, so every later Play in the same test returns as soon as its queue is
    // empty.
    void Finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        wake_.notify_all();
    }

    // Called inside the fake engine call on the run's worker thread. It returns normally once
    // Finish is called and the queue is empty, and it throws when the token is cancelled.
    void Play(const Core::EngineEvents& events, CancellationToken token) {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Polled, as the engines' own waits are.
            while (!finished_ && steps_.empty() && !token.stop_requested())
                wake_.wait_for(lock, CancellationPollInterval);
            // Cancellation is tested before each step, so a cancelled run leaves the engine call
            // by throwing even if steps are still queued.
            ThrowIfCancellationRequested(token);
            if (steps_.empty()) return;
            Step step = std::move(steps_.front());
            steps_.pop_front();
            // The lock is released while the step runs. This lets a step block on the test thread,
            // as the cancel test does, without stopping Do or Finish on other threads.
            lock.unlock();
            step(events);
            lock.lock();
            // The step counts as done only after it has returned, so Do's caller sees every event
            // the step sent.
            ++done_;
            wake_.notify_all();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Step> steps_;
    // queued_ and done_ only grow. Do compares them to know when its own step has run.
    std::size_t queued_ = 0;
    std::size_t done_ = 0;
    bool finished_ = false;
};

// Each edge is allowed to differ by 1e-3 px. The label names the shape in any failure message.
void ExpectRect(const Ui::Rect& actual, const Ui::Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.Left, expected.Left, 1e-3) << what;
    EXPECT_NEAR(actual.Top, expected.Top, 1e-3) << what;
    EXPECT_NEAR(actual.Right, expected.Right, 1e-3) << what;
    EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-3) << what;
}

// The button's row is 36 px high, and the centred label rectangles below are derived from that
// height.
const Ui::Rect CancelButton{764, 488, 876, 524};
const Ui::Rect JournalLinkAt{328, 488, 420, 524};  // inside both link texts' rectangles

// RunFixture provides wizard_, engines_ and redraws_. Every run started by a test shares the one
// puppet_.
class ProgressPageTest : public RunFixture {
protected:
    // Both fake engines hand control to the puppet, so each install or removal stays inside its
    // engine call until the test finishes it or cancels it. The install record echoes the options'
    // InstallDir.
    ProgressPageTest() {
        engines_->OnInstall = [this](const Core::InstallOptions& options, const Core::EngineEvents& events, auto&,
                                     CancellationToken token) {
            puppet_.Play(events, token);
            return Core::InstallRecord{.ProductName = L"Quillpad", .InstallDir = options.InstallDir};
        };
        engines_->OnUninstall = [this](auto&, bool, const Core::EngineEvents& events, CancellationToken token) {
            puppet_.Play(events, token);
        };
    }
    // Finish must come first. Otherwise a run still waiting in Play would keep WaitForAll from
    // succeeding within its 30 s.
    ~ProgressPageTest() override {
        puppet_.Finish();
        EXPECT_TRUE(wizard_->Runs->WaitForAll(30s)) << "a run did not end";
    }

    // Draws one frame with the input, which the page may mark Hot.
    static RecordingCanvas Draw(Shell::IPage& page, Ui::Input& input) {
        RecordingCanvas canvas;
        page.Draw(canvas, input);
        return canvas;
    }
    // Lets a temporary Input be passed. Any Hot mark the page sets on it is lost.
    static RecordingCanvas Draw(Shell::IPage& page, Ui::Input&& input = {}) { return Draw(page, input); }

    // Waits until the worker has shown its result page and ended; the titles that page draws.
    std::vector<std::wstring> ResultTexts(const std::shared_ptr<Shell::IPage>& progress) {
        EXPECT_TRUE(wizard_->Runs->WaitForAll(10s));
        const auto page = wizard_->CurrentPage();
        EXPECT_NE(page, progress) << "no result page";
        // Returns nothing when no other page is current. The Holds checks then fail instead of
        // reading a missing page.
        return page && page != progress ? TextsOf(*page) : std::vector<std::wstring>{};
    }

    // Compares whole strings only, not substrings.
    static bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    Puppet puppet_;
};

TEST_F(ProgressPageTest, ThePreviewLaysOutItsFixedStateAndNeverRuns) {
    auto page = MakePreviewProgressPage(*wizard_);
    // Three earlier frames show that repeated drawing starts nothing. This is checked by the
    // engine and run counts at the end.
    for (int i = 0; i < 3; ++i) Draw(*page);
    RecordingCanvas canvas = Draw(*page);

    // Title 25 + 5 + subtitle 20 = 50 high: the block of 153 px starts at 187, the heading 2 px
    // above the spinner.
    struct Text {
        std::wstring text;
        Ui::Rect rect;
    };
    // The link and button labels are centred in the 36 px row starting at 488. The link's line is
    // 52/3 ≈ 17.33 px high, giving a top of about 497.33. The button's line is 18 px high, giving
    // 497 to 515.
    const Text texts[] = {
        {L"Устанавливаем Quillpad", {390, 185, 876, 210}},
        {L"Это займёт меньше минуты. Не выключайте компьютер.", {390, 215, 876, 235}},
        {L"Копирование файлов", {328, 267, 816, 286}},
        {L"46%", {328, 267, 876, 286}},
        {L"resources\\app.asar", {328, 314, 876, 331}},
        {L"Показать журнал", {328, 488 + (36 - 52 / 3.0f) / 2, 426, 488 + (36 + 52 / 3.0f) / 2}},
        {L"Отмена", {764, 488 + (36 - 18) / 2.0f, 876, 488 + (36 + 18) / 2.0f}},
    };
    const auto drawn = canvas.Of(CanvasOp::DrawText);
    // The exact count also proves that no other text is drawn.
    ASSERT_EQ(drawn.size(), std::size(texts));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].Text, texts[i].text);
        ExpectRect(drawn[i].Area, texts[i].rect, std::string("text ") + std::to_string(i));
    }
    const Ui::Theme& theme = wizard_->Theme;
    EXPECT_EQ(drawn[0].Style->Size, 19);
    EXPECT_TRUE(drawn[0].Style->Wrap);
    EXPECT_EQ(drawn[3].Style->Align, Ui::TextAlign::Right);
    EXPECT_EQ(drawn[4].Style->Family, L"Cascadia Mono");
    EXPECT_TRUE(drawn[4].Style->Ellipsis);
    EXPECT_EQ(drawn[5].Color, theme.TextSecondary);

    const auto ring = canvas.Of(CanvasOp::StrokeCircle);
    ASSERT_EQ(ring.size(), 1u);
    // A 46 px square, so the ring is centred at (351, 210) with radius 23 and a stroke of 3.
    ExpectRect(ring[0].Area, {328, 187, 374, 233}, "spinner ring");
    EXPECT_EQ(ring[0].Width, 3);
    EXPECT_EQ(ring[0].Color, theme.Track);

    // The bar: the track, then 46 % of the content's width in the accent colour.
    const auto bars = canvas.Of(CanvasOp::FillRoundedRect);
    ASSERT_GE(bars.size(), 2u);
    ExpectRect(bars[0].Area, {328, 298, 876, 302}, "track");
    EXPECT_EQ(bars[0].Color, theme.Track);
    // The content is 876 − 328 = 548 px wide, so at 46 % the fill ends at 328 + 252.08 = 580.08.
    ExpectRect(bars[1].Area, {328, 298, 328 + 548 * 0.46f, 302}, "fill");
    EXPECT_EQ(bars[1].Color, theme.Accent);
    EXPECT_EQ(bars[1].Radius, 2);
    // The third filled rounded rectangle is the cancel button's background.
    ExpectRect(bars[2].Area, CancelButton, "cancel button");

    EXPECT_EQ(engines_->Recorded().Installs, 0);
    EXPECT_FALSE(wizard_->Runs->Any());
    // The preview reports step 3 and asks for animation frames even though it never runs.
    EXPECT_EQ(page->Step(), 3);
    EXPECT_TRUE(page->Animated());
}

TEST_F(ProgressPageTest, TheSpinnerIsAnArcOfTwentyTwoEqualDotsOnItsRing) {
    auto page = MakePreviewProgressPage(*wizard_);
    const auto dots = Draw(*page).Of(CanvasOp::FillCircle);
    ASSERT_EQ(dots.size(), 22u);
    // The ring's centre, taken from its rectangle in the previous test.
    const float cx = 351, cy = 210;
    double previous = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i].Radius, 1.5f);
        EXPECT_EQ(dots[i].Color, wizard_->Theme.Accent);
        const double x = (dots[i].Area.Left + dots[i].Area.Right) / 2 - cx;
        const double y = (dots[i].Area.Top + dots[i].Area.Bottom) / 2 - cy;
        // Each dot's centre lies 21.5 px from the ring's centre, which is 1.5 px inside the ring's
        // radius of 23.
        EXPECT_NEAR(std::hypot(x, y), 21.5, 1e-3);
        const double angle = std::atan2(y, x) * 180 / std::numbers::pi;
        if (i > 0) {
            // remainder folds the difference into −180..180, so a pair of dots on either side of
            // ±180° still reads as 1.4°. Across 22 dots the arc spans 29.4°.
            EXPECT_NEAR(std::remainder(angle - previous, 360.0), 1.4, 1e-3) << i;
        }
        previous = angle;
    }
}

TEST_F(ProgressPageTest, TheHeadingNamesWhatTheRunDoes) {
    struct Case {
        const char* name;
        bool existing;
        bool uninstall;
        std::wstring title;
        std::wstring subtitle;
    };
    const Case cases[] = {
        {"first installation", false, false, L"Устанавливаем Quillpad",
         L"Это займёт меньше минуты. Не выключайте компьютер."},
        {"update", true, false, L"Обновляем Quillpad", L"Это займёт меньше минуты. Не выключайте компьютер."},
        {"removal", true, true, L"Удаляем Quillpad", L"Удаляем файлы, ярлыки и записи в системе."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An installed entry makes the run an update. Passing a found installation to Create makes
        // it a removal.
        auto wizard = MakeWizard(c.existing ? std::optional(Core::UninstallRegistry::InstalledEntry{L"C:\\Q", L"3.0"})
                                            : std::nullopt);
        auto page = ProgressPage::Create(*wizard, engines_,
                                         c.uninstall ? std::optional(Core::FoundInstallation{}) : std::nullopt);
        const auto texts = TextsOf(*page);
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], c.title);
        EXPECT_EQ(texts[1], c.subtitle);
        // Before any progress event, the status reads "Подготовка…" and the percent reads 0%.
        EXPECT_EQ(texts[2], L"Подготовка…");
        EXPECT_EQ(texts[3], L"0%");
        // Each case's run uses the shared puppet. Once Finish has been called, runs in later cases
        // return from their engine call at once.
        puppet_.Finish();
        EXPECT_TRUE(wizard->Runs->WaitForAll(10s));
    }
}

TEST_F(ProgressPageTest, DrawingThePageOftenStartsOneRunThatEndsOnTheResultPage) {
    auto page = MakeInstallProgressPage(*wizard_);
    wizard_->Show(page);
    // Five frames must still start exactly one install, which is checked below.
    for (int i = 0; i < 5; ++i) Draw(*page);
    EXPECT_TRUE(wizard_->Runs->Any());
    puppet_.Finish();
    const auto texts = ResultTexts(page);
    EXPECT_TRUE(Holds(texts, L"Quillpad установлен"));
    Draw(*page);  // drawn once more by a frame that took it before the switch
    EXPECT_TRUE(wizard_->Runs->WaitForAll(10s));
    const auto calls = engines_->Recorded();
    EXPECT_EQ(calls.Installs, 1);
    ASSERT_TRUE(calls.InstallOptions);
    EXPECT_EQ(calls.InstallOptions->InstallDir, L"C:\\Apps\\Quillpad");
    // The run asks the engine to take at least 1800 ms.
    EXPECT_EQ(calls.InstallOptions->MinimumDuration, std::chrono::milliseconds(1800));
    // The engine ran on a worker thread, not on the drawing thread.
    EXPECT_NE(calls.EngineThread, std::this_thread::get_id());
}

TEST_F(ProgressPageTest, TheRunLivesOnWithoutItsPageUntilItHasShownTheResult) {
    std::weak_ptr<Shell::IPage> watched;
    {
        auto page = MakeInstallProgressPage(*wizard_);
        watched = page;
        Draw(*page);
    }
    // The page is gone while its run is still held in the engine, so the run keeps only itself
    // alive.
    EXPECT_TRUE(watched.expired()) << "the run holds itself, not its page";
    // This step completes only if the run is still inside its engine call after the page was
    // destroyed.
    puppet_.Do([](const Core::EngineEvents& events) { events.Log(L"still running"); });
    EXPECT_TRUE(wizard_->Runs->Any());
    puppet_.Finish();
    EXPECT_TRUE(wizard_->Runs->WaitForAll(10s));
    const auto result = wizard_->CurrentPage();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(Holds(TextsOf(*result), L"Quillpad установлен"));
}

TEST_F(ProgressPageTest, ProgressMovesTheStatusBarAndDetailWithinTheTrack) {
    auto page = std::dynamic_pointer_cast<ProgressPage>(MakeInstallProgressPage(*wizard_));
    Draw(*page);
    struct Case {
        double fraction;
        float fill;  // 0: no fill drawn
        std::wstring percent;
    };
    // 0.25 of 548 px is 137. A fraction of 1.5 fills only the full 548 px, although the text reads
    // 150%. Negative and zero fractions draw no fill.
    const Case cases[] = {{0.25, 137, L"25%"}, {1.5, 548, L"150%"}, {-0.2, 0, L"-20%"}, {0, 0, L"0%"}};
    for (const Case& c : cases) {
        // Capturing by reference is sound here because Do returns only after the step has run.
        puppet_.Do([&](const Core::EngineEvents& events) {
            events.Progress(Core::InstallProgress(c.fraction, L"Копирование файлов", L"bin\\core.dll"));
        });
        const RecordingCanvas canvas = Draw(*page);
        EXPECT_TRUE(canvas.TextCall(c.percent)) << c.fraction;
        EXPECT_TRUE(canvas.TextCall(L"bin\\core.dll"));
        const auto bars = canvas.Of(CanvasOp::FillRoundedRect);
        // Without a fill, the second rounded rectangle is the button, whose colour is not the
        // accent.
        const bool filled = bars.size() > 2 && bars[1].Color == wizard_->Theme.Accent;
        EXPECT_EQ(filled, c.fill > 0) << c.fraction;
        if (filled) {
            EXPECT_FLOAT_EQ(bars[1].Area.Right - bars[1].Area.Left, c.fill) << c.fraction;
        }
    }
    // Progress events asked the wizard to redraw.
    EXPECT_GT(redraws_.load(), 0);
}

TEST_F(ProgressPageTest, CancelPressedTwiceCancelsOnceAndTheDetailKeepsFollowing) {
    auto page = std::dynamic_pointer_cast<ProgressPage>(MakeInstallProgressPage(*wizard_));
    Draw(*page);
    puppet_.Do([](const Core::EngineEvents& events) {
        events.Progress(Core::InstallProgress(0.3, L"Копирование файлов", L"a.txt"));
    });

    // The engine is held inside a step while the page is pressed twice, and reports once more
    // afterwards, as an engine does until it reaches its next test of the token.
    std::promise<void> inStep;
    std::promise<void> pressed;
    // Do blocks until its step returns, and this step waits for the presses. So it must be queued
    // from another thread.
    std::thread engineStep([&] {
        puppet_.Do([&](const Core::EngineEvents& events) {
            inStep.set_value();
            pressed.get_future().wait();
            events.Progress(Core::InstallProgress(0.4, L"Копирование файлов", L"b.txt"));
        });
    });
    // The clicks below happen while the engine is known to be inside the step.
    inStep.get_future().wait();
    Ui::Input first = ClickAt(CancelButton);
    Draw(*page, first);
    EXPECT_TRUE(first.Hot);
    EXPECT_TRUE(page->Cancelling());
    // The status changes to "Отмена…" as soon as the button is pressed, before the engine reacts.
    EXPECT_EQ(page->TakeSnapshot().Status, L"Отмена…");
    Ui::Input second = ClickAt(CancelButton);
    Draw(*page, second);
    EXPECT_FALSE(second.Hot) << "the button is disabled once pressed";
    pressed.set_value();
    engineStep.join();

    // The engine's later report moves the detail and percent to b.txt and 40 %. The status keeps
    // "Отмена…" instead of taking the engine's status text.
    const auto snapshot = page->TakeSnapshot();
    EXPECT_EQ(snapshot.Status, L"Отмена…");
    EXPECT_EQ(snapshot.Detail, L"b.txt");
    EXPECT_DOUBLE_EQ(snapshot.Percent, 40);
    // After the step, Play sees the cancelled token and throws, which the run shows as the
    // cancelled install page.
    const auto texts = ResultTexts(page);
    EXPECT_TRUE(Holds(texts, L"Установка отменена"));
}

TEST_F(ProgressPageTest, ACancelledRemovalEndsOnTheRemovalsOwnCancelledPage) {
    // Set before the first frame starts the run. The recorded KeepUserData shows the value was
    // read at that point.
    wizard_->Options.KeepData = true;
    const Core::FoundInstallation target{Core::InstallRecord{.ProductName = L"Quillpad"}, L""};
    engines_->Found = target;
    auto page = MakeUninstallProgressPage(*wizard_, target);
    Draw(*page);
    // This click cancels a run that has not received any steps. Play's polling notices the token
    // and throws.
    Draw(*page, ClickAt(CancelButton));
    const auto texts = ResultTexts(page);
    EXPECT_TRUE(Holds(texts, L"Удаление отменено"));
    EXPECT_FALSE(Holds(texts, L"Установка отменена"));
    EXPECT_EQ(engines_->Recorded().KeepUserData, true) << "the keep-data box is read when the run starts";
}

TEST_F(ProgressPageTest, TheJournalShowsTheNewestLinesThatFitAtTheBottomOfItsPanel) {
    auto page = std::dynamic_pointer_cast<ProgressPage>(MakeInstallProgressPage(*wizard_));
    // The click lands on the link's label while the journal is closed. The same point is checked
    // to hit the label while it is open too.
    Ui::Input toggle = ClickAt(JournalLinkAt);
    Draw(*page, toggle);
    EXPECT_TRUE(toggle.Hot);
    ASSERT_TRUE(page->ShowLog());

    // Before any progress: no detail line, and the panel still starts 37 px below its place.
    // With the journal open the block is 323 px high and starts at 102: detail line at 229.
    RecordingCanvas empty = Draw(*page);
    EXPECT_TRUE(empty.TextCall(L"Скрыть журнал"));
    const auto panels = empty.Of(CanvasOp::StrokeRoundedRect);
    ASSERT_FALSE(panels.empty());
    // The panel is 150 px high with corners of radius 8. The newest line is placed inside it at 13
    // px above its bottom edge.
    ExpectRect(panels[0].Area, {328, 266, 876, 416}, "journal panel");
    EXPECT_EQ(panels[0].Radius, 8);
    EXPECT_EQ(empty.Of(CanvasOp::DrawText).size(), 6u) << "title, subtitle, status, percent, link, button";

    puppet_.Do([](const Core::EngineEvents& events) {
        // 402 lines are logged in all, but only the newest 400 are kept, as the snapshot shows.
        for (int i = 1; i <= 401; ++i) events.Log(L"line " + std::to_wstring(i));
        events.Log(std::wstring(100, L'x'));  // 575 px at 520: two lines
    });
    EXPECT_EQ(page->TakeSnapshot().Lines.size(), 400u);
    RecordingCanvas canvas = Draw(*page);
    std::vector<CanvasCall> lines;
    bool clipped = false;
    // Only text drawn between the push and the pop of the panel's clip counts as journal lines.
    for (const CanvasCall& call : canvas.Calls) {
        if (call.Op == CanvasOp::PushAxisAlignedClip) {
            clipped = true;
            ExpectRect(call.Area, {328, 266, 876, 416}, "clip");
        }
        if (call.Op == CanvasOp::PopAxisAlignedClip) clipped = false;
        if (clipped && call.Op == CanvasOp::DrawText) lines.push_back(call);
    }
    // Newest first from 13 px above the panel's bottom; 31 + 3 for the wrapped line, 15 + 3 for
    // the others, until the panel's top is passed.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].Text, std::wstring(100, L'x'));
    // The wrapped line is 31 px high, ending at 416 − 13 = 403. Its text is inset 14 px on each
    // side, giving a width of 520 px.
    ExpectRect(lines[0].Area, {342, 372, 862, 403}, "newest line");
    EXPECT_EQ(lines[1].Text, L"line 401");
    ExpectRect(lines[1].Area, {342, 354, 862, 369}, "second line");
    EXPECT_EQ(lines[6].Text, L"line 396");
    // Each further line rises by 15 + 3 px from 369: 354, 336, 318, 300, 282, 264. The top of 264
    // passes the panel's top of 266, so no older line is drawn.
    ExpectRect(lines[6].Area, {342, 264, 862, 279}, "last line, above the panel's top");
    // Journal lines are drawn with wrapping on, which is what splits the 100-character line onto
    // two lines.
    EXPECT_TRUE(lines[6].Style->Wrap);
}

}  // namespace
}  // namespace Ravenquill::Pages

// The progress page's run against fake engines: the result page each end of a run shows, the
// questions it asks through the wizard's dialogs, and how answers, closing and cancellation reach
// the run.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/common/errors.h"
#include "pages/finish_page.h"
#include "pages/progress_run.h"
#include "pages/uninstall_page.h"
#include "support/page_fixture.h"

namespace Ravenquill::Pages {
namespace {

using namespace Testing;
using Core::FileLockInfo;
using Core::FileLockResolution;
using Core::LockingProcess;

// The installation record the uninstall tests remove: product name, its directory as recorded, and
// one file.
Core::InstallRecord TargetRecord() {
    Core::InstallRecord record;
    record.ProductName = L"Quillpad";
    record.InstallDir = L"C:\\Apps\\Quillpad";
    record.Files = {L"quillpad.exe"};
    return record;
}

// The installation as the uninstall page found it, in the folder its uninstaller runs from, spelt
// as the search spelt it (the self-deletion removes that folder, not the record's spelling of it).
Core::FoundInstallation Target() { return {TargetRecord(), L"c:\\apps\\quillpad"}; }

// Two running programs, PIDs 101 and 202, for the fake process search to return so that a run asks
// to close them.
std::vector<LockingProcess> TwoPrograms() { return {{101, L"quillpad", true}, {202, L"helper", true}}; }

// How a run ended, as its result page tells.
enum class Ended { Installed, Uninstalled, InstallCancelled, UninstallCancelled, Failed };

// How defaults to Failed, so the empty result End() returns when no result page is shown counts as
// a failure.
struct Result {
    Ended How = Ended::Failed;
    std::wstring Title;
    std::wstring Message;
    std::optional<Core::InstallRecord> Record;
};

class ProgressRunTest : public RunFixture {
protected:
    // Starts the install (or the removal of the target) as the page does, on the thread pool.
    void StartInstall() {
        // Only the install directory is set; every other option keeps its default.
        ProgressRun::Request request;
        request.Install.InstallDir = L"C:\\Apps\\Quillpad";
        run_->Start(std::move(request));
    }
    void StartUninstall(bool keepUserData = false) {
        // Found again under the product's lock, as the page found it.
        engines_->Found = Target();
        ProgressRun::Request request;
        request.Uninstall = Target();
        request.KeepUserData = keepUserData;
        run_->Start(std::move(request));
    }

    // The run's end as the result page it showed tells it, or a failure after a timeout.
    Result End() {
        EXPECT_TRUE(wizard_->Runs->WaitForAll(10s)) << "the run did not end";
        // Only a FinishPage counts as a result page; any other current page fails the test.
        const auto page = std::dynamic_pointer_cast<FinishPage>(wizard_->CurrentPage());
        if (!page) {
            ADD_FAILURE() << "no result page";
            return {};
        }
        Result result{Ended::Failed, page->Title, page->Message, page->Record};
        switch (page->Kind) {
            case FinishKind::Installed:
                result.How = Ended::Installed;
                break;
            case FinishKind::Uninstalled:
                result.How = Ended::Uninstalled;
                break;
            case FinishKind::Cancelled:
                // FinishKind has one Cancelled kind for both operations, so the page title tells a
                // cancelled removal from a cancelled install.
                result.How = page->Title == L"Удаление отменено" ? Ended::UninstallCancelled : Ended::InstallCancelled;
                break;
            case FinishKind::Failed:
                break;
        }
        return result;
    }

    // Initialised after the RunFixture base has built wizard_, so the run is bound to a
    // constructed wizard; tests that need one run per case replace it.
    std::shared_ptr<ProgressRun> run_ = ProgressRun::Create(*wizard_, engines_);
};

TEST_F(ProgressRunTest, EachEndOfARunEndsOnItsResultPage) {
    struct Case {
        const char* name;
        bool uninstall;
        std::function<void()> engineEnd;  // throws, or returns for success
        Ended expected;
        std::wstring title;
        std::wstring message;
    };
    const std::wstring failed = L"Не удалось завершить операцию";
    const Case cases[] = {
        {"installed", false, [] {}, Ended::Installed, L"Quillpad установлен", L""},
        {"uninstalled", true, [] {}, Ended::Uninstalled, L"Quillpad удалён", L""},
        {"install cancelled", false, [] { throw OperationCanceledException(); }, Ended::InstallCancelled,
         L"Установка отменена", L""},
        {"uninstall cancelled", true, [] { throw OperationCanceledException(); }, Ended::UninstallCancelled,
         L"Удаление отменено", L""},
        {"own failure", false, [] { throw Core::InstallFailedException(L"Файл «a.dll» занят."); }, Ended::Failed,
         failed, L"Файл «a.dll» занят."},
        {"platform failure", false, [] { throw IOException(L"Диск заполнен."); }, Ended::Failed, failed,
         L"Диск заполнен."},
        {"removal failure", true, [] { throw InvalidDataException(L"Запись повреждена."); }, Ended::Failed, failed,
         L"Запись повреждена."},
        {"foreign failure", false, [] { throw std::runtime_error("out of handles"); }, Ended::Failed, failed,
         L"out of handles"},
        {"no failure of ours", false, [] { throw 42; }, Ended::Failed, failed, UnknownFailureMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes capture the case by reference and call its engineEnd first, so only a
        // successful install reaches the returned record, whose 3.1.0 version is checked at the
        // end of the loop.
        engines_->OnInstall = [&](const Core::InstallOptions& options, auto&, auto&, auto) {
            c.engineEnd();
            Core::InstallRecord record;
            record.ProductName = L"Quillpad";
            record.InstallDir = options.InstallDir;
            record.Version = L"3.1.0";
            return record;
        };
        // The uninstall fake returns nothing of its own; only engineEnd decides whether the
        // removal succeeds.
        engines_->OnUninstall = [&](auto&, bool, auto&, auto) { c.engineEnd(); };
        // engines_ lives across all cases, so self-deletions are counted from where this case
        // started.
        const std::size_t selfDeletesBefore = engines_->Recorded().SelfDeletes.size();
        // A fresh run for each case, bound to the same wizard, so no case inherits the previous
        // run's state.
        run_ = ProgressRun::Create(*wizard_, engines_);
        c.uninstall ? StartUninstall() : StartInstall();
        const Result result = End();
        EXPECT_EQ(result.How, c.expected);
        EXPECT_EQ(result.Title, c.title);
        // Cases with an empty message check only the title; their message is left unchecked.
        if (!c.message.empty()) {
            EXPECT_EQ(result.Message, c.message);
        }
        // Only a removal that succeeded leaves its uninstaller and folder to the self-deletion,
        // which starts when the window has closed, as this process then ends.
        EXPECT_EQ(engines_->Recorded().SelfDeletes.size(), selfDeletesBefore);
        // Closed twice: the count below still rises by exactly one for a removal, so a second
        // close does not queue the self-deletion again.
        wizard_->WindowClosed();
        wizard_->WindowClosed();
        const std::vector<std::wstring> selfDeletes = engines_->Recorded().SelfDeletes;
        EXPECT_EQ(selfDeletes.size() - selfDeletesBefore, c.expected == Ended::Uninstalled ? 1u : 0u);
        if (c.expected == Ended::Uninstalled) {
            // The lower-case spelling from Target(), not the record's InstallDir, which is the
            // folder the self-deletion is told to remove.
            EXPECT_EQ(selfDeletes.back(), L"c:\\apps\\quillpad");
        }
        if (c.expected == Ended::Installed) {
            ASSERT_TRUE(result.Record);
            EXPECT_EQ(result.Record->Version, L"3.1.0");
        }
    }
}

TEST_F(ProgressRunTest, AFailureBeforeTheEngineRunsEndsAsFailedToo) {
    // The search for running programs throws before any engine call; its message still reaches the
    // failed page and no install is made.
    engines_->OnFindProcesses = [](const std::wstring&) -> std::vector<LockingProcess> {
        throw UnauthorizedAccessException(L"Отказано в доступе.");
    };
    StartInstall();
    const Result result = End();
    EXPECT_EQ(result.How, Ended::Failed);
    EXPECT_EQ(result.Message, L"Отказано в доступе.");
    EXPECT_EQ(engines_->Recorded().Installs, 0);
}

TEST_F(ProgressRunTest, RefusingToCloseTheRunningProgramsCancelsBeforeAnythingIsTouched) {
    struct Case {
        bool uninstall;
        std::wstring message;
        Ended expected;
    };
    const Case cases[] = {
        {false, L"Установка не может заменить файлы, пока приложение работает. Закройте его, чтобы продолжить.",
         Ended::InstallCancelled},
        {true, L"Удаление не может завершиться, пока приложение работает. Закройте его, чтобы продолжить.",
         Ended::UninstallCancelled},
    };
    // Both cases find the same two programs, so each run asks before touching anything.
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uninstall ? "uninstall" : "install");
        // A fresh run per case; the wizard and fake engines are shared.
        run_ = ProgressRun::Create(*wizard_, engines_);
        c.uninstall ? StartUninstall() : StartInstall();
        const auto dialog = NextDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Title, L"Quillpad сейчас запущен");
        EXPECT_EQ(dialog->Message, c.message);
        EXPECT_EQ(dialog->PrimaryText, L"Закрыть и продолжить");
        EXPECT_EQ(dialog->SecondaryText, L"Отмена");
        EXPECT_EQ(dialog->Items,
                  (std::vector<std::wstring>{TwoPrograms()[0].DisplayName(), TwoPrograms()[1].DisplayName()}));
        // The secondary button is the refusal, «Отмена».
        dialog->OnSecondary();
        // Answering takes the dialog down at once, before the run has ended.
        EXPECT_EQ(wizard_->Dialog(), nullptr);
        EXPECT_EQ(End().How, c.expected);
    }
    const auto calls = engines_->Recorded();
    // One search per case, both in C:\Apps\Quillpad; for the removal that is the record's
    // spelling, not the found folder's lower-case one.
    EXPECT_EQ(calls.SearchedDirectories, (std::vector<std::wstring>(2, L"C:\\Apps\\Quillpad")));
    // Refusing leaves the engines untouched: nothing installed, removed or closed.
    EXPECT_EQ(calls.Installs + calls.Uninstalls, 0);
    EXPECT_TRUE(calls.Closed.empty());
}

// A dialog that cannot be closed still answers the run waiting on it, and the closing's failure
// goes to the button's caller.
TEST_F(ProgressRunTest, AnAnswerWhoseDialogCannotBeClosedStillWakesTheRun) {
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    // Only the button's own redraw fails: the run's thread redraws as ever.
    std::atomic<bool> armed = false;
    // The thread that will press the button; redraws from any other thread are the run's own.
    const std::thread::id buttons = std::this_thread::get_id();
    // Counts every redraw but throws only on the button's thread while armed, so the run's redraws
    // from its worker still go through.
    wizard_->RequestRedraw = [this, &armed, buttons] {
        ++redraws_;
        if (std::this_thread::get_id() == buttons && armed) throw std::runtime_error("the window is gone");
    };
    StartInstall();
    const auto dialog = NextDialog();
    ASSERT_TRUE(dialog);
    armed = true;
    // The press throws from its redraw, yet the next two checks show the dialog was taken down and
    // the run got the refusal.
    EXPECT_THROW(dialog->OnSecondary(), std::runtime_error);
    armed = false;
    EXPECT_EQ(wizard_->Dialog(), nullptr);
    EXPECT_EQ(End().How, Ended::InstallCancelled);
}

// Another run removed the installation while the page was open: found again under the product's
// lock, nothing is there, so nothing is removed, no clean-up follows, and the uninstall page says
// that nothing is installed.
TEST_F(ProgressRunTest, AnInstallationRemovedMeanwhileEndsOnTheUninstallPageWithNothingRemoved) {
    // An empty optional: the second lookup, made under the product's lock, finds nothing.
    engines_->FoundUnderLock = std::optional<Core::FoundInstallation>();
    run_ = ProgressRun::Create(*wizard_, engines_);
    StartUninstall();
    EXPECT_TRUE(wizard_->Runs->WaitForAll(10s)) << "the run did not end";
    // The run ends on the uninstall page rather than a FinishPage, so End() cannot be used here.
    EXPECT_TRUE(std::dynamic_pointer_cast<UninstallPage>(wizard_->CurrentPage())) << "not the uninstall page";
    // Closing the window must start no self-deletion, as nothing was removed.
    wizard_->WindowClosed();
    const auto calls = engines_->Recorded();
    EXPECT_EQ(calls.Uninstalls, 0);
    EXPECT_TRUE(calls.SelfDeletes.empty());
    // The removal looked in the folder the page had found it in.
    ASSERT_FALSE(calls.ExplicitDirs.empty());
    // ExplicitDirs records the directory each lookup was told to search; the first is the found
    // folder's lower-case spelling.
    EXPECT_EQ(calls.ExplicitDirs.front(), std::optional<std::wstring>(L"c:\\apps\\quillpad"));
}

TEST_F(ProgressRunTest, SurvivorsAreOfferedAgainUntilNoneIsLeftAndTheWorkerDoesTheClosing) {
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    std::wstring statusWhileClosing;
    // closings counts attempts inside the mutable lambda; the status read here is the one the run
    // shows while its worker closes programs, checked at the end.
    engines_->OnClose = [&, closings = 0](const std::vector<LockingProcess>& processes, auto) mutable {
        statusWhileClosing = run_->TakeSnapshot().Status;
        // The first attempt leaves the helper running; the second closes it.
        return ++closings == 1 ? std::vector<LockingProcess>{processes[1]} : std::vector<LockingProcess>{};
    };
    // keepUserData is true here, and the last checks confirm it reached the removal.
    StartUninstall(true);
    const auto first = NextDialog();
    ASSERT_TRUE(first);
    first->OnPrimary();
    // Passing first makes the wait accept only a different dialog.
    const auto second = NextDialog(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Title, L"Не удалось закрыть");
    EXPECT_EQ(second->Message, L"Эти приложения всё ещё работают. Закройте их вручную и повторите.");
    EXPECT_EQ(second->PrimaryText, L"Закрыть и продолжить");
    // Only the survivor is listed, formatted as "name (PID n)".
    EXPECT_EQ(second->Items, std::vector<std::wstring>{L"helper (PID 202)"});
    // The first dialog's button, pressed again now, neither answers nor closes the second one.
    first->OnSecondary();
    EXPECT_EQ(wizard_->Dialog(), second);
    second->OnPrimary();
    EXPECT_EQ(End().How, Ended::Uninstalled);

    const auto calls = engines_->Recorded();
    ASSERT_EQ(calls.Closed.size(), 2u);
    // The first attempt was given both programs, the second only the helper the first left
    // running.
    EXPECT_EQ(calls.Closed[0], TwoPrograms());
    EXPECT_EQ(calls.Closed[1], std::vector<LockingProcess>{TwoPrograms()[1]});
    for (const auto& thread : calls.CloseThreads) {
        // Each closing ran on the engine's thread and never on the thread that pressed the button.
        EXPECT_EQ(thread, calls.EngineThread) << "an answer must not run the run's continuation";
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(calls.KeepUserData, true);
    EXPECT_EQ(statusWhileClosing, L"Закрываем приложения…");
}

TEST_F(ProgressRunTest, ALockedFileIsAskedAboutAsItsHoldersAreKnownOrNot) {
    // Holders known: offered to be closed, then the copy is retried; none known: retried or given up.
    const auto holders =
        std::make_shared<const std::vector<LockingProcess>>(std::vector<LockingProcess>{{7, L"viewer", true}});
    std::vector<FileLockResolution> answers;
    // The fake engine reports three locked files in turn; each call to locked waits for the test's
    // answer to the dialog it raises, and the answers are kept in order.
    engines_->OnInstall = [&](const Core::InstallOptions& options, auto&,
                              const Core::InstallEngine::LockHandler& locked, auto) {
        answers.push_back(locked(FileLockInfo(L"C:\\Apps\\Quillpad\\bin\\core.dll", holders)));
        answers.push_back(locked(FileLockInfo(L"C:\\Apps\\Quillpad\\readme.txt", nullptr)));
        answers.push_back(locked(FileLockInfo(L"C:\\Apps\\Quillpad\\readme.txt", nullptr)));
        // Giving up on the third lock makes the engine throw its own failure, which the result
        // page must show.
        if (answers.back() == FileLockResolution::Abort)
            throw Core::InstallFailedException(L"Файл «readme.txt» занят другим приложением.");
        return Core::InstallRecord{.InstallDir = options.InstallDir};
    };
    StartInstall();

    const auto held = NextDialog();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Title, L"Файл занят приложением");
    EXPECT_EQ(held->Message,
              L"Файл «core.dll» используется другим приложением. Закройте его, чтобы продолжить установку.");
    EXPECT_EQ(held->PrimaryText, L"Закрыть и продолжить");
    EXPECT_EQ(held->Items, std::vector<std::wstring>{L"viewer (PID 7)"});
    // With a holder known, the primary button closes it and answers Retry, the first entry of
    // answers.
    held->OnPrimary();

    const auto unknown = NextDialog(held);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->Title, L"Файл занят");
    EXPECT_EQ(unknown->Message,
              L"Не удаётся записать «readme.txt» — файл используется другой программой. Закройте "
              L"её и повторите попытку.");
    EXPECT_EQ(unknown->PrimaryText, L"Повторить");
    EXPECT_EQ(unknown->SecondaryText, L"Отмена");
    EXPECT_TRUE(unknown->Items.empty());
    // With no holder known, Retry closes nothing; the engine then reports the same file again.
    unknown->OnPrimary();
    const auto again = NextDialog(unknown);
    ASSERT_TRUE(again);
    // The secondary button answers Abort, the third entry of answers.
    again->OnSecondary();

    const Result result = End();
    EXPECT_EQ(answers, (std::vector<FileLockResolution>{FileLockResolution::Retry, FileLockResolution::Retry,
                                                        FileLockResolution::Abort}));
    EXPECT_EQ(result.How, Ended::Failed);
    EXPECT_EQ(result.Message, L"Файл «readme.txt» занят другим приложением.");
    // Only the known holder was closed, and only once; the retries with no holder closed nothing.
    EXPECT_EQ(engines_->Recorded().Closed, std::vector<std::vector<LockingProcess>>{*holders});
}

TEST_F(ProgressRunTest, ACancellationWhileProgramsAreBeingClosedEndsTheRunAsCancelled) {
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    std::atomic<bool> closing = false;
    // The closing blocks until the run's token is cancelled, so the cancellation arrives while
    // programs are being closed.
    engines_->OnClose = [&](const std::vector<LockingProcess>&, CancellationToken token) {
        closing = true;
        BlockUntilCancelled(token);
        return std::vector<LockingProcess>{};
    };
    StartInstall();
    const auto dialog = NextDialog();
    ASSERT_TRUE(dialog);
    dialog->OnPrimary();
    // Cancels only once the worker is inside the closing, not before the dialog was answered.
    ASSERT_TRUE(WaitUntil([&] { return closing.load(); }));
    run_->Cancel();
    EXPECT_EQ(End().How, Ended::InstallCancelled);
    // A cancellation during the closing stops the run before the engine installs anything.
    EXPECT_EQ(engines_->Recorded().Installs, 0);
}

TEST_F(ProgressRunTest, ARunAlreadyCancelledAsksNothing) {
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    // Cancelled before Start: the run ends as cancelled without showing the running-programs
    // question.
    run_->Cancel();
    StartInstall();
    EXPECT_EQ(End().How, Ended::InstallCancelled);
    EXPECT_EQ(wizard_->Dialog(), nullptr);
}

TEST_F(ProgressRunTest, AClosingWindowAnswersTheOpenQuestionNo) {
    // Running programs: refused, so the run ends as cancelled; a locked file: given up.
    engines_->OnFindProcesses = [](const std::wstring&) { return TwoPrograms(); };
    StartInstall();
    ASSERT_TRUE(NextDialog());
    // CancelAll answers the open question with a refusal, so the run ends as cancelled instead of
    // waiting on the dialog.
    wizard_->Runs->CancelAll();
    EXPECT_EQ(End().How, Ended::InstallCancelled);
    EXPECT_EQ(wizard_->Dialog(), nullptr) << "the answer closes its dialog";
}

TEST_F(ProgressRunTest, AClosingWindowGivesUpALockedFile) {
    std::optional<FileLockResolution> answer;
    engines_->OnInstall = [&](const Core::InstallOptions&, auto&, const Core::InstallEngine::LockHandler& locked,
                              auto) -> Core::InstallRecord {
        // The answer is recorded before the engine throws, so this run ends as Failed rather than
        // Cancelled.
        answer = locked(FileLockInfo(L"C:\\Apps\\Quillpad\\readme.txt", nullptr));
        throw Core::InstallFailedException(L"Файл «readme.txt» занят другим приложением.");
    };
    StartInstall();
    ASSERT_TRUE(NextDialog());
    wizard_->Runs->CancelAll();
    EXPECT_EQ(End().How, Ended::Failed);
    // The locked-file question, answered by the window's closing, gives up instead of retrying.
    EXPECT_EQ(answer, FileLockResolution::Abort);
}

}  // namespace
}  // namespace Ravenquill::Pages

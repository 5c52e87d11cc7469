/*
 * Checks the InstallEngine helpers that need no installation run: progress and log events,
 * product-id validation, size formatting and the test for lock failures. Progress and Log are
 * event sources whose subscribers receive the engine itself as sender, and Report clamps its
 * fraction into 0..1 before raising. The static checks are called directly and their Russian
 * messages are compared whole, so any change to a message text must be made here too.
 */
#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/number_format.h"
#include "core/common/text.h"
#include "core/engine/engines/install_engine.h"

namespace Ravenquill::Core {
namespace {

TEST(InstallEngineFrameTest, ReportsAreClampedAndRaisedOnlyForSubscribers) {
    InstallEngine engine;
    // Nothing is raised, and nothing fails, without handlers.
    engine.Report(0.5, L"Копирование файлов", L"a.txt");
    engine.WriteLog(L"строка");

    std::vector<InstallProgress> reports;
    std::vector<std::wstring> lines;
    const InstallEngine* sender = nullptr;
    // The handler keeps the sender so the test can check that the engine passes itself to
    // subscribers, not some other object.
    engine.Progress.Subscribe([&](InstallEngine& e, const InstallProgress& p) {
        sender = &e;
        reports.push_back(p);
    });
    engine.Log.Subscribe([&](InstallEngine&, const std::wstring& line) { lines.push_back(line); });
    // -0.5 comes back as 0 and 1.7 as 1, while 0.25 passes unchanged, so clamping is the only
    // change made to the fraction.
    engine.Report(-0.5, L"a");
    engine.Report(1.7, L"b", L"d");
    engine.Report(0.25, L"c");
    engine.WriteLog(L"строка");
    EXPECT_EQ(sender, &engine);
    // Only the reports raised after subscribing arrive; the one raised before any handler existed
    // is not replayed.
    EXPECT_EQ(reports, (std::vector<InstallProgress>{InstallProgress(0, L"a"), InstallProgress(1, L"b", L"d"),
                                                     InstallProgress(0.25, L"c")}));
    // One line, not two: the line written before the subscription is lost, not queued.
    EXPECT_EQ(lines, std::vector<std::wstring>{L"строка"});
}

TEST(InstallEngineFrameTest, AProductIdThatIsNoSingleFileNameIsRefused) {
    // The refusal is "Идентификатор продукта «" plus the quoted id plus this fixed tail, so the
    // same tail is shared by every refused id.
    const std::wstring refusedTail =
        L"» не может служить именем файла: в нём недопустимы символы \\ / : * ? \" < > | и управляющие символы, он "
        L"не может быть «.» или «..», именем устройства (CON, NUL, COM1 и т. п.), оканчиваться точкой или пробелом и "
        L"быть длиннее 240 знаков.";
    // The id as the message quotes it: control characters escaped, so the log keeps one line.
    const std::pair<std::wstring, std::wstring> ids[] = {
        {L"a/../../evil", L"a/../../evil"},
        {L"Rq\\Other", L"Rq\\Other"},
        {L"..", L".."},
        {L".", L"."},
        {L"x:y", L"x:y"},
        {L"dot.", L"dot."},
        {L"space ", L"space "},
        {L"Quill\r\n--- forged", L"Quill\\u000D\\u000A--- forged"},
        // Too long for the log file's name ("Ravenquill-" + id + ".log") and then for the uninstall key.
        {std::wstring(241, L'q'), std::wstring(241, L'q')},
        {std::wstring(300, L'q'), std::wstring(300, L'q')},
    };
    // Each id must throw InstallFailedException; reaching ADD_FAILURE means the id was accepted,
    // and its UTF-8 form names the case.
    for (const auto& [id, quoted] : ids) {
        InstallManifest manifest;
        manifest.ProductId = id;
        try {
            InstallEngine::ThrowIfProductIdUnusable(manifest);
            ADD_FAILURE() << Text::ToUtf8(id);
        } catch (const InstallFailedException& e) {
            EXPECT_EQ(e.Message(), L"Идентификатор продукта «" + quoted + refusedTail) << Text::ToUtf8(id);
        }
    }
    // Empty and whitespace-only ids both count as not set and get their own message, not the
    // file-name one.
    for (const std::wstring id : {L"", L"  "}) {
        InstallManifest manifest;
        manifest.ProductId = id;
        try {
            InstallEngine::ThrowIfProductIdUnusable(manifest);
            ADD_FAILURE() << "blank";
        } catch (const InstallFailedException& e) {
            EXPECT_EQ(e.Message(), L"В манифесте не задан идентификатор продукта.");
        }
    }
    // 240 characters is the longest accepted id: 241 is refused above, so the limit is inclusive.
    for (const std::wstring& id : {std::wstring(L"RavenQuill.Desktop"), std::wstring(240, L'q')}) {
        InstallManifest usable;
        usable.ProductId = id;
        EXPECT_NO_THROW(InstallEngine::ThrowIfProductIdUnusable(usable)) << id.size();
    }
}

TEST(InstallEngineFrameTest, SizesUseTheUserDecimalSeparatorAndRoundTiesAwayFromZero) {
    // Fixes the decimal separator to a comma and the minus sign to '-' for this test's scope, so
    // the expected text does not follow the machine's locale.
    ScopedNumberFormat comma(NumberFormat{L",", L"-"});
    struct Case {
        std::int64_t bytes;
        const wchar_t* text;
    };
    // Units step by 1024 and the unit is picked before rounding to two places, ties away from
    // zero: 1152/1024 = 1.125 gives 1,13; 1048575/1024 ≈ 1023.999 gives 1024 КБ, not 1 МБ;
    // 5000000000/1024³ ≈ 4.657 gives 4,66; 1024⁴ bytes give 1024 ГБ, so ГБ is the largest unit.
    // Whole values drop their fraction, and negatives stay in bytes with the sign.
    const Case cases[] = {
        {0, L"0 Б"},
        {-5, L"-5 Б"},
        {1023, L"1023 Б"},
        {1024, L"1 КБ"},
        {1152, L"1,13 КБ"},
        {1536, L"1,5 КБ"},
        {1048575, L"1024 КБ"},
        {1048576, L"1 МБ"},
        {5000000000, L"4,66 ГБ"},
        {1099511627776, L"1024 ГБ"},
    };
    // The byte count is printed to tell which case failed.
    for (const Case& c : cases) EXPECT_EQ(InstallEngine::FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(InstallEngineFrameTest, SharingAndLockViolationsAndDeniedAccessCountAsLocks) {
    struct Case {
        std::exception_ptr failure;
        bool lock;
    };
    // A failure counts as a lock by its type and its code: 0x80070020's low word is 0x20, that is
    // 32, and counts, yet a PlatformException carrying 32 does not, and neither does an
    // IOException with another code.
    const Case cases[] = {
        {std::make_exception_ptr(SharingViolationException(L"shared", SharingViolationCode)), true},
        {std::make_exception_ptr(IOException(L"locked region", LockViolationCode)), true},
        // A code in its HRESULT form counts by its low word.
        {std::make_exception_ptr(IOException(L"shared, as HRESULT", 0x80070020)), true},
        {std::make_exception_ptr(UnauthorizedAccessException(L"denied")), true},
        {std::make_exception_ptr(IOException(L"disk full", 112)), false},
        {std::make_exception_ptr(FileNotFoundException(L"gone", 2)), false},
        {std::make_exception_ptr(OperationCanceledException()), false},
        {std::make_exception_ptr(PlatformException(L"other", 32)), false},
    };
    // MessageOf prints the failure's text so a wrong case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(InstallEngine::IsLockViolation(c.failure), c.lock) << MessageOf(c.failure);
    // The locked file is named by its file name alone, and the exception's own message follows
    // after one space.
    EXPECT_EQ(
        InstallEngine::DescribeLockedFile(
            L"C:\\App\\bin\\app.exe", std::make_exception_ptr(IOException(L"Процесс не может получить доступ.", 32))),
        L"Файл «app.exe» занят другим приложением. Процесс не может получить доступ.");
}

}  // namespace
}  // namespace Ravenquill::Core

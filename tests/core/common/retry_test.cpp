/*
 * Drives TryAgain with counting lambdas and a wait callback that records each pause instead of
 * sleeping. Because the pauses differ in length, the recorded prefix of Pauses, together with the
 * attempt count and the worth-another answers, shows exactly where the loop stopped. TryRepeatedly
 * is checked with zero-length pauses for the value it returns, whether that is an optional or a
 * pointer.
 */
#include "core/common/retry.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace Ravenquill {
namespace {

using std::chrono::milliseconds;

// Three pauses of different lengths: which were waited shows where the loop stopped.
constexpr std::array<milliseconds, 3> Pauses{milliseconds(0), milliseconds(50), milliseconds(200)};

TEST(RetryTest, StopsAtTheFirstSuccessAFailureNotWorthAnotherOrTheLastPause) {
    struct Case {
        const char* name;
        int failures;         // attempts that fail before one succeeds
        int worthAnotherFor;  // failed attempts after which another is worth making
        bool succeeded;
        int attempts;
    };
    // In "succeeds on the last attempt", attempts 1 to 3 fail, each followed by one pause, and
    // attempt 4 succeeds; with nine failures the fourth attempt fails as well, no pause is left,
    // and the result is false.
    const Case cases[] = {
        {"first attempt succeeds", 0, 9, true, 1},           {"succeeds after two failures", 2, 9, true, 3},
        {"succeeds on the last attempt", 3, 9, true, 4},     {"fails on every attempt", 9, 9, false, 4},
        {"first failure not worth another", 9, 0, false, 1}, {"second failure not worth another", 9, 1, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        int asked = 0;
        std::vector<milliseconds> waited;
        const auto attempt = [&] { return ++attempts > c.failures; };
        // The first attempt is made here, before TryAgain is entered, and only its result is
        // passed in; the same lambda is what TryAgain repeats.
        const bool succeeded = TryAgain(
            attempt(), Pauses, attempt,
            [&] {
                // asked counts the answers given so far, so this checks that exactly one question
                // follows each failed attempt.
                EXPECT_EQ(asked, attempts - 1) << "asked once after each failed attempt";
                return asked++ < c.worthAnotherFor;
            },
            [&](milliseconds pause) { waited.push_back(pause); });
        EXPECT_EQ(succeeded, c.succeeded);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(waited, std::vector<milliseconds>(Pauses.begin(), Pauses.begin() + (c.attempts - 1)))
            << "one pause before each further attempt, in order";
    }
}

// The answer is the last attempt's, whatever it converts from: a handle, an optional.
TEST(RetryTest, AnswersTheLastAttemptsResult) {
    int attempts = 0;
    const std::optional<int> found = TryRepeatedly(
        EvenPauses<4>(milliseconds(0)),
        [&]() -> std::optional<int> {
            if (++attempts < 3) return std::nullopt;
            // The third attempt returns 30, the first engaged optional, and that becomes the
            // answer.
            return attempts * 10;
        },
        [] { return true; });
    EXPECT_EQ(found, 30);

    attempts = 0;
    const int* none = TryRepeatedly(
        EvenPauses<2>(milliseconds(0)),
        [&]() -> const int* {
            ++attempts;
            return nullptr;
        },
        [] { return true; });
    EXPECT_EQ(none, nullptr);
    // EvenPauses<2> gives two pauses, so all three attempts run and the final nullptr is returned.
    EXPECT_EQ(attempts, 3) << "one more attempt than pauses";
}

TEST(RetryTest, EvenPausesAreAllOfTheGivenLength) {
    constexpr auto pauses = EvenPauses<24>(milliseconds(200));
    static_assert(pauses.size() == 24);
    for (const milliseconds pause : pauses) EXPECT_EQ(pause, milliseconds(200));
}

}  // namespace
}  // namespace Ravenquill

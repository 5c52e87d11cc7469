/*
 * Checks which exceptions count as best-effort failures and how TryBestEffort treats each.
 * IsBestEffortFailure is held to a table of thrown exceptions. TryBestEffort is shown to answer
 * true when the step finishes and false when a failure is absorbed, and to rethrow anything its
 * predicate rejects. It also takes an optional predicate and an optional handler that sees the
 * absorbed exception.
 */
#include "core/common/best_effort.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/common/errors.h"

namespace Ravenquill {
namespace {

// Only the input/output family, end of stream and access refusal are expected to be absorbed;
// platform errors, security, argument and data faults, cancellation and plain standard library
// exceptions must propagate.
TEST(BestEffortTest, OnlyInputOutputAndAccessFailuresAreAbsorbed) {
    struct Case {
        const char* kind;
        std::function<void()> fail;
        bool absorbed;
    };
    const Case cases[] = {
        {"IOException", [] { throw IOException(L"x", 5); }, true},
        {"FileNotFoundException", [] { throw FileNotFoundException(L"x", 2); }, true},
        {"SharingViolationException", [] { throw SharingViolationException(L"x", 32); }, true},
        {"EndOfStreamException", [] { throw EndOfStreamException(); }, true},
        {"UnauthorizedAccessException", [] { throw UnauthorizedAccessException(L"x"); }, true},
        {"PlatformException", [] { throw PlatformException(L"x", 87); }, false},
        {"SecurityException", [] { throw SecurityException(L"x"); }, false},
        {"ArgumentException", [] { throw ArgumentException(L"x"); }, false},
        {"OperationCanceledException", [] { throw OperationCanceledException(); }, false},
        {"InstallFailedException", [] { throw Core::InstallFailedException(L"x"); }, false},
        {"InvalidDataException", [] { throw InvalidDataException(L"x"); }, false},
        {"InvalidOperationException", [] { throw InvalidOperationException(L"x"); }, false},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, false},
        {"std::runtime_error", [] { throw std::runtime_error("x"); }, false},
    };
    // Each case is caught as std::exception, so IsBestEffortFailure judges the exception through
    // its base class, as it would at a real catch site.
    for (const Case& c : cases) {
        try {
            c.fail();
        } catch (const std::exception& e) {
            EXPECT_EQ(IsBestEffortFailure(e), c.absorbed) << c.kind;
        }
    }
}

TEST(BestEffortTest, AStepThatFailsSoIsLeftUndoneAndAnyOtherFailureEndsTheOperation) {
    EXPECT_TRUE(TryBestEffort([] {}));
    EXPECT_FALSE(TryBestEffort([] { throw IOException(L"disk"); }));
    EXPECT_THROW(TryBestEffort([] { throw OperationCanceledException(); }), OperationCanceledException);
    EXPECT_THROW(TryBestEffort([] { throw PlatformException(L"registry", 5); }), PlatformException);
    // A caller's predicate widens what is absorbed: the same PlatformException that propagated
    // under the default rule now yields false.
    const auto platformRefusal = [](const std::exception& e) {
        return dynamic_cast<const PlatformException*>(&e) != nullptr;
    };
    EXPECT_FALSE(TryBestEffort([] { throw PlatformException(L"registry", 5); }, platformRefusal));

    std::wstring absorbed;
    // The handler receives the absorbed exception before TryBestEffort answers false, so MessageOf
    // can keep its text for the check below.
    const auto keep = [&](const std::exception& e) { absorbed = MessageOf(e); };
    EXPECT_FALSE(TryBestEffort([] { throw UnauthorizedAccessException(L"denied"); }, IsBestEffortFailure, keep));
    EXPECT_EQ(absorbed, L"denied");
    // The handler may turn the failure into one that ends the operation.
    EXPECT_THROW(TryBestEffort([] { throw IOException(L"disk"); }, IsBestEffortFailure,
                               [](const std::exception&) { throw InvalidDataException(L"stop"); }),
                 InvalidDataException);
}

}  // namespace
}  // namespace Ravenquill

#include "core/common/undo_on_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Ravenquill {
namespace {

TEST(UndoOnFailureTest, UndoesOnlyWhenTheScopeIsLeftByAFailure) {
    int undone = 0;
    {
        UndoOnFailure undo([&]() noexcept { ++undone; });
    }
    EXPECT_EQ(undone, 0);
    EXPECT_THROW(
        {
            UndoOnFailure undo([&]() noexcept { ++undone; });
            throw std::runtime_error("step");
        },
        std::runtime_error);
    EXPECT_EQ(undone, 1);
}

// A scope that starts and ends inside the clean-up of an earlier failure ends without one of its own.
TEST(UndoOnFailureTest, AScopeEndedNormallyDuringAnotherFailuresUnwindingIsNotUndone) {
    int undone = 0;
    struct Cleanup {
        int& undone;
        ~Cleanup() {
            UndoOnFailure undo([this]() noexcept { ++undone; });
        }
    };
    try {
        Cleanup cleanup{undone};
        throw std::runtime_error("earlier");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(undone, 0);
}

}  // namespace
}  // namespace Ravenquill

#pragma once
// Undoes a step's half-done work when the scope is left by an exception, and only then: the
// clean-up-then-rethrow block, written once where the work begins. The undo runs while the
// failure unwinds, so it must not throw (a clean-up that may fail wraps itself in
// RunIgnoringFailure); the failure that left the scope is the one that goes on.
#include <exception>
#include <type_traits>
#include <utility>

namespace Ravenquill {

template <class Undo>
class [[nodiscard]] UndoOnFailure {
    static_assert(std::is_nothrow_invocable_v<Undo&>, "an undo runs while a failure unwinds: declare it noexcept");

public:
    explicit UndoOnFailure(Undo undo) noexcept(std::is_nothrow_move_constructible_v<Undo>) : undo_(std::move(undo)) {}
    ~UndoOnFailure() {
        if (std::uncaught_exceptions() > exceptions_) undo_();
    }
    UndoOnFailure(const UndoOnFailure&) = delete;
    UndoOnFailure& operator=(const UndoOnFailure&) = delete;

private:
    Undo undo_;
    int exceptions_ = std::uncaught_exceptions();
};

}  // namespace Ravenquill

#pragma once
// Trying an operation again after a failure that passes: a file the system still holds for a moment
// after its process has ended, a name another run took meanwhile, a graphics device coming back. The
// caller gives the pauses (one before each further attempt, so one attempt more than pauses) and
// which failures are worth another attempt; the loop stops at the first success, at a failure not
// worth another, or when no pause is left. What a last failure means (an exception, a false) stays
// the caller's.
//
//     constexpr auto InUsePauses = EvenPauses<24>(std::chrono::milliseconds(200));  // 25 tries
//     const bool removed = TryRepeatedly(InUsePauses, [&] { return RemoveDirectoryW(path) != FALSE; },
//                                        [] { return InUse(GetLastError()); });
#include <array>
#include <chrono>
#include <cstddef>
#include <span>
#include <thread>
#include <utility>

namespace Ravenquill {

// `Count` pauses of one length: an operation tried Count + 1 times, `pause` apart.
template <std::size_t Count>
constexpr std::array<std::chrono::milliseconds, Count> EvenPauses(std::chrono::milliseconds pause) {
    std::array<std::chrono::milliseconds, Count> pauses{};
    pauses.fill(pause);
    return pauses;
}

// Waits on the calling thread; a pause of zero returns at once.
inline void PauseThisThread(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

// After a first attempt that gave `result` (converting to false when it failed): while the last
// attempt failed, `worthAnother()` holds and a pause is left, `pause` is given the next pause and
// `again()` is the next attempt. `worthAnother` is asked right after the failed attempt, nothing
// run in between, so that it may read the failure's error code (as may the caller after the last).
// The last attempt's result.
template <class Result, class Again, class WorthAnother, class Pause>
Result TryAgain(Result result, std::span<const std::chrono::milliseconds> pauses, Again&& again,
                WorthAnother&& worthAnother, Pause&& pause) {
    for (const std::chrono::milliseconds wait : pauses) {
        if (result || !worthAnother()) break;
        pause(wait);
        result = again();
    }
    return result;
}

template <class Result, class Again, class WorthAnother>
Result TryAgain(Result result, std::span<const std::chrono::milliseconds> pauses, Again&& again,
                WorthAnother&& worthAnother) {
    return TryAgain(std::move(result), pauses, again, worthAnother, PauseThisThread);
}

// `attempt` tried once and then again as TryAgain tries, pausing the calling thread.
template <class Attempt, class WorthAnother>
auto TryRepeatedly(std::span<const std::chrono::milliseconds> pauses, Attempt&& attempt, WorthAnother&& worthAnother) {
    return TryAgain(attempt(), pauses, attempt, worthAnother);
}

}  // namespace Ravenquill

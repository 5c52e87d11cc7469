#include "async.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>

#include "async_platform.h"
#include "undo_on_failure.h"

namespace Ravenquill {
namespace {

// Work queued and not yet ended. An atomic has nothing to destroy at the process's end, so work
// that outlives a static destructor's turn still counts safely.
std::atomic<std::int64_t> queuedWork{0};

}  // namespace

void QueueOnThreadPool(std::function<void()> work) {
    queuedWork.fetch_add(1);
    const UndoOnFailure uncount([]() noexcept { queuedWork.fetch_sub(1); });
    Detail::SubmitToThreadPool([work = std::move(work)]() mutable {
        // The work and what it holds are gone before it stops counting.
        std::exchange(work, nullptr)();
        queuedWork.fetch_sub(1);
    });
}

bool WaitForQueuedWork(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (queuedWork.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Ravenquill

#pragma once
// "...Async" operations return std::future and run on the system thread pool (Windows) or on a
// detached thread (native build). Callers that must block wait on the future.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace Ravenquill {

// Runs the work on the thread pool. The work must not throw (RunAsync wraps it).
void QueueOnThreadPool(std::function<void()> work);

// Waits until every work queued so far has ended and what it held is destroyed, or until the
// timeout has passed: true when none is left. For a mode that ends the process right after, so that
// nothing of its work is cut off half done.
bool WaitForQueuedWork(std::chrono::milliseconds timeout);

template <class F>
auto RunAsync(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto future = task->get_future();
    QueueOnThreadPool([task] { (*task)(); });
    return future;
}

}  // namespace Ravenquill

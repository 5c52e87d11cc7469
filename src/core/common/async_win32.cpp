/*
 * Windows build: work is moved to the heap and handed to a system thread-pool callback, which runs
 * it and then frees it.
 */
#include <windows.h>

#include <memory>

#include "async_platform.h"
#include "win32_error.h"

namespace Ravenquill::Detail {
namespace {

void CALLBACK RunWork(PTP_CALLBACK_INSTANCE, void* context) {
    // The callback takes ownership, so the function is destroyed even if it throws.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(context));
    (*work)();
}

}  // namespace

void SubmitToThreadPool(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    if (!TrySubmitThreadpoolCallback(RunWork, owned.get(), nullptr))
        ThrowLastWin32ProcessError(L"TrySubmitThreadpoolCallback");
    // Released only after a successful submission; on failure owned still frees it.
    owned.release();  // the callback owns it now
}

}  // namespace Ravenquill::Detail

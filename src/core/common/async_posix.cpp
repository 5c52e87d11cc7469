/*
 * Native build: each work item runs on its own detached thread.
 */
#include <thread>

#include "async_platform.h"

namespace Ravenquill::Detail {

void SubmitToThreadPool(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace Ravenquill::Detail

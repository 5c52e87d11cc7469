#pragma once
// What each build's part of the asynchronous layer gives the portable part.
#include <functional>

namespace Ravenquill::Detail {

// Runs the work on the system thread pool (Windows) or a detached thread (native build). The work
// must not throw.
void SubmitToThreadPool(std::function<void()> work);

}  // namespace Ravenquill::Detail

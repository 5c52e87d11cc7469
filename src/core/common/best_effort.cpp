/*
 * Decides by the failure's dynamic type, so subclasses such as FileNotFoundException also count.
 */
#include "best_effort.h"

#include "errors.h"

namespace Ravenquill {

bool IsBestEffortFailure(const std::exception& failure) noexcept {
    return dynamic_cast<const IOException*>(&failure) != nullptr ||
           dynamic_cast<const UnauthorizedAccessException*>(&failure) != nullptr;
}

}  // namespace Ravenquill

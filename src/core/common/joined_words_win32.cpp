/*
 * Reads when a process was created, through GetProcessTimes.
 */
#include "joined_words_win32.h"

namespace Ravenquill {

std::optional<std::uint64_t> ProcessCreationTicks(HANDLE process) noexcept {
    FILETIME created{}, exited{}, kernel{}, user{};
    // The exit, kernel and user times must be passed, but they are discarded.
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return Ticks(created);
}

}  // namespace Ravenquill

#pragma once
// The 64-bit values Windows hands back as two 32-bit halves, joined: file sizes and indexes,
// FILETIME ticks, and among those the creation time of a process, which tells it apart from a
// later process that was given its id. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <optional>

namespace Ravenquill {

constexpr std::uint64_t JoinWords(DWORD high, DWORD low) noexcept {
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// A FILETIME as one count of 100-ns ticks.
constexpr std::uint64_t Ticks(const FILETIME& time) noexcept {
    return JoinWords(time.dwHighDateTime, time.dwLowDateTime);
}

// When the process was created, in FILETIME ticks; none when the system cannot tell (the last
// error says why).
std::optional<std::uint64_t> ProcessCreationTicks(HANDLE process) noexcept;

}  // namespace Ravenquill

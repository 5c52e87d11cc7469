/*
 * Reads the clock as UTC and local FILETIME, returning the local ticks since year 1 and the offset
 * in minutes.
 */
#include <windows.h>

#include "core/common/joined_words_win32.h"
#include "core/model/local_time.h"

namespace Ravenquill::Core::Detail {
namespace {

std::int64_t ToInt64(const FILETIME& time) { return static_cast<std::int64_t>(Ticks(time)); }

}  // namespace

LocalNow CurrentLocalTime() {
    constexpr std::int64_t Ticks1601 = 504'911'232'000'000'000;
    FILETIME utc{};
    GetSystemTimeAsFileTime(&utc);
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    const std::int64_t offsetTicks = ToInt64(local) - ToInt64(utc);
    // Ticks1601 is four 400-year cycles of 146,097 days. A failed local conversion gives offset 0.
    return {Ticks1601 + ToInt64(local), static_cast<std::int32_t>(offsetTicks / 600'000'000)};
}

}  // namespace Ravenquill::Core::Detail

#pragma once
// Names no earlier run can have left: hex digits from the system's random source.
#include <cstddef>
#include <string>

namespace Ravenquill {

std::wstring RandomHexDigits(std::size_t count);

}  // namespace Ravenquill

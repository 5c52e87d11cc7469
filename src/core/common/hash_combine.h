#pragma once
// A record's hash made of its fields' hashes: each folded into the running one by the golden-ratio
// mix, so that equal fields in another order make another hash.
#include <cstddef>

namespace Ravenquill {

constexpr std::size_t CombineHash(std::size_t seed, std::size_t value) noexcept {
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

}  // namespace Ravenquill

#include "random_name.h"

#include <random>

namespace Ravenquill {

std::wstring RandomHexDigits(std::size_t count) {
    std::random_device random;
    static constexpr wchar_t Digits[] = L"0123456789abcdef";
    std::wstring digits;
    for (std::size_t i = 0; i < count; ++i) digits += Digits[random() % 16];
    return digits;
}

}  // namespace Ravenquill

/*
 * Builds random lowercase hexadecimal text, one digit for each draw from std::random_device.
 */
#include "random_name.h"

#include <random>

#include "text.h"

namespace Ravenquill {

std::wstring RandomHexDigits(std::size_t count) {
    std::random_device random;
    std::wstring digits;
    // The % 16 keeps one digit's worth, 0 to 15, from each draw. A count of zero gives an empty
    // string.
    for (std::size_t i = 0; i < count; ++i) digits += Text::HexDigit(random() % 16, Text::HexLetters::Lower);
    return digits;
}

}  // namespace Ravenquill

/*
 * Escapes a path's bytes for one line of text. Each byte from 0x20 to 0x7E is kept, except '\'.
 * Any other byte becomes "\x" and two hex digits: a tab, 0x09, gives "\x09". Escaping '\' too
 * keeps the escaped text unambiguous.
 */
#include "fs_path.h"

#include "core/common/text.h"

namespace Ravenquill::Tools {

std::string PrintableBytes(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += static_cast<char>(Text::HexDigit(byte >> 4u));
            out += static_cast<char>(Text::HexDigit(byte));
        }
    }
    return out;
}

}  // namespace Ravenquill::Tools

#include "fs_path.h"

#include "core/common/text.h"

namespace Ravenquill::Tools {

std::filesystem::path ToFsPath(const std::wstring& path) {
    if constexpr (sizeof(wchar_t) == 2) {
        return std::filesystem::path(path);
    } else {
        return std::filesystem::path(Text::ToUtf8(path));
    }
}

std::wstring FromFsPath(const std::filesystem::path& path) {
    if constexpr (sizeof(wchar_t) == 2) {
        return path.wstring();
    } else {
        return Text::FromUtf8(path.string());
    }
}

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

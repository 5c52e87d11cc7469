/*
 * Converts between UTF-8 bytes and UTF-16 units held in std::wstring, and maps case, trims, splits
 * and formats numbers over that text. Decoding checks each UTF-8 sequence by narrowing the range
 * allowed for its second byte, then passes the code point to AppendUtf16. Encoding joins surrogate
 * pairs and passes each scalar to AppendUtf8. Case mapping handles ASCII inline and
 * binary-searches the Detail tables for everything else, and every ignore-case comparison builds
 * on ToUpper.
 */
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "case_table.h"

namespace Ravenquill::Text {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// Takes a scalar up to 0x10FFFF. U+1F600 becomes 0xF600 after the subtraction, then 0xD800+0x3D
// and 0xDC00+0x200, the pair D83D DE00.
void AppendUtf16(std::wstring& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<wchar_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Callers pass only scalar values or U+FFFD, never a lone surrogate. U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// lower_bound needs each table sorted by From in ascending order. Units above 0xFFFF, possible
// where wchar_t is 32 bits, come back unchanged, as do units without an entry.
wchar_t Map(wchar_t c, const Detail::CasePair* table, std::size_t count) noexcept {
    const auto unit = static_cast<std::uint32_t>(c);
    if (unit > 0xFFFF) return c;
    const auto* end = table + count;
    const auto* it =
        std::lower_bound(table, end, unit, [](const Detail::CasePair& p, std::uint32_t u) { return p.From < u; });
    return (it != end && it->From == unit) ? static_cast<wchar_t>(it->To) : c;
}

}  // namespace

std::wstring FromUtf8(std::string_view utf8) {
    std::wstring out;
    // One UTF-8 byte never yields more than one UTF-16 unit (four bytes give two), so this size is
    // an upper bound.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int need = 0;
        char32_t cp = 0;
        // The second byte's range is narrowed per lead byte to refuse overlong forms (E0, F0),
        // surrogates (ED) and values past U+10FFFF (F4). Later bytes take the full 80 to BF range
        // again.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // C0, C1, F5 to FF and continuation bytes without a lead each become one replacement.
            out.push_back(static_cast<wchar_t>(Replacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || p[j] < lo || p[j] > hi) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!ok) {
            // The maximal subpart consumed so far becomes one replacement character.
            out.push_back(static_cast<wchar_t>(Replacement));
            // j stops on the byte that failed without taking it, so that byte is read again as a
            // new lead: E2 82 41 gives U+FFFD then 'A'. A sequence cut off by the end leaves j at
            // n.
            i = j;
            continue;
        }
        AppendUtf16(out, cp);
        i = j;
    }
    return out;
}

std::string ToUtf8(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        // The mask reads each element as one UTF-16 unit where wchar_t is wider.
        const auto u = static_cast<std::uint32_t>(utf16[i]) & 0xFFFF;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size()) {
            const auto v = static_cast<std::uint32_t>(utf16[i + 1]) & 0xFFFF;
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate not followed by a low one, including one at the very end, and any lone
        // low surrogate are replaced.
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : u);
    }
    return out;
}

wchar_t ToUpper(wchar_t c) noexcept {
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    return Map(c, Detail::UpperPairs, Detail::UpperPairsCount);
}

wchar_t ToLower(wchar_t c) noexcept {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return Map(c, Detail::LowerPairs, Detail::LowerPairsCount);
}

std::wstring ToUpper(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = ToUpper(c);
    return out;
}

std::wstring ToLower(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = ToLower(c);
    return out;
}

int CompareIgnoreCase(std::wstring_view a, std::wstring_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<std::uint32_t>(ToUpper(a[i]));
        const auto y = static_cast<std::uint32_t>(ToUpper(b[i]));
        // Units compare as unsigned values after upper-casing, so the order is ordinal, not
        // cultural.
        if (x != y) return x < y ? -1 : 1;
    }
    // A shorter text that is a prefix of the other sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) noexcept {
    // The size test first skips the loop for texts that cannot match; a one-to-one mapping never
    // changes length.
    return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

bool StartsWithIgnoreCase(std::wstring_view s, std::wstring_view prefix) noexcept {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::wstring_view s, std::wstring_view suffix) noexcept {
    return s.size() >= suffix.size() && EqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

bool IsWhiteSpace(wchar_t c) noexcept {
    switch (static_cast<std::uint32_t>(c)) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // U+2000 to U+200A are kept as one range rather than eleven cases.
            return static_cast<std::uint32_t>(c) >= 0x2000 && static_cast<std::uint32_t>(c) <= 0x200A;
    }
}

std::wstring_view TrimStart(std::wstring_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size() && IsWhiteSpace(s[i])) ++i;
    // The result is a view into s, so it must not outlive the text s refers to.
    return s.substr(i);
}

std::wstring_view TrimEnd(std::wstring_view s) noexcept {
    std::size_t n = s.size();
    while (n > 0 && IsWhiteSpace(s[n - 1])) --n;
    return s.substr(0, n);
}

std::wstring_view Trim(std::wstring_view s) noexcept { return TrimEnd(TrimStart(s)); }

bool IsNullOrWhiteSpace(std::wstring_view s) noexcept { return Trim(s).empty(); }

bool IsWellFormedUtf16(std::wstring_view s) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(s[i]);
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == s.size()) return false;
            const auto next = static_cast<std::uint32_t>(s[i + 1]);
            if (next < 0xDC00 || next > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

std::wstring EscapeControls(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (const wchar_t c : s) {
        const auto unit = static_cast<std::uint32_t>(c) & 0xFFFF;
        if (unit >= 0x20 && (unit < 0x7F || unit > 0x9F)) {
            out += c;
            continue;
        }
        out += L"\\u" + PaddedHexadecimal(unit, 4);
    }
    return out;
}

std::vector<std::wstring> Split(std::wstring_view s, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        if (at == std::wstring_view::npos) {
            // The last piece is whatever follows the last separator. "a,,b" gives "a", "", "b", a
            // trailing separator adds an empty piece, and an empty text gives one empty piece.
            pieces.emplace_back(s.substr(start));
            return pieces;
        }
        pieces.emplace_back(s.substr(start, at - start));
        start = at + 1;
    }
}

std::wstring Decimal(unsigned long long value) {
    // Twenty places hold the largest value, 18446744073709551615. The do-while writes one digit
    // even for zero.
    wchar_t digits[20];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::wstring(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits));
}

// 0ULL minus the value wraps to its magnitude: -9223372036854775808 gives 9223372036854775808,
// which the unsigned overload can write.
std::wstring Decimal(long long value) {
    // The magnitude of the most negative value does not fit its own type.
    if (value < 0) return L"-" + Decimal(0ULL - static_cast<unsigned long long>(value));
    return Decimal(static_cast<unsigned long long>(value));
}

std::wstring PaddedDecimal(long long value, std::size_t width) {
    std::wstring digits = Decimal(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
    return digits;
}

std::wstring Hexadecimal(unsigned long long value) {
    wchar_t digits[16];
    std::size_t n = 0;
    do {
        digits[n++] = HexDigit(static_cast<unsigned>(value % 16));
        value /= 16;
    } while (value != 0);
    return std::wstring(std::make_reverse_iterator(digits + n), std::make_reverse_iterator(digits));
}

std::wstring PaddedHexadecimal(unsigned long long value, std::size_t width, HexLetters letters) {
    std::wstring text(width, L'0');
    // Digits fill from the right. The loop stops once value is zero, the rest being already '0',
    // or once width places are used, dropping higher digits: (0x12345, 4) gives "2345", and width
    // 0 gives an empty text.
    for (std::size_t i = width; i-- > 0 && value != 0; value >>= 4)
        text[i] = HexDigit(static_cast<unsigned>(value & 0xF), letters);
    return text;
}

}  // namespace Ravenquill::Text

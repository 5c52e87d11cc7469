/*
 * Checks the Text helpers: converting between UTF-8 and UTF-16 and how ill-formed input becomes
 * U+FFFD, surrogate pairing, case mapping and case-blind comparison beyond ASCII, the Unicode
 * white-space set, splitting, escaping controls, and writing numbers in decimal or hexadecimal
 * with or without zero padding. Expected values are fixed literals, except where the number checks
 * compare with std::to_wstring.
 */
#include "core/common/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace Ravenquill::Text {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    // The units need 1, 2, 2 and 3 UTF-8 bytes, and the last two units form one surrogate pair
    // that needs 4, for 12 bytes in all.
    const std::wstring text = {L'A', 0x00E9, 0x0416, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(ToUtf8(text), "A\xC3\xA9\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(Utf8, IllFormedInputBecomesReplacementCharacters) {
    struct Case {
        std::string input;
        std::wstring expected;
    } cases[] = {
        {"\x80", {0xFFFD}},              // lone continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},  // overlong form
        {"\xE2\x82", {0xFFFD}},          // truncated sequence: one maximal subpart
        {"\xE2\x82"
         "A",
         {0xFFFD, L'A'}},                                        // the next byte is not swallowed
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // beyond U+10FFFF
        {"\xFF", {0xFFFD}},
    };
    // Each row counts replacement characters: a truncated sequence gives one for its whole prefix
    // and leaves the following byte alone, while the overlong form, the encoded surrogate and the
    // value past the top give one per byte. The message prints the size because the raw bytes
    // would not print readably.
    for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.input), c.expected) << c.input.size();
}

TEST(Utf8, UnpairedSurrogatesBecomeReplacementCharacters) {
    // An unpaired high surrogate becomes the three-byte replacement character, and the unit after
    // it is still written; a lone low surrogate is replaced the same way.
    EXPECT_EQ(ToUtf8(std::wstring{0xD800, L'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUtf8(std::wstring{0xDC00}), "\xEF\xBF\xBD");
}

TEST(Utf16, WellFormedMeansEverySurrogatePaired) {
    const std::pair<std::wstring, bool> cases[] = {
        {L"", true},
        {L"plain \u0436", true},
        {std::wstring{0xD83D, 0xDE00}, true},
        {std::wstring{L'a', 0xD800}, false},
        {std::wstring{0xD800, L'a'}, false},
        {std::wstring{0xDC00, 0xD800}, false},
        {std::wstring{0xD800, 0xDC00, 0xDC00}, false},
    };
    // A high surrogate at the end, a high surrogate before a non-surrogate, a low before a high,
    // and an extra low after a pair are all ill-formed.
    for (const auto& [text, expected] : cases) EXPECT_EQ(IsWellFormedUtf16(text), expected) << text.size();
}

TEST(CaseMapping, CoversLatinGreekAndCyrillic) {
    EXPECT_EQ(ToUpper(L"abc\u00e9\u0101\u03b1\u0436\u0451"), L"ABC\u00c9\u0100\u0391\u0416\u0401");
    EXPECT_EQ(ToLower(L"ABC\u00c9\u0100\u0391\u0416\u0401"), L"abc\u00e9\u0101\u03b1\u0436\u0451");
    // The one-unit ToUpper maps one unit to one, so a letter whose upper case needs more than one
    // unit comes back unchanged.
    EXPECT_EQ(ToUpper(L'\u00df'), L'\u00df');  // no one-unit upper case
    EXPECT_TRUE(EqualsIgnoreCase(L"Программа", L"ПРОГРАММА"));
    EXPECT_FALSE(EqualsIgnoreCase(L"abc", L"abd"));
    EXPECT_TRUE(StartsWithIgnoreCase(L"Docs\\Readme.txt", L"DOCS\\"));
    EXPECT_TRUE(EndsWithIgnoreCase(L"app.LNK", L".lnk"));
    EXPECT_LT(CompareIgnoreCase(L"a", L"B"), 0);
}

TEST(WhiteSpace, IsTheUnicodeSet) {
    for (wchar_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                      0x205F, 0x3000})
        EXPECT_TRUE(IsWhiteSpace(c)) << static_cast<int>(c);
    // Backspace, zero-width space and the byte order mark are not white space, even though they
    // print as nothing.
    for (wchar_t c : {0x08, 0x200B, 0xFEFF, 0x0041}) EXPECT_FALSE(IsWhiteSpace(c)) << static_cast<int>(c);
    // Trim removes the full set from both ends, the ideographic and no-break spaces included, and
    // keeps the inner space.
    EXPECT_EQ(Trim(L"\u3000 \tx y\u00a0\r\n"), L"x y");
    EXPECT_TRUE(IsNullOrWhiteSpace(L" \u2003 "));
}

TEST(Split, KeepsEmptyPieces) {
    EXPECT_EQ(Split(L"a,,b,", L','), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
    // An empty text splits into one empty piece, not into none.
    EXPECT_EQ(Split(L"", L','), (std::vector<std::wstring>{L""}));
}

TEST(EscapeControls, WritesEachControlCharacterAsItsCode) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Quill.Tool", L"Quill.Tool"},
        {L"a\r\nb\tc", L"a\\u000D\\u000Ab\\u0009c"},
        {std::wstring(L"\0\x1B[2J", 5), L"\\u0000\\u001B[2J"},
        {L"\x7F\x9F\xA0\u0412\x1F ", L"\\u007F\\u009F\xA0\u0412\\u001F "},
        {L"", L""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeControls(text), escaped) << ToUtf8(escaped);
}

TEST(TextTest, NumbersAreWrittenAsToWstringWritesThem) {
    EXPECT_EQ(Text::Decimal(0), L"0");
    EXPECT_EQ(Text::Decimal(7), L"7");
    EXPECT_EQ(Text::Decimal(-42), L"-42");
    EXPECT_EQ(Text::Decimal(std::size_t{1234567890}), L"1234567890");
    // At the limits of long long and unsigned long long, the result is compared with
    // std::to_wstring rather than with literals.
    for (const long long value : {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), -1LL})
        EXPECT_EQ(Text::Decimal(value), std::to_wstring(value));
    EXPECT_EQ(Text::Decimal(std::numeric_limits<unsigned long long>::max()),
              std::to_wstring(std::numeric_limits<unsigned long long>::max()));
    EXPECT_EQ(Text::Hexadecimal(0), L"0");
    EXPECT_EQ(Text::Hexadecimal(0x1F2E), L"1F2E");
    // Hexadecimal writes upper-case digits with no prefix and no leading zeros.
    EXPECT_EQ(Text::Hexadecimal(~0ULL), L"FFFFFFFFFFFFFFFF");
}

// Zeros go before the digits up to the width; hexadecimal keeps exactly the width's lowest digits,
// so a wider value loses its top ones (an HRESULT, a hash, a byte, a UTF-16 unit).
TEST(TextTest, PaddedNumbersFillTheirWidthWithZeros) {
    const struct {
        long long value;
        std::size_t width;
        std::wstring_view text;
    } decimals[] = {
        {7, 2, L"07"}, {0, 4, L"0000"}, {2024, 2, L"2024"}, {987, 4, L"0987"}, {12345, 0, L"12345"},
    };
    // PaddedDecimal never cuts digits: 2024 at width 2 stays whole, and width 0 adds nothing.
    for (const auto& c : decimals) EXPECT_EQ(Text::PaddedDecimal(c.value, c.width), c.text) << c.value;
    const struct {
        unsigned long long value;
        std::size_t width;
        Text::HexLetters letters;
        std::wstring_view text;
    } hexadecimals[] = {
        {0x2A, 4, Text::HexLetters::Upper, L"002A"},       {0, 2, Text::HexLetters::Lower, L"00"},
        {0xAB, 2, Text::HexLetters::Lower, L"ab"},         {0x80070005, 8, Text::HexLetters::Upper, L"80070005"},
        {0x1234ABCD, 4, Text::HexLetters::Upper, L"ABCD"}, {~0ULL, 16, Text::HexLetters::Upper, L"FFFFFFFFFFFFFFFF"},
    };
    // PaddedHexadecimal keeps only the lowest width digits, so 0x1234ABCD at width 4 gives "ABCD"
    // and drops the top four.
    for (const auto& c : hexadecimals)
        EXPECT_EQ(Text::PaddedHexadecimal(c.value, c.width, c.letters), c.text) << c.value;
    // HexDigit uses only the low four bits, so 0x1F gives 'F', and it writes upper case unless
    // Lower is asked for.
    EXPECT_EQ(Text::HexDigit(0x1F), L'F');
    EXPECT_EQ(Text::HexDigit(10, Text::HexLetters::Lower), L'a');
}

}  // namespace
}  // namespace Ravenquill::Text

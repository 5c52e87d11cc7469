// The nearest binary number to a decimal, against the standard library's reading and against the
// exact halfway points between neighbouring numbers, where only exact arithmetic decides.
#include "core/common/exact_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace Ravenquill {
namespace {

// Reference reading: builds the text digits + "e" + exponent and parses it with std::from_chars,
// so ExactDecimal::Nearest is compared with the standard library's correctly rounded result.
template <class Number>
Number Standard(const std::string& digits, int exponent) {
    // An empty digit string reads as "0" because from_chars needs at least one digit; {"", 0}
    // becomes "0e0".
    const std::string text = (digits.empty() ? "0" : digits) + "e" + std::to_string(exponent);
    Number value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Left unchanged: the value is infinity when the decimal is 1 or more, else zero.
        const std::size_t first = digits.find_first_not_of('0');
        // Magnitude is the exponent plus the digits left after the leading zeros: "1" with 400
        // gives 401, so infinity; "1" with -400 gives -399, so zero.
        const long long magnitude = exponent + static_cast<long long>(digits.size() - first);
        return magnitude > 0 ? std::numeric_limits<Number>::infinity() : Number(0);
    }
    return value;
}

TEST(ExactDecimal, ReadsAsTheStandardLibraryDoes) {
    const struct {
        const char* Digits;
        int Exponent;
    } cases[] = {
        {"", 0},
        {"000", 5},
        {"1", 0},
        {"0001", 0},
        {"1", -1},
        {"125", -1},
        {"17976931348623157", 292},
        {"17976931348623159", 292},
        {"2", 308},
        {"24703282292062327", -340},
        {"24703282292062328", -340},
        {"49406564584124654", -340},
        {"1", -400},
        {"1", 400},
        {"9", -324},
        {"4", -324},
        {"3", -324},
        {"22250738585072011", -324},
        {"22250738585072014", -324},
        {"340282356779733661637539395458142568448", 0},
        {"34028236", 31},
        {"14", -46},
        {"7", -46},
        {"71", -47},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExactDecimal::Nearest<double>(c.Digits, c.Exponent), Standard<double>(c.Digits, c.Exponent))
            << c.Digits << "e" << c.Exponent;
        EXPECT_EQ(ExactDecimal::Nearest<float>(c.Digits, c.Exponent), Standard<float>(c.Digits, c.Exponent))
            << c.Digits << "e" << c.Exponent;
    }
    // A fixed seed repeats the same cases on every run; the draws take 1 to 25 digits with
    // exponents -370 to 329 for double and -70 to 39 for float, reaching past both ends of each
    // type.
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 20000; ++i) {
        std::string digits(1 + random() % 25, '0');
        for (char& d : digits) d = static_cast<char>('0' + random() % 10);
        const int exponent = static_cast<int>(random() % 700) - 370;
        ASSERT_EQ(ExactDecimal::Nearest<double>(digits, exponent), Standard<double>(digits, exponent))
            << digits << "e" << exponent;
        const int narrow = static_cast<int>(random() % 110) - 70;
        ASSERT_EQ(ExactDecimal::Nearest<float>(digits, narrow), Standard<float>(digits, narrow))
            << digits << "e" << narrow;
    }
}

// The digits of a number that the extended precision holds exactly, and their exponent.
std::pair<std::string, int> ExactDigits(long double value) {
    // "%.800Le" writes one digit, a point, 800 digits and the exponent; resizing to snprintf's
    // return drops the unused tail of the buffer.
    std::string text(900, '\0');
    text.resize(static_cast<std::size_t>(std::snprintf(text.data(), text.size(), "%.800Le", value)));
    const std::size_t e = text.find('e');
    // Drops the point and moves it into the exponent: 125.0 gives "1", "25" and 798 zeros, with
    // exponent 2 - 800 = -798.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int exponent = std::stoi(text.substr(e + 1)) - static_cast<int>(digits.size() - 1);
    return {digits, exponent};
}

// Halfway between two neighbours the even one is taken; the least bit more takes the upper one.
template <class Number>
void ExpectTiesToEven(Number value) {
    // next is the neighbour directly above value, and half is the midpoint of the two, formed in
    // long double.
    const Number next = std::nextafter(value, std::numeric_limits<Number>::infinity());
    const long double half = (static_cast<long double>(value) + static_cast<long double>(next)) / 2;
    const auto [digits, exponent] = ExactDigits(half);
    // Scales value so that its lowest mantissa bit lands on the units place; fmod by 2 then tells
    // whether that bit is zero. For 1.0 as double, ilogb is 0 and digits is 53, so scaling by 2^52
    // gives an even integer.
    const bool valueIsEven =
        std::fmod(std::ldexp(value, -std::ilogb(value) + std::numeric_limits<Number>::digits - 1), 2) == 0;
    EXPECT_EQ(ExactDecimal::Nearest<Number>(digits, exponent), valueIsEven ? value : next) << std::hexfloat << value;
    // Appending a 1 one place further down puts the decimal just above the midpoint, which must
    // round up to next.
    EXPECT_EQ(ExactDecimal::Nearest<Number>(digits + "1", exponent - 1), next) << std::hexfloat << value;
}

TEST(ExactDecimal, TiesGoToTheEvenNeighbourAndAnythingMoreToTheUpperOne) {
    std::mt19937_64 random(7);
    // Each draw takes a random 52-bit (or 23-bit) fraction above 1 and an exponent from -1000 to
    // 999 for double or -120 to 119 for float.
    for (int i = 0; i < 300; ++i) {
        const double d = std::ldexp(1.0 + static_cast<double>(random() % (1ull << 52)) / (1ull << 52),
                                    static_cast<int>(random() % 2000) - 1000);
        ExpectTiesToEven(d);
        const float f = std::ldexp(1.0f + static_cast<float>(random() % (1u << 23)) / (1u << 23),
                                   static_cast<int>(random() % 240) - 120);
        ExpectTiesToEven(f);
    }
    // 1.0 has an even mantissa and its successor an odd one, so both tie directions are tried; max
    // / 2 keeps next finite.
    ExpectTiesToEven(1.0);
    ExpectTiesToEven(std::nextafter(1.0, 2.0));
    ExpectTiesToEven(std::numeric_limits<double>::max() / 2);
}

}  // namespace
}  // namespace Ravenquill

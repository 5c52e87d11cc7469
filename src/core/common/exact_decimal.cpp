#include "exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Ravenquill::ExactDecimal {
namespace {

// The estimate below carries 64 bits, so that it lands within an ulp or two of a double.
static_assert(std::numeric_limits<long double>::digits >= 64, "the estimate needs an extended long double");

// An unsigned integer of any size, for exact comparisons only: 32-bit limbs, the lowest first, no
// zero limb at the top.
class BigInt {
public:
    explicit BigInt(std::uint64_t value) {
        for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
    }

    static BigInt FromDigits(std::string_view digits) {
        BigInt number(0);
        for (const char digit : digits) number.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
        return number;
    }

    // factor > 0.
    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void MultiplyByPowerOfFive(int power) {
        constexpr std::uint32_t fiveToThe13th = 1220703125;
        for (; power >= 13; power -= 13) MultiplyAdd(fiveToThe13th, 0);
        std::uint32_t rest = 1;
        for (; power > 0; --power) rest *= 5;
        MultiplyAdd(rest, 0);
    }

    void ShiftLeft(int bits) {
        if (limbs_.empty()) return;
        const int part = bits % 32;
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t out = limb >> (32 - part);
                limb = (limb << part) | carry;
                carry = out;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
    }

    friend int Compare(const BigInt& a, const BigInt& b) noexcept {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

// A decimal of significant digits (no zero at either end) times ten to the exponent.
struct Decimal {
    BigInt Digits;
    int Exponent;
};

// A binary number: the mantissa times two to the exponent.
struct Binary {
    std::uint64_t Mantissa;
    int Exponent;
};

// -1, 0 or 1 as the decimal lies below, at or above the binary number, in exact integers.
int Compare(const Decimal& decimal, const Binary& binary) {
    BigInt left = decimal.Digits;
    BigInt right(binary.Mantissa);
    // d × 10^e = d × 5^e × 2^e: the fives go to the side whose exponent is not negative.
    if (decimal.Exponent >= 0)
        left.MultiplyByPowerOfFive(decimal.Exponent);
    else
        right.MultiplyByPowerOfFive(-decimal.Exponent);
    const int twos = decimal.Exponent - binary.Exponent;
    if (twos >= 0)
        left.ShiftLeft(twos);
    else
        right.ShiftLeft(-twos);
    return Compare(left, right);
}

// A finite number that is not negative as a whole mantissa at the exponent of its last bit (that
// of the smallest subnormal at most).
template <class Number>
Binary Decompose(Number value) {
    using Limits = std::numeric_limits<Number>;
    constexpr int smallestExponent = Limits::min_exponent - Limits::digits;
    if (value == 0) return {0, smallestExponent};
    int exponent = 0;
    static_cast<void>(std::frexp(value, &exponent));
    exponent = std::max(exponent - Limits::digits, smallestExponent);
    return {static_cast<std::uint64_t>(std::ldexp(value, -exponent)), exponent};
}

// Halfway between the number and the next one up; past the largest finite number, halfway to the
// power of two that would follow it.
template <class Number>
Binary UpperMidpoint(Number value) {
    const Binary low = Decompose(value);
    const Number next = std::nextafter(value, std::numeric_limits<Number>::infinity());
    const Binary high = std::isinf(next) ? Binary{low.Mantissa + 1, low.Exponent} : Decompose(next);
    const int exponent = std::min(low.Exponent, high.Exponent);
    return {(low.Mantissa << (low.Exponent - exponent)) + (high.Mantissa << (high.Exponent - exponent)), exponent - 1};
}

template <class Number>
bool IsOdd(Number value) {
    return (Decompose(value).Mantissa & 1) != 0;
}

long double PowerOfTen(int power) {
    long double result = 1;
    long double square = 10;
    for (unsigned rest = static_cast<unsigned>(power < 0 ? -power : power); rest != 0; rest >>= 1) {
        if ((rest & 1) != 0) result *= square;
        square *= square;
    }
    return power < 0 ? 1 / result : result;
}

constexpr std::size_t MaxDigits = 800;

// Decimal magnitudes (the power of ten just above the value) past which the result is infinity,
// and below which it is zero, whatever the digits.
template <class Number>
constexpr std::pair<long long, long long> MagnitudeBounds() {
    if constexpr (std::numeric_limits<Number>::digits == std::numeric_limits<double>::digits)
        return {309, -323};
    else
        return {39, -45};
}

}  // namespace

template <class Number>
Number Nearest(std::string_view digits, int exponent) {
    using Limits = std::numeric_limits<Number>;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    const std::size_t last = digits.find_last_not_of('0');
    long long scale = exponent + static_cast<long long>(digits.size() - 1 - last);
    digits = digits.substr(first, last + 1 - first);

    const long long magnitude = scale + static_cast<long long>(digits.size());
    const auto [above, below] = MagnitudeBounds<Number>();
    if (magnitude > above) return Limits::infinity();
    if (magnitude < below) return 0;
    // No rounding bound of a double has more than 770 significant digits: past 800, the rest
    // (which ends in a digit other than 0) only tells that the number lies above the cut, which a
    // single 1 after it tells as well.
    std::string cut;
    if (digits.size() > MaxDigits + 1) {
        cut.assign(digits.substr(0, MaxDigits)).push_back('1');
        scale += static_cast<long long>(digits.size() - cut.size());
        digits = cut;
    }

    // An estimate from the first 19 digits, then exact steps of one to the nearest.
    const std::size_t taken = std::min<std::size_t>(digits.size(), 19);
    std::uint64_t leading = 0;
    for (std::size_t i = 0; i < taken; ++i) leading = leading * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    const long double estimate = static_cast<long double>(leading) *
                                 PowerOfTen(static_cast<int>(scale) + static_cast<int>(digits.size() - taken));

    const Decimal decimal{BigInt::FromDigits(digits), static_cast<int>(scale)};
    Number value = static_cast<Number>(estimate);
    if (std::isinf(value)) value = Limits::max();
    for (int step = 0; step < 64; ++step) {
        const int toUpper = Compare(decimal, UpperMidpoint(value));
        if (toUpper > 0 || (toUpper == 0 && IsOdd(value))) {
            if (value == Limits::max()) return Limits::infinity();
            value = std::nextafter(value, Limits::infinity());
            continue;
        }
        if (value > 0) {
            const int toLower = Compare(decimal, UpperMidpoint(std::nextafter(value, Number(0))));
            if (toLower < 0 || (toLower == 0 && IsOdd(value))) {
                value = std::nextafter(value, Number(0));
                continue;
            }
        }
        break;
    }
    return value;
}

template float Nearest<float>(std::string_view digits, int exponent);
template double Nearest<double>(std::string_view digits, int exponent);

}  // namespace Ravenquill::ExactDecimal

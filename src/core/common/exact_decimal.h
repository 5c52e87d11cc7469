#pragma once
// The binary number nearest to a decimal one, rounded as std::from_chars rounds: to the nearest,
// a tie to the even one, past the largest finite number infinity, below half the smallest one
// zero. std::from_chars would do it too, but brings some 33 KB of code and tables into the
// program; this compares the decimal with the candidates' rounding bounds in exact integers.
#include <string_view>

namespace Ravenquill::ExactDecimal {

// The digits ('0' to '9' only, any count, leading zeros allowed; none reads as 0) times ten to
// the exponent. Number is float or double.
template <class Number>
Number Nearest(std::string_view digits, int exponent);

}  // namespace Ravenquill::ExactDecimal

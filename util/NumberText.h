// The two halves of the real-number conversions of MyFunc: the decimal
// digits of a double rounded to 15 significant digits, and the value of a
// checked real-number text. Each has a fast path for the short decimals a
// drawing is made of and an exact general path for everything else; both
// give the same result wherever the fast path answers, which the tests
// check against each other. Not for callers outside util/ and its tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace q418::detail {

// Decimal digits of a finite, non-zero value rounded to at most 15
// significant digits, trailing zeros dropped:
// |value| = 0.d1d2... * 10^exponent.
struct Digits15 {
  char digits[24];
  int count = 0;
  int exponent = 0;  // number of digits before the decimal point
  bool negative = false;
};

// Exact 15-digit rounding of any finite, non-zero x.
void ExactDigits15(double x, Digits15& d) noexcept;
// |x| as an integer scaled by 10^-scale, no trailing zero after the decimal
// point, when that is its 15-digit rounding: x * 10^k an integer below
// 10^15 for some k <= 22 (the first such k). False otherwise.
bool FastScaled(double x, std::uint64_t& digits, int& scale) noexcept;
// The same for values that are a short decimal (x * 10^k an integer of at
// most 15 digits for a small k); false, with d unspecified, otherwise.
bool FastDigits15(double x, Digits15& d) noexcept;
// Fast path first, exact path when it declines.
void RoundTo15(double x, Digits15& d) noexcept;

// Value of a text that has the real-number form (optional sign, digits,
// optional point with digits, optional exponent; nothing else), correctly
// rounded; a value beyond the double range gives 0.0.
double ExactReal(std::u16string_view checked) noexcept;
// The same for any text, where it is of that form and its value is one
// exact IEEE operation: at most 19 significant digits making a mantissa up
// to 2^53 and a power of ten up to 10^22; false otherwise (also for a text
// not of that form).
bool FastReal(std::u16string_view checked, double& value) noexcept;

}  // namespace q418::detail

#include "NumberText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace q418::detail {

namespace {

// 10^0 to 10^22: every one of them is a double exactly.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPow10 = 22;
constexpr double kLimit15 = 1e15;  // the first integer of sixteen digits

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Reads to_chars' scientific form "-d.ddde+XX" into d.
void ReadScientific(const char* first, const char* last, Digits15& d) noexcept {
  const char* p = first;
  d.negative = *p == '-';
  if (d.negative) ++p;
  d.count = 0;
  for (; p < last && *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  ++p;  // 'e'
  const bool negativeExponent = *p == '-';
  ++p;  // the exponent's sign is always there
  int exp10 = 0;
  for (; p < last; ++p) exp10 = exp10 * 10 + (*p - '0');
  if (negativeExponent) exp10 = -exp10;
  while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
  d.exponent = exp10 + 1;
}

// "00" to "99", so an integer's digits come two at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of 1 <= v < 10^15 into d, trailing zeros dropped;
// scale is the number of those digits after the decimal point.
void PutInteger(std::uint64_t v, int scale, Digits15& d) noexcept {
  char buf[20];
  char* p = buf + sizeof buf;
  while (v >= 100) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (v >= 10) {
    *--p = kPairs[v * 2 + 1];
    *--p = kPairs[v * 2];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  const int n = static_cast<int>(buf + sizeof buf - p);
  d.exponent = n - scale;
  int count = n;
  while (count > 1 && p[count - 1] == '0') --count;
  d.count = count;
  for (int k = 0; k < count; ++k) d.digits[k] = p[k];
}

// 5^0 to 5^22.
constexpr std::array<std::uint64_t, 23> kPow5 = [] {
  std::array<std::uint64_t, 23> t{};
  t[0] = 1;
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 5;
  return t;
}();

// The largest m with m * 5^k below 10^15, for k from 0 to 22: a table, as a
// division by a variable costs more than all the rest of the test.
constexpr std::array<std::uint64_t, 23> kMaxTimesPow5 = [] {
  std::array<std::uint64_t, 23> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = (static_cast<std::uint64_t>(kLimit15) - 1) / kPow5[k];
  return t;
}();

// A double whose binary value is a decimal of at most 15 digits needs no
// rounding at all: |x| = M * 2^-f with M odd is M * 5^f / 10^f exactly,
// and M * 5^f is not a multiple of ten. Most coordinates of a drawing
// (halves, sixteenths, integers) are of this kind; it is the decimal the
// search below would find too, as the 15-digit rounding is unique.
bool ExactlyShort(double x, std::uint64_t& digits, int& scale) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0 || biased == 0x7FF) return false;  // zero, subnormal, INF, NaN
  std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int e = biased - 1075;  // |x| = m * 2^e
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  constexpr auto kLimit = static_cast<std::uint64_t>(kLimit15);
  if (e >= 0) {
    if (e > 49 || m >= (kLimit >> e)) return false;  // 10^15 < 2^50
    digits = m << e;
    scale = 0;
    return true;
  }
  if (-e > kMaxPow10) return false;
  if (m > kMaxTimesPow5[static_cast<std::size_t>(-e)]) return false;
  digits = m * kPow5[static_cast<std::size_t>(-e)];
  scale = -e;
  return true;
}

}  // namespace

void ExactDigits15(double x, Digits15& d) noexcept {
  char buf[64];
  // For a normal double the shortest round-trip digits are the 15-digit
  // rounding whenever they have at most 15 digits (its ulp is finer than the
  // 15-digit grid); longer ones, and subnormals with their coarser ulp
  // (5E-324 is really 4.94065645841247E-324), need the exact conversion.
  if (std::fabs(x) >= std::numeric_limits<double>::min()) {
    const auto shortest = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    ReadScientific(buf, shortest.ptr, d);
    if (d.count <= 15) return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
  ReadScientific(buf, r.ptr, d);
}

// Why the first k with m = fl(|x| * 10^k) an integer below 10^15 gives the
// 15-digit rounding m / 10^k: let 10^(e-1) <= |x| < 10^e, so the 15-digit
// grid of x has the step u = 10^(e-15).
// - 10^k is exact and the product is rounded once, so
//   | |x| - m / 10^k | <= 2^-53 |x| < 2^-53 10^e < u / 2 (2^-53 10^15 < 0.12).
// - m < 10^15 means |x| 10^k < 10^15 (10^15 is a double and rounding is
//   monotone), so e - 1 + k < 15: 10^-k is a multiple of u, and so is m / 10^k.
// A multiple of u strictly closer than u / 2 is the nearest one, with no tie
// to break; near a power of ten it may be that power itself (m = 100 for
// 9.9999999999999995 at k = 1), which is the rounding carrying into a new
// digit, exactly as the exact path gives it.
bool FastScaled(double x, std::uint64_t& digits, int& scale) noexcept {
  if (ExactlyShort(x, digits, scale)) return true;
  const double a = std::fabs(x);
  if (!(a >= 1e-7 && a < kLimit15)) return false;  // NaN fails too
  for (int k = 0; k <= kMaxPow10; ++k) {
    const double m = a * kPow10[static_cast<std::size_t>(k)];
    if (m >= kLimit15) return false;
    // An integer below 10^15 survives the round trip through 64 bits.
    const auto i = static_cast<std::int64_t>(m);
    if (i != 0 && static_cast<double>(i) == m) {
      digits = static_cast<std::uint64_t>(i);
      scale = k;
      // Zeros at the end of the fraction (where a product rounded to a
      // multiple of ten) are no digits.
      while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
      }
      return true;
    }
  }
  return false;
}

bool FastDigits15(double x, Digits15& d) noexcept {
  std::uint64_t digits = 0;
  int scale = 0;
  if (!FastScaled(x, digits, scale)) return false;
  d.negative = std::signbit(x);
  PutInteger(digits, scale, d);
  return true;
}

void RoundTo15(double x, Digits15& d) noexcept {
  if (!FastDigits15(x, d)) ExactDigits15(x, d);
}

double ExactReal(std::u16string_view s) noexcept {
  // The checked form is pure ASCII; narrow it into a stack buffer, or into a
  // heap buffer for the rare very long digit strings.
  std::array<char, 128> local;
  std::unique_ptr<char[]> heap;
  char* buf = local.data();
  if (s.size() > local.size()) {
    heap.reset(new (std::nothrow) char[s.size()]);
    if (!heap) return 0.0;
    buf = heap.get();
  }
  for (std::size_t k = 0; k < s.size(); ++k) buf[k] = static_cast<char>(s[k]);
  const char* first = buf;
  const char* const last = buf + s.size();
  if (*first == '+') ++first;  // from_chars takes "-" only
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last) return 0.0;
  return value;
}

// Both operands of the one multiplication or division are exact doubles
// (an integer up to 2^53, a power of ten up to 10^22), and IEEE arithmetic
// rounds that one operation correctly, ties to even, as the exact path does.
// The grammar is checked on the way, so this one pass is all a short
// decimal costs.
bool FastReal(std::u16string_view s, double& value) noexcept {
  constexpr std::uint64_t kMaxMantissa = std::uint64_t{1} << 53;
  constexpr std::ptrdiff_t kMaxDigits = 19;  // 10^19 - 1 still fits 64 bits
  const char16_t* p = s.data();
  const char16_t* const end = p + s.size();
  bool negative = false;
  if (p < end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
  // Leading zeros carry no digit; once the mantissa has overflowed the
  // digit count says so (unsigned arithmetic wraps without harm).
  std::uint64_t mantissa = 0;
  const char16_t* const integerStart = p;
  while (p < end && *p == u'0') ++p;
  const char16_t* significant = p;
  while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - u'0');
  if (p == integerStart) return false;
  std::ptrdiff_t digits = p - significant;
  long long exp10 = 0;
  if (p < end && *p == u'.') {
    const char16_t* const fractionStart = ++p;
    if (digits == 0) {
      while (p < end && *p == u'0') ++p;
    }
    significant = p;
    while (p < end && IsDigit(*p)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p++ - u'0');
    if (p == fractionStart) return false;
    digits += p - significant;
    exp10 = -(p - fractionStart);
  }
  if (digits > kMaxDigits) return false;
  if (p < end && (*p == u'e' || *p == u'E')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == u'+' || *p == u'-')) negativeExponent = *p++ == u'-';
    const char16_t* const exponentStart = p;
    long long e = 0;
    for (; p < end && IsDigit(*p); ++p) {
      e = e * 10 + (*p - u'0');
      if (e > 100000) return false;  // far outside the window below
    }
    if (p == exponentStart) return false;
    exp10 += negativeExponent ? -e : e;
  }
  if (p != end) return false;
  if (mantissa > kMaxMantissa || exp10 < -kMaxPow10 || exp10 > kMaxPow10) return false;
  double v = static_cast<double>(mantissa);
  if (exp10 < 0) {
    v /= kPow10[static_cast<std::size_t>(-exp10)];
  } else {
    v *= kPow10[static_cast<std::size_t>(exp10)];
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace q418::detail

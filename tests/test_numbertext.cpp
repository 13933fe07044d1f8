// The fast paths of the real-number conversions against the exact ones:
// wherever a fast path answers, its answer must be the exact one, bit for
// bit, and it must answer for the short decimals a drawing is made of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "NumberText.h"
#include "Sanitized.h"

using namespace q418::detail;

namespace {

std::string Show(const Digits15& d) {
  return std::string(d.negative ? "-" : "") + "0." + std::string(d.digits, static_cast<std::size_t>(d.count)) +
         "e" + std::to_string(d.exponent);
}

std::string Bits(double x) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Values where the digit shortcut is most likely to go wrong: the edges of
// its range, powers of ten and their neighbours, halves, sixteenths, short
// decimals of every magnitude, and arbitrary bit patterns.
std::vector<double> DigitCases() {
  std::vector<double> v;
  for (int j = -9; j <= 16; ++j) {
    const double p = std::pow(10.0, j);
    double lo = p, hi = p;
    for (int s = 0; s < 4; ++s) {
      v.push_back(lo);
      v.push_back(hi);
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, 1e300);
    }
    // Just below the power in the 16th digit: rounds up into a new digit.
    v.push_back(p * 0.9999999999999995);
    v.push_back(p * 0.99999999999999949);
  }
  for (double x : {1e15 - 1, 1e15 - 0.5, 999999999999999.4, 999999999999999.6, 1e-7, 9.9999999999999995e-5,
                   0.1 + 0.2, 1.0 / 3.0, 2.5, 0.5, 1.5, 12345.678901234567, 4503599627370496.5, 4.9406564584124654e-324,
                   2.2250738585072014e-308}) {
    v.push_back(x);
  }
  for (int i = -20000; i <= 20000; i += 7) {
    v.push_back(i / 16.0);
    v.push_back(i + 0.5);
  }
  std::mt19937_64 rng(418);
  for (int k = 0; k < 60000; ++k) {
    const std::uint64_t r = rng();
    const int scale = static_cast<int>(r % 19);
    const std::int64_t digits = static_cast<std::int64_t>(rng() % 1000000000000000ull) >> (r >> 59);
    v.push_back(static_cast<double>(digits) / std::pow(10.0, scale));
    double x;
    const std::uint64_t b = rng();
    std::memcpy(&x, &b, sizeof x);
    if (std::isfinite(x) && x != 0.0) v.push_back(x);
    v.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 120));
  }
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

}  // namespace

TEST(NumberText, FastDigitsAreTheExactRounding) {
  int fast = 0;
  for (double x : DigitCases()) {
    if (x == 0.0 || !std::isfinite(x)) continue;
    Digits15 quick, exact;
    ExactDigits15(x, exact);
    if (!FastDigits15(x, quick)) continue;
    ++fast;
    ASSERT_EQ(Show(quick), Show(exact)) << Bits(x);
  }
  EXPECT_GT(fast, 100000);  // the shortcut answers for most of them
}

TEST(NumberText, FastDigitsAnswerForShortDecimals) {
  struct Case {
    double value;
    const char* digits;
    int exponent;
  };
  const Case cases[] = {
      {880.9375, "8809375", 3}, {-0.0625, "625", -1}, {1e14, "1", 15},           {999999999999999.0, "999999999999999", 15},
      {0.0001, "1", -3},        {1e-7, "1", -6},      {0.3, "3", 0}, {9.9999999999999995e-5, "1", -3},
  };
  for (const Case& c : cases) {
    Digits15 d;
    ASSERT_TRUE(FastDigits15(c.value, d)) << Bits(c.value);
    EXPECT_EQ(std::string(d.digits, static_cast<std::size_t>(d.count)), c.digits) << Bits(c.value);
    EXPECT_EQ(d.exponent, c.exponent) << Bits(c.value);
  }
  // Outside its range, or more than 15 digits: the exact path's work.
  for (double x : {1e15, 1.0 / 3.0, 1e-8, 4.9406564584124654e-324, 1e300, std::nan("")}) {
    Digits15 d;
    EXPECT_FALSE(FastDigits15(x, d)) << Bits(x);
  }
}

// Binary fractions M * 2^-f (M odd) whose decimal digits M * 5^f are just
// below 10^15 and just above: the first are written exactly by the
// shortcut, the others have sixteen digits and need rounding.
TEST(NumberText, FastDigitsAtTheEdgeOfExactBinaryFractions) {
  constexpr std::uint64_t kLimit = 1000000000000000;
  std::uint64_t pow5 = 1;
  for (int f = 1; f <= 22; ++f) {
    pow5 *= 5;
    std::uint64_t m = (kLimit - 1) / pow5;
    if (m == 0) break;  // 5^f alone has sixteen digits
    if (m % 2 == 0) --m;
    for (const std::uint64_t odd : {m, m + 2, m + 4}) {
      for (const double sign : {1.0, -1.0}) {
        const double x = sign * std::ldexp(static_cast<double>(odd), -f);
        Digits15 quick, exact;
        ExactDigits15(x, exact);
        const bool answered = FastDigits15(x, quick);
        if (odd == m) {
          ASSERT_TRUE(answered) << Bits(x);
          // An odd multiple of 5^f ends in no zero: all its digits show.
          EXPECT_EQ(std::string(quick.digits, static_cast<std::size_t>(quick.count)), std::to_string(odd * pow5));
        }
        if (answered) {
          ASSERT_EQ(Show(quick), Show(exact)) << Bits(x);
        }
      }
    }
  }
}

namespace {

// Texts of the real-number form: printed doubles of every precision, short
// decimals with leading and trailing zeros, signs and exponents, mantissas
// around 2^53 and 19 digits, exponents around 10^22.
std::vector<std::string> RealCases() {
  std::vector<std::string> v = {
      "0", "-0", "+0", "0.0", "-0.000", "0e5", "-0e-30", "00000000000000000000000001.5", "1.5000000000000000000000",
      "9007199254740992", "9007199254740993", "9007199254740993e1", "-9007199254740992e22", "9007199254740992e-22",
      "1e22", "1e23", "1e-22", "1e-23", "123e-24", "1234567890123456789", "12345678901234567890", "0.1", "0.3",
      "880.9375", "+1.25E+2", "7E3", "1.7976931348623157e308", "4.9406564584124654e-324", "1e400", "1e-400",
      "0." + std::string(5000, '0') + "1e5010", "1e0000000000000000000022", "1.00000000000000011102230246251565404236316680908203125",
      "-0.0", "+0e+0", "0.0000000000000000000001", "0.00000000000000000000001", "-4503599627370496.5",
      "9999999999999999999", "-999999999999999999.9", "0.1234567890123456789", "1234567890.123456789e-3",
      "00000000000000000000012345.678", "123456789.0123456e-3", "2.2250738585072011e-308", "2.2250738585072014e-308", "123.456", "0.3e1",
  };
  std::mt19937_64 rng(4180);
  char buf[64];
  for (int k = 0; k < 40000; ++k) {
    double x;
    const std::uint64_t b = rng();
    std::memcpy(&x, &b, sizeof x);
    if (!std::isfinite(x)) continue;
    const int precision = 1 + static_cast<int>(rng() % 19);
    std::snprintf(buf, sizeof buf, "%.*e", precision, x);
    v.push_back(buf);
    const double near = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 100) - 70);
    std::snprintf(buf, sizeof buf, rng() % 2 ? "%.*f" : "%.*e", precision, rng() % 2 ? near : -near);
    v.push_back(buf);
    const std::uint64_t digits = rng() >> (rng() % 64);
    const int exponent = static_cast<int>(rng() % 61) - 30;
    std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(digits), exponent);
    v.push_back(buf);
    std::snprintf(buf, sizeof buf, "-%03llu.%llu", static_cast<unsigned long long>(rng() % 1000),
                  static_cast<unsigned long long>(rng() >> (rng() % 64)));
    v.push_back(buf);
  }
  return v;
}

}  // namespace

TEST(NumberText, FastRealIsTheCorrectRounding) {
  int fast = 0;
  for (const std::string& text : RealCases()) {
    const std::u16string s = Widen(text);
    const double exact = ExactReal(s);
    double quick = 42.0;
    if (!FastReal(s, quick)) continue;
    ++fast;
    ASSERT_EQ(Bits(quick), Bits(exact)) << text;
    ASSERT_EQ(std::signbit(quick), std::signbit(exact)) << text;
  }
  EXPECT_GT(fast, 40000);
  for (const char* text : {"880.9375", "-0", "0e5", "-9007199254740992e22", "9007199254740992e-22", "1e0000000000000000000022",
                           "00000000000000000000000001.5", "-0.0", "0.0000000000000000000001",
                           "123456789.0123456e-3", "123.456", "1e22"}) {
    double value = 0;
    EXPECT_TRUE(FastReal(Widen(text), value)) << text;
  }
  // Beyond one exact operation, or not of the real-number form at all.
  for (const char* text : {"9007199254740993", "1e23", "1e-23", "12345678901234567890", "1e400", "0.00000000000000000000001",
                           "9999999999999999999", "0.1234567890123456789", "1234567890.123456789e-3", "", ".5", "5.",
                           "-.5", "1e", "1e+", "e5", "--1", "+", "-", "1.5e2.5", " 1", "1 ", "0x10", "1,5", "inf"}) {
    double value = 0;
    EXPECT_FALSE(FastReal(Widen(text), value)) << text;
  }
}

// Many more of both: every sixteenth and every decimal of up to six places
// in the range of a drawing, arbitrary bit patterns, and their texts.
TEST(NumberTextLong, FastDigitsAreTheExactRounding) {
  // Arithmetic only, which the quick tests run under the sanitizers already.
  if (q418::test::kSanitized) GTEST_SKIP() << "minutes under the sanitizers";
  const auto check = [](double x) {
    Digits15 quick, exact;
    if (!FastDigits15(x, quick)) return true;
    ExactDigits15(x, exact);
    if (Show(quick) == Show(exact)) return true;
    ADD_FAILURE() << Bits(x) << ": " << Show(quick) << " instead of " << Show(exact);
    return false;
  };
  for (std::int64_t k = -(std::int64_t{1} << 24); k <= (std::int64_t{1} << 24); ++k) {
    ASSERT_TRUE(k == 0 || check(static_cast<double>(k) / 16.0));
  }
  for (int s = 1; s <= 6; ++s) {
    for (int k = 1; k <= 2000000; ++k) ASSERT_TRUE(check(k / std::pow(10.0, s)));
  }
  std::mt19937_64 rng(41801);
  for (int k = 0; k < 10000000; ++k) {
    double x;
    const std::uint64_t b = rng();
    std::memcpy(&x, &b, sizeof x);
    ASSERT_TRUE(!std::isfinite(x) || x == 0.0 || check(x));
  }
}

TEST(NumberTextLong, FastRealIsTheCorrectRounding) {
  // Arithmetic only, which the quick tests run under the sanitizers already.
  if (q418::test::kSanitized) GTEST_SKIP() << "minutes under the sanitizers";
  std::mt19937_64 rng(41802);
  char buf[64];
  int fast = 0;
  for (int k = 0; k < 5000000; ++k) {
    const std::uint64_t r = rng();
    const auto digits = static_cast<unsigned long long>(rng() >> (r % 64));
    const int point = static_cast<int>(r >> 58) % 21;
    switch (k % 3) {
      case 0:  // a short decimal: digits with a point somewhere
        std::snprintf(buf, sizeof buf, "%s%llu", r & 1 ? "-" : "", digits);
        if (const std::size_t n = std::strlen(buf); static_cast<std::size_t>(point) + 1 < n) {
          std::memmove(buf + n - point + 1, buf + n - point, static_cast<std::size_t>(point) + 1);
          buf[n - point] = '.';
        }
        break;
      case 1:  // digits and an exponent near the edge of one exact operation
        std::snprintf(buf, sizeof buf, "%llue%d", digits, static_cast<int>(r % 61) - 30);
        break;
      default: {  // a printed double of some precision
        double x;
        const std::uint64_t b = rng();
        std::memcpy(&x, &b, sizeof x);
        if (!std::isfinite(x)) x = 1.0 / static_cast<double>(r | 1);
        std::snprintf(buf, sizeof buf, "%.*g", 1 + point, x);
      }
    }
    const std::u16string s = Widen(buf);
    double quick = 0;
    if (!FastReal(s, quick)) continue;
    ++fast;
    ASSERT_EQ(Bits(quick), Bits(ExactReal(s))) << buf;
  }
  EXPECT_GT(fast, 2000000);
}

/*
 * Checks the conversions between UTF-16 text and integers, floating-point numbers and booleans,
 * plus text slicing, character classes, upper-casing, colour packing and point distance. Most
 * tests walk a table of inputs and expected results and stream the input, so a failing row names
 * itself. FloatToText is also compared with printf's "%.14e": one test compares digits and
 * exponent of pseudo-random values, and two others feed values to LayoutMatches, which compares
 * the whole text with the one PrintfLayout builds. The tests share no mutable state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "Platform.h"
#include "Sanitized.h"

using namespace q418;

namespace {

// Gives UTF-8 for failure messages, and for the tests that pick text apart with std::string.
std::string Narrow(std::u16string_view s) { return platform::ToUtf8(s); }

}  // namespace

// The rows fix this grammar: leading spaces but no tab, at most one sign directly before the
// number, then decimal digits or hexadecimal ones after "$", "x" or "0x". Text outside it gives 0,
// so a caller cannot tell bad text from a real zero. Hexadecimal digits name a 32-bit pattern,
// hence "$FFFFFFFF" is -1, while a decimal beyond the range gives 0 and does not wrap.
TEST(TextToInt, Table) {
  struct Case {
    std::u16string_view text;
    std::int32_t value;
  };
  const Case cases[] = {
      {u"12", 12},
      {u"  12", 12},
      {u"+7", 7},
      {u"12 ", 0},
      {u"1.5", 0},
      {u"", 0},
      {u"-$10", -16},
      {u"x1f", 31},
      {u"0X1F", 31},
      {u"0x1f", 31},
      {u"X1F", 31},
      {u"010", 10},
      {u"$FFFFFFFF", -1},
      {u"$ffffffff", -1},
      {u"$7FFFFFFF", INT_MAX},
      {u"$80000000", INT_MIN},
      {u"-$80000000", INT_MIN},  // the negation of the pattern wraps
      {u"-$FFFFFFFF", 1},
      {u"$100000000", 0},  // nine hexadecimal digits
      {u"$", 0},
      {u"0x", 0},
      {u"x", 0},
      {u"$G", 0},
      {u"2147483647", INT_MAX},
      {u"2147483648", 0},
      {u"-2147483648", INT_MIN},
      {u"-2147483649", 0},
      {u"99999999999999999999", 0},
      {u"00000000000000000000012", 12},
      {u"-0", 0},
      {u" -12", -12},
      {u"-", 0},
      {u"+", 0},
      {u" ", 0},
      {u"+-1", 0},
      {u"- 1", 0},
      {u"\t1", 0},
      {u"1 2", 0},
      {u"12a", 0},
      {u"\uFF11", 0},  // full-width digit
      {u"1e3", 0},
      {u"0x-1", 0},
  };
  // The quotes make leading and trailing blanks visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << '"' << Narrow(c.text) << '"';
}

TEST(IntToText, Table) {
  struct Case {
    std::int32_t value;
    std::u16string_view text;
  };
  const Case cases[] = {{0, u"0"},     {7, u"7"},
                        {-1, u"-1"},   {1000000, u"1000000"},
                        {INT_MAX, u"2147483647"}, {INT_MIN, u"-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IntToText(c.value), c.text);
    // INT_MIN must survive the round trip too: its magnitude, 2147483648, does not fit a positive
    // int32, so the reader has to take the sign into account before it judges the range.
    EXPECT_EQ(TextToInt(IntToText(c.value)), c.value);
  }
  std::u16string out = u"n=";
  // Appending has to keep what the string already holds.
  AppendInt(out, -42);
  EXPECT_EQ(out, u"n=-42");
}

// Accepts leading spaces, one sign, digits, an optional point with digits on both sides and an
// optional exponent with digits. The point is the only separator, so "1,5" gives 0. Results too
// large or too small for a double give 0 as well, not infinity.
TEST(TextToFloat, Table) {
  struct Case {
    std::u16string_view text;
    double value;
  };
  const Case cases[] = {
      {u"1.5", 1.5},
      {u" -2.5e2", -250.0},
      {u"1,5", 0.0},
      {u"1.5 ", 0.0},
      {u"$10", 0.0},
      {u"", 0.0},
      {u"   3", 3.0},
      {u"+1.25E+2", 125.0},
      {u"-1.25e-2", -0.0125},
      {u"7E3", 7000.0},
      {u"0.1", 0.1},
      {u"123456789012345678901234567890", 1.2345678901234568e29},
      {u".5", 0.0},   // a point needs digits before it
      {u"5.", 0.0},   // and after it
      {u"-.5", 0.0},
      {u"1e", 0.0},
      {u"1e+", 0.0},
      {u"e5", 0.0},
      {u"1.5e2.5", 0.0},
      {u"--1", 0.0},
      {u"+", 0.0},
      {u"-", 0.0},
      {u" ", 0.0},
      {u"\t1", 0.0},
      {u"1E400", 0.0},   // overflow
      {u"-1E400", 0.0},
      {u"1e-400", 0.0},  // below the smallest subnormal
      {u"4.9406564584124654e-324", 4.9406564584124654e-324},
      {u"1.7976931348623157e308", 1.7976931348623157e308},
      {u"inf", 0.0},
      {u"NAN", 0.0},
      {u"0x10", 0.0},
      {u"\uFF11", 0.0},
      {u"1 000", 0.0},
  };
  // The comparison is exact, without tolerance, because the nearest double is required.
  for (const auto& c : cases) EXPECT_EQ(TextToFloat(c.text), c.value) << '"' << Narrow(c.text) << '"';
  // Needs its own check because 0.0 == -0.0, so a table row could not see a lost sign.
  EXPECT_TRUE(std::signbit(TextToFloat(u"-0")));
}

TEST(TextToFloat, LongDigitStrings) {
  // Longer than any stack buffer: correct rounding of the whole text still.
  std::u16string ones = u"0." + std::u16string(5000, u'0') + u"1e5010";
  // The digit 1 stands at decimal place 5001, so the value is 10^-5001 * 10^5010 = 10^9. Neither
  // part fits a double alone, so digits and exponent must be combined before the range is judged.
  EXPECT_DOUBLE_EQ(TextToFloat(ones), 1e9);
  std::u16string big(400, u'9');
  EXPECT_EQ(TextToFloat(big), 0.0);  // 10^400 overflows
  // This is 1 + 2^-53, the midpoint between 1 and the next double, followed by zeros and a last 1.
  // A reader that cut off the far digits would see a tie and return 1.
  std::u16string halfway = u"1.0000000000000001110223024625156540423631668090820312500000000000000000000000001";
  EXPECT_EQ(TextToFloat(halfway), std::nextafter(1.0, 2.0));  // just above the tie
  std::u16string tie = u"1.00000000000000011102230246251565404236316680908203125";
  EXPECT_EQ(TextToFloat(tie), 1.0);  // ties go to even
}

// Fifteen significant digits are kept, and the notation is chosen by the exponent after rounding.
// 9.999999999999999e14 has exponent 14 but rounds to 1.00000000000000e15, so it is written "1E15"
// and not in fixed notation. Negative zero loses its sign.
TEST(FloatToText, Table) {
  struct Case {
    double value;
    std::u16string_view text;
  };
  const Case cases[] = {
      {2.0, u"2"},
      {0.5, u"0.5"},
      {-0.25, u"-0.25"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {1e20, u"1E20"},
      {1.0 / 3.0, u"0.333333333333333"},
      {123456789012345.0, u"123456789012345"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {999999999999999.0, u"999999999999999"},
      {1e15, u"1E15"},
      {9.999999999999999e14, u"1E15"},              // rounding carries into a new digit
      {9.9999999999999995e-5, u"0.0001"},           // carries from the E form into fixed
      {0.000123456789012345678, u"0.000123456789012346"},
      {0.0, u"0"},
      {-0.0, u"0"},
      {1.0, u"1"},
      {100.0, u"100"},
      {1e14, u"100000000000000"},
      {0.1, u"0.1"},
      {0.1 + 0.2, u"0.3"},
      {1.0000000000000002, u"1"},
      {123.456, u"123.456"},
      {-1.5e-7, u"-1.5E-7"},
      {1e100, u"1E100"},
      {-1e-100, u"-1E-100"},
      {1.5e300, u"1.5E300"},
      {4.9406564584124654e-324, u"4.94065645841247E-324"},
      {DBL_MAX, u"1.79769313486232E308"},
      {DBL_MIN, u"2.2250738585072E-308"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
      {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
      {12345.678901234567, u"12345.6789012346"},
      {0.30000000000000004, u"0.3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(FloatToText(c.value)), Narrow(c.text)) << c.value;
  }
  std::u16string out = u"x=";
  AppendFloat(out, -2.5);
  EXPECT_EQ(out, u"x=-2.5");
}

// The digits must be the 15-digit rounding of the exact binary value, also
// where the shortest round-trip form is taken as a shortcut.
TEST(FloatToText, DigitsMatchExactRounding) {
  // The fixed seed keeps the bit patterns the same from run to run, so a failure can be repeated.
  std::mt19937_64 rng(418);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int k = 0; k < 20000; ++k) {
    double x = 0;
    const std::uint64_t b = bits(rng);
    // Copying the bytes turns the bit pattern into a double without breaking the aliasing rules.
    std::memcpy(&x, &b, sizeof x);
    if (!std::isfinite(x) || x == 0.0) continue;
    // Half the values near the drawing range, some subnormal (coarser ulp).
    if (k % 2 == 0) x = std::ldexp(std::fmod(std::fabs(x), 1.0) + 1.0, static_cast<int>(b % 120) - 60);
    // Exponents from -1023 to -1072 lie below the smallest normal 2^-1022 and above the smallest
    // subnormal 2^-1074, so the result is subnormal but not zero.
    if (k % 10 == 1) x = std::ldexp(std::fmod(std::fabs(x), 1.0) + 1.0, -1023 - static_cast<int>(b % 50));
    // And short decimals, as drawings hold them, of every magnitude.
    if (k % 10 == 3) x = static_cast<double>(static_cast<std::int64_t>(b >> (b % 64)) % 1000000000000000) / std::pow(10.0, static_cast<int>(b % 23));
    if (x == 0.0) continue;
    char buf[64];
    // One digit before the point and fourteen after it make the fifteen significant digits.
    std::snprintf(buf, sizeof buf, "%.14e", x);
    // Digits of the oracle without trailing zeros, and its exponent.
    std::string oracle;
    const char* p = buf;
    if (*p == '-') ++p;
    for (; *p != 'e'; ++p) {
      if (*p != '.') oracle += *p;
    }
    // Skips the 'e' and reads the signed exponent: "e-05" gives -5.
    const int exponent = std::atoi(p + 1);
    while (oracle.size() > 1 && oracle.back() == '0') oracle.pop_back();
    std::string text = Narrow(FloatToText(x));
    std::string digits;
    int mantissaDigitsBeforePoint = -1;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // Collects the mantissa digits. Where i stops tells the notation later: at an 'E', or at the
    // end of the text for fixed notation.
    for (; i < text.size() && text[i] != 'E'; ++i) {
      if (text[i] >= '0' && text[i] <= '9') {
        digits += text[i];
      } else if (mantissaDigitsBeforePoint < 0) {
        mantissaDigitsBeforePoint = static_cast<int>(digits.size());
      }
    }
    // Leading zeros only place the point in fixed notation: "0.00012" yields "000012", of which
    // "12" is significant. Trailing zeros go as well, as they did from the oracle, so "100"
    // compares as "1".
    const std::size_t nonzero = digits.find_first_not_of('0');
    // With no non-zero digit, substr(npos) below would throw instead of reporting the text.
    ASSERT_NE(nonzero, std::string::npos) << text;
    const std::string trimmed = digits.substr(nonzero);
    std::string significant = trimmed;
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    ASSERT_EQ(significant, oracle) << buf << " -> " << text;
    const bool scientific = i < text.size();
    // printf's exponent already includes a carry from rounding, so this also checks values that
    // round up to a power of ten.
    ASSERT_EQ(scientific, exponent < -4 || exponent > 14) << buf << " -> " << text;
    // Fifteen digits do not always restore the same double, so equality would be too strict. Their
    // rounding error is at most 5e-15 relative to the value, which 1e-14 covers.
    if (std::fabs(x) > 1e-300) {
      ASSERT_NEAR(TextToFloat(platform::FromUtf8(text)) / x, 1.0, 1e-14) << text;
    }
  }
}

namespace {

// FloatToText's text for a finite, non-zero x, made from printf's fifteen
// digits: fixed notation for decimal exponents from -4 to 14, E notation
// otherwise, trailing zeros of the fraction dropped, "." as the separator.
std::string PrintfLayout(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  const char* p = buf;
  std::string sign;
  if (*p == '-') {
    sign = "-";
    ++p;
  }
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Digits "123456789012346" with exponent 15 give "1.23456789012346E15". A single digit gets no
  // point, as in "1E-5", and to_string adds neither a plus sign nor padding.
  if (exponent < -4 || exponent > 14) {
    const std::string rest = digits.substr(1);
    return sign + digits[0] + (rest.empty() ? "" : "." + rest) + "E" + std::to_string(exponent);
  }
  // Exponent -4 with digit "1" puts three zeros after the point: "0.0001".
  if (exponent < 0) return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const auto before = static_cast<std::size_t>(exponent) + 1;
  // Restores zeros that the trimming took from the integer part: 1e14 has one digit left and needs
  // 15 places, so 14 zeros follow.
  if (digits.size() <= before) return sign + digits + std::string(before - digits.size(), '0');
  // For 123.456 the exponent 2 gives three places before the point: "123" and "456".
  return sign + digits.substr(0, before) + "." + digits.substr(before);
}

// Whether FloatToText writes the layout of printf's digits; a failure names
// the value.
bool LayoutMatches(double x) {
  // Zero, infinities and NaN have no layout here and count as matching, so callers may pass any
  // bit pattern. The FloatToText table covers them.
  if (x == 0.0 || !std::isfinite(x)) return true;
  const std::string layout = PrintfLayout(x);
  // The layout is plain ASCII, so widening it char by char gives valid UTF-16.
  const std::u16string expected(layout.begin(), layout.end());
  const std::u16string text = FloatToText(x);
  if (text == expected) return true;
  // Hexadecimal notation shows the exact double, where a rounded decimal could stand for several
  // neighbours. The failure is not fatal by itself; the returned false lets the caller's
  // ASSERT_TRUE stop.
  ADD_FAILURE() << std::hexfloat << x << ": " << Narrow(text) << " instead of " << Narrow(expected);
  return false;
}

// Values as drawings hold them, and the ones next to the edges of the
// shortcut and of fixed notation: sixteenths, decimals of one to six
// places, short decimals of every scale, powers of ten and their
// neighbours, values whose rounding carries into a new digit or reaches an
// integer, halves at the fifteenth digit.
std::vector<double> LayoutCases() {
  std::vector<double> v;
  // Sixteenths are exact in binary and need at most four decimals, here up to 2500 in size.
  for (int k = -40000; k <= 40000; ++k) v.push_back(k / 16.0);
  for (int s = 1; s <= 6; ++s) {
    for (int k = -30000; k <= 30000; k += 7) v.push_back(k / std::pow(10.0, s));
  }
  for (int j = -10; j <= 17; ++j) {
    const double p = std::pow(10.0, j);
    // Both start at the power of ten and move one double apart per round, which covers the power
    // and three neighbours on each side. The range of j takes in both notation limits, 10^-4 and
    // 10^15.
    double lo = p, hi = p;
    for (int n = 0; n < 4; ++n) {
      v.insert(v.end(), {lo, hi, p * 0.9999999999999995, p * 0.99999999999999949, p * 1.000000000000005});
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, 1e300);
    }
  }
  for (int n = 1; n <= 2000; n += 3) {
    // The double just below an integer must round to it: the one below 3 is 2.9999999999999996,
    // written "3".
    v.push_back(std::nextafter(static_cast<double>(n), 0.0));
    v.push_back(std::nextafter(static_cast<double>(n), 1e300));
    v.push_back(n - 0.5);
  }
  // Some of these are exact ties: 123456789012345.5 is representable, so exactly a half follows
  // its fifteenth digit.
  for (double x : {0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 123.456, 12.34567890123, 999999999999999.4, 999999999999999.5,
                   99999999999999.95, 123456789012345.5, 12345678901234.75, 0.00012345678901234567, 0.000099999999999999995,
                   1e-4, 1e-5, 9.87654321e-5, 4.9406564584124654e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                   9007199254740992.0, 9007199254740994.0, 1e22, 1e23}) {
    v.push_back(x);
  }
  std::mt19937_64 rng(4181);
  for (int k = 0; k < 60000; ++k) {
    const std::uint64_t r = rng();
    // The remainder is taken before the shift, since % binds tighter than >>. The result stays
    // below 10^15 and is exact as a double, and the shift by up to 49 bits makes shorter numbers.
    const auto digits = static_cast<std::int64_t>(rng() % 1000000000000000ull >> (r % 50));
    v.push_back(static_cast<double>(digits) / std::pow(10.0, static_cast<int>(r >> 58) % 23));
    v.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 100));
  }
  // The count is taken before the loop because each push_back enlarges v; testing v.size() would
  // never end.
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) v.push_back(-v[i]);
  return v;
}

}  // namespace

// The text itself, where the shortcut writes fixed notation and where the
// general layout does.
TEST(FloatToText, TextIsTheLayoutOfTheRoundedDigits) {
  for (double x : LayoutCases()) ASSERT_TRUE(LayoutMatches(x));
  // LayoutMatches lets zeros pass unseen, so negative zero is checked here.
  EXPECT_EQ(FloatToText(-0.0), u"0");
}

// Many more: every sixteenth up to 2^17, every decimal of up to four places
// up to 100, arbitrary bit patterns.
TEST(FloatToTextLong, TextIsTheLayoutOfTheRoundedDigits) {
  // Arithmetic only, which the quick tests run under the sanitizers already.
  if (q418::test::kSanitized) GTEST_SKIP() << "minutes under the sanitizers";
  for (std::int64_t k = -(std::int64_t{1} << 21); k <= (std::int64_t{1} << 21); ++k) {
    ASSERT_TRUE(LayoutMatches(static_cast<double>(k) / 16.0));
  }
  for (int s = 1; s <= 4; ++s) {
    // The last k of each scale gives 10^6 / 10^s: 100000 for one decimal place, 100 for four.
    for (int k = -1000000; k <= 1000000; ++k) ASSERT_TRUE(LayoutMatches(k / std::pow(10.0, s)));
  }
  std::mt19937_64 rng(4182);
  for (int k = 0; k < 2000000; ++k) {
    double x;
    const std::uint64_t b = rng();
    std::memcpy(&x, &b, sizeof x);
    ASSERT_TRUE(LayoutMatches(x));
  }
}

TEST(PointDistance, Values) {
  EXPECT_EQ(PointDistance(0, 0, 3, 4), 5.0);
  EXPECT_EQ(PointDistance(1, 1, 1, 1), 0.0);
  EXPECT_EQ(PointDistance(-1, -1, 2, 3), 5.0);
  // Where long double is no wider than double, 3e200 squared overflows and 3e-200 squared
  // vanishes, so these results are expected only with a larger exponent range.
  if (LDBL_MAX_EXP > DBL_MAX_EXP) {  // extended precision keeps the squares finite
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3e200, 4e200), 5e200);
    // The difference of 3e308 fits the wider type but not the double returned, so it becomes
    // infinity.
    EXPECT_EQ(PointDistance(-1.5e308, 0, 1.5e308, 0), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3e-200, 4e-200), 5e-200);
  }
}

TEST(TextRoutines, LengthAndCharAt) {
  EXPECT_EQ(TextLen(u""), 0);
  EXPECT_EQ(TextLen(u"abc"), 3);
  EXPECT_EQ(TextLen(u"\U0001F600"), 2);  // outside the BMP: two code units
  EXPECT_EQ(CharAt(u"abc", 1), u"b");
  EXPECT_EQ(CharAt(u"\U0001F600", 1), std::u16string(1, char16_t(0xDE00)));
}

// Returns the zero-based position of the first match, with case respected. An empty text on either
// side gives -1, even when both are empty.
TEST(TextRoutines, TextPos) {
  struct Case {
    std::u16string_view t, s;
    std::int32_t pos;
  };
  const Case cases[] = {{u"b", u"abcb", 1},  {u"", u"abc", -1},   {u"abc", u"", -1}, {u"", u"", -1},
                        {u"cb", u"abcb", 2}, {u"B", u"abcb", -1}, {u"abcbx", u"abcb", -1},
                        {u"abcb", u"abcb", 0}};
  for (const auto& c : cases) EXPECT_EQ(TextPos(c.t, c.s), c.pos) << Narrow(c.t) << " in " << Narrow(c.s);
}

TEST(TextRoutines, TextFromAndTextMid) {
  EXPECT_EQ(TextFrom(u"abcdef", 6), u"");
  EXPECT_EQ(TextFrom(u"abcdef", 2), u"cdef");
  EXPECT_EQ(TextFrom(u"abcdef", -3), u"abcdef");
  EXPECT_EQ(TextFrom(u"abcdef", 100), u"");
  EXPECT_EQ(TextFrom(u"", 0), u"");
  struct Case {
    std::int32_t i, n;
    std::u16string_view result;
  };
  // A negative start moves to 0 without shortening the count: (-2, 3) gives "abc", not "a". The
  // INT_MAX rows would overflow a 32-bit i + n, so the end must be limited another way.
  const Case cases[] = {{2, 3, u"cde"},  {4, 10, u"ef"},  {-2, 3, u"abc"}, {0, 0, u""},
                        {0, -1, u""},    {6, 1, u""},     {5, 1, u"f"},    {0, INT_MAX, u"abcdef"},
                        {INT_MIN, 2, u"ab"}, {INT_MAX, INT_MAX, u""}};
  for (const auto& c : cases) EXPECT_EQ(TextMid(u"abcdef", c.i, c.n), c.result) << c.i << ", " << c.n;
}

// Blanks are the code units up to U+0020 and the ideographic space U+3000, removed inside the text
// too. Delete (0x7F) and the no-break space stay.
TEST(TextRoutines, StripBlanks) {
  EXPECT_EQ(StripBlanks(u"a b\u3000c\td"), u"abcd");
  EXPECT_EQ(StripBlanks(u"\x01\x1F x\x7F\u00A0y\r\n"), u"x\x7F\u00A0y");
  EXPECT_EQ(StripBlanks(u""), u"");
  EXPECT_EQ(StripBlanks(u" \u3000 "), u"");
}

TEST(TextRoutines, IsHalfWidth) {
  struct Case {
    std::u16string_view s;
    bool half;
  };
  // The rows agree with comparing the whole text, not only its first unit, with the ranges " " to
  // "~" and U+FF61 to U+FF9F. "~a" sorts after "~" and is out, while "ab" lies between the ends
  // and is in.
  const Case cases[] = {
      {u" ", true},        {u"~", true},        {u"A", true},       {u"\x1F", false},
      {u"\x7F", false},    {u"\uFF61", true},   {u"\uFF9F", true},  {u"\uFF60", false},
      {u"\uFFA0", false},  {u"\u3042", false},  {u"", false},       {u"~a", false},
      {u"ab", true},       {u"\uFF9Fa", false}, {u"\uFF61a", true}, {u"\u00E9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHalfWidth(c.s), c.half) << Narrow(c.s);
}

// 1 means a high surrogate, 2 a low one and 0 neither. Only the first code unit counts, so a full
// pair gives 1, and empty text gives 0.
TEST(TextRoutines, SurrogateKind) {
  EXPECT_EQ(SurrogateKind(u"a"), 0);
  EXPECT_EQ(SurrogateKind(std::u16string(1, char16_t(0xD800))), 1);
  EXPECT_EQ(SurrogateKind(std::u16string(1, char16_t(0xDBFF))), 1);
  EXPECT_EQ(SurrogateKind(std::u16string(1, char16_t(0xDC00))), 2);
  EXPECT_EQ(SurrogateKind(std::u16string(1, char16_t(0xDFFF))), 2);
  EXPECT_EQ(SurrogateKind(std::u16string(1, char16_t(0xE000))), 0);
  EXPECT_EQ(SurrogateKind(u"\U0001F600"), 1);
  EXPECT_EQ(SurrogateKind(u""), 0);
}

TEST(TextToBool, Table) {
  // Beginnings of "true" count from one letter on, in either case, but "on" must be complete.
  const std::u16string_view yes[] = {u"true", u"True", u"TRUE", u"t", u"T", u"tr", u"tru", u"on", u"On",
                                     u"1", u"\uFF11", u"\u25CB", u"\u771F", u"\u6B63"};
  // Blanks are not trimmed, and full-width letters are refused although the full-width digit one
  // is accepted.
  const std::u16string_view no[] = {u" 1", u"1 ", u"yes", u"0", u"", u"\uFF54\uFF52\uFF55\uFF45",
                                    u"truee", u"of", u"o", u"\u25CF", u"11"};
  for (auto s : yes) EXPECT_TRUE(TextToBool(s)) << Narrow(s);
  for (auto s : no) EXPECT_FALSE(TextToBool(s)) << Narrow(s);
  // The texts written here read back through TextToBool as the same values.
  EXPECT_EQ(BoolToText(true), u"1");
  EXPECT_EQ(BoolToText(false), u"0");
}

TEST(UpperText, KeepsLength) {
  EXPECT_EQ(UpperText(u""), u"");
  EXPECT_EQ(UpperText(u"abc xyz 123"), u"ABC XYZ 123");
  EXPECT_EQ(UpperText(u"\uFF41\uFF5A"), u"\uFF21\uFF3A");      // full-width Latin
  EXPECT_EQ(UpperText(u"\u03B1\u03C9"), u"\u0391\u03A9");      // Greek
  EXPECT_EQ(UpperText(u"\u00E9\u00E0"), u"\u00C9\u00C0");
  EXPECT_EQ(UpperText(u"stra\u00DFe"), u"STRA\u00DFE");        // sharp s would become two letters
  EXPECT_EQ(UpperText(u"\u3042\u30A2"), u"\u3042\u30A2");      // kana have no case
  // An unpaired surrogate has to pass through unchanged and must not stop the letter after it from
  // being converted.
  const std::u16string lone(1, char16_t(0xD800));
  EXPECT_EQ(UpperText(lone + u"a"), lone + u"A");
}

// Red sits in the lowest byte: the result is r + g * 256 + b * 65536. A component above 255 spills
// into the next one, so green 256 equals blue 1.
TEST(MakeRGB, PacksWithoutMasking) {
  EXPECT_EQ(MakeRGB(255, 0, 0), 255);
  EXPECT_EQ(MakeRGB(0, 0, 255), 16711680);
  EXPECT_EQ(MakeRGB(0, 256, 0), 65536);
  EXPECT_EQ(MakeRGB(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(MakeRGB(0, 0, 256), 16777216);
  // 32768 * 65536 is 2^31, one more than INT_MAX.
  EXPECT_EQ(MakeRGB(0, 0, 32768), INT_MIN);  // wraps on 32 bits
}

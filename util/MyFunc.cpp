#include "MyFunc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "NumberText.h"
#include "Platform.h"
#include "Utf16Units.h"

namespace q418 {

namespace {

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Value of a hexadecimal digit in either case, or -1.
constexpr int HexValue(char16_t c) noexcept {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::size_t SkipBlanks(std::u16string_view s, std::size_t i) noexcept {
  while (i < s.size() && s[i] == u' ') ++i;
  return i;
}

// Length of the hexadecimal prefix at s[i] ("$", "x", "X", "0x", "0X"), or 0.
std::size_t HexPrefixLength(std::u16string_view s, std::size_t i) noexcept {
  if (i >= s.size()) return 0;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') return 1;
  if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) return 2;
  return 0;
}

// One to eight hexadecimal digits up to the end, as a 32-bit pattern.
bool ParseHexDigits(std::u16string_view digits, std::uint32_t& value) noexcept {
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (char16_t c : digits) {
    const int v = HexValue(c);
    if (v < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(v);
  }
  return true;
}

// Decimal digits up to the end whose magnitude does not exceed limit.
bool ParseDecimalDigits(std::u16string_view digits, std::uint32_t limit, std::uint32_t& value) noexcept {
  if (digits.empty()) return false;
  std::uint64_t v = 0;
  for (char16_t c : digits) {
    if (!IsDigit(c)) return false;
    v = v * 10 + static_cast<std::uint64_t>(c - u'0');
    if (v > limit) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

// Two's-complement conversion without signed overflow.
std::int32_t ToInt32(std::uint32_t pattern) noexcept {
  if (pattern <= 0x7FFFFFFFu) return static_cast<std::int32_t>(pattern);
  return static_cast<std::int32_t>(pattern - 0x80000000u) - 0x7FFFFFFF - 1;
}

// End of a run of decimal digits starting at i.
std::size_t SkipDigits(std::u16string_view s, std::size_t i) noexcept {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// Checks the real-number form (after the leading blanks): optional sign,
// digits, optional "." with digits, optional exponent "E"/"e" with optional
// sign and digits, nothing after. A point needs digits on both sides.
bool IsRealForm(std::u16string_view s) noexcept {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
  std::size_t end = SkipDigits(s, i);
  if (end == i) return false;
  i = end;
  if (i < s.size() && s[i] == u'.') {
    end = SkipDigits(s, i + 1);
    if (end == i + 1) return false;
    i = end;
  }
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    end = SkipDigits(s, i);
    if (end == i) return false;
    i = end;
  }
  return i == s.size();
}

void AppendAscii(std::u16string& out, const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char16_t>(s[i]));
}

char16_t* PutAscii(char16_t* dst, const char* s, int n) {
  for (int i = 0; i < n; ++i) *dst++ = static_cast<char16_t>(s[i]);
  return dst;
}

char16_t* PutZeros(char16_t* dst, int n) {
  for (int i = 0; i < n; ++i) *dst++ = u'0';
  return dst;
}

// The decimal point of every number written: the readers of both files take
// "." alone, so the user's locale has no say in it.
constexpr char16_t kDecimalPoint = u'.';

// Lays out the digits in fixed or E notation into dst (room for 48 units:
// sign, at most 3 leading zeros and 15 digits, or 15 digits and "E-324").
char16_t* PutLayout(char16_t* dst, const detail::Digits15& d) {
  if (d.negative) *dst++ = u'-';
  const int e = d.exponent;
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      *dst++ = u'0';
      *dst++ = kDecimalPoint;
      dst = PutZeros(dst, -e);
      return PutAscii(dst, d.digits, d.count);
    }
    if (d.count <= e) return PutZeros(PutAscii(dst, d.digits, d.count), e - d.count);
    dst = PutAscii(dst, d.digits, e);
    *dst++ = kDecimalPoint;
    return PutAscii(dst, d.digits + e, d.count - e);
  }
  *dst++ = static_cast<char16_t>(d.digits[0]);
  if (d.count > 1) {
    *dst++ = kDecimalPoint;
    dst = PutAscii(dst, d.digits + 1, d.count - 1);
  }
  *dst++ = u'E';
  char buf[8];
  const auto r = std::to_chars(buf, buf + sizeof buf, e - 1);
  return PutAscii(dst, buf, static_cast<int>(r.ptr - buf));
}

// "00" to "99", so that digits go out two at a time.
constexpr std::array<char16_t, 200> kDigitPairs = [] {
  std::array<char16_t, 200> t{};
  for (std::size_t k = 0; k < 100; ++k) {
    t[2 * k] = static_cast<char16_t>(u'0' + k / 10);
    t[2 * k + 1] = static_cast<char16_t>(u'0' + k % 10);
  }
  return t;
}();

// 10^0 to 10^15.
constexpr std::array<std::uint64_t, 16> kPowersOfTen = [] {
  std::array<std::uint64_t, 16> t{};
  t[0] = 1;
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
  return t;
}();

// Number of decimal digits of v, 1 <= v < 10^15.
int DecimalLength(std::uint64_t v) noexcept {
  // 1233 / 4096 is just above log10(2): the guess from the bit count is the
  // length or one less.
  const auto guess = static_cast<std::size_t>(std::bit_width(v)) * 1233 >> 12;
  return static_cast<int>(guess) + (v >= kPowersOfTen[guess] ? 1 : 0);
}

// Whether digits * 10^-scale (1 <= digits < 10^15) is written in fixed
// notation: at most three zeros between the decimal point and the first
// digit.
bool IsFixedLayout(std::uint64_t digits, int scale) noexcept { return DecimalLength(digits) - scale >= -3; }

// Writes the two digits of v < 100 at p.
void PutPair(char16_t* p, std::uint64_t v) noexcept { std::memcpy(p, &kDigitPairs[2 * v], 2 * sizeof(char16_t)); }

// Writes digits * 10^-scale (1 <= digits < 10^15) in fixed notation
// backwards, two digits at a time, ending at end; returns its start. The
// same text PutLayout gives for those digits.
char16_t* PutFixed(char16_t* end, std::uint64_t digits, int scale, bool negative) noexcept {
  char16_t* p = end;
  if (scale % 2 == 1) {
    *--p = static_cast<char16_t>(u'0' + digits % 10);
    digits /= 10;
  }
  for (int k = scale / 2; k > 0; --k) {
    p -= 2;
    PutPair(p, digits % 100);
    digits /= 100;
  }
  if (scale > 0) *--p = kDecimalPoint;
  while (digits >= 100) {
    p -= 2;
    PutPair(p, digits % 100);
    digits /= 100;
  }
  if (digits >= 10) {
    p -= 2;
    PutPair(p, digits);
  } else {
    *--p = static_cast<char16_t>(u'0' + digits);
  }
  if (negative) *--p = u'-';
  return p;
}

}  // namespace

bool TextToBool(std::u16string_view s) noexcept {
  static constexpr std::u16string_view kTrue[] = {u"T", u"TR", u"TRU", u"TRUE", u"1",
                                                   u"\uFF11", u"\u25CB", u"ON", u"\u771F", u"\u6B63"};
  if (s.empty() || s.size() > 4) return false;
  try {
    const std::u16string upper = UpperText(s);
    for (auto t : kTrue) {
      if (upper == t) return true;
    }
  } catch (...) {
    // An upper-casing that cannot even allocate reads as false.
  }
  return false;
}

std::u16string BoolToText(bool b) { return b ? u"1" : u"0"; }

std::int32_t TextToInt(std::u16string_view s) noexcept {
  std::size_t i = SkipBlanks(s, 0);
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  std::uint32_t magnitude = 0;
  if (const std::size_t prefix = HexPrefixLength(s, i); prefix != 0) {
    if (!ParseHexDigits(s.substr(i + prefix), magnitude)) return 0;
  } else {
    if (!ParseDecimalDigits(s.substr(i), negative ? 0x80000000u : 0x7FFFFFFFu, magnitude)) return 0;
  }
  return ToInt32(negative ? 0u - magnitude : magnitude);
}

std::u16string IntToText(std::int32_t n) {
  std::u16string out;
  AppendInt(out, n);
  return out;
}

void AppendInt(std::u16string& out, std::int32_t n) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  AppendAscii(out, buf, static_cast<std::size_t>(r.ptr - buf));
}

double TextToFloat(std::u16string_view s) noexcept {
  s.remove_prefix(SkipBlanks(s, 0));
  double value = 0.0;
  if (detail::FastReal(s, value)) return value;
  if (!IsRealForm(s)) return 0.0;
  return detail::ExactReal(s);
}

std::u16string FloatToText(double x) {
  std::u16string out;
  AppendFloat(out, x);
  return out;
}

void AppendFloat(std::u16string& out, double x) {
  if (std::isnan(x)) {
    out += u"NAN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? u"-INF" : u"INF";
    return;
  }
  if (x == 0.0) {  // negative zero too
    out.push_back(u'0');
    return;
  }
  std::uint64_t digits = 0;
  int scale = 0;
  if (detail::FastScaled(x, digits, scale) && IsFixedLayout(digits, scale)) {
    char16_t text[40];
    const char16_t* start = PutFixed(text + 40, digits, scale, x < 0);
    out.append(start, static_cast<std::size_t>(text + 40 - start));
    return;
  }
  detail::Digits15 d;
  detail::RoundTo15(x, d);
  char16_t text[48];
  const char16_t* end = PutLayout(text, d);
  out.append(text, static_cast<std::size_t>(end - text));
}

double PointDistance(double x1, double y1, double x2, double y2) noexcept {
  // Extended precision keeps the squares of large coordinates finite.
  const long double dx = static_cast<long double>(x2) - static_cast<long double>(x1);
  const long double dy = static_cast<long double>(y2) - static_cast<long double>(y1);
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

std::int32_t TextLen(std::u16string_view s) noexcept { return static_cast<std::int32_t>(s.size()); }

std::u16string CharAt(std::u16string_view s, std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return {};
  return std::u16string(1, s[static_cast<std::size_t>(i)]);
}

std::u16string UpperText(std::u16string_view s) {
  if (s.empty()) return {};
  return platform::UpperCase(s);
}

std::int32_t TextPos(std::u16string_view t, std::u16string_view s) noexcept {
  if (t.empty() || s.empty()) return -1;
  const std::size_t pos = s.find(t);
  return pos == std::u16string_view::npos ? -1 : static_cast<std::int32_t>(pos);
}

std::u16string TextFrom(std::u16string_view s, std::int32_t i) {
  if (i < 0) return std::u16string(s);
  if (static_cast<std::size_t>(i) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(i)));
}

std::u16string TextMid(std::u16string_view s, std::int32_t i, std::int32_t n) {
  if (n <= 0) return {};
  if (i < 0) i = 0;  // the count stays as it is
  if (static_cast<std::size_t>(i) >= s.size()) return {};
  return std::u16string(s.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(n)));
}

std::u16string StripBlanks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s) {
    if (c != u'\u3000' && c > u' ') out.push_back(c);
  }
  return out;
}

namespace {

bool IsLineBreakOrNul(char16_t c) noexcept { return c == u'\r' || c == u'\n' || c == u'\0'; }

}  // namespace

bool IsLoneSurrogateAt(std::u16string_view s, std::size_t i) noexcept {
  const char16_t c = s[i];
  if (IsHighSurrogate(c)) return i + 1 >= s.size() || !IsLowSurrogate(s[i + 1]);
  if (IsLowSurrogate(c)) return i == 0 || !IsHighSurrogate(s[i - 1]);
  return false;
}

bool KeptOnOneLine(std::u16string_view s, std::size_t i) noexcept {
  return !IsLineBreakOrNul(s[i]) && !IsLoneSurrogateAt(s, i);
}

bool HasLineBreakOrNul(std::u16string_view s) noexcept {
  return std::any_of(s.begin(), s.end(), IsLineBreakOrNul);
}

std::u16string SingleLineText(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (KeptOnOneLine(s, i)) out.push_back(s[i]);
  return out;
}

void AppendSingleLine(std::u16string& out, std::u16string_view s) {
  if (!HasLineBreakOrNul(s)) {
    out += s;
    return;
  }
  for (char16_t c : s)
    if (!IsLineBreakOrNul(c)) out.push_back(c);
}

std::u16string CharacterText(char32_t cp) {
  if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
  const char32_t v = cp - 0x10000;
  return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

bool IsHalfWidth(std::u16string_view s) noexcept {
  return (s >= u" " && s <= u"~") || (s >= u"\uFF61" && s <= u"\uFF9F");
}

int SurrogateKind(std::u16string_view s) noexcept {
  if (s.empty()) return 0;
  if (IsHighSurrogate(s[0])) return 1;
  if (IsLowSurrogate(s[0])) return 2;
  return 0;
}

bool FileThere(const std::u16string& name) { return !name.empty() && platform::FileExists(name); }

bool FileRemove(const std::u16string& name) { return !name.empty() && platform::RemoveFile(name); }

bool EscapePressed() { return platform::EscapeKeyDown(); }

std::int32_t MakeRGB(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  // 32-bit arithmetic without masking: a green above 255 spills into blue.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(g) * 256u +
                                   static_cast<std::uint32_t>(b) * 65536u);
}

}  // namespace q418

// Feeds arbitrary bytes to the text and number routines and checks what
// must hold for any input: number texts read back to the value they were
// written from, the UTF-8 codec is stable after one pass, upper-casing and
// decoding never change lengths the wrong way; the fast number paths agree
// with the exact ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MyFunc.h"
#include "NumberText.h"
#include "Platform.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::u16string AsUnits(const std::uint8_t* data, std::size_t size) {
  std::u16string s(size / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), data, s.size() * 2);
  return s;
}

// Where the shortcuts answer, they answer exactly as the general
// conversions do, bit for bit.
void CheckShortcuts(std::u16string_view text, double x) {
  double quick = 0;
  if (q418::detail::FastReal(text, quick)) {
    const double exact = q418::detail::ExactReal(text);
    Check(std::memcmp(&quick, &exact, sizeof quick) == 0);
  }
  if (x == 0.0) return;
  q418::detail::Digits15 fast, exact;
  if (!q418::detail::FastDigits15(x, fast)) return;
  q418::detail::ExactDigits15(x, exact);
  Check(fast.count == exact.count && fast.exponent == exact.exponent && fast.negative == exact.negative &&
        std::memcmp(fast.digits, exact.digits, static_cast<std::size_t>(fast.count)) == 0);
}

void CheckNumbers(std::u16string_view text) {
  const std::int32_t n = q418::TextToInt(text);
  Check(q418::TextToInt(q418::IntToText(n)) == n);

  const double x = q418::TextToFloat(text);
  Check(std::isfinite(x));
  CheckShortcuts(text, x);
  const std::u16string written = q418::FloatToText(x);
  const double back = q418::TextToFloat(written);
  // Fifteen digits: the value comes back within the rounding of the last one
  // and writes the same text again. Not for subnormals, which hold fewer
  // digits, nor next to the largest double, whose 15-digit form overflows.
  if (std::fabs(x) > 1e-300 && std::fabs(x) < 1e308) {
    Check(std::fabs(back - x) <= std::fabs(x) * 1e-14);
    Check(q418::FloatToText(back) == q418::FloatToText(x));
  }
}

void CheckCodecs(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string decoded = q418::platform::FromUtf8(bytes);
  Check(decoded.size() <= size);
  const std::string utf8 = q418::platform::ToUtf8(decoded);
  Check(q418::platform::FromUtf8(utf8) == decoded);

  const std::u16string ansi = q418::platform::DecodeAnsi(bytes);
  Check(ansi.size() <= size);
  const std::string encoded = q418::platform::EncodeAnsi(ansi);
  Check(encoded.size() <= 2 * ansi.size());

  const std::u16string units = AsUnits(data, size);
  Check(q418::UpperText(units).size() == units.size());
  Check(q418::StripBlanks(units).size() <= units.size());
  for (auto line : q418::platform::SplitLines(units)) {
    Check(line.find(u'\r') == std::u16string_view::npos && line.find(u'\n') == std::u16string_view::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  CheckNumbers(q418::platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
  CheckCodecs(data, size);
  return 0;
}

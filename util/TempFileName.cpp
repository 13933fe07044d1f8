// The names of the temporary files of atomic writes, as PlatformDetail.h
// describes them: made by TempFileSuffix, recognised by TempFileOwner. The
// same on Windows and POSIX; both implementations use them.
#include <cstdint>
#include <string>
#include <string_view>

#include "PlatformDetail.h"
#include "Utf16Units.h"

namespace q418::platform::detail {

namespace {

constexpr std::u16string_view kTempEnding = u".q418tmp";

// Reads the decimal number at the start of text as AppendNumber writes it
// (no sign, no leading zero, at most 32 bits) and drops it from text; 0 for
// none.
std::uint32_t TakeNumber(std::u16string_view& text) {
  std::size_t n = 0;
  std::uint64_t value = 0;
  while (n < text.size() && n < 10 && text[n] >= u'0' && text[n] <= u'9') value = value * 10 + (text[n++] - u'0');
  if (n == 0 || text[0] == u'0' || value > 0xFFFFFFFFu) return 0;
  text.remove_prefix(n);
  return static_cast<std::uint32_t>(value);
}

void AppendNumber(std::u16string& out, std::uint32_t value) {
  for (char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c));
}

// The longest suffix TempFileSuffix makes: the largest process id and the
// last attempt's number.
std::size_t LongestSuffix() {
  static const std::size_t length = TempFileSuffix(0xFFFFFFFFu, kTempNameAttempts - 1).size();
  return length;
}

// How many units of a name the character at name[i] takes; count is how
// many code units it is.
std::size_t CharacterUnits(std::u16string_view name, std::size_t i, bool utf8Units, std::size_t& count) {
  const char16_t u = name[i];
  const bool pair = IsHighSurrogate(u) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]);
  count = pair ? 2 : 1;
  if (!utf8Units) return count;
  if (pair) return 4;
  if (u < 0x80 || (u >= 0xDC80 && u <= 0xDCFF)) return 1;
  return u < 0x800 ? 2 : 3;
}

}  // namespace

std::u16string TempFileSuffix(std::uint32_t pid, unsigned attempt) {
  std::u16string suffix = u".";
  AppendNumber(suffix, pid);
  if (attempt > 0) {
    suffix += u'-';
    AppendNumber(suffix, attempt);
  }
  suffix += kTempEnding;
  return suffix;
}

std::uint32_t TempFileOwner(std::u16string_view name, std::u16string_view stem) {
  if (stem.empty() || !name.starts_with(stem)) return 0;
  std::u16string_view rest = name.substr(stem.size());
  if (!rest.starts_with(u'.')) return 0;
  rest.remove_prefix(1);
  const std::uint32_t pid = TakeNumber(rest);
  if (pid == 0) return 0;
  if (rest.starts_with(u'-')) {
    rest.remove_prefix(1);
    if (TakeNumber(rest) == 0) return 0;
  }
  return rest == kTempEnding ? pid : 0;
}

std::u16string TempFileStem(std::u16string_view targetName, std::size_t maxName, bool utf8Units) {
  const std::size_t room = maxName > LongestSuffix() ? maxName - LongestSuffix() : 0;
  std::size_t units = 0, fits = 0, fitsWithMark = 0;
  for (std::size_t i = 0; i < targetName.size();) {
    std::size_t count = 0;
    units += CharacterUnits(targetName, i, utf8Units, count);
    i += count;
    if (units <= room) fits = i;
    if (units + 1 <= room) fitsWithMark = i;
  }
  if (fits == targetName.size()) return std::u16string(targetName);
  std::u16string stem(targetName.substr(0, fitsWithMark));
  stem += u'~';
  return stem;
}

}  // namespace q418::platform::detail

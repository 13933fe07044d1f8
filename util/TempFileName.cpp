// The names of the temporary files of atomic writes, as PlatformDetail.h
// describes them: made by TempFileSuffix, recognised by TempFileOwner. The
// same on Windows and POSIX; both implementations use them.
#include <cstdint>
#include <string>
#include <string_view>

#include "PlatformDetail.h"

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

std::uint32_t TempFileOwner(std::u16string_view name, std::u16string_view targetName) {
  if (targetName.empty() || !name.starts_with(targetName)) return 0;
  std::u16string_view rest = name.substr(targetName.size());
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

}  // namespace q418::platform::detail

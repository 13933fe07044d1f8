#include "FieldSplitter.h"

#include <cstdint>

namespace q418 {

namespace {

// Blank, tab, double quote and equals sign: the only code units that do
// more than join the current field. All of them lie below 64, so one mask
// test classifies a code unit.
constexpr std::uint64_t kSpecialMask =
    (1ull << u' ') | (1ull << u'\t') | (1ull << u'"') | (1ull << u'=');

constexpr bool IsSpecial(char16_t c) { return c < 64 && ((kSpecialMask >> c) & 1u) != 0; }
constexpr bool IsSeparator(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

int FieldSplitter::Split(std::u16string_view line) {
  const std::size_t len = line.size();
  const char16_t* const s = line.data();
  int index = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < len && IsSeparator(s[i])) ++i;
    if (i == len) {
      // The line ended between fields: the empty last field counts.
      Set(index, {});
      break;
    }
    const std::size_t start = i;
    while (i < len && !IsSpecial(s[i])) ++i;
    if (i == len) {
      Set(index, line.substr(start));
      break;
    }
    const char16_t c = s[i];
    if (IsSeparator(c)) {
      Set(index, line.substr(start, i - start));
      if (++index == kMaxFields) {
        count_ = index;
        return count_;
      }
      continue;
    }
    // A double quote or an equals sign: quote mode to the end of the line,
    // so this is the last field. The equals sign stays in it, the quote not.
    if (c == u'=') {
      Set(index, line.substr(start));
    } else if (i == start) {
      Set(index, line.substr(i + 1));
    } else {
      joined_.assign(line.substr(start, i - start));
      joined_.append(line.substr(i + 1));
      Set(index, joined_);
    }
    break;
  }
  count_ = index + 1;
  return count_;
}

}  // namespace q418

// Replacing texts in the strings of the document's text entities.
#include "Replace.h"

#include <algorithm>

#include "MyFunc.h"

namespace q418 {

namespace {

bool IsLineBreakOrNul(char16_t c) noexcept { return c == u'\r' || c == u'\n' || c == u'\0'; }

// Every occurrence of key in probe, left to right and without overlaps,
// replaced by replacement. The matches are found in probe, but the text
// between them is taken from original: with ignore case on, probe is the
// upper-cased copy of original, so the parts that do not match keep their
// case. Both have the same length (upper-casing keeps it).
std::u16string ReplaceAll(std::u16string_view original, std::u16string_view probe,
                          std::u16string_view key, std::u16string_view replacement) {
  std::u16string result;
  std::size_t from = 0;
  for (std::size_t k = probe.find(key); k != std::u16string_view::npos;
       k = probe.find(key, from)) {
    result.append(original.substr(from, k - from));
    result.append(replacement);
    from = k + key.size();
  }
  result.append(original.substr(std::min(from, original.size())));
  return result;
}

}  // namespace

int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options, TextOriginals* originals) {
  if (find.empty()) return 0;
  const std::u16string key = options.ignoreCase ? UpperText(find) : find;
  int changed = 0;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(doc.EntTextN, 0)),
                                           doc.EntText.size());
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string& st = doc.EntText[i].st;
    const std::u16string upper = options.ignoreCase ? UpperText(st) : std::u16string();
    // A locale whose upper case changed the length would misplace every
    // match; such a string is compared as it stands.
    const std::u16string_view probe =
        options.ignoreCase && upper.size() == st.size() ? std::u16string_view(upper)
                                                        : std::u16string_view(st);
    std::u16string result;
    if (!options.partial) {
      if (probe != key) continue;
      result = replace;
    } else {
      if (probe.find(key) == std::u16string_view::npos) continue;
      result = ReplaceAll(st, probe, key, replace);
    }
    if (result.size() > kMaxTextUnits || result == st) continue;
    if (originals) originals->try_emplace(i, st);
    st = std::move(result);
    ++changed;
  }
  return changed;
}

bool HasLineBreakOrNul(std::u16string_view s) noexcept {
  return std::any_of(s.begin(), s.end(), IsLineBreakOrNul);
}

std::u16string SingleLineText(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char16_t c : s)
    if (!IsLineBreakOrNul(c)) out.push_back(c);
  return out;
}

}  // namespace q418

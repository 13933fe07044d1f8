// Feeds arbitrary pairs and texts to the replacement of several pairs and
// checks that it gives exactly what running each pair's rule over every
// text in turn gives: the same strings, the same count, the same list of
// changes; and that the searches under it find what the library's own
// search finds. Input: an options byte (bit 0 partial, bit 1 ignore case,
// bit 2 ignore width), a byte for the number of pairs (1 to 16), then each
// pair's search text (a length byte, up to 31 units, so that some go past
// the short-key search) and replacement (up to 7 units), then the texts
// (a length byte each, up to 255 units); two bytes a unit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "KeyMatcher.h"
#include "OkPath.h"
#include "PatternFinder.h"
#include "Replace.h"
#include "ToolInput.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Each pair's rule over every text in turn, as the pairs ran before they
// were searched together.
std::vector<q418::TextChange> OneAfterAnother(q418::TJGdata& doc, const std::vector<q418::ReplacePair>& pairs,
                                              q418::ReplaceOptions options, int& changed) {
  q418::TextOriginals originals;
  for (const q418::ReplacePair& pair : pairs) q418::ReplaceTexts(doc, pair.find, pair.replace, options, &originals);
  std::vector<q418::TextChange> changes;
  for (const auto& [i, before] : originals)
    if (doc.EntText[i].st != before) changes.push_back({before, doc.EntText[i].st, i});
  changed = static_cast<int>(changes.size());
  return changes;
}

void CheckSearches(const std::vector<q418::ReplacePair>& pairs, const std::vector<std::u16string>& texts) {
  std::vector<std::u16string> keys;
  for (const q418::ReplacePair& pair : pairs) keys.push_back(pair.find);
  q418::KeyMatcher matcher(keys);
  std::vector<std::uint32_t> found;
  for (const std::u16string& text : texts) {
    found.clear();
    matcher.FindIn(text, found);
    std::sort(found.begin(), found.end());
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
      const bool first = std::find(keys.begin(), keys.begin() + i, keys[i]) == keys.begin() + i;
      const bool occurs = !keys[i].empty() && first && text.find(keys[i]) != std::u16string::npos;
      Check(std::binary_search(found.begin(), found.end(), i) == occurs);
      if (!keys[i].empty()) Check((matcher.Equal(text) == i) == (first && text == keys[i]));
      const q418::PatternFinder finder(keys[i]);
      for (std::size_t from = 0; from <= text.size(); ++from) {
        const std::size_t expected = keys[i].empty() ? std::u16string::npos : text.find(keys[i], from);
        Check(finder.Find(text, from) == expected);
        if (expected == std::u16string::npos) break;
        from = expected;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const q418::ReplaceOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
  std::vector<q418::ReplacePair> pairs(data[1] % 16 + 1u);
  data += 2;
  size -= 2;
  for (q418::ReplacePair& pair : pairs) {
    pair.find = q418::fuzz::TakeText(data, size, 31);
    pair.replace = q418::fuzz::TakeText(data, size, 7);
  }
  std::vector<std::u16string> texts;
  while (size > 0 && texts.size() < 64) texts.push_back(q418::fuzz::TakeText(data, size, 255));

  q418::TJGdata together, apart;
  for (q418::TJGdata* doc : {&together, &apart}) {
    doc->EntText.assign(texts.size(), q418::TDazEntText{});
    doc->EntTextN = static_cast<int>(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) doc->EntText[i].st = texts[i];
  }
  std::vector<q418::TextChange> changes;
  const int changed = q418::ReplacePairs(together, pairs, options, &changes);
  int expectedChanged = 0;
  const std::vector<q418::TextChange> expected = OneAfterAnother(apart, pairs, options, expectedChanged);
  Check(changed == expectedChanged && changes.size() == expected.size());
  for (std::size_t i = 0; i < texts.size(); ++i) Check(together.EntText[i].st == apart.EntText[i].st);
  for (std::size_t i = 0; i < changes.size(); ++i)
    Check(changes[i].before == expected[i].before && changes[i].after == expected[i].after &&
          changes[i].text == expected[i].text);
  CheckSearches(pairs, texts);
  return 0;
}

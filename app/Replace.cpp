// Replacing texts in the strings of the document's text entities.
#include "Replace.h"

#include <algorithm>

#include "MyFunc.h"

namespace q418 {

void TextProbe::Fold() {
  if (options_.ignoreWidth) {
    FoldWidth(st_, folded_);
    probe_ = folded_.text;
  }
  if (options_.ignoreCase) {
    upper_ = UpperText(probe_);
    // A locale whose upper case changed the length would misplace every
    // match; such a string is compared as it stands.
    if (upper_.size() == probe_.size()) probe_ = upper_;
  }
}

namespace {

std::u16string KeyOf(std::u16string_view find, ReplaceOptions options) {
  std::u16string key = options.ignoreWidth ? FoldWidth(find) : std::u16string(find);
  if (options.ignoreCase) key = UpperText(key);
  return key;
}

}  // namespace

TextReplacer::TextReplacer(std::u16string_view find, std::u16string_view replace, ReplaceOptions options)
    : find_(find), key_(KeyOf(find, options)), replace_(replace), options_(options), probe_(options) {}

// The matches are found in the probe, left to right and without overlaps,
// but the text between them is taken from the text itself: with the options
// on, the probe is a folded or upper-cased copy, and the parts that do not
// match keep their widths and case. A match maps back to the whole units it
// folded from, so it never splits a kana from its sound mark.
void TextReplacer::ReplaceAll(std::u16string_view st, std::u16string_view probe, const TextProbe& map,
                              std::size_t k, std::u16string& result, ReplaceDetail* detail) const {
  const auto original = [&](std::size_t j) { return map.Original(j); };
  const std::size_t keySize = key_.Key().size();
  result.clear();
  std::size_t from = 0;  // in the probe
  for (; k != std::u16string_view::npos; k = key_.Find(probe, from)) {
    result.append(st.substr(original(from), original(k) - original(from)));
    if (detail) NoteMatch(st, original(k), original(k + keySize) - original(k), result.size(), *detail);
    result.append(replace_);
    from = k + keySize;
  }
  result.append(st.substr(original(std::min(from, probe.size()))));
}

namespace {

std::u16string CaseKey(std::u16string_view s, bool ignoreCase) {
  return ignoreCase ? UpperText(s) : std::u16string(s);
}

std::u16string WidthKey(std::u16string_view s, bool ignoreWidth) {
  return ignoreWidth ? FoldWidth(s) : std::u16string(s);
}

}  // namespace

// A match that equals the search text needed no option. Otherwise it
// needed ignore width when it still differs with case alone ignored, and
// ignore case when it still differs with width alone ignored; a match such
// as ＡＢＣ for abc needs both.
void TextReplacer::NoteMatch(std::u16string_view st, std::size_t start, std::size_t length,
                             std::size_t newStart, ReplaceDetail& detail) const {
  detail.parts.push_back({start, length, newStart, replace_.size()});
  const std::u16string_view matched = st.substr(start, length);
  if (matched == find_) return;
  if (options_.ignoreWidth && !detail.neededWidth)
    detail.neededWidth = CaseKey(matched, options_.ignoreCase) != CaseKey(find_, options_.ignoreCase);
  if (options_.ignoreCase && !detail.neededCase)
    detail.neededCase = WidthKey(matched, options_.ignoreWidth) != WidthKey(find_, options_.ignoreWidth);
}

// Without the options the probe is the text itself, and the rule compares
// it as it stands: nothing to make, and no positions to map (map, unused
// then, maps each to itself).
bool TextReplacer::Replaces(std::u16string_view st, std::u16string& result, ReplaceDetail* detail) {
  if (!options_.ignoreWidth && !options_.ignoreCase) return Decide(st, st, probe_, result, detail);
  probe_.Take(st);
  return Decide(st, probe_.Probe(), probe_, result, detail);
}

bool TextReplacer::Replaces(const TextProbe& probe, std::u16string& result, ReplaceDetail* detail) const {
  return Decide(probe.Text(), probe.Probe(), probe, result, detail);
}

bool TextReplacer::Decide(std::u16string_view st, std::u16string_view probe, const TextProbe& map,
                          std::u16string& result, ReplaceDetail* detail) const {
  if (key_.Key().empty()) return false;
  if (detail) *detail = {};
  if (!options_.partial) {
    if (probe != key_.Key()) return false;
    result = replace_;
    if (detail) NoteMatch(st, 0, st.size(), 0, *detail);
  } else {
    const std::size_t k = key_.Find(probe);
    if (k == std::u16string_view::npos) return false;
    ReplaceAll(st, probe, map, k, result, detail);
  }
  return result.size() <= kMaxTextUnits && result != st;
}

std::size_t TextCount(const TJGdata& doc) noexcept {
  return std::min<std::size_t>(static_cast<std::size_t>(std::max(doc.EntTextN, 0)), doc.EntText.size());
}

int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options, TextOriginals* originals, const TextSet* skip) {
  if (find.empty()) return 0;
  TextReplacer replacer(find, replace, options);
  int changed = 0;
  std::u16string result;
  ForEachText(doc, skip, [&](std::size_t i) {
    std::u16string& st = doc.EntText[i].st;
    if (!replacer.Replaces(st, result)) return;
    if (originals) originals->try_emplace(i, st);
    st.swap(result);
    ++changed;
  });
  return changed;
}

}  // namespace q418

// Replacing texts in the strings of the document's text entities.
#include "Replace.h"

#include <algorithm>

#include "MyFunc.h"

namespace q418 {

TextReplacer::TextReplacer(std::u16string_view find, std::u16string_view replace, ReplaceOptions options)
    : find_(find), replace_(replace), options_(options) {
  key_ = options.ignoreWidth ? FoldWidth(find) : std::u16string(find);
  if (options.ignoreCase) key_ = UpperText(key_);
}

std::u16string_view TextReplacer::Probe(std::u16string_view st) {
  std::u16string_view probe = st;
  if (options_.ignoreWidth) {
    FoldWidth(st, folded_);
    probe = folded_.text;
  }
  if (options_.ignoreCase) {
    upper_ = UpperText(probe);
    // A locale whose upper case changed the length would misplace every
    // match; such a string is compared as it stands.
    if (upper_.size() == probe.size()) probe = upper_;
  }
  return probe;
}

// The matches are found in probe, left to right and without overlaps, but
// the text between them is taken from st: with the options on, probe is a
// folded or upper-cased copy, and the parts that do not match keep their
// widths and case. A match maps back to the whole units it folded from, so
// it never splits a kana from its sound mark.
void TextReplacer::ReplaceAll(std::u16string_view st, std::u16string_view probe, std::u16string& result,
                              ReplaceDetail* detail) const {
  const bool folded = options_.ignoreWidth;
  const auto original = [&](std::size_t j) { return folded ? folded_.Original(j) : j; };
  result.clear();
  std::size_t from = 0;  // in probe
  for (std::size_t k = probe.find(key_); k != std::u16string_view::npos; k = probe.find(key_, from)) {
    result.append(st.substr(original(from), original(k) - original(from)));
    if (detail) NoteMatch(st, original(k), original(k + key_.size()) - original(k), result.size(), *detail);
    result.append(replace_);
    from = k + key_.size();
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

bool TextReplacer::Replaces(std::u16string_view st, std::u16string& result, ReplaceDetail* detail) {
  if (key_.empty()) return false;
  if (detail) *detail = {};
  const std::u16string_view probe = Probe(st);
  if (!options_.partial) {
    if (probe != key_) return false;
    result = replace_;
    if (detail) NoteMatch(st, 0, st.size(), 0, *detail);
  } else {
    if (probe.find(key_) == std::u16string_view::npos) return false;
    ReplaceAll(st, probe, result, detail);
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
  const std::size_t count = TextCount(doc);
  auto skipped = skip ? skip->begin() : TextSet::const_iterator{};
  for (std::size_t i = 0; i < count; ++i) {
    if (skip) {
      // Both run in ascending order: one step along skip per skipped text.
      while (skipped != skip->end() && *skipped < i) ++skipped;
      if (skipped != skip->end() && *skipped == i) continue;
    }
    std::u16string& st = doc.EntText[i].st;
    if (!replacer.Replaces(st, result)) continue;
    if (originals) originals->try_emplace(i, st);
    st.swap(result);
    ++changed;
  }
  return changed;
}

}  // namespace q418

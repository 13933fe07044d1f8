#include "OkPath.h"

#include <algorithm>

#include "MyFunc.h"
#include "PairsReplacer.h"
#include "Platform.h"

namespace q418 {

namespace {

// Runs replacer over every text of doc but those of skip: a TextReplacer
// for one pair, a PairsReplacer for several; either says true only for a
// text whose string it leaves different.
template <class Replacer>
int ReplaceEachText(TJGdata& doc, Replacer& replacer, std::vector<TextChange>* changes, const TextSet* skip) {
  int changed = 0;
  std::u16string result;
  ForEachText(doc, skip, [&](std::size_t i) {
    std::u16string& st = doc.EntText[i].st;
    if (!replacer.Replaces(st, result)) return;
    ++changed;
    if (changes) changes->push_back({st, result, i});
    st.swap(result);
  });
  return changed;
}

}  // namespace

int ReplacePairs(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
                 std::vector<TextChange>* changes, const TextSet* skip) {
  if (pairs.size() == 1) {
    TextReplacer replacer(pairs.front().find, pairs.front().replace, options);
    return ReplaceEachText(doc, replacer, changes, skip);
  }
  PairsReplacer replacer(pairs, options);
  return ReplaceEachText(doc, replacer, changes, skip);
}

std::vector<ReplacePair> SingleLinePairs(const std::vector<ReplacePair>& pairs) {
  std::vector<ReplacePair> single;
  single.reserve(pairs.size());
  for (const ReplacePair& pair : pairs) single.push_back({SingleLineText(pair.find), SingleLineText(pair.replace)});
  return single;
}

namespace {

// The length in code units of the character at text[i]: 2 for a surrogate
// pair, else 1 (a lone surrogate counts as a character of its own).
std::size_t CharacterUnits(std::u16string_view text, std::size_t i) noexcept {
  const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF;
  return pair ? 2 : 1;
}

char32_t CodePoint(std::u16string_view ch) noexcept {
  if (ch.size() == 2) return 0x10000 + ((static_cast<char32_t>(ch[0]) - 0xD800) << 10) + (ch[1] - 0xDC00);
  return ch[0];
}

// ReplacePairs, followed where the output goes to the ANSI code page by
// the check that it can hold what the replacements brought; false, with
// result.unwritable set, when it cannot. A run whose replacements hold no
// such character keeps no copy of the changed strings.
bool ReplaceWritable(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
                     const TextSet* skip, OkResult& result) {
  if (UnholdableCharacters(doc, pairs).empty()) {
    result.changed = ReplacePairs(doc, pairs, options, nullptr, skip);
    return true;
  }
  std::vector<TextChange> changes;
  result.changed = ReplacePairs(doc, pairs, options, &changes, skip);
  result.unwritable = UnwritableReplacement(doc, pairs, changes);
  return result.unwritable == 0;
}

void QueueOutput(TJGdata& doc) {
  doc.SendMem(u"hd");
  doc.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
}

}  // namespace

std::vector<std::u16string> UnholdableCharacters(const TJGdata& doc, const std::vector<ReplacePair>& pairs) {
  std::vector<std::u16string> found;
  if (doc.WritesUtf8()) return found;
  for (const ReplacePair& pair : pairs) {
    const std::u16string_view text = pair.replace;
    for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
      n = CharacterUnits(text, i);
      const std::u16string_view ch = text.substr(i, n);
      if (platform::AnsiCanHold(CodePoint(ch))) continue;
      if (std::find(found.begin(), found.end(), ch) == found.end()) found.emplace_back(ch);
    }
  }
  return found;
}

char32_t FirstHeld(std::u16string_view text, const std::vector<std::u16string>& characters) {
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    n = CharacterUnits(text, i);
    const std::u16string_view ch = text.substr(i, n);
    if (std::find(characters.begin(), characters.end(), ch) != characters.end()) return CodePoint(ch);
  }
  return 0;
}

char32_t UnwritableReplacement(const TJGdata& doc, const std::vector<ReplacePair>& pairs,
                               const std::vector<TextChange>& changes) {
  if (changes.empty()) return 0;
  const std::vector<std::u16string> unholdable = UnholdableCharacters(doc, pairs);
  if (unholdable.empty()) return 0;
  for (const TextChange& change : changes)
    if (const char32_t cp = FirstHeld(change.after, unholdable); cp != 0) return cp;
  return 0;
}

OkResult RunOk(TJGdata& doc, const std::vector<ReplacePair>& pairs, ReplaceOptions options,
               const platform::WriteTarget& target, OkOutput output, const TextSet* skip) {
  OkResult result;
  try {
    // Decided before the stream starts: a refused run creates no file.
    if (!ReplaceWritable(doc, SingleLinePairs(pairs), options, skip, result)) return result;
    if (output == OkOutput::Streamed && !doc.StreamTempFile(target, &result.error)) return result;
    QueueOutput(doc);
    result.written = doc.SaveTempFile(target, &result.error);
  } catch (...) {
    // Out of memory while replacing or queueing: what was queued (or
    // streamed into the temporary file) is incomplete and must not be
    // saved. Letting the document go removes that file and gives back the
    // memory the caller's message needs.
    result = OkResult{};
    result.error = platform::CaughtReason();
    doc.DataFree();
    doc.DataInit();
  }
  return result;
}

OkResult RunOk(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
               ReplaceOptions options, const platform::WriteTarget& target, const TextSet* skip) {
  return RunOk(doc, {{find, replace}}, options, target, OkOutput::Streamed, skip);
}

}  // namespace q418

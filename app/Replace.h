// The one change the tool makes to a drawing: replacing the search text by
// the replacement text in the strings of the text entities.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ChangeRow.h"  // ReplacedPart
#include "DazGaibu.h"
#include "WidthFold.h"
#include "MyFunc.h"  // HasLineBreakOrNul, SingleLineText
#include "PatternFinder.h"
#include "TextLimit.h"  // kMaxTextUnits

namespace q418 {

struct ReplaceOptions {
  bool partial = false;     // replace every occurrence inside a string
  bool ignoreCase = false;  // compare upper-cased in the user's locale
  bool ignoreWidth = false;  // compare with full-width and half-width forms folded (WidthFold.h)
};

// One search text and its replacement.
struct ReplacePair {
  std::u16string find;
  std::u16string replace;
};

// How a change came about, for whoever shows it (the list before OK).
struct ReplaceDetail {
  std::vector<ReplacedPart> parts;  // left to right
  // A match's characters differ from the search text: it needed ignore
  // width, or ignore case, to match.
  bool neededWidth = false;
  bool neededCase = false;
};

// A text as search texts are compared with it: its widths folded and then
// upper-cased as the options say, with where each unit of that came from.
// Made once for a text, it serves every search text that looks at it.
class TextProbe {
 public:
  explicit TextProbe(ReplaceOptions options) : options_(options) {}

  // Makes the probe of st, which must stay as it is while the probe is used.
  // Without the options the probe is st itself: nothing to make.
  void Take(std::u16string_view st) {
    st_ = probe_ = st;
    if (options_.ignoreWidth || options_.ignoreCase) Fold();
  }
  std::u16string_view Text() const noexcept { return st_; }    // as it stands
  std::u16string_view Probe() const noexcept { return probe_; }  // as it is compared
  // Index in Text() of the unit that position j of Probe() came from
  // (0 to Probe().size()).
  std::size_t Original(std::size_t j) const noexcept { return options_.ignoreWidth ? folded_.Original(j) : j; }

 private:
  void Fold();

  ReplaceOptions options_;
  std::u16string_view st_, probe_;
  WidthFolded folded_;
  std::u16string upper_;
};

// The replacement rule for one search text and its replacement, applied a
// string at a time. It keeps scratch storage of its own: one per thread.
class TextReplacer {
 public:
  TextReplacer(std::u16string_view find, std::u16string_view replace, ReplaceOptions options);

  // True when the rule changes st: then result holds its new string, at
  // most kMaxTextUnits long and different from st. False leaves st as it
  // is: no match, a result too long, or the same string again. An empty
  // search text changes nothing. With detail, a change also gives its
  // replaced parts and which options its matches needed; without, the
  // rule does no work for them.
  bool Replaces(std::u16string_view st, std::u16string& result, ReplaceDetail* detail = nullptr);
  // The same for the text that probe was made of, made with this rule's
  // options.
  bool Replaces(const TextProbe& probe, std::u16string& result, ReplaceDetail* detail = nullptr) const;

  // The search text as a probe is compared with it: folded, upper-cased.
  std::u16string_view Key() const noexcept { return key_.Key(); }

 private:
  // Replaces for st as probe compares, with the positions of probe in st
  // from map (which must be made of st when width is ignored).
  bool Decide(std::u16string_view st, std::u16string_view probe, const TextProbe& map, std::u16string& result,
              ReplaceDetail* detail) const;
  // Every match of the key in probe replaced, from the first at k; the text
  // between the matches is taken from st, through the folded positions.
  void ReplaceAll(std::u16string_view st, std::u16string_view probe, const TextProbe& map, std::size_t k,
                  std::u16string& result, ReplaceDetail* detail) const;
  // Records the match st[start, start + length) and its replacement at
  // newStart of the result.
  void NoteMatch(std::u16string_view st, std::size_t start, std::size_t length, std::size_t newStart,
                 ReplaceDetail& detail) const;

  std::u16string find_;
  PatternFinder key_;
  std::u16string replace_;
  ReplaceOptions options_;
  TextProbe probe_;
};

// Texts a run leaves as they are, by their index among the text entities
// (into EntText).
using TextSet = std::set<std::size_t>;

// The number of text entities of doc (EntTextN, within what EntText holds).
std::size_t TextCount(const TJGdata& doc) noexcept;

// Calls visit(i) for the index i of every text entity of doc, in order, but
// those of skip.
template <class Visit>
void ForEachText(const TJGdata& doc, const TextSet* skip, Visit visit) {
  const std::size_t count = TextCount(doc);
  auto skipped = skip ? skip->begin() : TextSet::const_iterator{};
  for (std::size_t i = 0; i < count; ++i) {
    if (skip) {
      // Both run in ascending order: one step along skip per skipped text.
      while (skipped != skip->end() && *skipped < i) ++skipped;
      if (skipped != skip->end() && *skipped == i) continue;
    }
    visit(i);
  }
}

// The strings that texts had before a run of replacements changed them:
// index into EntText -> the string before the first change. Ordered, so it
// lists the texts as the document holds them.
using TextOriginals = std::map<std::size_t, std::u16string>;

// Returns the number of text entities whose string changed. Only the strings
// of EntText change; an empty search text changes nothing, and neither do
// the texts of skip. With originals, a text changed for the first time
// first leaves its string there.
int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options, TextOriginals* originals = nullptr, const TextSet* skip = nullptr);

}  // namespace q418

// Several search texts and their replacements applied to a text one after
// another, each to what the ones before it left, exactly as running each
// pair over every text in turn would; but a pair whose search text does
// not occur in a text costs that text nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KeyMatcher.h"
#include "Replace.h"

namespace q418 {

class PairsReplacer {
 public:
  PairsReplacer(const std::vector<ReplacePair>& pairs, ReplaceOptions options);

  // True when the pairs, applied in their order, leave st different: then
  // result holds the final string. Each pair decides by its own
  // TextReplacer whether it changes the string as it stands by then; the
  // string is probed (folded, upper-cased) once, and again after each
  // change. False when no pair changed st or the last change brought it
  // back to st.
  bool Replaces(std::u16string_view st, std::u16string& result);

 private:
  // Into candidates_, in their order: the pairs from first on whose search
  // text occurs in the probe (partial matches) or is the probe (whole
  // texts). Those are the only pairs that can change it.
  void FindCandidates(std::size_t first);

  ReplaceOptions options_;
  std::vector<TextReplacer> replacers_;
  // The distinct search texts, as compared, and the pairs of each.
  std::vector<std::vector<std::uint32_t>> pairsOfKey_;
  KeyMatcher matcher_;
  TextProbe probe_;
  std::vector<std::uint32_t> found_, candidates_;
  std::u16string text_, next_;
};

}  // namespace q418

// Folding full-width and half-width forms to one form, so that texts typed
// with different input methods (１Ｆ and 1F, ｶﾞｽ and ガス) compare equal.
// The mapping is Unicode's <wide> and <narrow> compatibility decompositions
// (WidthTable.inc): full-width ASCII and the ideographic space fold to
// ASCII, half-width katakana and symbols to their full-width forms, a
// half-width kana followed by a half-width sound mark to the composed kana
// where one exists (ｶﾞ to ガ), and a mark on its own to the spacing mark
// (ﾞ to ゛).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q418 {

// c with its width folded; c itself when it has no other width. A kana and
// a mark that compose are folded by FoldWidth only.
char16_t FoldWidthChar(char16_t c) noexcept;

// A text with its widths folded, and where each unit of it came from.
struct WidthFolded {
  std::u16string text;
  // from[j]: index in the original text of the first unit that folded to
  // text[j]; from[text.size()] is the original's length. Empty when every
  // unit folded to one unit of its own, so that positions are the same.
  std::vector<std::uint32_t> from;

  // Index in the original text of the folded position j (0 to text.size()).
  std::size_t Original(std::size_t j) const noexcept { return from.empty() ? j : from[j]; }
};

// s folded into out, reusing out's storage (a text at a time, on the hot
// path of a count over a whole drawing).
void FoldWidth(std::u16string_view s, WidthFolded& out);
// s folded.
std::u16string FoldWidth(std::u16string_view s);

// One entry of the width table: c folds to f.
struct WidthPair {
  char16_t c, f;
};
// One composition: kana followed by mark folds to composed.
struct KanaMarkPair {
  char16_t kana, mark, composed;
};
// The table as generated, for the tests that compare it with a system's
// own width mapping.
std::vector<WidthPair> WidthTable();
std::vector<KanaMarkPair> KanaMarkTable();

}  // namespace q418

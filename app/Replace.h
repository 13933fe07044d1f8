// The one change the tool makes to a drawing: replacing the search text by
// the replacement text in the strings of the text entities.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "DazGaibu.h"

namespace q418 {

struct ReplaceOptions {
  bool partial = false;     // replace every occurrence inside a string
  bool ignoreCase = false;  // compare upper-cased in the user's locale
};

// Longest string, in UTF-16 code units, that a text entity may be given.
inline constexpr std::size_t kMaxTextUnits = 255;

// One search text and its replacement.
struct ReplacePair {
  std::u16string find;
  std::u16string replace;
};

// The strings that texts had before a run of replacements changed them:
// index into EntText -> the string before the first change. Ordered, so it
// lists the texts as the document holds them.
using TextOriginals = std::map<std::size_t, std::u16string>;

// Returns the number of text entities whose string changed. Only the strings
// of EntText change; an empty search text changes nothing. With originals,
// a text changed for the first time first leaves its string there.
int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options, TextOriginals* originals = nullptr);

// Both files are line-based: a CR or LF inside a text would split its record
// into lines of its own, and a NUL ends the text for whoever reads it.
bool HasLineBreakOrNul(std::u16string_view s) noexcept;
// The text without its CR, LF and NUL characters, as a single-line edit box
// takes a pasted text.
std::u16string SingleLineText(std::u16string_view s);

}  // namespace q418

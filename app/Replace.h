// The one change the tool makes to a drawing: replacing the search text by
// the replacement text in the strings of the text entities.
#pragma once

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

// Returns the number of text entities whose string changed. Only the strings
// of EntText change; an empty search text changes nothing.
int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options);

// Both files are line-based: a CR or LF inside a text would split its record
// into lines of its own, and a NUL ends the text for whoever reads it.
bool HasLineBreakOrNul(std::u16string_view s) noexcept;
// The text without its CR, LF and NUL characters, as a single-line edit box
// takes a pasted text.
std::u16string SingleLineText(std::u16string_view s);

}  // namespace q418

// The one change the tool makes to a drawing: replacing the search text by
// the replacement text in the strings of the text entities.
#pragma once

#include <string>

#include "DazGaibu.h"

namespace q418 {

struct ReplaceOptions {
  bool partial = false;     // replace every occurrence inside a string
  bool ignoreCase = false;  // compare upper-cased in the user's locale
};

// Returns the number of text entities whose string changed.
int ReplaceTexts(TJGdata& doc, const std::u16string& find, const std::u16string& replace,
                 ReplaceOptions options);

}  // namespace q418

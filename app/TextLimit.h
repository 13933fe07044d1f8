// The one limit on a text's length, in UTF-16 code units: the longest string
// a text entity may be given by a replacement, and the most the dialog's
// edit boxes take from the keyboard or from pasting.
#pragma once

#include <cstddef>

namespace q418 {

inline constexpr std::size_t kMaxTextUnits = 255;

}  // namespace q418

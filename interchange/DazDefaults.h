// Values that both the document's set-up and the preparation for writing
// give the working attributes.
#pragma once

namespace q418::detail {

// "<ＭＳ ゴシック>": angle brackets around full-width M and S, a blank and
// four katakana.
inline constexpr char16_t kDefaultFont[] = u"<ＭＳ ゴシック>";

}  // namespace q418::detail

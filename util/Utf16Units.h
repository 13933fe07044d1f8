// The two halves of a UTF-16 surrogate pair, for the routines that walk
// texts and names by code unit.
#pragma once

namespace q418 {

constexpr bool IsHighSurrogate(char16_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace q418

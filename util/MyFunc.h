// Conversions between text and numbers, 0-based string routines and a few
// platform queries. The number formats of the interchange file and of the
// settings file are defined by these routines, so their behaviour is part of
// both formats. Texts are UTF-16 code units; positions count code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace q418 {

// Each routine takes any input and never throws past what allocation does;
// the line under each declaration is its contract. "Blanks" are ASCII
// spaces. Positions and lengths are 0-based UTF-16 code units.

// True for "T", "TR", "TRU", "TRUE", "1", "１", "○", "ON", "真", "正" in any case
// (upper-cased in the user's locale); false for everything else, "" included.
bool TextToBool(std::u16string_view s) noexcept;
// "1" for true, "0" for false.
std::u16string BoolToText(bool b);

// Leading blanks, an optional sign, then decimal digits within the 32-bit
// range, or a hex prefix ("$", "x", "X", "0x", "0X") and 1 to 8 hex digits
// taken as a 32-bit pattern ("-$80000000" gives INT_MIN); nothing may follow.
// Anything else, out of range, or "" gives 0.
std::int32_t TextToInt(std::u16string_view s) noexcept;
// The shortest decimal text of n: "-" and digits, no blanks or separators.
std::u16string IntToText(std::int32_t n);
// Appends IntToText(n) to out without a temporary string (hot path of writing).
void AppendInt(std::u16string& out, std::int32_t n);

// Leading blanks, an optional sign, digits, optionally "." and digits (a
// point needs digits on both sides), optionally "E"/"e", a sign and digits;
// nothing may follow. Always "." whatever the locale. Correctly rounded;
// a bad form, "", overflow and underflow give 0.0.
double TextToFloat(std::u16string_view s) noexcept;
// x rounded to 15 significant digits, trailing zeros dropped, in fixed
// notation for decimal exponents -4 to 14 ("0.0001", "123.5"), else "1.5E20";
// always "." whatever the locale, as TextToFloat reads it; "0" for both
// zeros, "NAN", "INF", "-INF".
std::u16string FloatToText(double x);
// Appends FloatToText(x) to out without a temporary string (hot path of writing).
void AppendFloat(std::u16string& out, double x);

// Euclidean distance of (x1, y1) and (x2, y2), computed in long double so
// that the squares of large coordinates stay finite.
double PointDistance(double x1, double y1, double x2, double y2) noexcept;

// The number of code units of s.
std::int32_t TextLen(std::u16string_view s) noexcept;
// The code unit at i as a text of one unit; "" when i is outside s.
std::u16string CharAt(std::u16string_view s, std::int32_t i);
// s upper-cased in the user's locale, never changing the length; "" for "".
std::u16string UpperText(std::u16string_view s);
// Position of the first t in s; -1 when there is none or either is empty.
std::int32_t TextPos(std::u16string_view t, std::u16string_view s) noexcept;
// s from i to its end; all of s for a negative i, "" for i past the end.
std::u16string TextFrom(std::u16string_view s, std::int32_t i);
// At most n units of s from i (a negative i counts as 0, the count stays);
// "" for n <= 0 or i past the end.
std::u16string TextMid(std::u16string_view s, std::int32_t i, std::int32_t n);
// s without every unit up to U+0020 (blanks, tabs, controls) and every
// ideographic space U+3000.
std::u16string StripBlanks(std::u16string_view s);
// Both files are line-based: a CR or LF inside a text would split its record
// into lines of its own, and a NUL ends the text for whoever reads it.
bool HasLineBreakOrNul(std::u16string_view s) noexcept;
// Whether s[i] is half of a surrogate pair whose other half is missing (as
// an edit box that deletes or selects by code unit leaves it): no character
// at all, which would be written as U+FFFD.
bool IsLoneSurrogateAt(std::u16string_view s, std::size_t i) noexcept;
// Whether s[i] stays in SingleLineText(s): it is no CR, LF, NUL or lone
// surrogate.
bool KeptOnOneLine(std::u16string_view s, std::size_t i) noexcept;
// s without its CR, LF, NUL and lone surrogates: what a single-line edit
// box holds of a text that was pasted or typed into it.
std::u16string SingleLineText(std::u16string_view s);
// Appends s to out without its CR, LF and NUL characters; s itself when it
// has none of them. Lone surrogates stay: a text read from the host keeps
// every character but those that would break its line.
void AppendSingleLine(std::u16string& out, std::u16string_view s);
// The code point cp (at most U+10FFFF) as its one or two UTF-16 units.
std::u16string CharacterText(char32_t cp);
// True when s, compared as a whole text in code-unit order, lies from " "
// to "~" or from U+FF61 to U+FF9F (half-width katakana): "ab" does, "~a"
// and "" do not.
bool IsHalfWidth(std::u16string_view s) noexcept;
// 1 when s begins with a high surrogate, 2 with a low one, else 0 ("" too).
int SurrogateKind(std::u16string_view s) noexcept;

// True when name is a file (not a folder); false for "".
bool FileThere(const std::u16string& name);
// Deletes the file name; true when it was deleted, false for "".
bool FileRemove(const std::u16string& name);
// True while the Escape key is held down, as the front end's key query
// says; always false without a front end (q418-cli).
bool EscapePressed();
// r + g * 256 + b * 65536 in wrapping 32-bit arithmetic, unmasked (a green
// above 255 spills into blue).
std::int32_t MakeRGB(std::int32_t r, std::int32_t g, std::int32_t b) noexcept;

}  // namespace q418

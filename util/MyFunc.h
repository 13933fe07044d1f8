// Conversions between text and numbers, 0-based string routines and a few
// platform queries. The number formats of the interchange file and of the
// settings file are defined by these routines, so their behaviour is part of
// both formats. Texts are UTF-16 code units; positions count code units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace q418 {

bool TextToBool(std::u16string_view s) noexcept;
std::u16string BoolToText(bool b);

std::int32_t TextToInt(std::u16string_view s) noexcept;
std::u16string IntToText(std::int32_t n);
// Appends IntToText(n) to out without a temporary string (hot path of writing).
void AppendInt(std::u16string& out, std::int32_t n);

double TextToFloat(std::u16string_view s) noexcept;
std::u16string FloatToText(double x);
// Appends FloatToText(x) to out without a temporary string (hot path of writing).
void AppendFloat(std::u16string& out, double x);

double PointDistance(double x1, double y1, double x2, double y2) noexcept;

std::int32_t TextLen(std::u16string_view s) noexcept;
std::u16string CharAt(std::u16string_view s, std::int32_t i);
std::u16string UpperText(std::u16string_view s);
std::int32_t TextPos(std::u16string_view t, std::u16string_view s) noexcept;
std::u16string TextFrom(std::u16string_view s, std::int32_t i);
std::u16string TextMid(std::u16string_view s, std::int32_t i, std::int32_t n);
std::u16string StripBlanks(std::u16string_view s);
bool IsHalfWidth(std::u16string_view s) noexcept;
int SurrogateKind(std::u16string_view s) noexcept;

bool FileThere(const std::u16string& name);
bool FileRemove(const std::u16string& name);
bool EscapePressed();
std::int32_t MakeRGB(std::int32_t r, std::int32_t g, std::int32_t b) noexcept;

}  // namespace q418

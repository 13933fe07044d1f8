// Code page 932 holds six characters in their full-width or Microsoft forms
// only: 〜 ‖ − ¢ £ ¬ as ～ ∥ － ￠ ￡ ￢. A Japanese input method on Linux
// types the JIS forms, which the system conversions refuse (Windows' only
// way to them is its best-fit mapping, which also writes ¥ as a backslash),
// so both builds write these six as the bytes of their code page 932 forms
// themselves. Reading those bytes gives the code page's own forms.
#pragma once

namespace q418::platform::detail {

struct Cp932Form {
  char16_t unit;                // the JIS form
  unsigned char lead, trail;    // its bytes in code page 932
};

inline constexpr Cp932Form kCp932Forms[] = {
    {u'\u301C', 0x81, 0x60},  // WAVE DASH, as FULLWIDTH TILDE
    {u'\u2016', 0x81, 0x61},  // DOUBLE VERTICAL LINE, as PARALLEL TO
    {u'\u2212', 0x81, 0x7C},  // MINUS SIGN, as FULLWIDTH HYPHEN-MINUS
    {u'\u00A2', 0x81, 0x91},  // CENT SIGN, as FULLWIDTH CENT SIGN
    {u'\u00A3', 0x81, 0x92},  // POUND SIGN, as FULLWIDTH POUND SIGN
    {u'\u00AC', 0x81, 0xCA},  // NOT SIGN, as FULLWIDTH NOT SIGN
};

// The entry of unit when code page codePage writes it as one of these
// forms; nullptr otherwise (and for every other code page).
constexpr const Cp932Form* Cp932FormOf(unsigned codePage, char16_t unit) {
  if (codePage != 932) return nullptr;
  for (const Cp932Form& f : kCp932Forms)
    if (f.unit == unit) return &f;
  return nullptr;
}

}  // namespace q418::platform::detail

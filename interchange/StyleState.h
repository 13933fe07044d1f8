// The working state the attribute commands compare against: the value each
// command sent last and its force flag. The document holds it as a base, so
// its commands use these names directly; a worker of the re-emission holds
// a copy for the run it writes (DazEmitPieces.cpp). The fields and their
// first values are listed once, in Q418_STYLE_FIELDS, from which the struct
// is declared and which tests use to name a field that differs.
#pragma once

#include <string>

namespace q418 {

// The font a document writes until a font is set: "<ＭＳ ゴシック>", angle
// brackets around full-width M and S, a blank and four katakana.
inline constexpr char16_t kDefaultFont[] = u"<ＭＳ ゴシック>";

// X(type, name, first value) for every field: every force flag set, and
// the values of a file without attribute records.
#define Q418_STYLE_FIELDS(X)          \
  X(bool, w_FlgLGrp, true)            \
  X(bool, w_FlgLay, true)             \
  X(bool, w_FlgCol, true)             \
  X(bool, w_FlgLtp, true)             \
  X(bool, w_FlgWid, true)             \
  X(bool, w_FlgMjs, true)             \
  X(bool, w_FlgMbs, true)             \
  X(bool, w_FlgFont, true)            \
  X(bool, w_FlgPCol, true)            \
  X(bool, w_FlgSCol, true)            \
  X(int, w_LGrp, 0)                   \
  X(int, w_Lay, 0)                    \
  X(int, w_Col, 1)                    \
  X(int, w_Ltp, 1)                    \
  X(int, w_Wid, 0)                    \
  X(int, w_Mjs, 1)                    \
  X(double, w_MjsW, 2.0)              \
  X(double, w_MjsH, 2.0)              \
  X(double, w_MjsD, 0.0)              \
  X(int, w_MjsC, 1)                   \
  X(int, w_Mbs, 0)                    \
  X(std::u16string, w_Font, kDefaultFont) \
  X(int, w_PtCol, 1)                  \
  X(int, w_SlCol, 0)

struct StyleState {
#define Q418_STYLE_FIELD(type, name, first) type name = first;
  Q418_STYLE_FIELDS(Q418_STYLE_FIELD)
#undef Q418_STYLE_FIELD

  bool operator==(const StyleState&) const = default;
};

}  // namespace q418

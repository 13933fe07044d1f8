// The tests that decide whether an entity is written (entity commands),
// whether its attribute bits go out before it (re-emission) and whether it
// is stored (adders). One definition each, so the three can never disagree:
// an emitter that queued "z1" to "z5" for an entity its command then drops
// would hand those bits to the next entity the host reads.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace q418::detail {

inline constexpr double kEps = 1e-10;

// Two points coincide when both coordinate differences are below eps.
inline bool Coincide(double x1, double y1, double x2, double y2) noexcept {
  return std::fabs(x2 - x1) < kEps && std::fabs(y2 - y1) < kEps;
}
// A radius or size at or below eps (a negative one too) counts as none.
inline bool NoRadius(double r) noexcept { return r <= kEps; }
// A signed value counts as zero within eps either side.
inline bool NearZero(double v) noexcept { return std::fabs(v) <= kEps; }

// StripBlanks(m) would leave something: m holds a unit that is neither a
// blank, an ideographic space nor a control code. Asked without the copy,
// since every text of a document passes here twice.
inline bool HasVisibleChar(std::u16string_view m) noexcept {
  for (char16_t c : m)
    if (c > 0x20 && c != 0x3000) return true;
  return false;
}

inline bool WillWriteLine(double x1, double y1, double x2, double y2) noexcept {
  return !Coincide(x1, y1, x2, y2);
}
inline bool WillWriteCircle(double r) noexcept { return !NoRadius(r); }
inline bool WillWriteArc(double r, double h) noexcept { return !NoRadius(r) && !NearZero(h); }
// A text whose second pair is 0, 0 has no direction and is never written.
inline bool WillWriteText(double x2, double y2, std::u16string_view m) noexcept {
  return !(NearZero(x2) && NearZero(y2)) && HasVisibleChar(m);
}
inline bool WillWriteDim(double lx1, double ly1, double lx2, double ly2, double tx2,
                         double ty2) noexcept {
  return !Coincide(lx1, ly1, lx2, ly2) && !(NearZero(tx2) && NearZero(ty2));
}
inline bool WillWriteSolid2(double x1, double y1, double x2, double y2) noexcept {
  return !Coincide(x1, y1, x2, y2);
}
inline bool WillWriteSolid3(double x1, double y1, double x2, double y2, double x3,
                            double y3) noexcept {
  return !Coincide(x1, y1, x2, y2) && !Coincide(x2, y2, x3, y3) && !Coincide(x3, y3, x1, y1);
}

// What a four-point solid becomes: itself, a triangle of three of its
// corners (0-based, in the order to write them), or nothing. The first
// coincidence found decides; the triangle still has to pass its own test.
struct Solid4Shape {
  enum Kind { kNone, kTriangle, kFour } kind = kNone;
  int a = 0, b = 0, c = 0;
};

inline Solid4Shape ShapeOfSolid4(const double (&x)[4], const double (&y)[4]) noexcept {
  auto same = [&](int i, int j) { return Coincide(x[i], y[i], x[j], y[j]); };
  auto tri = [&](int a, int b, int c) {
    if (!WillWriteSolid3(x[a], y[a], x[b], y[b], x[c], y[c])) return Solid4Shape{};
    return Solid4Shape{Solid4Shape::kTriangle, a, b, c};
  };
  if (same(0, 1)) return tri(0, 2, 3);
  if (same(0, 2)) return {};
  if (same(0, 3)) return tri(0, 1, 2);
  if (same(1, 2)) return tri(0, 1, 3);
  if (same(1, 3)) return {};
  if (same(2, 3)) return tri(0, 1, 2);
  return {Solid4Shape::kFour, 0, 0, 0};
}

inline bool WillWriteSolidC(double r, double h, int cod) noexcept {
  return !NoRadius(r) && !NearZero(h) && (cod == 100 || cod == 5 || cod == 0 || cod == -1);
}
inline bool WillWriteSolidD(double r, double h, int cod) noexcept {
  return !NoRadius(r) && !NearZero(h) && (cod == 100 || cod == 0);
}
inline bool WillWriteSolidO(double r, double h, double ri) noexcept {
  return !NoRadius(r) && !NoRadius(ri) && ri < r - kEps && !NearZero(h);
}

// The text of a dimension without a text of its own: its length rounded
// half up to a multiple of eps, in extended precision with the extended
// constant (the double 1e-10 rounds differently near a half), and without an
// integer type in between so that no length can overflow.
std::u16string MeasuredLength(double x1, double y1, double x2, double y2);

}  // namespace q418::detail

// Entity commands: the geometry of one entity as its line or lines. A
// degenerate entity is dropped here by the tests of EntityRules.h.
#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "EntityRules.h"
#include "MyFunc.h"

namespace q418 {

using namespace detail;

namespace {

// Values separated by one blank; the first follows the code directly, as
// the codes carry their blank.
void AppendValues(std::u16string& s, std::initializer_list<double> values) {
  bool first = true;
  for (double v : values) {
    if (!first) s.push_back(u' ');
    first = false;
    AppendFloat(s, v);
  }
}

void AppendIntValue(std::u16string& s, int v) {
  s.push_back(u' ');
  AppendInt(s, v);
}

// Everything after the double quote is the text, blanks and all.
void AppendText(std::u16string& s, const std::u16string& m) {
  s += u" \"";
  s += m;
}

constexpr const char16_t* kTextCodes[] = {u"ch ", u"cv ", u"cs ", u"cr ", u"co ",
                                          u"cp ", u"ct ", u"ck ", u"cz ", u"c2 "};

const char16_t* TextCode(int no) { return no >= 0 && no <= 9 ? kTextCodes[no] : kTextCodes[0]; }

}  // namespace

std::u16string detail::MeasuredLength(double x1, double y1, double x2, double y2) {
  const long double d = PointDistance(x1, y1, x2, y2);
  const long double rounded = std::floor(d / 1e-10L + 0.5L) * 1e-10L;
  return FloatToText(static_cast<double>(rounded));
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (!WillWriteLine(x1, y1, x2, y2)) return;
  AppendValues(BeginLine(u""), {x1, y1, x2, y2});
  SendLine();
}

void TJGdata::S_PLineStart() { SendMem(u"pl"); }

void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  if (t_PLineN < 0) t_PLineN = 0;
  ++t_PLineN;
  t_PLine.resize(static_cast<std::size_t>(t_PLineN));
  t_PLine.back() = TDazPLine{px1, py1, px2, py2};
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TDazPLine>().swap(t_PLine);
}

void TJGdata::S_PLine() {
  const auto n = std::min(static_cast<std::size_t>(t_PLineN < 0 ? 0 : t_PLineN), t_PLine.size());
  if (n == 0) return;
  if (n == 1) {
    const TDazPLine& p = t_PLine[0];
    S_Line(p.x1, p.y1, p.x2, p.y2);
    return;
  }
  S_PLineStart();
  for (std::size_t i = 0; i < n; ++i) {
    const TDazPLine& p = t_PLine[i];
    S_Line(p.x1, p.y1, p.x2, p.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_Ten(double x, double y) {
  AppendValues(BeginLine(u"pt "), {x, y});
  SendLine();
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) {
  if (cod < -7 || cod > 11) cod = -3;
  if (NearZero(bai)) bai = 1.0;
  std::u16string& s = BeginLine(u"pt ");
  AppendValues(s, {x, y, bai, ang});
  AppendIntValue(s, cod);
  SendLine();
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (!WillWriteCircle(r)) return;
  AppendValues(BeginLine(u"ci "), {x, y, r});
  SendLine();
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (!WillWriteArc(r, h)) return;
  AppendValues(BeginLine(u"ci "), {x, y, r, sa, ea, h, ka});
  SendLine();
}

void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  if (!WillWriteText(x2, y2, m)) return;
  std::u16string& s = BeginLine(TextCode(no));
  AppendValues(s, {x1, y1, x2, y2});
  AppendText(s, m);
  SendLine();
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!WillWriteDim(lx1, ly1, lx2, ly2, tx2, ty2)) return;
  SendMem(u"msg");
  AppendValues(BeginLine(u""), {lx1, ly1, lx2, ly2});
  SendLine();
  std::u16string& s = BeginLine(u"cs ");
  AppendValues(s, {tx1, ty1, tx2, ty2});
  if (HasVisibleChar(m))
    AppendText(s, m);
  else
    AppendText(s, MeasuredLength(lx1, ly1, lx2, ly2));
  SendLine();
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (!WillWriteSolid2(x1, y1, x2, y2)) return;
  AppendValues(BeginLine(u"sl "), {x1, y1, x2, y2});
  SendLine();
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!WillWriteSolid3(x1, y1, x2, y2, x3, y3)) return;
  AppendValues(BeginLine(u"sl "), {x1, y1, x2, y2, x3, y3});
  SendLine();
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  const double x[4] = {x1, x2, x3, x4};
  const double y[4] = {y1, y2, y3, y4};
  const Solid4Shape shape = ShapeOfSolid4(x, y);
  if (shape.kind == Solid4Shape::kTriangle) {
    S_Solid3(x[shape.a], y[shape.a], x[shape.b], y[shape.b], x[shape.c], y[shape.c]);
  } else if (shape.kind == Solid4Shape::kFour) {
    AppendValues(BeginLine(u"sl "), {x1, y1, x2, y2, x3, y3, x4, y4});
    SendLine();
  }
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!WillWriteSolidC(r, h, cod)) return;
  std::u16string& s = BeginLine(u"sc ");
  AppendValues(s, {x, y, r, h, ka, sa, da});
  AppendIntValue(s, cod);
  SendLine();
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!WillWriteSolidD(r, h, cod)) return;
  std::u16string& s = BeginLine(u"se ");
  AppendValues(s, {x, y, r, h, ka, sa, da});
  AppendIntValue(s, cod);
  SendLine();
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!WillWriteSolidO(r, h, ri)) return;
  AppendValues(BeginLine(u"so "), {x, y, r, h, ka, sa, da, ri});
  SendLine();
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!WillWriteSolidO(r, h, ri)) return;
  AppendValues(BeginLine(u"sg "), {x, y, r, h, ka, sa, da, ri});
  SendLine();
}

}  // namespace q418

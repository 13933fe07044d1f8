// Entity commands: the geometry of one entity as its line or lines, made by
// the Write functions of EntityLines.h, which the document's commands send
// to its queue. A degenerate entity is dropped here by the tests of
// EntityRules.h.
#include <cmath>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "DazGaibu.h"
#include "EntityLines.h"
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
    // The blank goes before every value but the first, so the line ends right after the last value
    // and whatever is appended next has to bring its own blank.
    if (!first) s.push_back(u' ');
    first = false;
    AppendFloat(s, v);
  }
}

// Puts its blank first, with no test for a first value, so it fits only behind values already
// appended, as the trailing code of marks and of some solids.
void AppendIntValue(std::u16string& s, int v) {
  s.push_back(u' ');
  AppendInt(s, v);
}

// Everything after the double quote is the text, blanks and all. A CR, LF
// or NUL, which no text read can hold but a caller's can, is left out: it
// would end the line there and make the rest of the text a record of its own.
void AppendText(std::u16string& s, const std::u16string& m) {
  s += u" \"";
  AppendSingleLine(s, m);
}

// The line's beginning of kind K: its record code and a blank.
template <EntKind K>
constexpr std::u16string_view kBegin = EntityKind<K>::codeAndBlank;

// The codes of text numbers 0 to 9, each with its blank.
using TextCodeAndBlank = std::array<char16_t, 3>;
constexpr std::array<TextCodeAndBlank, kTextCodeLetters.size()> kTextCodes = [] {
  // An entry has room for exactly three characters: the record code, the letter of the text number
  // and the blank. A longer record code would not fit, so the build stops here.
  static_assert(EntityKind<kEntText>::code.size() == 1);
  std::array<TextCodeAndBlank, kTextCodeLetters.size()> codes{};
  for (std::size_t no = 0; no < codes.size(); ++no)
    codes[no] = TextCodeAndBlank{EntityKind<kEntText>::code[0], kTextCodeLetters[no], u' '};
  return codes;
}();

// The view returned points into the constant table, so it stays valid without an owner.
std::u16string_view TextCode(int no) {
  const auto k = static_cast<std::size_t>(no);
  // A number outside the table takes the code of text number 0. The test for a negative comes from
  // the signed number, because the cast turns -1 into a huge index.
  const TextCodeAndBlank& code = kTextCodes[no >= 0 && k < kTextCodes.size() ? k : 0];
  return std::u16string_view(code.data(), code.size());
}

}  // namespace

// The length that stands in for a dimension's missing text, rounded to the nearest multiple of
// 1e-10 so that tiny errors of the calculation do not show. A distance of 2.9999999999999 gives
// 29999999999.999 steps; adding 0.5 and taking the floor makes 30000000000, which is 3 again.
std::u16string detail::MeasuredLength(double x1, double y1, double x2, double y2) {
  const long double d = PointDistance(x1, y1, x2, y2);
  const long double rounded = std::floor(d / 1e-10L + 0.5L) * 1e-10L;
  return FloatToText(static_cast<double>(rounded));
}

void WriteAttrBits(EntityLines& out, bool at1, bool at2, bool at3, bool at4, bool at5) {
  // "z4" and "z5" exclude each other; "z5" wins.
  if (at1) out.Put(u"z1");
  if (at2) out.Put(u"z2");
  if (at3) out.Put(u"z3");
  if (at4 && !at5) out.Put(u"z4");
  if (at5) out.Put(u"z5");
}

void WriteAttrBits(EntityLines& out, int att) {
  // Bits 1, 2, 4, 8 and 16 stand for "z1" to "z5"; higher bits are ignored. For example 25 = 1 + 8
  // + 16 puts "z1" and "z5", as the fifth bit suppresses "z4".
  WriteAttrBits(out, (att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void WriteLine(EntityLines& out, double x1, double y1, double x2, double y2) {
  // The test runs before Begin, here and in the functions below, so a dropped entity leaves no
  // half-built line behind.
  if (!WillWriteLine(x1, y1, x2, y2)) return;
  // Takes the bare code and not kBegin, so no blank is put between it and the first coordinate.
  AppendValues(out.Begin(EntityKind<kEntLine>::code), {x1, y1, x2, y2});
  out.Send();
}

// A point has no size that could be degenerate, so it is written without a test.
void WriteTen(EntityLines& out, double x, double y) {
  AppendValues(out.Begin(kBegin<kEntPoint>), {x, y});
  out.Send();
}

// A mark is never dropped; values out of range are replaced instead. A code outside -7 to 11, such
// as 12, becomes -3, and a scale of about zero becomes 1.
void WriteMark(EntityLines& out, double x, double y, double bai, double ang, int cod) {
  if (cod < -7 || cod > 11) cod = -3;
  if (NearZero(bai)) bai = 1.0;
  std::u16string& s = out.Begin(kBegin<kEntMark>);
  AppendValues(s, {x, y, bai, ang});
  AppendIntValue(s, cod);
  out.Send();
}

void WriteCircle(EntityLines& out, double x, double y, double r) {
  if (!WillWriteCircle(r)) return;
  AppendValues(out.Begin(kBegin<kEntCircle>), {x, y, r});
  out.Send();
}

void WriteArc(EntityLines& out, double x, double y, double r, double sa, double ea, double h, double ka) {
  // Only r and h decide whether the arc is written; the angles go out as given.
  if (!WillWriteArc(r, h)) return;
  AppendValues(out.Begin(kBegin<kEntArc>), {x, y, r, sa, ea, h, ka});
  out.Send();
}

void WriteText(EntityLines& out, int no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  // The test does not get x1 and y1, so the position alone cannot drop a text.
  if (!WillWriteText(x2, y2, m)) return;
  std::u16string& s = out.Begin(TextCode(no));
  AppendValues(s, {x1, y1, x2, y2});
  AppendText(s, m);
  out.Send();
}

// A dimension is three lines in a fixed order: its code alone, the line, the text. The one test at
// the start covers them all, so the code is not sent without the two lines that belong to it.
void WriteDim(EntityLines& out, double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!WillWriteDim(lx1, ly1, lx2, ly2, tx2, ty2)) return;
  out.Put(EntityKind<kEntDim>::code);
  // Written here and not through WriteLine, whose own test could return without a line after the
  // dimension's code has gone out.
  AppendValues(out.Begin(EntityKind<kEntLine>::code), {lx1, ly1, lx2, ly2});
  out.Send();
  std::u16string& s = out.Begin(TextCode(kDimTextNo));
  AppendValues(s, {tx1, ty1, tx2, ty2});
  // A text without a visible character does not drop the dimension, as the measured length of its
  // line takes the text's place.
  if (HasVisibleChar(m))
    AppendText(s, m);
  else
    AppendText(s, MeasuredLength(lx1, ly1, lx2, ly2));
  out.Send();
}

void WriteSolid2(EntityLines& out, double x1, double y1, double x2, double y2) {
  if (!WillWriteSolid2(x1, y1, x2, y2)) return;
  AppendValues(out.Begin(kBegin<kEntSolid2>), {x1, y1, x2, y2});
  out.Send();
}

void WriteSolid3(EntityLines& out, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!WillWriteSolid3(x1, y1, x2, y2, x3, y3)) return;
  AppendValues(out.Begin(kBegin<kEntSolid3>), {x1, y1, x2, y2, x3, y3});
  out.Send();
}

void WriteSolid4(EntityLines& out, double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4) {
  // The corners go into arrays because ShapeOfSolid4 names the ones to keep by index: a, b, c of
  // 0, 2, 3 would pass corners 1, 3 and 4 on.
  const double x[4] = {x1, x2, x3, x4};
  const double y[4] = {y1, y2, y3, y4};
  const Solid4Shape shape = ShapeOfSolid4(x, y);
  if (shape.kind == Solid4Shape::kTriangle) {
    // The triangle still has to pass WriteSolid3's own test. A shape that is neither a triangle
    // nor four-cornered writes nothing.
    WriteSolid3(out, x[shape.a], y[shape.a], x[shape.b], y[shape.b], x[shape.c], y[shape.c]);
  } else if (shape.kind == Solid4Shape::kFour) {
    AppendValues(out.Begin(kBegin<kEntSolid4>), {x1, y1, x2, y2, x3, y3, x4, y4});
    out.Send();
  }
}

void WriteSolidC(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!WillWriteSolidC(r, h, cod)) return;
  std::u16string& s = out.Begin(kBegin<kEntSolidC>);
  AppendValues(s, {x, y, r, h, ka, sa, da});
  AppendIntValue(s, cod);
  out.Send();
}

// Has the values of WriteSolidC in the same order, but its own test and the record code of
// kEntSolidE.
void WriteSolidD(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (!WillWriteSolidD(r, h, cod)) return;
  std::u16string& s = out.Begin(kBegin<kEntSolidE>);
  AppendValues(s, {x, y, r, h, ka, sa, da});
  AppendIntValue(s, cod);
  out.Send();
}

void WriteSolidO(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (!WillWriteSolidO(r, h, ri)) return;
  AppendValues(out.Begin(kBegin<kEntSolidO>), {x, y, r, h, ka, sa, da, ri});
  out.Send();
}

void WriteSolidG(EntityLines& out, double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  // Shares the test of WriteSolidO, so a change to that rule affects both kinds.
  if (!WillWriteSolidO(r, h, ri)) return;
  AppendValues(out.Begin(kBegin<kEntSolidG>), {x, y, r, h, ka, sa, da, ri});
  out.Send();
}

// The link between the Write functions, which know only EntityLines, and the document's queue. The
// S_ entity commands pass t_Lines and so end here; they return nothing, so a caller is not told
// when an entity was dropped.
void TJGdata::QueuedLines::Put(std::u16string_view line) { doc_.SendMemView(line); }

void TJGdata::S_Line(double x1, double y1, double x2, double y2) { WriteLine(t_Lines, x1, y1, x2, y2); }

void TJGdata::S_Ten(double x, double y) { WriteTen(t_Lines, x, y); }

void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) { WriteMark(t_Lines, x, y, bai, ang, cod); }

void TJGdata::S_Circle(double x, double y, double r) { WriteCircle(t_Lines, x, y, r); }

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  WriteArc(t_Lines, x, y, r, sa, ea, h, ka);
}

void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m) {
  WriteText(t_Lines, no, x1, y1, x2, y2, m);
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
                    double ty2, const std::u16string& m) {
  WriteDim(t_Lines, lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) { WriteSolid2(t_Lines, x1, y1, x2, y2); }

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  WriteSolid3(t_Lines, x1, y1, x2, y2, x3, y3);
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  WriteSolid4(t_Lines, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod) {
  WriteSolidC(t_Lines, x, y, r, h, ka, sa, da, cod);
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod) {
  WriteSolidD(t_Lines, x, y, r, h, ka, sa, da, cod);
}

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  WriteSolidO(t_Lines, x, y, r, h, ka, sa, da, ri);
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
  WriteSolidG(t_Lines, x, y, r, h, ka, sa, da, ri);
}

// Opens a polyline that S_PLineEnd has to close; S_PLine sends the pair itself.
void TJGdata::S_PLineStart() { SendMem(u"pl"); }

void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  if (t_PLineN < 0) t_PLineN = 0;
  ++t_PLineN;
  // The table is cut or filled to the count, which is a public member and may have been changed.
  // With a count of 2 and five segments stored, the count becomes 3, the last two go and the third
  // is overwritten.
  t_PLine.resize(static_cast<std::size_t>(t_PLineN));
  t_PLine.back() = TDazPLine{px1, py1, px2, py2};
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  // Swapping with an empty table gives the memory back, which clear() would keep.
  std::vector<TDazPLine>().swap(t_PLine);
}

// Sends the collected segments and keeps them: a second call sends them again, and S_PLineReset
// has to come before the next polyline is collected.
void TJGdata::S_PLine() {
  // Count and table may disagree, so the smaller one holds: a count of 5 with three segments sends
  // three, a negative count none.
  const auto n = std::min(static_cast<std::size_t>(t_PLineN < 0 ? 0 : t_PLineN), t_PLine.size());
  if (n == 0) return;
  // A single segment goes out as a plain line, without the polyline's start and end.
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

}  // namespace q418

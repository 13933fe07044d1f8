// Adding entities in memory: setters of the working attributes, and adders
// that store an entity as reading stores it (through the same functions,
// DazStore.cpp), refusing what the entity commands would not write.
#include <cstddef>
#include <string>

#include "DazGaibu.h"
#include "EntityRules.h"
#include "MyFunc.h"

namespace q418 {

using namespace detail;

namespace {

// The explicit-attribute overloads: when the adder stored a record, its
// attributes become `at`.
template <EntKind K, class Add>
typename EntityKind<K>::Record* AddedWith(TJGdata& d, Add&& add) {
  // Bound by reference so that it shows the count after add() has run; before below is a copy
  // taken beforehand.
  const int& count = d.*EntityKind<K>::count;
  const int before = count;
  add();
  // An unchanged count means the adder refused the input or stored it as another kind, so there is
  // no record to give attributes to.
  if (count == before) return nullptr;
  // New entries go at the end, so the one just stored is at count - 1: a count going from 4 to 5
  // gives index 4. The pointer leads into the table itself and must not be kept across another
  // append, which may move the entries.
  return &(d.*EntityKind<K>::table)[static_cast<std::size_t>(count - 1)];
}

struct RGBEntry {
  int code;
  int r, g, b;
};

// Keyed by the codes as stored, which jump from 9 to 101. That matches ColCode, which adds 91 to a
// caller's number above 9: 10 becomes 101 and 25 becomes 116.
constexpr RGBEntry kColours[] = {
    {1, 0, 192, 192},     {2, 0, 0, 0},         {3, 0, 192, 0},       {4, 192, 192, 0},
    {5, 192, 0, 192},     {6, 0, 0, 255},       {7, 0, 128, 128},     {8, 255, 0, 128},
    {9, 255, 128, 255},   {101, 0, 0, 0},       {102, 255, 0, 0},     {103, 0, 255, 0},
    {104, 0, 0, 255},     {105, 255, 255, 0},   {106, 255, 0, 255},   {107, 0, 255, 255},
    {108, 0, 0, 0},       {109, 192, 0, 128},   {110, 192, 128, 64},  {111, 255, 128, 0},
    {112, 128, 192, 128}, {113, 0, 128, 255},   {114, 128, 64, 255},  {115, 192, 192, 192},
    {116, 128, 128, 128}};

}  // namespace

int TJGdata::ColRGB(int code) const {
  for (const RGBEntry& e : kColours)
    if (e.code == code) return MakeRGB(e.r, e.g, e.b);
  // A code without a row, such as 10 or 117, gives 0 and no error.
  return 0;
}

// Setters.

void TJGdata::A_LGrp(int lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int lay) { w_Lay = lay; }

void TJGdata::A_Col(int col, int mode) {
  // Recoding has to come before the lookup below: with mode 1 a caller's 11 becomes 102, which has
  // a row, while 11 itself has none and would give 0. Numbers of 0 or less become CurCol.
  if (mode == 1) col = ColCode(col);
  w_Col = col;
  aCol = ColRGB(col);
}

void TJGdata::A_Ltp(int ltp, int mode) {
  // With mode 1, 1 to 9 stay, 10 to 18 move up by one, and from 19 on 12 is added, so 19 becomes
  // 31; 0 or less takes CurLtp.
  if (mode == 1) ltp = LtpCode(ltp);
  w_Ltp = ltp;
}

// -1 takes the document's own width, and a result outside 0 to 30000 becomes 0. Unlike the Wid
// command, this does not ask WidF.
void TJGdata::A_Wid(int wid) { w_Wid = WidthValue(wid); }

void TJGdata::A_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  // Changes the parameters in place, so it must run before they are stored. A type outside 0 to 10
  // becomes CurMjs, and the sizes and colour passed in are replaced as well only when CurMjs is 0.
  TextTypeValues(mjs, mw, mh, md, col, mode);
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = ColRGB(col);
}

void TJGdata::A_Mbs(int mbs) { w_Mbs = CcValue(mbs); }

// An empty name or "<>" selects CurFont.
void TJGdata::A_Font(const std::u16string& fnt) { w_Font = FontValue(fnt); }

void TJGdata::A_PCol(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  w_PtCol = col;
  // aCol is shared with A_Col and A_Mjs, so it holds the colour of whichever of the three was
  // called last.
  aCol = ColRGB(col);
}

void TJGdata::A_SCol(int col) {
  // A value outside 0 to 16777215 becomes 0, and aSCol takes the corrected value.
  w_SlCol = SolidColourValue(col);
  aSCol = w_SlCol;
}

// Red is the lowest byte: 255, 128, 0 gives 255 + 128 * 256 = 33023. A part outside 0 to 255
// counts as 0 by itself and leaves the other two alone.
void TJGdata::A_SColRGB(int r, int g, int b) { A_SCol(SolidColourValue(r, g, b)); }

void TJGdata::A_Attr(int att) {
  // Bits 1, 2, 4 and 16 as they are; 8 only without 16, as "z4" and "z5"
  // exclude each other.
  w_Attr = (att & (1 | 2 | 4 | 16)) + ((att & 8) != 0 && (att & 16) == 0 ? 8 : 0);
}

// Adders with the working attributes.

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  // Returning before NewEntity leaves the count as it was, which is how AddedWith recognises a
  // refusal.
  if (!WillWriteLine(ax1, ay1, ax2, ay2)) return;
  TDazEntLine& r = NewEntity<kEntLine>();
  // Not part of a polyline: S_EntAllp holds back only lines with a number above 0 and sends the
  // others at their place in the drawing order.
  r.CrvNo = 0;
  r.x1 = ax1;
  r.y1 = ay1;
  r.x2 = ax2;
  r.y2 = ay2;
}

void TJGdata::A_Ten(double ax, double ay) { StorePoint(ax, ay); }

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  // Marks are corrected instead of refused: a code outside -7 to 11 becomes -3, and a scale near
  // zero becomes 1.
  if (acod < -7 || acod > 11) acod = -3;
  if (NearZero(abai)) abai = 1.0;
  StoreMark(ax, ay, abai, aang, acod);
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (!WillWriteCircle(ar)) return;
  StoreCircle(ax, ay, ar);
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  // Unlike the command, a flat arc is kept, with the neutral value of he.
  if (NoRadius(ar)) return;
  // Must be replaced before storing, because WriteEntityBody passes the stored he to WillWriteArc
  // again when the arc is written.
  if (NearZero(ah)) ah = 1.0;
  StoreArc(ax, ay, ar, asa, aea, ah, aka);
}

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2,
                     const std::u16string& am) {
  // Only the number is corrected; the check below can still refuse the text for its x2, y2 or
  // content.
  if (ano < 0 || ano > 9) ano = 0;
  if (!WillWriteText(ax2, ay2, am)) return;
  StoreText(ano, ax1, ay1, ax2, ay2, am);
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, const std::u16string& m) {
  if (!WillWriteDim(lx1, ly1, lx2, ly2, tx2, ty2)) return;
  // A text without a visible character is replaced by the measured length between the two line
  // points.
  const std::u16string st = HasVisibleChar(m) ? m : MeasuredLength(lx1, ly1, lx2, ly2);
  TDazEntLine lin;
  // The line is built here as a local record, so it has to be given the working attributes
  // explicitly before StoreDim takes it.
  GetCurAttr(lin.att);
  lin.x1 = lx1;
  lin.y1 = ly1;
  lin.x2 = lx2;
  lin.y2 = ly2;
  StoreDim(lin, tx1, ty1, tx2, ty2, st);
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (!WillWriteSolid2(ax1, ay1, ax2, ay2)) return;
  StoreSolid2(ax1, ay1, ax2, ay2);
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (!WillWriteSolid3(ax1, ay1, ax2, ay2, ax3, ay3)) return;
  StoreSolid3(ax1, ay1, ax2, ay2, ax3, ay3);
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  const double x[4] = {ax1, ax2, ax3, ax4};
  const double y[4] = {ay1, ay2, ay3, ay4};
  // The shape gives corner numbers into x and y, so a triangle is built from the three corners it
  // names.
  const Solid4Shape shape = ShapeOfSolid4(x, y);
  if (shape.kind == Solid4Shape::kTriangle) {
    // Goes through A_Solid3 and its own check, so even a triangle may end up not stored.
    A_Solid3(x[shape.a], y[shape.a], x[shape.b], y[shape.b], x[shape.c], y[shape.c]);
    return;
  }
  if (shape.kind != Solid4Shape::kFour) return;
  StoreSolid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
}

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (!WillWriteSolidC(ar, ah, acod)) return;
  // The shared store function has no parameter for acod, so the field is set on the record it
  // returns.
  StoreCurvedSolid<kEntSolidC>(ax, ay, ar, ah, aka, asa, ada).fl = acod;
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (!WillWriteSolidD(ar, ah, acod)) return;
  // The D adder stores under kEntSolidE, the kind that WriteEntityBody writes with WriteSolidD.
  StoreCurvedSolid<kEntSolidE>(ax, ay, ar, ah, aka, asa, ada).fl = acod;
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (!WillWriteSolidO(ar, ah, ari)) return;
  StoreCurvedSolid<kEntSolidO>(ax, ay, ar, ah, aka, asa, ada).ri = ari;
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  // The O and G solids share one rule, here as in WriteEntityBody, and differ in the kind they are
  // stored under.
  if (!WillWriteSolidO(ar, ah, ari)) return;
  StoreCurvedSolid<kEntSolidG>(ax, ay, ar, ah, aka, asa, ada).ri = ari;
}

// Adders with explicit attributes.

void TJGdata::A_Line(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  // The lambda runs the overload without attributes, including its refusals; only a stored record
  // then has its att replaced. att holds the result of InternAttr, which Attr() resolves when the
  // entity is written.
  if (auto* r = AddedWith<kEntLine>(*this, [&] { A_Line(ax1, ay1, ax2, ay2); })) r->att = InternAttr(at);
}

void TJGdata::A_Ten(const TDazEntAttr& at, double ax, double ay) {
  if (auto* r = AddedWith<kEntPoint>(*this, [&] { A_Ten(ax, ay); })) r->att = InternAttr(at);
}

void TJGdata::A_Mark(const TDazEntAttr& at, double ax, double ay, double abai, double aang,
                     int acod) {
  if (auto* r = AddedWith<kEntMark>(*this, [&] { A_Mark(ax, ay, abai, aang, acod); }))
    r->att = InternAttr(at);
}

void TJGdata::A_Circle(const TDazEntAttr& at, double ax, double ay, double ar) {
  if (auto* r = AddedWith<kEntCircle>(*this, [&] { A_Circle(ax, ay, ar); })) r->att = InternAttr(at);
}

void TJGdata::A_Arc(const TDazEntAttr& at, double ax, double ay, double ar, double asa,
                    double aea, double ah, double aka) {
  if (auto* r = AddedWith<kEntArc>(*this, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); }))
    r->att = InternAttr(at);
}

void TJGdata::A_Text(const TDazEntAttr& at, int ano, double ax1, double ay1, double ax2,
                     double ay2, const std::u16string& am) {
  // The text keeps at.Col whatever its text type.
  if (auto* r = AddedWith<kEntText>(*this, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); }))
    r->att = InternAttr(at);
}

void TJGdata::A_Dim(const TDazEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const std::u16string& m) {
  auto* r = AddedWith<kEntDim>(*this, [&] { A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m); });
  if (r == nullptr) return;
  // A dimension carries attributes in three places: its own, those of its line and those of its
  // text. The first two are always equal here.
  r->att = r->lin.att = InternAttr(at);
  // A dimension text of a table type keeps that type's colour.
  TDazEntAttr txt = at;
  // The colour is changed in a copy, so the dimension and its line keep at.Col while the text
  // alone takes the type's mc.
  if (const TMojisyu* type = TableTextType(r->txt.cn)) txt.Col = type->mc;
  r->txt.att = InternAttr(txt);
}

void TJGdata::A_Solid2(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
  if (auto* r = AddedWith<kEntSolid2>(*this, [&] { A_Solid2(ax1, ay1, ax2, ay2); })) r->att = InternAttr(at);
}

void TJGdata::A_Solid3(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
  if (auto* r = AddedWith<kEntSolid3>(*this, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); }))
    r->att = InternAttr(at);
}

void TJGdata::A_Solid4(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
  // A corner that falls together makes a three-point solid, which keeps the
  // working attributes: only a grown four-point table takes `at`.
  if (auto* r = AddedWith<kEntSolid4>(*this, [&] { A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); }))
    r->att = InternAttr(at);
}

void TJGdata::A_SolidC(const TDazEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  if (auto* r = AddedWith<kEntSolidC>(*this, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); }))
    r->att = InternAttr(at);
}

void TJGdata::A_SolidD(const TDazEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, int acod) {
  // The kind must be the one A_SolidD stores under. AddedWith watches the count of the kind it is
  // given, and with another one it would see no growth and drop the attributes silently.
  if (auto* r = AddedWith<kEntSolidE>(*this, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); }))
    r->att = InternAttr(at);
}

void TJGdata::A_SolidO(const TDazEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  if (auto* r = AddedWith<kEntSolidO>(*this, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); }))
    r->att = InternAttr(at);
}

void TJGdata::A_SolidG(const TDazEntAttr& at, double ax, double ay, double ar, double ah,
                       double aka, double asa, double ada, double ari) {
  // The O and G records have the same type, so naming the wrong kind here would still compile.
  if (auto* r = AddedWith<kEntSolidG>(*this, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); }))
    r->att = InternAttr(at);
}

}  // namespace q418

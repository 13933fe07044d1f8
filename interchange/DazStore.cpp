// Storing entities: the one way the reader and the adders put an entity of
// each kind into its table, with the working attributes.
#include <cstddef>
#include <string_view>

#include "DazGaibu.h"

namespace q418 {

// Gives the table entry for text types 1 to 10, indexed by the number itself, so entry 0 is never
// handed out. Null for any other number tells TextFill to use the working size and colour instead.
const TMojisyu* TJGdata::TableTextType(int cn) const {
  return cn >= 1 && cn <= 10 ? &Mojisyu[static_cast<std::size_t>(cn)] : nullptr;
}

void TJGdata::TextFill(TDazEntText& t, int no, double x1, double y1, double x2, double y2,
                       std::u16string_view st) {
  // A copy, so the text's colour set below does not reach the working attributes that later
  // entities take.
  TDazEntAttr att = CurAttr();
  t.no = no;
  t.cc = w_Mbs;
  t.cn = w_Mjs;
  if (const TMojisyu* type = TableTextType(t.cn)) {
    t.mw = type->mw;
    t.mh = type->mh;
    t.md = type->md;
    att.Col = type->mc;
  } else {
    t.mw = w_MjsW;
    t.mh = w_MjsH;
    t.md = w_MjsD;
    att.Col = w_MjsC;
  }
  // Only now is the colour final: interned before the branch above, the attribute would carry the
  // wrong one.
  t.att = InternAttr(att, kAttrText);
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.fo = InternFont(w_Font);
  t.st.assign(st);
}

// The caller has already chosen between circle and arc, which share the code "ci"; the numbers are
// stored as given, unchecked.
void TJGdata::StoreCircle(double cx, double cy, double cr) {
  TDazEntCircle& e = NewEntity<kEntCircle>();
  e.cx = cx;
  e.cy = cy;
  e.cr = cr;
}

void TJGdata::StoreArc(double cx, double cy, double cr, double sa, double ea, double he,
                       double ka) {
  TDazEntArc& e = NewEntity<kEntArc>();
  e.cx = cx;
  e.cy = cy;
  e.cr = cr;
  e.sa = sa;
  e.ea = ea;
  e.he = he;
  e.ka = ka;
}

// Points and marks take the point colour, not the line colour.

TDazAttrId TJGdata::PointAttr() {
  TDazEntAttr att = CurAttr();
  att.Col = w_PtCol;
  return InternAttr(att, kAttrPoint);
}

void TJGdata::StorePoint(double px, double py) {
  TDazEntPnt& e = NewEntity<kEntPoint>(PointAttr());
  e.px = px;
  e.py = py;
}

void TJGdata::StoreMark(double px, double py, double bai, double ang, int cod) {
  TDazEntMark& e = NewEntity<kEntMark>(PointAttr());
  e.px = px;
  e.py = py;
  e.bai = bai;
  e.ang = ang;
  e.cod = cod;
}

void TJGdata::StoreText(int no, double x1, double y1, double x2, double y2,
                        std::u16string_view st) {
  // The empty attribute is only a placeholder, as TextFill sets the text's own once its colour is
  // known.
  TextFill(NewEntity<kEntText>(TDazAttrId{}), no, x1, y1, x2, y2, st);
}

void TJGdata::StoreDim(const TDazEntLine& lin, double tx1, double ty1, double tx2, double ty2,
                       std::u16string_view st) {
  TDazEntDim& e = NewEntity<kEntDim>();
  e.lin = lin;
  // The line is a copy, so clearing its curve number leaves the caller's line as it was.
  e.lin.CrvNo = 0;
  // The text inside gets its own attribute, interned as for a lone text, apart from the
  // dimension's.
  TextFill(e.txt, kDimTextNo, tx1, ty1, tx2, ty2, st);
}

// Solids take the solid colour.

void TJGdata::StoreSolid2(double x1, double y1, double x2, double y2) {
  TDazEntSld2& e = NewEntity<kEntSolid2>();
  // The colour goes into the record's own field, while the attribute is left to NewEntity's
  // default.
  e.Color = w_SlCol;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
}

void TJGdata::StoreSolid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  TDazEntSld3& e = NewEntity<kEntSolid3>();
  e.Color = w_SlCol;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  e.x3 = x3;
  e.y3 = y3;
}

// Corners are kept in the order given, with no sorting and no test for coinciding points.
void TJGdata::StoreSolid4(double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4) {
  TDazEntSld4& e = NewEntity<kEntSolid4>();
  e.Color = w_SlCol;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  e.x3 = x3;
  e.y3 = y3;
  e.x4 = x4;
  e.y4 = y4;
}

}  // namespace q418

// Attribute commands: each queues its line only when the value differs from
// the one it sent last or when its force flag is set, so a run of entities
// with equal attributes carries each attribute line once.
#include <cstdint>
#include <string>

#include "DazGaibu.h"
#include "EntityLines.h"
#include "MyFunc.h"

namespace q418 {

namespace {

// Upper-case hexadecimal without leading zeros; a negative value as the
// eight digits of its 32-bit two's complement.
void AppendHex(std::u16string& s, int v) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t buf[8];
  int n = 0;
  auto u = static_cast<std::uint32_t>(v);
  do {
    buf[n++] = kDigits[u & 0xF];
    u >>= 4;
  } while (u != 0);
  while (n > 0) s.push_back(buf[--n]);
}

// The caller's numbering runs on past 9 into the file's higher codes; the
// sums wrap like the file's 32-bit integers instead of overflowing.
int Shift(int n, unsigned by) { return static_cast<int>(static_cast<std::uint32_t>(n) + by); }

}  // namespace

int TJGdata::ColCode(int n) const {
  if (n <= 0) return CurCol;
  if (n <= 9) return n;
  return Shift(n, 91);
}

int TJGdata::LtpCode(int n) const {
  if (n <= 0) return CurLtp;
  if (n <= 9) return n;
  if (n <= 18) return n + 1;
  return Shift(n, 12);
}

int TJGdata::WidthValue(int wid) const {
  if (wid == -1) wid = CurWid;
  return wid < 0 || wid > 30000 ? 0 : wid;
}

void TJGdata::TextTypeValues(int& mjs, double& mw, double& mh, double& md, int& col,
                             int mode) const {
  if (mode == 1) col = ColCode(col);
  if (mjs >= 0 && mjs <= 10) return;
  // Out of range: the document's own text type, with its own sizes when it
  // is the free type.
  mjs = CurMjs;
  if (CurMjs == 0) {
    mw = CurMjsW;
    mh = CurMjsH;
    md = CurMjsD;
    col = CurMjsC;
  }
}

int TJGdata::CcValue(int mbs) { return mbs < 0 || mbs > 8 ? 0 : mbs; }

const std::u16string& TJGdata::FontValue(const std::u16string& fnt) const {
  return fnt.empty() || fnt == u"<>" ? CurFont : fnt;
}

int TJGdata::SolidColourValue(int col) { return col < 0 || col > 16777215 ? 0 : col; }

int TJGdata::SolidColourValue(int r, int g, int b) {
  auto part = [](int v) { return v < 0 || v > 255 ? 0 : v; };
  return part(r) + part(g) * 256 + part(b) * 65536;
}

void TJGdata::S_LGrp(int lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  AppendHex(BeginLine(u"lg"), lgrp);
  SendLine();
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // A new group makes the host forget the layer: say it again.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  AppendHex(BeginLine(u"ly"), lay);
  SendLine();
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (!w_FlgCol && col == w_Col) return;
  AppendInt(BeginLine(u"lc"), col);
  SendLine();
  w_Col = col;
  w_FlgCol = false;
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int ltp, int mode) {
  if (mode == 1) ltp = LtpCode(ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  AppendInt(BeginLine(u"lt"), ltp);
  SendLine();
  w_Ltp = ltp;
  w_FlgLtp = false;
}

void TJGdata::S_Wid(int wid) {
  // A file without width lines gets none back.
  if (!WidF) return;
  wid = WidthValue(wid);
  if (!w_FlgWid && wid == w_Wid) return;
  AppendInt(BeginLine(u"lw"), wid);
  SendLine();
  w_Wid = wid;
  w_FlgWid = false;
}

void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  TextTypeValues(mjs, mw, mh, md, col, mode);
  // Only the free text type (0) carries its sizes and colour in the line.
  const bool sizeChanged =
      mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
  if (!w_FlgMjs && mjs == w_Mjs && !sizeChanged) return;
  std::u16string& s = BeginLine(u"cn");
  if (mjs == 0) {
    s += u"0 ";
    for (double v : {mw, mh, md}) {
      AppendFloat(s, v);
      s.push_back(u' ');
    }
    AppendFloat(s, static_cast<double>(col));
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  } else {
    AppendInt(s, mjs);
  }
  SendLine();
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int mbs) {
  mbs = CcValue(mbs);
  if (!w_FlgMbs && mbs == w_Mbs) return;
  AppendInt(BeginLine(u"cc"), mbs);
  SendLine();
  w_Mbs = mbs;
  w_FlgMbs = false;
}

void TJGdata::S_Font(const std::u16string& fnt) {
  const std::u16string& f = FontValue(fnt);
  if (!w_FlgFont && f == w_Font) return;
  // The quote keeps blanks inside the name together when the host reads it.
  BeginLine(u"cn\"$") += f;
  SendLine();
  w_Font = f;
  w_FlgFont = false;
}

void TJGdata::S_PCol(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  AppendInt(BeginLine(u"pn"), col);
  SendLine();
  w_PtCol = col;
  w_FlgPCol = false;
}

void TJGdata::S_SCol(int col) {
  col = SolidColourValue(col);
  // The solid colour is colour 10 with a value: it is in force only while
  // the colour last sent is 10.
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
  AppendInt(BeginLine(u"lc10 "), col);
  SendLine();
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int r, int g, int b) { S_SCol(SolidColourValue(r, g, b)); }

void TJGdata::S_Attr(int att) { WriteAttrBits(t_Lines, att); }

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  WriteAttrBits(t_Lines, at1, at2, at3, at4, at5);
}

}  // namespace q418

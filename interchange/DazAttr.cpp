// Attribute commands: each queues its line only when the value differs from
// the one it sent last or when its force flag is set, so a run of entities
// with equal attributes carries each attribute line once. What the values
// are made and when a line is sent is AttributeCommands.h, shared with the
// re-emission's workers; here are the document's own values it uses.
#include <cstdint>
#include <string>

#include "AttributeCommands.h"
#include "DazGaibu.h"
#include "EntityLines.h"
#include "MyFunc.h"

namespace q418 {

namespace {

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

TJGdata::AttributeCommands TJGdata::Commands() { return {*this, Style(), t_Lines}; }

void TJGdata::S_LGrp(int lgrp) { Commands().LGrp(lgrp); }

void TJGdata::S_Lay(int lay) { Commands().Lay(lay); }

void TJGdata::S_Col(int col, int mode) { Commands().Col(col, mode); }

void TJGdata::S_Ltp(int ltp, int mode) { Commands().Ltp(ltp, mode); }

void TJGdata::S_Wid(int wid) { Commands().Wid(wid); }

void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  Commands().Mjs(mjs, mw, mh, md, col, mode);
}

void TJGdata::S_Mbs(int mbs) { Commands().Mbs(mbs); }

void TJGdata::S_Font(const std::u16string& fnt) { Commands().Font(fnt); }

void TJGdata::S_PCol(int col, int mode) { Commands().PCol(col, mode); }

void TJGdata::S_SCol(int col) { Commands().SCol(col); }

void TJGdata::S_SColRGB(int r, int g, int b) { S_SCol(SolidColourValue(r, g, b)); }

void TJGdata::S_Attr(int att) { WriteAttrBits(t_Lines, att); }

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  WriteAttrBits(t_Lines, at1, at2, at3, at4, at5);
}

}  // namespace q418

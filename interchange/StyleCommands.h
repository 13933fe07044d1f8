// The change suppression of the attribute commands, on either working state:
// the document's own (the StyleState it holds as a base, whose fields
// S_LGrp and the other commands use) or a copy that the re-emission of a
// large drawing carries through one run of entities on a worker thread
// (DazEmitPieces.cpp). One implementation serves both, so both send the
// same lines.
//
// Each command takes its value as the document's command stores it (the
// colour already coded, the width already a width value, ...), queues its
// line to `out` unless the value is the one sent last and its force flag is
// clear, leaves the state holding the value, and says whether it sent.
#pragma once

#include <cstdint>
#include <string>

#include "EntityLines.h"
#include "MyFunc.h"
#include "StyleState.h"

namespace q418 {

struct StyleCommands {
  static bool LGrp(StyleState& s, EntityLines& out, int lgrp) {
    if (!s.w_FlgLGrp && lgrp == s.w_LGrp) return false;
    AppendHex(out.Begin(u"lg"), lgrp);
    out.Send();
    s.w_LGrp = lgrp;
    s.w_FlgLGrp = false;
    // A new group makes the host forget the layer: say it again.
    s.w_FlgLay = true;
    return true;
  }

  static bool Lay(StyleState& s, EntityLines& out, int lay) {
    if (!s.w_FlgLay && lay == s.w_Lay) return false;
    AppendHex(out.Begin(u"ly"), lay);
    out.Send();
    s.w_Lay = lay;
    s.w_FlgLay = false;
    return true;
  }

  static bool Col(StyleState& s, EntityLines& out, int col) {
    if (!s.w_FlgCol && col == s.w_Col) return false;
    AppendInt(out.Begin(u"lc"), col);
    out.Send();
    s.w_Col = col;
    s.w_FlgCol = false;
    s.w_FlgSCol = false;
    return true;
  }

  static bool Ltp(StyleState& s, EntityLines& out, int ltp) {
    if (!s.w_FlgLtp && ltp == s.w_Ltp) return false;
    AppendInt(out.Begin(u"lt"), ltp);
    out.Send();
    s.w_Ltp = ltp;
    s.w_FlgLtp = false;
    return true;
  }

  static bool Wid(StyleState& s, EntityLines& out, int wid) {
    if (!s.w_FlgWid && wid == s.w_Wid) return false;
    AppendInt(out.Begin(u"lw"), wid);
    out.Send();
    s.w_Wid = wid;
    s.w_FlgWid = false;
    return true;
  }

  // The text type; only the free type (0) carries its sizes and colour.
  static bool Mjs(StyleState& s, EntityLines& out, int mjs, double mw, double mh, double md, int col) {
    const bool sizeChanged =
        mjs == 0 && (mw != s.w_MjsW || mh != s.w_MjsH || md != s.w_MjsD || col != s.w_MjsC);
    if (!s.w_FlgMjs && mjs == s.w_Mjs && !sizeChanged) return false;
    std::u16string& line = out.Begin(u"cn");
    if (mjs == 0) {
      line += u"0 ";
      for (double v : {mw, mh, md}) {
        AppendFloat(line, v);
        line.push_back(u' ');
      }
      AppendFloat(line, static_cast<double>(col));
      s.w_MjsW = mw;
      s.w_MjsH = mh;
      s.w_MjsD = md;
      s.w_MjsC = col;
    } else {
      AppendInt(line, mjs);
    }
    out.Send();
    s.w_Mjs = mjs;
    s.w_FlgMjs = false;
    return true;
  }

  static bool Mbs(StyleState& s, EntityLines& out, int mbs) {
    if (!s.w_FlgMbs && mbs == s.w_Mbs) return false;
    AppendInt(out.Begin(u"cc"), mbs);
    out.Send();
    s.w_Mbs = mbs;
    s.w_FlgMbs = false;
    return true;
  }

  static bool Font(StyleState& s, EntityLines& out, const std::u16string& f) {
    if (!s.w_FlgFont && f == s.w_Font) return false;
    // The quote keeps blanks inside the name together when the host reads it.
    out.Begin(u"cn\"$") += f;
    out.Send();
    s.w_Font = f;
    s.w_FlgFont = false;
    return true;
  }

  static bool PCol(StyleState& s, EntityLines& out, int col) {
    if (!s.w_FlgPCol && col == s.w_PtCol) return false;
    AppendInt(out.Begin(u"pn"), col);
    out.Send();
    s.w_PtCol = col;
    s.w_FlgPCol = false;
    return true;
  }

  // The solid colour is colour 10 with a value: it is in force only while
  // the colour last sent is 10.
  static bool SCol(StyleState& s, EntityLines& out, int col) {
    if (!s.w_FlgCol && s.w_Col == 10 && !s.w_FlgSCol && col == s.w_SlCol) return false;
    AppendInt(out.Begin(u"lc10 "), col);
    out.Send();
    s.w_SlCol = col;
    s.w_FlgSCol = false;
    s.w_Col = 10;
    s.w_FlgCol = false;
    return true;
  }

  // Upper-case hexadecimal without leading zeros; a negative value as the
  // eight digits of its 32-bit two's complement.
  static void AppendHex(std::u16string& s, int v) {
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
};

}  // namespace q418

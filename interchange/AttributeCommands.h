// The attribute commands whole, on any working state and to any lines:
// each value is first made what the document stores (the colour and line
// type coded, a width or text type out of range replaced, the document's
// own font for none, ...) and then sent through the change suppression of
// StyleCommands.h. The document's commands (S_LGrp and the others) run
// them on its own state and queue; a run of the re-emission on a worker
// thread runs them on a state of the run's own (DazEmitPieces.cpp). So
// the rules are written once and both send the same lines.
//
// It is also the Styler of the re-emission (EntityStyle.h): a mode left
// out is 0, the value as stored.
#pragma once

#include <string>

#include "DazGaibu.h"
#include "EntityLines.h"
#include "StyleCommands.h"
#include "StyleState.h"

namespace q418 {

class TJGdata::AttributeCommands {
 public:
  AttributeCommands(const TJGdata& doc, StyleState& state, EntityLines& out)
      : doc_(doc), s_(state), out_(out) {}

  void LGrp(int lgrp) { StyleCommands::LGrp(s_, out_, lgrp); }
  void Lay(int lay) { StyleCommands::Lay(s_, out_, lay); }
  void Col(int col, int mode = 0) { StyleCommands::Col(s_, out_, mode == 1 ? doc_.ColCode(col) : col); }
  void Ltp(int ltp, int mode = 0) { StyleCommands::Ltp(s_, out_, mode == 1 ? doc_.LtpCode(ltp) : ltp); }
  void Wid(int wid) {
    // A file without width lines gets none back.
    if (doc_.WidF) StyleCommands::Wid(s_, out_, doc_.WidthValue(wid));
  }
  void PCol(int col, int mode = 0) { StyleCommands::PCol(s_, out_, mode == 1 ? doc_.ColCode(col) : col); }
  void Mjs(int mjs, double mw, double mh, double md, int col, int mode = 0) {
    doc_.TextTypeValues(mjs, mw, mh, md, col, mode);
    StyleCommands::Mjs(s_, out_, mjs, mw, mh, md, col);
  }
  void Mbs(int mbs) { StyleCommands::Mbs(s_, out_, CcValue(mbs)); }
  void Font(const std::u16string& fnt) { StyleCommands::Font(s_, out_, doc_.FontValue(fnt)); }
  void SCol(int col) { StyleCommands::SCol(s_, out_, SolidColourValue(col)); }

 private:
  const TJGdata& doc_;
  StyleState& s_;
  EntityLines& out_;
};

}  // namespace q418

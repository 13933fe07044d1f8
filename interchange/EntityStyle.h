// An entity's style in the re-emission: the attribute commands its kind
// needs, with S_EntAll's overrides applied, sent to a Styler. A Styler has
// one function per attribute command, taking the value as that command
// does (mode 0 where a command has a mode): AttributeCommands
// (AttributeCommands.h), on the document's own state or, on a worker, on
// a state of the run's own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "DazGaibu.h"

namespace q418 {

// The eight overrides of S_EntAll and S_EntAllp, in their order, named for
// what they replace in every entity written. The layer group and the layer
// replace with a value from 0 to 15, the others with any value but -1;
// solidCol is the solid colour that goes with col 10.
struct TJGdata::EmitOverrides {
  int lgrp;      // layer group
  int lay;       // layer
  int col;       // colour of lines, points and solids
  int ltp;       // line type
  int wid;       // width
  int textCol;   // text colour (the text then takes the free text type)
  int mbs;       // the "cc" value of texts
  int solidCol;  // solid colour value, with col 10
};

namespace emit {

// An override replaces the stored value unless it is -1.
inline int Pick(int override, int stored) { return override != -1 ? override : stored; }
// For the layer group and layer every value outside 0 to 15 keeps the own.
inline int PickLayer(int override, int stored) { return override >= 0 && override <= 15 ? override : stored; }

// The attributes of a record found, or nothing.
template <class T>
const TDazEntAttr* AttOf(const TJGdata& d, const T* record) {
  return record != nullptr ? &d.Attr(record->att) : nullptr;
}

}  // namespace emit

template <class Styler>
void TJGdata::SendLayer(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const {
  st.LGrp(emit::PickLayer(o.lgrp, att.LGrp));
  st.Lay(emit::PickLayer(o.lay, att.Lay));
}

template <class Styler>
void TJGdata::SendLineStyle(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const {
  st.Col(emit::Pick(o.col, att.Col));
  st.Ltp(emit::Pick(o.ltp, att.Ltp));
  st.Wid(emit::Pick(o.wid, att.Wid));
}

template <class Styler>
void TJGdata::SendPointStyle(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const {
  st.PCol(emit::Pick(o.col, att.Col));
  st.Wid(emit::Pick(o.wid, att.Wid));
}

template <class Styler>
void TJGdata::SendTextStyle(Styler& st, const TDazEntText& t, const EmitOverrides& o) const {
  // A text colour override only fits the free text type, which carries its
  // colour; the stored sizes go with it.
  if (o.textCol == -1)
    st.Mjs(t.cn, t.mw, t.mh, t.md, Attr(t.att).Col);
  else
    st.Mjs(0, t.mw, t.mh, t.md, o.textCol);
  st.Mbs(emit::Pick(o.mbs, t.cc));
  st.Font(FontName(t.fo));
}

template <class Styler>
void TJGdata::SendSolidColour(Styler& st, const TDazEntAttr& att, int color, const EmitOverrides& o) const {
  if (o.col == -1) {
    if (att.Col == 10)
      st.SCol(color);
    else
      st.Col(att.Col);
  } else if (o.col == 10) {
    st.SCol(o.solidCol);
  } else {
    st.Col(o.col);
  }
}

template <class Styler, class Solid>
bool TJGdata::SendSolidStyle(Styler& st, const Solid* r, const EmitOverrides& o, bool width) const {
  if (r == nullptr) return false;
  const TDazEntAttr& att = Attr(r->att);
  SendLayer(st, att, o);
  SendSolidColour(st, att, r->Color, o);
  if (width) st.Wid(emit::Pick(o.wid, att.Wid));
  return true;
}

template <class Styler>
bool TJGdata::SendEntityStyle(Styler& st, const TDazEntNo& e, const EmitOverrides& o) const {
  using emit::AttOf;
  // Lines, circles and arcs share their style, points and marks theirs.
  const auto lineStyle = [this, &st, &o](const TDazEntAttr* att) {
    if (att == nullptr) return false;
    SendLayer(st, *att, o);
    SendLineStyle(st, *att, o);
    return true;
  };
  const auto pointStyle = [this, &st, &o](const TDazEntAttr* att) {
    if (att == nullptr) return false;
    SendLayer(st, *att, o);
    SendPointStyle(st, *att, o);
    return true;
  };
  switch (static_cast<EntKind>(e.yn)) {
    case kEntLine: return lineStyle(AttOf(*this, Entity<kEntLine>(e.no)));
    case kEntCircle: return lineStyle(AttOf(*this, Entity<kEntCircle>(e.no)));
    case kEntArc: return lineStyle(AttOf(*this, Entity<kEntArc>(e.no)));
    case kEntPoint: return pointStyle(AttOf(*this, Entity<kEntPoint>(e.no)));
    case kEntMark: return pointStyle(AttOf(*this, Entity<kEntMark>(e.no)));
    case kEntText: {
      const TDazEntText* r = Entity<kEntText>(e.no);
      if (r == nullptr) return false;
      SendLayer(st, Attr(r->att), o);
      SendTextStyle(st, *r, o);
      return true;
    }
    case kEntDim: {
      const TDazEntDim* r = Entity<kEntDim>(e.no);
      if (r == nullptr) return false;
      SendLayer(st, Attr(r->att), o);
      SendLineStyle(st, Attr(r->lin.att), o);
      SendTextStyle(st, r->txt, o);
      return true;
    }
    case kEntSolid2: return SendSolidStyle(st, Entity<kEntSolid2>(e.no), o, true);
    case kEntSolid3: return SendSolidStyle(st, Entity<kEntSolid3>(e.no), o, false);
    case kEntSolid4: return SendSolidStyle(st, Entity<kEntSolid4>(e.no), o, false);
    case kEntSolidC: return SendSolidStyle(st, Entity<kEntSolidC>(e.no), o, false);
    case kEntSolidE: return SendSolidStyle(st, Entity<kEntSolidE>(e.no), o, true);
    case kEntSolidO: return SendSolidStyle(st, Entity<kEntSolidO>(e.no), o, false);
    case kEntSolidG: return SendSolidStyle(st, Entity<kEntSolidG>(e.no), o, false);
    case kEntBlock: return false;  // block inserts write nothing
  }
  return false;  // nor an index entry of no kind
}

}  // namespace q418

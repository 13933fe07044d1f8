// Document model and lifecycle of TJGdata.
#include "DazGaibu.h"

#include "CountedTable.h"

namespace q418 {

using detail::AppendCounted;
using detail::Release;

TJGdata::TJGdata() {
  t_Policy.threads = ProcessorCount();
  DataInit();
}

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  MojiCode = false;
  r_ReadUtf16 = false;
  Jikukaku = 0.0;
  ZumenFile.clear();

  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  for (int k = 1; k <= 10; ++k) Mojisyu[k] = TMojisyu{3.0, 3.0, 0.0, 2};

  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;

  ResetWorkingAttributes();
  w_IPNo = w_Attr = w_CrvNo = 0;
  w_CrvFl = w_DimFl = false;
  // The document's own values are those of its first attribute records;
  // before any, those of a file without them, as the working attributes
  // start. Only the font stays empty until a font record names one.
  CurLGrp = w_LGrp;
  CurLay = w_Lay;
  CurCol = w_Col;
  CurLtp = w_Ltp;
  CurWid = w_Wid;
  CurMjs = w_Mjs;
  CurMjsW = w_MjsW;
  CurMjsH = w_MjsH;
  CurMjsD = w_MjsD;
  CurMjsC = w_MjsC;
  CurFont.clear();

  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  IPoints.assign(100, TDazIndPoint{});
  IPointN = 0;
  WidF = false;

  ResetAttrs();
  ResetFonts();
  EntSunLine = TDazEntLine{InternAttr(TDazEntAttr{0, 0, 0, 1, 1, 0, 0}), 0, 0.0, 0.0, 1.0, 0.0};

  EntN = 0;
  r_ReadBytes = 0;
  ForEachKind([this](auto k) { this->*decltype(k)::count = 0; });
  ReleaseEntityTables();
  DropQueuedLines();
  t_PLineN = 0;
  Release(t_PLine);

  aCol = aSCol = 0;
  // RGB is deliberately left alone: a document set up again keeps the
  // "hrgb" numbers it read before.
}

void TJGdata::ResetWorkingAttributes() { Style() = StyleState{}; }

void TJGdata::ReleaseEntityTables() {
  ForEachTable([](auto& table) { Release(table); });
}

void TJGdata::DataFree() {
  // The counts stay as they are: after this only DataInit or destruction
  // may follow.
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  ReleaseEntityTables();
  Release(e_Attrs);
  Release(e_AttrSlots);
  e_FontIds = {};
  e_Fonts = {};
  Release(t_Mem);
  t_Stream.reset();
  Release(t_PLine);
}

void TJGdata::StopDazGaibu() {
  // Only the queued lines go: the working attributes keep the values of the
  // discarded lines and the polyline segments stay.
  DropQueuedLines();
}

void TJGdata::CopyEntAttr(TDazEntAttr& a1, const TDazEntAttr& a2) { a1 = a2; }

void TJGdata::AddEntNo(int yn, int no) {
  if (r_Total != 0) r_ReadBytes = r_Total;
  TDazEntNo& e = AppendCounted(EntNo, EntN, r_Done, r_Total);
  e.yn = yn;
  e.no = no;
}

TDazEntAttr TJGdata::CurAttr() const {
  return TDazEntAttr{w_IPNo, w_LGrp, w_Lay, w_Col, w_Ltp, w_Wid, w_Attr};
}

std::size_t TJGdata::AttrHash(const TDazEntAttr& a) {
  std::uint64_t h = 0;
  for (int v : {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr})
    h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

void TJGdata::ResetAttrs() {
  e_Attrs.assign(1, TDazEntAttr{});
  e_AttrSlots.assign(16, 0);
  AttrSlot(TDazEntAttr{}) = 1;
  e_AttrLast = {};
}

std::uint32_t& TJGdata::AttrSlot(const TDazEntAttr& a) {
  const std::size_t mask = e_AttrSlots.size() - 1;
  for (std::size_t i = AttrHash(a) & mask;; i = (i + 1) & mask) {
    std::uint32_t& slot = e_AttrSlots[i];
    if (slot == 0 || e_Attrs[slot - 1] == a) return slot;
  }
}

void TJGdata::GrowAttrSlots() {
  std::vector<std::uint32_t> old(e_AttrSlots.size() * 2, 0);
  old.swap(e_AttrSlots);
  for (std::uint32_t id : old)
    if (id != 0) AttrSlot(e_Attrs[id - 1]) = id;
}

TDazAttrId TJGdata::InternAttr(const TDazEntAttr& a, AttrSource source) {
  std::uint32_t& last = e_AttrLast[source];
  if (e_Attrs[last] == a) return TDazAttrId{last};
  std::uint32_t* slot = &AttrSlot(a);
  if (*slot == 0) {
    // Room first, so that memory running out leaves the table as it was.
    if ((e_Attrs.size() + 1) * 2 > e_AttrSlots.size()) {
      GrowAttrSlots();
      slot = &AttrSlot(a);
    }
    e_Attrs.push_back(a);
    *slot = static_cast<std::uint32_t>(e_Attrs.size());
  }
  last = *slot - 1;
  return TDazAttrId{last};
}

void TJGdata::ResetFonts() {
  e_FontIds.clear();
  e_Fonts.assign(1, std::u16string());
  e_FontIds.emplace(e_Fonts[0], 0);
  e_FontLast = 0;
}

TDazFontId TJGdata::InternFont(std::u16string_view name) {
  if (e_Fonts[e_FontLast] == name) return TDazFontId{e_FontLast};
  if (const auto it = e_FontIds.find(name); it != e_FontIds.end()) {
    e_FontLast = it->second;
  } else {
    const auto id = static_cast<std::uint32_t>(e_Fonts.size());
    e_Fonts.emplace_back(name);
    try {
      e_FontIds.emplace(e_Fonts.back(), id);
    } catch (...) {
      e_Fonts.pop_back();
      throw;
    }
    e_FontLast = id;
  }
  return TDazFontId{e_FontLast};
}

}  // namespace q418

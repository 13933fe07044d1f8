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

namespace {

// DataInit's reset of one member to its first value: a value is assigned,
// a table takes the entries of its first value in the room it has.
template <class T, class V>
void ResetTo(T& member, const V& first) {
  member = first;
}
template <class T, class A>
void ResetTo(std::vector<T, A>& table, const std::vector<T, A>& first) {
  table.assign(first.begin(), first.end());
}
template <class T>
void ResetTo(T&, KeptValue) {}
template <class T>
void ResetTo(T& table, ReleasedTable) {
  Release(table);
}

// DataFree's: the memory of a table goes, a value stays.
template <class T>
void Free(T&) {}
template <class T, class A>
void Free(std::vector<T, A>& table) {
  Release(table);
}

}  // namespace

void TJGdata::DataInit() {
  r_ReadUtf16 = false;
  r_ReadBytes = 0;
  ResetWorkingAttributes();
#define Q418_RESET(type, name, first) ResetTo(name, first);
  Q418_READING_STATE(Q418_RESET)
  ResetAttrs();
  ResetFonts();
  Q418_DOCUMENT_VALUES(Q418_RESET)
#undef Q418_RESET
  ForEachKind([this](auto k) { this->*decltype(k)::count = 0; });
  ReleaseEntityTables();
  DropQueuedLines();
}

void TJGdata::ResetWorkingAttributes() { Style() = StyleState{}; }

void TJGdata::ReleaseEntityTables() {
  ForEachTable([](auto& table) { Release(table); });
}

void TJGdata::DataFree() {
  // The counts stay as they are: after this only DataInit or destruction
  // may follow.
#define Q418_FREE(type, name, first) Free(name);
  Q418_DOCUMENT_VALUES(Q418_FREE)
#undef Q418_FREE
  ReleaseEntityTables();
  Release(e_Attrs);
  Release(e_AttrSlots);
  e_FontIds = {};
  e_Fonts = {};
  Release(t_Mem);
  t_Stream.reset();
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

TDazAttrId TJGdata::InternNewAttr(const TDazEntAttr& a, AttrSource source) {
  std::uint32_t& last = e_AttrLast[source];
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

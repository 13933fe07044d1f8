/*
 * Tests a TJGdata document through its whole life: how it starts, how its drawing-order index and
 * entity tables grow, and what StopDazGaibu, DataFree and DataInit each clear or keep.
 * ExpectInitialState spells out the starting values once, and Disturb moves a document away from
 * them, so a test can disturb, call DataInit and check again. Members that are not reached
 * directly go through DocumentAccess, shortened to A. The last test swaps the handwritten list for
 * the document's member macros and ForEachKind, changing one listed member at a time and comparing
 * with a fresh document.
 */
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "DocumentCompare.h"
#include "PrintAttr.h"

using namespace q418;
using A = DocumentAccess;

namespace {

// Every table that DataInit empties, by name and current length.
std::vector<std::pair<const char*, std::size_t>> TableLengths(const TJGdata& d) {
  // The drawing-order index, t_Mem and t_PLine are added by hand because ForEachKind visits only
  // the entity kinds.
  std::vector<std::pair<const char*, std::size_t>> lengths{{"EntNo", d.EntNo.size()}};
  // The kind argument matters only for its type, which carries the table's name and a pointer to
  // the member that holds it.
  ForEachKind([&](auto kind) {
    using K = decltype(kind);
    lengths.emplace_back(K::tableName, (d.*K::table).size());
  });
  lengths.emplace_back("t_Mem", d.t_Mem.size());
  lengths.emplace_back("t_PLine", d.t_PLine.size());
  return lengths;
}

// Adds up the counts so that one comparison with zero covers them all, which holds as long as no
// count is negative.
int CountSum(const TJGdata& d) {
  int sum = d.EntN + d.t_MemN + d.t_PLineN;
  ForEachKind([&](auto kind) { sum += d.*decltype(kind)::count; });
  return sum;
}

// Checks the state that DataInit gives (RGB aside, which it leaves alone).
void ExpectInitialState(TJGdata& d) {
  EXPECT_FALSE(d.MojiCode);
  EXPECT_EQ(d.Jikukaku, 0.0);
  EXPECT_TRUE(d.ZumenFile.empty());
  for (double s : d.LGrpScale) EXPECT_EQ(s, 1.0);
  EXPECT_EQ(d.ZumenXsize, 1189.0);
  EXPECT_EQ(d.ZumenYsize, 841.0);
  // The slots checked here run from 1 to 10; slot 0 is left out.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(d.Mojisyu[k].mw, 3.0) << k;
    EXPECT_EQ(d.Mojisyu[k].mh, 3.0) << k;
    EXPECT_EQ(d.Mojisyu[k].md, 0.0) << k;
    EXPECT_EQ(d.Mojisyu[k].mc, 2) << k;
  }
  EXPECT_FALSE(d.Zusun);
  EXPECT_EQ(d.AreaX1 + d.AreaY1 + d.AreaX2 + d.AreaY2, 0.0);
  EXPECT_EQ(d.CurLGrp, 0);
  EXPECT_EQ(d.CurLay, 0);
  EXPECT_EQ(d.CurCol, 1);
  EXPECT_EQ(d.CurLtp, 1);
  EXPECT_EQ(d.CurWid, 0);
  EXPECT_EQ(d.CurMjs, 1);
  EXPECT_EQ(d.CurMjsW, 2.0);
  EXPECT_EQ(d.CurMjsH, 2.0);
  EXPECT_EQ(d.CurMjsD, 0.0);
  EXPECT_EQ(d.CurMjsC, 1);
  EXPECT_TRUE(d.CurFont.empty());

  // A failed ASSERT returns from this helper only, so the calling test still runs on after it.
  ASSERT_EQ(d.IPoints.size(), 100u);
  for (const TDazIndPoint& p : d.IPoints) {
    EXPECT_FALSE(p.flg);
    EXPECT_EQ(p.x + p.y, 0.0);
    EXPECT_EQ(p.sta, 0);
  }
  EXPECT_EQ(d.IPointN, 0);
  EXPECT_FALSE(d.WidF);
  EXPECT_EQ(d.LGrpStat, std::vector<int>(16, 0));
  EXPECT_EQ(d.LGrpName, std::vector<std::u16string>(16));
  EXPECT_EQ(d.LayStat, std::vector<int>(256, 0));
  EXPECT_EQ(d.LayName, std::vector<std::u16string>(256));

  for (bool f : {A::Style(d).w_FlgLGrp, A::Style(d).w_FlgLay, A::Style(d).w_FlgCol, A::Style(d).w_FlgLtp,
                 A::Style(d).w_FlgWid, A::Style(d).w_FlgMjs, A::Style(d).w_FlgMbs, A::Style(d).w_FlgFont,
                 A::Style(d).w_FlgPCol, A::Style(d).w_FlgSCol})
    EXPECT_TRUE(f);
  EXPECT_EQ(A::w_IPNo(d), 0);
  EXPECT_EQ(A::Style(d).w_LGrp, 0);
  EXPECT_EQ(A::Style(d).w_Lay, 0);
  EXPECT_EQ(A::Style(d).w_Col, 1);
  EXPECT_EQ(A::Style(d).w_Ltp, 1);
  EXPECT_EQ(A::Style(d).w_Wid, 0);
  EXPECT_EQ(A::Style(d).w_Mjs, 1);
  EXPECT_EQ(A::Style(d).w_MjsW, 2.0);
  EXPECT_EQ(A::Style(d).w_MjsH, 2.0);
  EXPECT_EQ(A::Style(d).w_MjsD, 0.0);
  EXPECT_EQ(A::Style(d).w_MjsC, 1);
  EXPECT_EQ(A::Style(d).w_Mbs, 0);
  EXPECT_EQ(A::Style(d).w_Font, u"<ＭＳ ゴシック>");
  EXPECT_EQ(A::w_Attr(d), 0);
  EXPECT_EQ(A::w_CrvNo(d), 0);
  EXPECT_FALSE(A::w_CrvFl(d));
  EXPECT_FALSE(A::w_DimFl(d));
  EXPECT_EQ(A::Style(d).w_PtCol, 1);
  EXPECT_EQ(A::Style(d).w_SlCol, 0);

  // An entity's att is a reference into the document's attribute table, so it has to be resolved
  // through Attr before its fields can be compared.
  EXPECT_EQ(d.Attr(d.EntSunLine.att), (TDazEntAttr{0, 0, 0, 1, 1, 0, 0}));
  EXPECT_EQ(d.EntSunLine.CrvNo, 0);
  EXPECT_EQ(d.EntSunLine.x1, 0.0);
  EXPECT_EQ(d.EntSunLine.y1, 0.0);
  EXPECT_EQ(d.EntSunLine.x2, 1.0);
  EXPECT_EQ(d.EntSunLine.y2, 0.0);
  // The tables entities name their attributes and fonts in: the zero set
  // and the document's own line, and the empty name.
  EXPECT_EQ(A::e_Attrs(d), (std::vector<TDazEntAttr>{TDazEntAttr{}, TDazEntAttr{0, 0, 0, 1, 1, 0, 0}}));
  EXPECT_EQ(A::e_Fonts(d), std::deque<std::u16string>{std::u16string()});

  EXPECT_EQ(CountSum(d), 0);
  for (auto [name, len] : TableLengths(d)) EXPECT_EQ(len, 0u) << name;
  EXPECT_EQ(d.aCol, 0);
  EXPECT_EQ(d.aSCol, 0);
}

// Moves every field away from its initial value, as a read and a write do.
void Disturb(TJGdata& d) {
  d.MojiCode = true;
  d.Jikukaku = 30;
  d.ZumenFile = u"C:\\a b.drw";
  d.LGrpScale[3] = 50;
  d.ZumenXsize = d.ZumenYsize = 1;
  d.Mojisyu[10] = TMojisyu{1, 1, 1, 9};
  d.Zusun = true;
  // One corner value is enough: the check adds all four, and the sum becomes 5 instead of 0.
  d.AreaX2 = 5;
  d.CurLGrp = d.CurLay = d.CurCol = d.CurLtp = d.CurWid = d.CurMjs = d.CurMjsC = 7;
  d.CurMjsW = d.CurMjsH = d.CurMjsD = 7;
  d.CurFont = u"font";
  d.IPoints[5] = TDazIndPoint{true, 1, 2, 3};
  // Must follow the write to entry 5, which would be out of range in a table of three. DataInit
  // then has to restore the length of 100 as well as the contents.
  d.IPoints.resize(3);
  d.IPointN = 4;
  d.WidF = true;
  d.LGrpStat[1] = 1;
  d.LGrpName[1] = u"g";
  d.LayStat.clear();
  d.LayName[255] = u"l";
  A::Style(d).w_FlgLGrp = A::Style(d).w_FlgSCol = A::Style(d).w_FlgFont = false;
  A::w_IPNo(d) = A::Style(d).w_LGrp = A::Style(d).w_Lay = A::Style(d).w_Col = A::Style(d).w_Ltp = A::Style(d).w_Wid = 9;
  A::Style(d).w_Mjs = A::Style(d).w_MjsC = A::Style(d).w_Mbs = A::w_Attr(d) = A::w_CrvNo(d) = 9;
  A::Style(d).w_PtCol = A::Style(d).w_SlCol = 9;
  A::Style(d).w_MjsW = A::Style(d).w_MjsH = A::Style(d).w_MjsD = 9;
  A::Style(d).w_Font = u"x";
  A::w_CrvFl(d) = A::w_DimFl(d) = true;
  // Interning this set also disturbs the attribute table, since it is neither of the two sets a
  // new document holds.
  d.EntSunLine = TDazEntLine{d.InternAttr(TDazEntAttr{1, 2, 3, 4, 5, 6, 7}), 8, 9, 9, 9, 9};
  // AddEntNo raises EntN itself, unlike the counts below, which are set by hand next to their
  // tables.
  A::AddEntNo(d, 1, 0);
  d.EntLineN = 1;
  d.EntLine.resize(1000);
  d.EntTextN = 1;
  d.EntText.resize(1000);
  d.EntText[0].st = u"text";
  d.EntText[0].fo = d.InternFont(u"font");
  d.EntSldGN = 1;
  d.EntSldG.resize(1000);
  d.t_MemN = 2;
  d.t_Mem.resize(1000);
  d.t_PLineN = 1;
  d.t_PLine.resize(1);
  d.aCol = d.aSCol = 3;
  // Marks at two separate places in RGB, which the DataInit test expects to find again.
  d.RGB[0] = 11;
  d.RGB[355] = 12;
}

}  // namespace

TEST(Document, NewDocumentHasInitialValues) {
  TJGdata d;
  ExpectInitialState(d);
  // RGB is checked here and not in the shared helper, because after a later DataInit it may hold
  // other values.
  for (int v : d.RGB) EXPECT_EQ(v, 0);
}

TEST(Document, DataInitRestoresEverythingButRgb) {
  TJGdata d;
  Disturb(d);
  d.DataInit();
  ExpectInitialState(d);
  EXPECT_EQ(d.RGB[0], 11);
  EXPECT_EQ(d.RGB[355], 12);
}

TEST(Document, DrawingOrderIndexGrowsInChunksOfAThousand) {
  TJGdata d;
  A::AddEntNo(d, 4, 0);
  EXPECT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntNo.size(), 1000u);
  EXPECT_EQ(d.EntNo[0].yn, 4);
  EXPECT_EQ(d.EntNo[0].no, 0);
  EXPECT_EQ(d.EntNo[1].yn, 0);  // entries beyond the count start zeroed
  EXPECT_EQ(d.EntNo[999].no, 0);

  // With the entry already added this makes exactly 1000, so the first chunk is full but must not
  // have grown yet.
  for (int i = 1; i < 1000; ++i) A::AddEntNo(d, 1, i);
  EXPECT_EQ(d.EntN, 1000);
  EXPECT_EQ(d.EntNo.size(), 1000u);

  A::AddEntNo(d, 7, 42);
  EXPECT_EQ(d.EntN, 1001);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].yn, 7);
  EXPECT_EQ(d.EntNo[1000].no, 42);
  EXPECT_EQ(d.EntNo[999].no, 999);  // earlier entries survive the growth
  EXPECT_EQ(d.EntNo[1001].yn, 0);

  // Adds another 1000 entries to the 1001 present. The 2001st passes the second chunk and brings
  // the length to 3000.
  for (int i = 1001; i < 2001; ++i) A::AddEntNo(d, 2, i);
  EXPECT_EQ(d.EntNo.size(), 3000u);
}

// The tables of plain records take zeroed pages and leave them unwritten as
// they grow: an entry that was in use once and then cut off by a shorter
// table comes back zeroed when the table grows again.
TEST(Document, EntriesCutOffComeBackZeroed) {
  TJGdata d;
  d.A_Line(1, 2, 3, 4);
  d.A_Circle(5, 6, 7);
  ASSERT_EQ(d.EntLine.size(), 1000u);
  // EntLineN stays at 1 while the table is emptied, so the next A_Line writes to index 1 and grows
  // the table back to 1000. Index 0 then shows what a cut-off entry comes back as. The circles
  // repeat this with clear in place of resize.
  d.EntLine.resize(0);  // behind the count's back
  d.EntCirc.clear();
  d.A_Line(8, 9, 10, 11);
  d.A_Circle(12, 13, 14);
  ASSERT_EQ(d.EntLine.size(), 1000u);
  EXPECT_EQ(d.EntLine[0].x1, 0.0);
  // A zeroed att resolves to the all-zero set, which is the first entry in the attribute table.
  EXPECT_EQ(d.Attr(d.EntLine[0].att), TDazEntAttr{});
  EXPECT_EQ(d.EntLine[1].x1, 8.0);
  EXPECT_EQ(d.EntCirc[0].cr, 0.0);
  EXPECT_EQ(d.EntCirc[1].cr, 14.0);
  for (std::size_t i = 2; i < 1000; ++i) ASSERT_EQ(d.EntLine[i].y2, 0.0) << i;
}

TEST(Document, StopDazGaibuDiscardsOnlyTheOutput) {
  TJGdata d;
  // Working attributes, polyline points and the drawing-order index are filled as well, to show
  // that stopping empties t_Mem and its count alone among them.
  A::Style(d).w_Col = 5;
  A::Style(d).w_FlgCol = false;
  d.t_MemN = 3;
  d.t_Mem.resize(1000);
  d.t_PLineN = 2;
  d.t_PLine.resize(2);
  A::AddEntNo(d, 1, 0);

  d.StopDazGaibu();
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_EQ(d.t_Mem.size(), 0u);
  EXPECT_EQ(A::Style(d).w_Col, 5);
  EXPECT_FALSE(A::Style(d).w_FlgCol);
  EXPECT_EQ(d.t_PLineN, 2);
  EXPECT_EQ(d.t_PLine.size(), 2u);
  EXPECT_EQ(d.EntN, 1);
}

TEST(Document, DataFreeReleasesArraysAndKeepsCounts) {
  TJGdata d;
  Disturb(d);
  d.DataFree();
  for (auto [name, len] : TableLengths(d)) EXPECT_EQ(len, 0u) << name;
  EXPECT_TRUE(d.IPoints.empty());
  EXPECT_TRUE(d.LGrpStat.empty());
  EXPECT_TRUE(d.LGrpName.empty());
  EXPECT_TRUE(d.LayStat.empty());
  EXPECT_TRUE(d.LayName.empty());
  // The counts now exceed the empty tables, for example EntLineN is 1 with no line stored, so they
  // cannot serve as loop bounds until DataInit has run.
  EXPECT_EQ(d.EntN, 1);
  EXPECT_EQ(d.EntLineN, 1);
  EXPECT_EQ(d.t_MemN, 2);

  // The one way back is DataInit, and it works from there.
  d.DataInit();
  ExpectInitialState(d);
}

TEST(Document, AttributeRecords) {
  TJGdata d;
  EXPECT_EQ(A::GetCurAttr(d), (TDazEntAttr{0, 0, 0, 1, 1, 0, 0}));

  // The seven values all differ, so two fields swapped in GetCurAttr would show up. The first and
  // last come from the document's own state, the five between from the working style.
  A::w_IPNo(d) = 7;
  A::Style(d).w_LGrp = 15;
  A::Style(d).w_Lay = 3;
  A::Style(d).w_Col = 10;
  A::Style(d).w_Ltp = 4;
  A::Style(d).w_Wid = 2;
  A::w_Attr(d) = 31;
  EXPECT_EQ(A::GetCurAttr(d), (TDazEntAttr{7, 15, 3, 10, 4, 2, 31}));

  TDazEntAttr a1{};
  const TDazEntAttr a2{1, 2, 3, 4, 5, 6, 7};
  // The destination comes first and the source second.
  TJGdata::CopyEntAttr(a1, a2);
  EXPECT_EQ(a1, a2);
}

namespace {

// Moves a member away from the value it holds, keeping a table's room.
void Change(bool& v) { v = !v; }
// Also accepts bool by its constraint, but the plain overload above wins for an exact match. That
// matters because adding 1 to a true bool would leave it true.
template <class T>
  requires std::is_arithmetic_v<T>
void Change(T& v) {
  v += 1;
}
void Change(std::u16string& v) { v += u'x'; }
void Change(TMojisyu& v) { v.mc += 1; }
void Change(TDazIndPoint& v) { v.sta += 1; }
void Change(TDazEntLine& v) { v.y2 += 1; }
// Changes the last element, so a comparison or reset that stops short of the end is caught.
template <class T, std::size_t N>
void Change(std::array<T, N>& v) {
  Change(v[N - 1]);
}
// Changes the last element where an overload for its type exists, and otherwise, or when the
// vector is empty, appends a default element. The element overloads must stay declared above:
// lookup from a template finds those already visible, and argument-dependent lookup does not
// search this unnamed namespace.
template <class T, class A>
void Change(std::vector<T, A>& v) {
  if constexpr (requires { Change(v.back()); }) {
    if (!v.empty()) return Change(v.back());
  }
  v.push_back(T{});
}

// Pairs a member's name, as the comparison is expected to report it, with the function that
// changes that member.
struct MemberCase {
  const char* name;
  std::function<void(TJGdata&)> change;
};

// Every member that the lists name: the values, the reading state, the
// working attributes and each kind's count and table.
std::vector<MemberCase> ListedMembers() {
  std::vector<MemberCase> cases;
// Each list macro expands its argument once per member, so a member added to a list gets a case
// without any edit here. The type and first value are ignored; the name is turned into text for
// the report.
#define Q418_VALUE_CASE(type, member, first) cases.push_back({#member, [](TJGdata& d) { Change(d.member); }});
  Q418_DOCUMENT_VALUES(Q418_VALUE_CASE)
#undef Q418_VALUE_CASE
#define Q418_STATE_CASE(type, member, first) cases.push_back({#member, [](TJGdata& d) { Change(A::member(d)); }});
  Q418_READING_STATE(Q418_STATE_CASE)
#undef Q418_STATE_CASE
#define Q418_STYLE_CASE(type, member, first) cases.push_back({#member, [](TJGdata& d) { Change(A::Style(d).member); }});
  Q418_STYLE_FIELDS(Q418_STYLE_CASE)
#undef Q418_STYLE_CASE
  ForEachKind([&](auto kind) {
    using K = decltype(kind);
    // K is used only as a type, so the lambda needs no capture. Count and table are separate cases
    // because each must be reported alone.
    cases.push_back({K::countName, [](TJGdata& d) { Change(d.*K::count); }});
    cases.push_back({K::tableName, [](TJGdata& d) { Change(d.*K::table); }});
  });
  return cases;
}

}  // namespace

// A change to any listed member is a difference between documents that
// names that member alone, and DataInit takes it back (RGB aside, which a
// document set up again keeps).
TEST(Document, DataInitResetsAndTheComparisonSeesEveryListedMember) {
  for (const MemberCase& c : ListedMembers()) {
    // Held as a std::string so that the comparisons below look at the text and not at pointers.
    const std::string name = c.name;
    TJGdata fresh;
    TJGdata d;
    c.change(d);
    std::string changed = test::DocumentDifference(fresh, d);
    // MojiCode also changes what WritesUtf8 says.
    if (name == "MojiCode" && changed.ends_with(", WritesUtf8")) changed.resize(name.size());
    // The name must be the whole report or be followed by a space. A bare prefix test would let a
    // report of CurMjsW pass for a change to CurMjs.
    EXPECT_TRUE(changed == name || changed.starts_with(name + " ")) << name << ": " << changed;
    d.DataInit();
    // For RGB the report must match the one taken before DataInit, which shows that the changed
    // value was kept and nothing else differs.
    EXPECT_EQ(test::DocumentDifference(fresh, d), name == "RGB" ? changed : "") << name;
  }
}

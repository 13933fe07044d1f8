/*
 * Checks how TJGdata turns text records into header fields, layer states, working attributes and
 * entity tables. The ReadRecords tests push lines one at a time through
 * DocumentAccess::ParseTempLine, mostly by way of RunCases, and then inspect the document. The
 * order of lines matters, since records such as lc, pl, msg and hhp change state that later entity
 * records pick up. The ReadFile tests write bytes to a scratch folder and call OpenTempFile, which
 * adds encodings, line breaks, NULs and very large input. Entities are reached through EntNo,
 * where yn is the kind and no the index in the table of that kind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "Platform.h"
#include "PrintAttr.h"
#include "ScratchDir.h"
#include "DocumentAccess.h"

using namespace q418;
using A = DocumentAccess;

namespace {

// Parses the lines in order into one heap document that the caller then owns. No file is involved,
// so encoding and line breaks play no part here.
std::unique_ptr<TJGdata> Read(std::initializer_list<std::u16string_view> lines) {
  auto d = std::make_unique<TJGdata>();
  for (std::u16string_view line : lines) A::ParseTempLine(*d, line);
  return d;
}

// Lists the entities in reading order as pairs of kind and table index. A circle followed by an
// arc gives {2, 0}, {3, 0}, because each kind counts from 0 on its own.
std::vector<std::pair<int, int>> Order(const TJGdata& d) {
  std::vector<std::pair<int, int>> out;
  // The loop stops at EntN, not at EntNo.size(): the table grows in chunks and has unused rows
  // behind the last entity.
  for (int i = 0; i < d.EntN; ++i) out.emplace_back(d.EntNo[i].yn, d.EntNo[i].no);
  return out;
}

using Kinds = std::vector<std::pair<int, int>>;

// A group of line sequences and what each leaves in the document.
struct Case {
  const char* name;
  // These are views, so the text must outlive the case. The tables below use string literals,
  // which do.
  std::vector<std::u16string_view> lines;
  // Runs once, after the last line has been parsed. It sees only the final state, so a case that
  // needs an earlier state must leave it visible in the document.
  std::function<void(TJGdata&)> check;
};

// A failing ASSERT inside a check returns from that lambda only, so the remaining cases still run.
// The trace puts the case name into each failure message.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document per case keeps modes, working attributes and entities of one case from
    // reaching the next.
    TJGdata d;
    for (std::u16string_view line : c.lines) A::ParseTempLine(d, line);
    c.check(d);
  }
}

}  // namespace

TEST(ReadRecords, HeaderRecords) {
  RunCases({
      {"file= keeps blanks and takes field 0 from index 5",
       {u"file=C:\\my dir\\a b.drw"},
       [](TJGdata& d) { EXPECT_EQ(d.ZumenFile, u"C:\\my dir\\a b.drw"); }},
      {"file= anywhere in field 0, also after a quote joined it, still from index 5",
       {u"xyfile=a.drw", u"ab\"cfile=b c"},
       [](TJGdata& d) { EXPECT_EQ(d.ZumenFile, u"le=b c"); }},
      {"file= in a later field is that record's", {u"ch 1 2 3 4 \"file=a"}, [](TJGdata& d) {
         // The file= rule looks at field 0 only. Here field 0 is "ch", so the line is stored as a
         // text whose string happens to start with file=.
         EXPECT_EQ(d.ZumenFile, u"");
         ASSERT_EQ(d.EntTextN, 1);
         EXPECT_EQ(d.EntText[0].st, u"file=a");
       }},
      {"hk", {u"hk 30.5"}, [](TJGdata& d) { EXPECT_EQ(d.Jikukaku, 30.5); }},
      {"hk without its value is nothing", {u"hk"}, [](TJGdata& d) {
         EXPECT_EQ(d.Jikukaku, 0.0);
         EXPECT_EQ(d.EntN, 0);
       }},
      {"hs", {u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16"}, [](TJGdata& d) {
         for (int k = 0; k < 16; ++k) EXPECT_EQ(d.LGrpScale[k], k + 1.0);
       }},
      {"hs with three reals is a line segment", {u"hs 1 2 3"}, [](TJGdata& d) {
         // The record has too few values for hs but exactly four fields, which is the form of a
         // line segment. The word "hs" is no number and reads as 0, giving 0 1 2 3 as x1, y1, x2,
         // y2.
         EXPECT_EQ(d.LGrpScale[0], 1.0);
         ASSERT_EQ(d.EntLineN, 1);
         EXPECT_EQ(d.EntLine[0].x1, 0.0);
         EXPECT_EQ(d.EntLine[0].y1, 1.0);
         EXPECT_EQ(d.EntLine[0].x2, 2.0);
         EXPECT_EQ(d.EntLine[0].y2, 3.0);
       }},
      {"hzs", {u"hzs 420 297"}, [](TJGdata& d) {
         EXPECT_EQ(d.ZumenXsize, 420.0);
         EXPECT_EQ(d.ZumenYsize, 297.0);
       }},
      {"text type rows",
       {u"hcw 1 2 3 4 5 6 7 8 9 10", u"hch 11 12 13 14 15 16 17 18 19 20",
        u"hcd 21 22 23 24 25 26 27 28 29 30", u"hcc 31 32 33 34 35 36 37 38 39 40"},
       [](TJGdata& d) {
         // Text types are counted from 1, unlike groups and layers. The four rows fill one member
         // each, so type 3 ends up with 3, 13, 23 and 33.
         for (int k = 1; k <= 10; ++k) {
           EXPECT_EQ(d.Mojisyu[k].mw, k);
           EXPECT_EQ(d.Mojisyu[k].mh, k + 10);
           EXPECT_EQ(d.Mojisyu[k].md, k + 20);
           EXPECT_EQ(d.Mojisyu[k].mc, k + 30);
         }
       }},
      {"hcw with nine values is ignored", {u"hcw 1 2 3 4 5 6 7 8 9"},
       [](TJGdata& d) { EXPECT_EQ(d.Mojisyu[1].mw, 3.0); }},
      {"bz and hn", {u"bz", u"hn 1 2 3.5 -4"}, [](TJGdata& d) {
         EXPECT_TRUE(d.Zusun);
         EXPECT_EQ(d.AreaX1, 1.0);
         EXPECT_EQ(d.AreaY1, 2.0);
         EXPECT_EQ(d.AreaX2, 3.5);
         EXPECT_EQ(d.AreaY2, -4.0);
       }},
      {"hrgb fills from the first entry", {u"hrgb 1 2 3 4 5 6 7 $FF"}, [](TJGdata& d) {
         // Eight values are enough for the record to be taken, and entries past the last value
         // stay as they were. A value may be written in hex with a dollar sign here, so $FF gives
         // 255.
         EXPECT_EQ(d.RGB[0], 1);
         EXPECT_EQ(d.RGB[6], 7);
         EXPECT_EQ(d.RGB[7], 255);
         EXPECT_EQ(d.RGB[8], 0);
       }},
      {"hrgb with seven values is ignored", {u"hrgb 1 2 3 4 5 6 7"},
       [](TJGdata& d) { EXPECT_EQ(d.RGB[0], 0); }},
      {"a later header record overwrites", {u"hk 1", u"hk 2"},
       [](TJGdata& d) { EXPECT_EQ(d.Jikukaku, 2.0); }},
      {"codes are case-sensitive", {u"HK 1", u"Bz"}, [](TJGdata& d) {
         EXPECT_EQ(d.Jikukaku, 0.0);
         EXPECT_FALSE(d.Zusun);
       }},
  });
}

TEST(ReadRecords, HrgbKeepsTheFirst356Values) {
  std::u16string line = u"hrgb";
  // Value k belongs in entry k - 1. The line carries 390 values, 34 more than are kept, so the
  // surplus must be dropped without spoiling entry 355, the last one filled.
  for (int k = 1; k <= 390; ++k) {
    line += u' ';
    for (char ch : std::to_string(k)) line += static_cast<char16_t>(ch);
  }
  auto d = Read({line});
  EXPECT_EQ(d->RGB[0], 1);
  EXPECT_EQ(d->RGB[355], 356);
}

TEST(ReadRecords, LayerRecords) {
  RunCases({
      {"lg alone, or with a letter that is no digit, selects group 0", {u"lgA", u"lg", u"lgZ 3"},
       [](TJGdata& d) {
         // Z is not a hex digit, so "lgZ 3" selects group 0 and its state 3 lands there as well.
         EXPECT_EQ(A::Style(d).w_LGrp, 0);
         EXPECT_EQ(d.LGrpStat[0], 3);
       }},
      {"lg with a hex digit and a state; the first one is current",
       {u"lgA 2", u"lg5"},
       [](TJGdata& d) {
         // Style holds the group selected last (5), while CurLGrp keeps the first one seen (10).
         // The flag w_FlgLGrp is off once that first group has been taken.
         EXPECT_EQ(A::Style(d).w_LGrp, 5);
         EXPECT_EQ(d.LGrpStat[10], 2);
         EXPECT_EQ(d.CurLGrp, 10);
         EXPECT_FALSE(A::Style(d).w_FlgLGrp);
       }},
      {"only the first digit counts, in either case", {u"lg1F"},
       [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_LGrp, 1); }},
      {"lower-case digit", {u"lgf"}, [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_LGrp, 15); }},
      {"ly state is indexed by group and layer", {u"lg2", u"ly3 4", u"lyb"},
       [](TJGdata& d) {
         // Layer states sit in one array at group * 16 + layer: group 2, layer 3 is entry 2 * 16 +
         // 3 = 35. CurLay keeps the first layer, 3, while the working layer moves on to hex b, 11.
         EXPECT_EQ(A::Style(d).w_Lay, 11);
         EXPECT_EQ(d.LayStat[35], 4);
         EXPECT_EQ(d.CurLay, 3);
       }},
      {"names are rebuilt with one blank", {u"lg1", u"lgnGround   floor", u"ly2", u"lyn  Walls"},
       [](TJGdata& d) {
         // The line is split at blanks and the fields are joined again with one blank, so the run
         // of three blanks shrinks. In "lyn  Walls" the field between the two blanks is empty,
         // which leaves one leading blank. Layer 2 of group 1 is entry 1 * 16 + 2 = 18.
         EXPECT_EQ(d.LGrpName[1], u"Ground floor");
         EXPECT_EQ(d.LayName[18], u" Walls");
       }},
  });
}

// Each record updates the working style, and the Cur fields keep what came first. For z the number
// picks a bit: z1, z3 and z5 add 1, 4 and 16, a repeated z1 adds nothing more, and z6 sets no bit.
TEST(ReadRecords, AttributeRecords) {
  RunCases({
      {"lc 10 with a value sets the solid colour", {u"lc10 16777215", u"lc3", u"lc10"},
       [](TJGdata& d) {
         // The last lc10 has no value, so the solid colour from the first one is still in force
         // after the detour through colour 3.
         EXPECT_EQ(A::Style(d).w_Col, 10);
         EXPECT_EQ(A::Style(d).w_SlCol, 16777215);
         EXPECT_EQ(d.CurCol, 10);
       }},
      {"lc takes no range check", {u"lc-5 7"}, [](TJGdata& d) {
         // A second field is taken as the solid colour only for lc10. With colour -5 the 7 is
         // dropped and w_SlCol stays 0.
         EXPECT_EQ(A::Style(d).w_Col, -5);
         EXPECT_EQ(A::Style(d).w_SlCol, 0);
       }},
      {"lt and lw, first seen", {u"lt5", u"lt2", u"lw3", u"lw4"}, [](TJGdata& d) {
         EXPECT_EQ(A::Style(d).w_Ltp, 2);
         EXPECT_EQ(d.CurLtp, 5);
         EXPECT_EQ(A::Style(d).w_Wid, 4);
         EXPECT_EQ(d.CurWid, 3);
         EXPECT_TRUE(d.WidF);
       }},
      {"a colour that is no number reads as 0", {u"lcx"},
       [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_Col, 0); }},
      {"fonts: the first non-empty name is current", {u"cn$", u"cn\"$MS Mincho", u"cn$Gothic"},
       [](TJGdata& d) {
         // The empty name in "cn$" does not count as the first font. The quote in the second
         // record keeps "MS Mincho" in one field; without it the name would end at the blank.
         EXPECT_EQ(d.CurFont, u"MS Mincho");
         EXPECT_EQ(A::Style(d).w_Font, u"Gothic");
       }},
      {"cn 0 with its sizes, first seen", {u"cn0 2.5 3.5 0.5 7"}, [](TJGdata& d) {
         // The first cn record sets both the current and the working values, so each size is
         // checked twice.
         EXPECT_EQ(d.CurMjs, 0);
         EXPECT_EQ(A::Style(d).w_Mjs, 0);
         EXPECT_EQ(d.CurMjsW, 2.5);
         EXPECT_EQ(d.CurMjsH, 3.5);
         EXPECT_EQ(d.CurMjsD, 0.5);
         EXPECT_EQ(d.CurMjsC, 7);
         EXPECT_EQ(A::Style(d).w_MjsW, 2.5);
         EXPECT_EQ(A::Style(d).w_MjsH, 3.5);
         EXPECT_EQ(A::Style(d).w_MjsD, 0.5);
         EXPECT_EQ(A::Style(d).w_MjsC, 7);
       }},
      {"a later cn changes only the working sizes", {u"cn3", u"cn0 4 5 6 8", u"cn0 1 1"},
       [](TJGdata& d) {
         // cn3 comes first and fixes CurMjs, so the sizes of the later cn0 reach only the working
         // style and CurMjsW keeps its initial 2.0.
         EXPECT_EQ(d.CurMjs, 3);
         EXPECT_EQ(d.CurMjsW, 2.0);
         EXPECT_EQ(A::Style(d).w_Mjs, 0);
         EXPECT_EQ(A::Style(d).w_MjsW, 4.0);  // too few fields: the sizes in force stay
         EXPECT_EQ(A::Style(d).w_MjsC, 8);
       }},
      {"cc keeps one digit from 0 to 8", {u"cc57"}, [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_Mbs, 5); }},
      {"cc 9 is 0", {u"cc3", u"cc9"}, [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_Mbs, 0); }},
      {"z bits accumulate", {u"z1", u"z1", u"z3", u"z5", u"z6"},
       [](TJGdata& d) { EXPECT_EQ(A::w_Attr(d), 1 + 4 + 16); }},
      {"pn", {u"pn12"}, [](TJGdata& d) { EXPECT_EQ(A::Style(d).w_PtCol, 12); }},
  });
}

TEST(ReadRecords, PolylineAndDimensionModes) {
  RunCases({
      {"segments of a polyline share its number",
       {u"pl", u"0 0 1 1", u"1 1 2 2", u"#", u"2 2 3 3", u"pl", u"3 3 4 4"},
       [](TJGdata& d) {
         // Each pl takes the next number and "#" goes back to 0 without using one up, so the line
         // between the two polylines has 0 and the second polyline has 2.
         ASSERT_EQ(d.EntLineN, 4);
         EXPECT_EQ(d.EntLine[0].CrvNo, 1);
         EXPECT_EQ(d.EntLine[1].CrvNo, 1);
         EXPECT_EQ(d.EntLine[2].CrvNo, 0);
         EXPECT_EQ(d.EntLine[3].CrvNo, 2);
       }},
      {"an attribute record ends the polyline, z and lgn do not",
       {u"pl", u"z1", u"lgnName", u"0 0 1 1", u"lc3", u"1 1 2 2"},
       [](TJGdata& d) {
         // z1 changes the attribute bits inside the running polyline, and lgn only names a group.
         // The lc3 between the two segments ends it, so the second one gets number 0.
         EXPECT_EQ(d.EntLine[0].CrvNo, 1);
         EXPECT_EQ(d.Attr(d.EntLine[0].att).Attr, 1);
         EXPECT_EQ(d.EntLine[1].CrvNo, 0);
         EXPECT_EQ(d.Attr(d.EntLine[1].att).Col, 3);
       }},
      {"another entity ends the polyline", {u"pl", u"pt 1 1", u"0 0 1 1"},
       [](TJGdata& d) { EXPECT_EQ(d.EntLine[0].CrvNo, 0); }},
      {"msg, segment, cs: a dimension",
       {u"lc4", u"msg", u"0 0 10 0", u"lc6", u"cs 1 2 3 4 \"10"},
       [](TJGdata& d) {
         // After msg a segment is held back in EntSunLine instead of being stored as a line. The
         // cs record then joins it with the text into one entity of kind 7.
         EXPECT_EQ(d.EntLineN, 0);
         ASSERT_EQ(d.EntDimN, 1);
         EXPECT_EQ(Order(d), (Kinds{{7, 0}}));
         const TDazEntDim& m = d.EntDim[0];
         // The values are, in order: index point number, group, layer, colour, line type, width
         // and attribute bits. The dimension itself takes colour 6, in force at the cs record.
         EXPECT_EQ(d.Attr(m.att), (TDazEntAttr{0, 0, 0, 6, 1, 0, 0}));
         EXPECT_EQ(d.Attr(m.lin.att), (TDazEntAttr{0, 0, 0, 4, 1, 0, 0}));  // in force at the line record
         EXPECT_EQ(m.lin.CrvNo, 0);
         EXPECT_EQ(m.lin.x2, 10.0);
         // A cs text has number 2 whether it stands alone or inside a dimension.
         EXPECT_EQ(m.txt.no, 2);
         EXPECT_EQ(d.Attr(m.txt.att).Col, 2);  // the colour of text type 1
         EXPECT_EQ(m.txt.st, u"10");
         EXPECT_EQ(m.txt.x1, 1.0);
         EXPECT_EQ(m.txt.y2, 4.0);
         EXPECT_FALSE(A::w_DimFl(d));
         EXPECT_EQ(d.EntSunLine.x2, 10.0);  // kept after reading
       }},
      {"several lines after msg: the last one counts", {u"msg", u"0 0 1 0", u"0 0 5 5", u"cs 0 0 0 0 \"x"},
       [](TJGdata& d) {
         ASSERT_EQ(d.EntDimN, 1);
         EXPECT_EQ(d.EntDim[0].lin.y2, 5.0);
       }},
      {"another text code ends the dimension", {u"msg", u"0 0 7 0", u"ch 1 2 3 4 \"a", u"cs 1 2 3 4 \"b"},
       [](TJGdata& d) {
         // The ch record ends dimension mode, so the held segment becomes neither a line nor part
         // of a dimension. The cs that follows is then stored as a plain text of kind 4.
         EXPECT_EQ(d.EntDimN, 0);
         EXPECT_EQ(d.EntLineN, 0);
         EXPECT_EQ(d.EntSunLine.x2, 7.0);
         EXPECT_EQ(Order(d), (Kinds{{4, 0}, {4, 1}}));
         EXPECT_EQ(d.EntText[0].no, 0);
         EXPECT_EQ(d.EntText[1].no, 2);
       }},
      {"no line after msg: the initial dimension line", {u"msg", u"cs 1 2 3 4 \"b"},
       [](TJGdata& d) {
         // With no segment after msg the dimension takes the line the document starts with, which
         // has colour 1, line type 1 and x2 = 1.
         ASSERT_EQ(d.EntDimN, 1);
         EXPECT_EQ(d.Attr(d.EntDim[0].lin.att), (TDazEntAttr{0, 0, 0, 1, 1, 0, 0}));
         EXPECT_EQ(d.EntDim[0].lin.x2, 1.0);
       }},
      {"pl and # end dimension mode", {u"msg", u"pl", u"0 0 1 1", u"msg", u"#", u"1 1 2 2"},
       [](TJGdata& d) {
         // Both segments are stored as ordinary lines because dimension mode was left before each
         // of them. The held line keeps its initial x2 of 1.0; had the second segment been held,
         // it would be 2.0.
         EXPECT_EQ(d.EntLineN, 2);
         EXPECT_EQ(d.EntLine[0].CrvNo, 1);
         EXPECT_EQ(d.EntLine[1].CrvNo, 0);  // msg ended the polyline
         EXPECT_EQ(d.EntSunLine.x2, 1.0);
       }},
  });
}

TEST(ReadRecords, IndexPoints) {
  RunCases({
      {"number and state from the suffix",
       {u"hp5ln 1.5 2.5", u"hp7 1 1", u"hp8- 1 1", u"hp9ci 1 1", u"hp10ch 1 1", u"hp11-ci 1 1"},
       [](TJGdata& d) {
         // The suffix sets the state: none gives 0, "-" gives 1, ln 2, ci 3 and ch 4.
         EXPECT_TRUE(d.IPoints[5].flg);
         EXPECT_EQ(d.IPoints[5].x, 1.5);
         EXPECT_EQ(d.IPoints[5].y, 2.5);
         EXPECT_EQ(d.IPoints[5].sta, 2);
         EXPECT_EQ(d.IPoints[7].sta, 0);
         EXPECT_EQ(d.IPoints[8].sta, 1);
         EXPECT_EQ(d.IPoints[9].sta, 3);
         EXPECT_EQ(d.IPoints[10].sta, 4);
         // "ci" overrides "-", so the number text is "11-": no number.
         EXPECT_FALSE(d.IPoints[11].flg);
         // Six records were read, but the one without a valid number is not counted.
         EXPECT_EQ(d.IPointN, 5);
       }},
      {"numbers outside 1 to 99 change nothing", {u"hp0 1 1", u"hp100 1 1", u"hpx 1 1", u"hp-1 1 1"},
       [](TJGdata& d) {
         EXPECT_EQ(d.IPointN, 0);
         for (const TDazIndPoint& p : d.IPoints) EXPECT_FALSE(p.flg);
       }},
      {"a second record overwrites and counts again", {u"hp3 1 1", u"hp3 2 2"}, [](TJGdata& d) {
         // IPointN counts accepted records, not distinct points: point 3 is set twice, so the
         // count is 2 although one entry is in use.
         EXPECT_EQ(d.IPoints[3].x, 2.0);
         EXPECT_EQ(d.IPointN, 2);
       }},
      {"hp with too few fields falls through", {u"hp3 1"}, [](TJGdata& d) {
         EXPECT_EQ(d.IPointN, 0);
         EXPECT_EQ(d.EntN, 0);
       }},
      {"hhp numbers the next entity only", {u"hhp7ci", u"ci 0 0 1", u"ci 0 0 2"},
       [](TJGdata& d) {
         // The number is used up by the first circle, and the second one is back to 0.
         EXPECT_EQ(d.Attr(d.EntCirc[0].att).IPNo, 7);
         EXPECT_EQ(d.Attr(d.EntCirc[1].att).IPNo, 0);
       }},
      {"hhp takes the text before the last suffix", {u"hhp12", u"0 0 1 1", u"hhp3ch"},
       [](TJGdata& d) {
         // The number is pending until an entity takes it. The 12 went to the segment, while the 3
         // from the last record has no entity after it and is still waiting.
         EXPECT_EQ(d.Attr(d.EntLine[0].att).IPNo, 12);
         EXPECT_EQ(A::w_IPNo(d), 3);
       }},
  });
}

TEST(ReadRecords, Entities) {
  RunCases({
      {"circle, arc and the counts that fit neither",
       {u"ci 1 2 3", u"ci 1 2 3 ", u"ci 1 2 3 4 5 6", u"ci 1 2 3 4 5 6 7 99"},
       [](TJGdata& d) {
         // The number of fields decides the kind. A trailing blank adds an empty fifth field to
         // "ci 1 2 3 ", which fits neither circle nor arc, and six values are too few for an arc.
         EXPECT_EQ(Order(d), (Kinds{{2, 0}, {3, 0}}));
         EXPECT_EQ(d.EntCirc[0].cr, 3.0);
         const TDazEntArc& a = d.EntArc[0];
         // 1 + 2 + 3 + 4 + 5 + 6 = 21 covers the first six values, and ka is the seventh. The 99
         // behind them is ignored.
         EXPECT_EQ(a.cx + a.cy + a.cr + a.sa + a.ea + a.he, 21.0);
         EXPECT_EQ(a.ka, 7.0);
       }},
      {"point, mark, and the pt counts between them",
       {u"pn5", u"pt 1 2", u"pt 1 2 3", u"pt 1 2 3 4", u"pt 1 2 3 4 9"},
       [](TJGdata& d) {
         // Two values give a point (5) and five give a mark (6). "pt 1 2 3" has four fields and
         // becomes a line segment (1), while "pt 1 2 3 4" fits no rule and stores nothing.
         EXPECT_EQ(Order(d), (Kinds{{5, 0}, {1, 0}, {6, 0}}));
         EXPECT_EQ(d.Attr(d.EntPnt[0].att).Col, 5);
         EXPECT_EQ(d.EntPnt[0].py, 2.0);
         EXPECT_EQ(d.EntLine[0].x1, 0.0);  // "pt" reads as 0
         EXPECT_EQ(d.EntLine[0].y2, 3.0);
         const TDazEntMark& m = d.EntMark[0];
         // Points and marks take their colour from the pn record, not from lc.
         EXPECT_EQ(d.Attr(m.att).Col, 5);
         EXPECT_EQ(m.bai, 3.0);
         EXPECT_EQ(m.ang, 4.0);
         EXPECT_EQ(m.cod, 9);
       }},
      {"block names keep their blanks after a quote", {u"BL 1 2 \"two  words", u"BL 3 4 name extra"},
       [](TJGdata& d) {
         // A quote makes the rest of the line one field, so both blanks in the first name survive.
         // Without it the name ends at the next blank and "extra" is dropped.
         ASSERT_EQ(d.EntBlkN, 2);
         EXPECT_EQ(d.EntBlk[0].nam, u"two  words");
         EXPECT_EQ(d.EntBlk[1].nam, u"name");
         EXPECT_EQ(d.EntBlk[1].py, 4.0);
       }},
      {"curved solids", {u"lc10 255", u"sc 1 2 3 4 5 6 7 8", u"se 1 2 3 4 5 6 7 9",
                         u"so 1 2 3 4 5 6 7 8.5", u"sg 1 2 3 4 5 6 7 9.5", u"sg 1 2 3 4 5 6 7"},
       [](TJGdata& d) {
         // Each of the four codes has its own kind and table. The last sg has only seven values
         // and adds nothing.
         EXPECT_EQ(Order(d), (Kinds{{12, 0}, {13, 0}, {14, 0}, {15, 0}}));
         // Solids carry the colour value set by "lc10 255" next to the colour number 10 in their
         // attributes.
         EXPECT_EQ(d.EntSldC[0].Color, 255);
         EXPECT_EQ(d.Attr(d.EntSldC[0].att).Col, 10);
         EXPECT_EQ(d.EntSldC[0].da, 7.0);
         EXPECT_EQ(d.EntSldC[0].fl, 8);
         EXPECT_EQ(d.EntSldE[0].fl, 9);
         EXPECT_EQ(d.EntSldO[0].ri, 8.5);
         EXPECT_EQ(d.EntSldG[0].ri, 9.5);
         EXPECT_EQ(d.EntSldG[0].he, 4.0);
       }},
      {"numbers that are not numbers read as 0", {u"ci a 1,5 $10"}, [](TJGdata& d) {
         // A bad number does not reject the record: the circle is stored with zeros. A comma as
         // decimal point and the dollar form are no numbers in this place, although hrgb accepts
         // the latter.
         ASSERT_EQ(d.EntCircN, 1);
         EXPECT_EQ(d.EntCirc[0].cx + d.EntCirc[0].cy + d.EntCirc[0].cr, 0.0);
       }},
      {"attributes in force, cleared per entity",
       {u"lgA", u"ly3", u"lc5", u"lt2", u"lw4", u"z2", u"hhp9", u"pt 1 1", u"0 0 1 1"},
       [](TJGdata& d) {
         // Index point number and z bits hold for one entity only, so the segment after the point
         // has 0 in the first and last places. Group, layer, line type and width stay in force.
         EXPECT_EQ(d.Attr(d.EntPnt[0].att), (TDazEntAttr{9, 10, 3, 1, 2, 4, 2}));  // colour: the point colour
         EXPECT_EQ(d.Attr(d.EntLine[0].att), (TDazEntAttr{0, 10, 3, 5, 2, 4, 0}));
       }},
  });
}

TEST(ReadRecords, Texts) {
  RunCases({
      {"text codes give the number 0 to 9",
       {u"ch 0 0 0 0 \"a", u"cv 0 0 0 0 \"a", u"cs 0 0 0 0 \"a", u"cr 0 0 0 0 \"a",
        u"co 0 0 0 0 \"a", u"cp 0 0 0 0 \"a", u"ct 0 0 0 0 \"a", u"ck 0 0 0 0 \"a",
        u"cz 0 0 0 0 \"a", u"c2 0 0 0 0 \"a", u"cx 0 0 0 0 \"a", u"ch 0 0 0 0"},
       [](TJGdata& d) {
         // Numbers follow the order of the codes listed: ch is 0, cv 1, and so on to c2 with 9.
         // Neither the unknown code cx nor a ch without a text field stores anything.
         ASSERT_EQ(d.EntTextN, 10);
         for (int i = 0; i < 10; ++i) EXPECT_EQ(d.EntText[i].no, i);
       }},
      {"the text is the rest of the line after the quote",
       {u"ch 1 2 3 4 \"a \"b\" =c", u"ch 1 2 3 4 \"", u"ch 1 2 3 4 abc def", u"ch 1 2 3 4 \"日本語　ﾃｷｽﾄ"},
       [](TJGdata& d) {
         // Only the first quote is a delimiter, so later quotes stay in the text. A quote with
         // nothing behind it still gives a text, an empty one, whereas an unquoted text ends at
         // the next blank.
         ASSERT_EQ(d.EntTextN, 4);
         EXPECT_EQ(d.EntText[0].st, u"a \"b\" =c");
         EXPECT_EQ(d.EntText[0].x1, 1.0);
         EXPECT_EQ(d.EntText[0].y2, 4.0);
         EXPECT_EQ(d.EntText[1].st, u"");
         EXPECT_EQ(d.EntText[2].st, u"abc");
         EXPECT_EQ(d.EntText[3].st, u"日本語　ﾃｷｽﾄ");
       }},
      {"a text type from 1 to 10 gives its sizes and colour",
       {u"hcw 0.5 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5", u"hcc 11 12 13 14 15 16 17 18 19 20",
        u"hch 1 1 4 1 1 1 1 1 1 1", u"lc9", u"cn3",
        u"cc4", u"cn$Mincho", u"ch 0 0 1 1 \"x"},
       [](TJGdata& d) {
         // cn3 picks the third value of each row: width 2.5, height 4 and colour 13. That colour
         // replaces the 9 from lc, and md is 0 as no hcd row was given.
         const TDazEntText& t = d.EntText[0];
         EXPECT_EQ(t.cn, 3);
         EXPECT_EQ(t.cc, 4);
         EXPECT_EQ(t.mw, 2.5);
         EXPECT_EQ(t.mh, 4.0);
         EXPECT_EQ(t.md, 0.0);
         EXPECT_EQ(d.Attr(t.att).Col, 13);
         EXPECT_EQ(d.FontName(t.fo), u"Mincho");
       }},
      {"type 0 gives the free sizes and colour", {u"lc9", u"cn0 1.5 2.5 0.25 6", u"ch 0 0 1 1 \"x"},
       [](TJGdata& d) {
         // Type 0 has no row in the table, so the sizes and the colour 6 come from the cn0 record
         // itself, and lc9 has no effect on the text.
         const TDazEntText& t = d.EntText[0];
         EXPECT_EQ(t.cn, 0);
         EXPECT_EQ(t.mw, 1.5);
         EXPECT_EQ(t.mh, 2.5);
         EXPECT_EQ(t.md, 0.25);
         EXPECT_EQ(d.Attr(t.att).Col, 6);
         EXPECT_EQ(d.FontName(t.fo), u"<ＭＳ ゴシック>");
       }},
      {"type 11 counts as free too", {u"cn11", u"ch 0 0 1 1 \"x"}, [](TJGdata& d) {
         // There is no row 11 to look up, so the text takes the working sizes and colour, which
         // still have their initial values 2.0 and 1.
         EXPECT_EQ(d.EntText[0].mw, 2.0);
         EXPECT_EQ(d.Attr(d.EntText[0].att).Col, 1);
       }},
  });
}

TEST(ReadRecords, TextsKeepTheirOwnFontAndEachNameIsStoredOnce) {
  // Texts of 40 fonts, then of the same fonts in the other order, with a
  // font that no text takes between: each text names its own, a name
  // stored once, and only the names of texts.
  TJGdata d;
  auto name = [](int k) { return u"FontNumber" + platform::FromUtf8(std::to_string(k)); };
  for (int k = 0; k < 80; ++k) {
    // k counts up to 39 and then back: 39 and 40 both give FontNumber39, and 79 gives FontNumber0.
    A::ParseTempLine(d, u"cn$" + name(k < 40 ? k : 79 - k));
    A::ParseTempLine(d, u"ch 0 0 1 1 \"t");
    if (k == 39) A::ParseTempLine(d, u"cn$<short>");
  }
  ASSERT_EQ(d.EntTextN, 80);
  for (int k = 0; k < 80; ++k)
    ASSERT_EQ(d.FontName(d.EntText[static_cast<std::size_t>(k)].fo), name(k < 40 ? k : 79 - k)) << k;
  // The empty name and the 40 fonts of the texts.
  ASSERT_EQ(A::e_Fonts(d).size(), 41u);
  // Comparing each name with those before it finds a duplicate anywhere in the table, not just
  // next to its twin.
  for (std::size_t i = 1; i < A::e_Fonts(d).size(); ++i)
    for (std::size_t j = 0; j < i; ++j) ASSERT_NE(A::e_Fonts(d)[i], A::e_Fonts(d)[j]) << i << " " << j;
}

// The kind stored depends on how many different corners are left: 9 for two, 10 for three and 11
// for four. Any repeated corner is dropped, not just a neighbouring one, and the first of the pair
// stays.
TEST(ReadRecords, SolidsReduceCoincidentCorners) {
  struct SolidCase {
    std::u16string_view line;
    // The expected EntNo kind of the one entity; 1 is a line segment.
    int kind;  // 0: nothing stored
    // Remaining corners as x, y pairs in storage order; empty when no solid is expected.
    std::vector<double> corners;
  };
  // Two, three or four coordinate pairs are taken; an odd number of values or a trailing blank
  // after two pairs leaves a count that fits no rule. Corners 1e-13 apart are one corner, while
  // 1e-11 apart they are two. Values past the fourth pair are ignored, as the 99 in the last row
  // shows.
  const SolidCase cases[] = {
      {u"sl 0 0 1", 1, {}},  // four fields: a line segment
      {u"sl 0 0 1 1", 9, {0, 0, 1, 1}},
      {u"sl 0 0 1 1 ", 0, {}},
      {u"sl 0 0 1 1 2", 0, {}},
      {u"sl 0 0 0 0 5 5", 9, {0, 0, 5, 5}},
      {u"sl 0 0 5 5 5 5", 9, {0, 0, 5, 5}},
      {u"sl 0 0 1 0 1 1e-13", 9, {0, 0, 1, 0}},
      {u"sl 0 0 1 0 1.0000000000001 0", 9, {0, 0, 1, 0}},
      {u"sl 0 0 1 0 1 1e-11", 10, {0, 0, 1, 0, 1, 1e-11}},
      {u"sl 0 0 1 0 1 1 0", 0, {}},
      {u"sl 0 0 0 0 0 0 7 7", 9, {0, 0, 7, 7}},
      {u"sl 0 0 1 0 1 0 1 0", 9, {0, 0, 1, 0}},
      {u"sl 0 0 0 0 5 5 5 5", 9, {0, 0, 5, 5}},
      {u"sl 0 0 1 0 1 1 1 0", 10, {0, 0, 1, 0, 1, 1}},
      {u"sl 0 0 1 0 1 1 0 0", 10, {0, 0, 1, 0, 1, 1}},
      {u"sl 0 0 1 0 0 0 5 5", 10, {0, 0, 1, 0, 5, 5}},
      {u"sl 0 0 0 0 5 0 5 5", 10, {0, 0, 5, 0, 5, 5}},
      {u"sl 0 0 1 0 1 1 0 1 99", 11, {0, 0, 1, 0, 1, 1, 0, 1}},
  };
  for (const SolidCase& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    // The lc10 record comes first so that the solid has a colour value to pick up.
    auto d = Read({u"lc10 77", c.line});
    std::vector<double> got;
    // EntNo[0] may be read only when an entity exists.
    int kind = d->EntN == 0 ? 0 : d->EntNo[0].yn;
    EXPECT_EQ(d->EntN, kind == 0 ? 0 : 1);
    // Starts at the expected value so that cases without a solid pass the colour check at the end.
    int color = 77;
    if (kind == 9) {
      const auto& s = d->EntSld2[0];
      got = {s.x1, s.y1, s.x2, s.y2};
      color = s.Color;
      EXPECT_EQ(d->Attr(s.att).Col, 10);
    } else if (kind == 10) {
      const auto& s = d->EntSld3[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
      color = s.Color;
    } else if (kind == 11) {
      const auto& s = d->EntSld4[0];
      got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
      color = s.Color;
    }
    EXPECT_EQ(kind, c.kind);
    // This comparison is exact, so a merged corner must keep the coordinates of the first one,
    // such as 1 and not 1.0000000000001.
    EXPECT_EQ(got, c.corners);
    EXPECT_EQ(color, 77);
  }
}

// 1001 lines are one more than a chunk of 1000, so the line table grows to 2000, while one text
// leaves its table at 1000. The index holds 1 + 1001 + 1 = 1003 rows and also has room for 2000.
TEST(ReadRecords, TablesGrowInChunksAndIndexFollowsFileOrder) {
  TJGdata d;
  A::ParseTempLine(d, u"ch 0 0 1 1 \"first");
  for (int i = 0; i < 1001; ++i) A::ParseTempLine(d, u"0 0 1 1");
  A::ParseTempLine(d, u"ci 0 0 1");
  EXPECT_EQ(d.EntLineN, 1001);
  EXPECT_EQ(d.EntLine.size(), 2000u);
  EXPECT_EQ(d.EntText.size(), 1000u);
  ASSERT_EQ(d.EntN, 1003);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[0].yn, 4);
  for (int i = 0; i < 1001; ++i) {
    // Index row 0 belongs to the text, so line i is in row i + 1 but still has number i in its own
    // table.
    ASSERT_EQ(d.EntNo[i + 1].yn, 1);
    ASSERT_EQ(d.EntNo[i + 1].no, i);
  }
  EXPECT_EQ(d.EntNo[1002].yn, 2);
  EXPECT_EQ(d.EntNo[1002].no, 0);
}

TEST(ReadRecords, EntitiesKeepTheirOwnAttributesAndEachSetIsStoredOnce) {
  // Lines in two line types, points and texts interleaved over 300
  // colours and back again: every entity names the values in force for
  // it, the attribute table grows past its first room, and a set that
  // comes back is not stored again.
  TJGdata d;
  // The second round brings back the same sets in the same order, which must find the stored ones
  // instead of adding new ones.
  for (int round = 0; round < 2; ++round) {
    for (int col = 0; col < 300; ++col) {
      A::ParseTempLine(d, u"lc" + platform::FromUtf8(std::to_string(col)));
      A::ParseTempLine(d, u"pn" + platform::FromUtf8(std::to_string(col % 7)));
      A::ParseTempLine(d, u"0 0 1 1");
      A::ParseTempLine(d, u"pt 1 1");
      A::ParseTempLine(d, u"ch 0 0 1 1 \"t");
      A::ParseTempLine(d, u"lt2");
      A::ParseTempLine(d, u"0 0 1 1");
      A::ParseTempLine(d, u"lt1");
    }
  }
  ASSERT_EQ(d.EntLineN, 1200);
  ASSERT_EQ(d.EntPntN, 600);
  ASSERT_EQ(d.EntTextN, 600);
  for (int i = 0; i < 1200; ++i) {
    const TDazEntAttr& line = d.Attr(d.EntLine[static_cast<std::size_t>(i)].att);
    ASSERT_EQ(line.Col, i / 2 % 300) << i;
    ASSERT_EQ(line.Ltp, 1 + i % 2) << i;
  }
  for (int i = 0; i < 600; ++i) {
    const auto n = static_cast<std::size_t>(i);
    ASSERT_EQ(d.Attr(d.EntPnt[n].att).Col, i % 300 % 7) << i;
    ASSERT_EQ(d.Attr(d.EntText[n].att).Col, 2) << i;  // the colour of text type 1
  }
  // The zero set and the 600 of the lines (colour 1 in line type 1 also
  // that of the document's own line); the points' 7 colours and the
  // texts' one are those of lines already.
  EXPECT_EQ(A::e_Attrs(d).size(), 601u);
  for (std::size_t i = 1; i < A::e_Attrs(d).size(); ++i)
    for (std::size_t j = 0; j < i; ++j) ASSERT_NE(A::e_Attrs(d)[i], A::e_Attrs(d)[j]) << i << " " << j;
}

// Only four fields make a line segment, so three or five numbers are ignored. A code must match
// its whole field: "#x" and "plx" do nothing, and z0 sets no bit.
TEST(ReadRecords, LinesNoRuleTakesChangeNothing) {
  auto d = Read({u"", u"   ", u"\"", u"　", u"unknown", u"1 2 3", u"1 2 3 4 5", u"#x", u"z0",
                 u"plx", u"msg 1"});
  EXPECT_EQ(d->EntN, 0);
  EXPECT_FALSE(A::w_CrvFl(*d));
  EXPECT_TRUE(A::w_DimFl(*d));  // "msg" with a further field is still "msg"
}

// Reading whole files.
class ReadFile : public ::testing::Test {
 protected:
  // The file to read, holding the bytes; each call replaces it.
  std::u16string Write(std::string_view bytes) {
    // The fixed name makes a second call in one test replace the earlier file, so a document must
    // be read before the next Write.
    const auto path = dir.Path("DAZ_TEMP.TXT");
    test::WriteBytes(path, bytes);
    return test::PathText(path);
  }
  // GoogleTest builds a new fixture for each test, so tests do not share this folder.
  test::ScratchDir dir;
};

TEST_F(ReadFile, MissingFileLeavesTheDocumentAlone) {
  TJGdata d;
  // Set beforehand so that the false expected below shows that a failed open resets the flag.
  d.MojiCode = true;
  std::string error;
  EXPECT_FALSE(d.OpenTempFile(test::PathText(dir.Path("none.txt")), &error));
  EXPECT_FALSE(d.MojiCode);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(d.EntN, 0);
  // The error argument may be left out, and a folder fails in the same way as a missing file.
  EXPECT_FALSE(d.OpenTempFile(test::PathText(dir.path())));  // a folder
}

// Encodes text as UTF-16 bytes behind a byte order mark. Code units are split without any check,
// so a lone surrogate goes through unchanged. The letter a (0x0061) becomes 61 00 in little endian
// and 00 61 in big endian.
static std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += big_endian ? hi : lo;
    out += big_endian ? lo : hi;
  }
  return out;
}

TEST_F(ReadFile, EncodingsAndLineBreaks) {
  struct FileCase {
    const char* name;
    std::string bytes;
    // Expected MojiCode: true only for a file with the UTF-8 mark, and false for UTF-16.
    bool utf8;
    std::u16string text;  // the string of the one text entity expected
    int lines;            // line segments expected
  };
  using namespace std::string_literals;
  const std::u16string body = u"ch 0 0 1 1 \"日本\r\n0 0 1 1\r\n";
  // The UTF-8 literal is split after its mark because the c of "ch" would otherwise count as
  // another hex digit of the escape. The row with NULs needs the s suffix, since a string built
  // from a plain char pointer would end at the first NUL.
  const FileCase cases[] = {
      {"UTF-8 with the mark", "\xEF\xBB\xBF" "ch 0 0 1 1 \"\xE6\x97\xA5\r\n0 0 1 1\r\n", true, u"日", 1},
      {"UTF-16 LE", Utf16(body, false), false, u"日本", 1},
      {"UTF-16 BE", Utf16(body, true), false, u"日本", 1},
      {"lone surrogate in UTF-16", Utf16(u"ch 0 0 1 1 \"a\xD800", false), false, u"a\xD800", 0},
      {"odd byte after a UTF-16 mark", Utf16(u"ch 0 0 1 1 \"a\r\n0 0 1 1", false) + "x", false, u"a", 1},
      {"lone CR", "ch 0 0 1 1 \"a\r0 0 1 1\r0 0 2 2", false, u"a", 2},
      {"lone LF", "ch 0 0 1 1 \"a\n0 0 1 1\n\n0 0 2 2\n", false, u"a", 2},
      {"NULs padding the end", "ch 0 0 1 1 \"a\r\n0 0 1 1\r\n\0\0\0"s, false, u"a", 1},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(Write(c.bytes)));
    EXPECT_EQ(d.MojiCode, c.utf8);
    ASSERT_EQ(d.EntTextN, 1);
    EXPECT_EQ(d.EntText[0].st, c.text);
    // The count shows that reading went on after the text: an odd last byte, an empty line or
    // closing NULs must not cost a segment.
    EXPECT_EQ(d.EntLineN, c.lines);
  }
}

TEST_F(ReadFile, NulThatCutsTheTextShortMakesTheFileUnreadable) {
  using namespace std::string_literals;
  // NULs at the very end are accepted as padding, but anything behind a NUL, even one blank, fails
  // the whole file. A NUL as the first character has its own reason, also when a byte order mark
  // stands before it. The first literal is split because the 0 after \0 would otherwise be read as
  // part of the octal escape.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"ch 0 0 1 1 \"a\r\n\0" "0 0 2 2\r\n"s, platform::kNulInText},  // text after the NUL
      {"ch 0 0 1 1 \"a\r\n\0\0\0\0 "s, platform::kNulInText},         // a blank after padding
      {Utf16(u"ch 0 0 1 1 \"a"s + u'\0' + u"b", false), platform::kNulInText},
      {"\0"s, platform::kNulAtStart},  // the text begins with it
      {"\0ch 0 0 1 1 \"a\r\n"s, platform::kNulAtStart},
      {std::string(4096, '\0'), platform::kNulAtStart},  // nothing but NULs
      {"\xEF\xBB\xBF\0"s, platform::kNulAtStart},        // right after the mark
      {Utf16(u"\0\0"s, true), platform::kNulAtStart},
  };
  for (const auto& c : cases) {
    // PrintToString shows the bytes in escaped form; passed as a C string they would be cut at the
    // first NUL.
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    TJGdata d;
    std::string error;
    EXPECT_FALSE(d.OpenTempFile(Write(c.bytes), &error));
    EXPECT_EQ(error, c.reason);
    // Not even the complete records before the NUL are stored, so a refused file leaves no partial
    // drawing.
    EXPECT_EQ(d.EntN, 0);
    EXPECT_EQ(d.EntTextN, 0);
  }
}

TEST_F(ReadFile, EmptyFiles) {
  struct EmptyCase {
    std::string bytes;
    bool utf8;
  };
  const EmptyCase cases[] = {{"", false}, {"\xEF\xBB\xBF", true}, {"\r\n  \r\n\t\n", false},
                             {"\xFF\xFE", false}};
  for (const EmptyCase& c : cases) {
    TJGdata d;
    // A file without any record is still read successfully. The document then keeps its initial
    // values, such as the default font.
    EXPECT_TRUE(d.OpenTempFile(Write(c.bytes)));
    EXPECT_EQ(d.MojiCode, c.utf8);
    EXPECT_EQ(d.EntN, 0);
    EXPECT_EQ(A::Style(d).w_Font, u"<ＭＳ ゴシック>");
  }
}

TEST_F(ReadFile, AnsiFileWithoutMark) {
  // Without a mark the file is read in the ANSI code page, whatever it holds.
  TJGdata d;
  // The bytes are plain ASCII, and records before and after the text show that all three lines
  // were read.
  ASSERT_TRUE(d.OpenTempFile(Write("cn$Gothic\r\nch 0 0 1 1 \"abc\r\nlc3\r\n")));
  EXPECT_FALSE(d.MojiCode);
  ASSERT_EQ(d.EntTextN, 1);
  EXPECT_EQ(d.EntText[0].st, u"abc");
  EXPECT_EQ(d.CurFont, u"Gothic");
  EXPECT_EQ(A::Style(d).w_Col, 3);
}

TEST_F(ReadFile, HostileInputReadsWithoutHarm) {
  const std::string ten_mb(10 * 1000 * 1000, 'x');
  std::string blanks;
  // Five million rounds of "1 " give 10 MB on one line, which is about as many fields as a line of
  // that size can hold.
  for (int i = 0; i < 5 * 1000 * 1000; ++i) blanks += "1 ";
  std::string garbage(1 << 20, '\0');
  unsigned state = 12345;
  // A generator with a fixed start value makes the same bytes on each run, so a failure can be
  // repeated. Unsigned overflow wraps by definition, and setting the lowest bit rules out a zero
  // byte.
  for (char& c : garbage) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>((state >> 16) | 1);  // no NUL, so all of it is read
  }
  struct Hostile {
    const char* name;
    std::string bytes;
    // Expected number of texts, or -1 where the content gives no fixed number and the count is not
    // checked.
    int texts;
  };
  const Hostile cases[] = {
      {"a 10 MB line without a break", ten_mb, 0},
      {"a 10 MB line of fields", blanks, 0},
      {"a 10 MB text", "ch 0 0 1 1 \"" + ten_mb, 1},
      {"a quote after 10 MB of one field", ten_mb + "\"" + ten_mb, 0},
      {"binary garbage", garbage, -1},
      {"numbers out of range",
       "lc99999999999\r\nhp99999999999 1 1\r\nhhp99999999999ci\r\nci 1e400 -1e400 1e-400\r\n"
       "cn0 1e999 2 3 99999999999\r\nch 0 0 1 1 \"a",
       1},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(Write(c.bytes)));
    if (c.texts >= 0) {
      EXPECT_EQ(d.EntTextN, c.texts);
    }
    // Two cases expect one text. The size test picks the 10 MB one, whose whole string must arrive
    // uncut.
    if (c.texts == 1 && c.bytes.size() > ten_mb.size()) {
      EXPECT_EQ(d.EntText[0].st.size(), ten_mb.size());
    }
    // Holds for garbage too: whatever was recognised, the entity count stays within the index
    // table.
    EXPECT_LE(d.EntN, static_cast<int>(d.EntNo.size()));
  }
}

// Tables sized ahead from the reading progress keep the lengths of the
// chunk rule, whatever the mix and order of the entities.
TEST_F(ReadFile, LargeFileKeepsTheChunkLengths) {
  // The Case here hides the one at the top of the namespace; it holds entity counts for a
  // generated file.
  struct Case {
    int lines, texts;
    bool textsFirst;
  };
  for (const Case& c : {Case{2500, 1200, false}, Case{1001, 5001, true}, Case{9000, 999, true}}) {
    std::string bytes;
    const auto texts = [&] {
      // Each text is numbered, so the last one shows that growing the table kept content and
      // order.
      for (int i = 0; i < c.texts; ++i) bytes.append("ch 1 2 3 4 \"t").append(std::to_string(i)).append("\r\n");
    };
    if (c.textsFirst) texts();
    // The line's own number is its x1, which lets the last row be checked against lines - 1.
    for (int i = 0; i < c.lines; ++i) bytes.append(std::to_string(i)).append(" 0 1 1\r\n");
    if (!c.textsFirst) texts();
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(Write(bytes)));
    // Rounds up to the next multiple of 1000: 999 gives 1000, 5001 gives 6000, and 9000 stays 9000
    // with no spare chunk.
    const auto chunks = [](int n) { return static_cast<std::size_t>((n + 999) / 1000 * 1000); };
    EXPECT_EQ(d.EntLineN, c.lines);
    EXPECT_EQ(d.EntLine.size(), chunks(c.lines));
    EXPECT_EQ(d.EntTextN, c.texts);
    EXPECT_EQ(d.EntText.size(), chunks(c.texts));
    ASSERT_EQ(d.EntN, c.lines + c.texts);
    // The index is rounded on the total, not per kind: 2500 + 1200 = 3700 entities need 4000 rows,
    // while the two tables have 3000 and 2000.
    EXPECT_EQ(d.EntNo.size(), chunks(d.EntN));
    EXPECT_EQ(d.EntLine[static_cast<std::size_t>(c.lines - 1)].x1, c.lines - 1);
    std::string last("t");
    last.append(std::to_string(c.texts - 1));
    EXPECT_EQ(d.EntText[static_cast<std::size_t>(c.texts - 1)].st, platform::FromUtf8(last));
  }
}

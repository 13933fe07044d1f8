// Adding entities in memory: setters, refusals and replacements of the
// adders, and the explicit-attribute overloads.
#include <gtest/gtest.h>

#include <string>

#include "DazGaibu.h"
#include "MyFunc.h"
#include "PrintAttr.h"
#include "DocumentAccess.h"

using namespace q418;
using A = DocumentAccess;

namespace {

// The rows run in order against one document, so each setter starts from the state the rows before
// it left. A row added or moved must not depend on a fresh TJGdata.
TEST(Setters, NormaliseAndRememberTheRgbValue) {
  TJGdata d;
  d.CurWid = 30001;
  struct {
    // Lambdas without captures convert to plain function pointers, which lets one table read back
    // int results from different members.
    void (*set)(TJGdata&);
    int (*get)(TJGdata&);
    // Colours pack red + green * 256 + blue * 65536. A_SColRGB(300, 128, 64) gives 0 + 32768 +
    // 4194304 = 4227072, so the out-of-range red counts as 0. The A_Col(20, 0) row folds two
    // members into one number: 20 * 1000 + 0.
    int want;
  } const cases[] = {
      {[](TJGdata& t) { t.A_Wid(30000); }, [](TJGdata& t) { return A::Style(t).w_Wid; }, 30000},
      {[](TJGdata& t) { t.A_Wid(30001); }, [](TJGdata& t) { return A::Style(t).w_Wid; }, 0},
      {[](TJGdata& t) { t.A_Wid(-1); }, [](TJGdata& t) { return A::Style(t).w_Wid; }, 0},
      {[](TJGdata& t) { t.A_SCol(-1); }, [](TJGdata& t) { return t.aSCol; }, 0},
      {[](TJGdata& t) { t.A_SColRGB(300, 128, 64); }, [](TJGdata& t) { return A::Style(t).w_SlCol; }, 4227072},
      {[](TJGdata& t) { t.A_Col(3, 0); }, [](TJGdata& t) { return t.aCol; }, 49152},
      {[](TJGdata& t) { t.A_Col(20, 0); }, [](TJGdata& t) { return A::Style(t).w_Col * 1000 + t.aCol; }, 20000},
      {[](TJGdata& t) { t.A_Col(24, 1); }, [](TJGdata& t) { return t.aCol; }, MakeRGB(192, 192, 192)},
      {[](TJGdata& t) { t.A_PCol(1, 0); }, [](TJGdata& t) { return t.aCol; }, 192 * 256 + 192 * 65536},
      {[](TJGdata& t) { t.A_Ltp(19, 1); }, [](TJGdata& t) { return A::Style(t).w_Ltp; }, 31},
      {[](TJGdata& t) { t.A_Attr(24); }, [](TJGdata& t) { return A::w_Attr(t); }, 16},
      {[](TJGdata& t) { t.A_Attr(9); }, [](TJGdata& t) { return A::w_Attr(t); }, 9},
      {[](TJGdata& t) { t.A_Mbs(9); }, [](TJGdata& t) { return A::Style(t).w_Mbs; }, 0},
      {[](TJGdata& t) { t.A_LGrp(99); }, [](TJGdata& t) { return A::Style(t).w_LGrp; }, 99},
  };
  for (const auto& c : cases) {
    c.set(d);
    EXPECT_EQ(c.get(d), c.want);
  }
  d.CurFont = u"<F>";
  // Empty brackets resolve to CurFont, so the stored name is the one set just above.
  d.A_Font(u"<>");
  EXPECT_EQ(A::Style(d).w_Font, u"<F>");
  // Setters are what was sent last, so an equal command queues nothing.
  d.S_Init();
  A::Style(d).w_FlgCol = false;
  d.A_Col(4, 0);
  d.S_Col(4, 0);
  // A_Col has already recorded the colour, so S_Col with the same arguments finds no change and
  // the count stays 0.
  EXPECT_EQ(d.t_MemN, 0);
}

TEST(Adders, RefuseWhatTheCommandsWouldNotWrite) {
  TJGdata d;
  // A length of 5e-11 is refused although it isn't exactly zero, so the check has a tolerance.
  d.A_Line(0, 0, 0.00000000005, 0);
  d.A_Circle(0, 0, 0);
  d.A_Circle(0, 0, 0.00000000005);
  d.A_Circle(0, 0, -5);
  d.A_Arc(0, 0, 0, 0, 90, 1, 0);
  d.A_Text(0, 0, 0, 0, 0, u"x");
  // Text made only of blanks is refused, and the ideographic space U+3000 counts as one.
  d.A_Text(0, 0, 0, 1, 0, u" \u3000 ");
  d.A_Dim(1, 1, 1, 1, 0, 0, 1, 0, u"");
  d.A_Dim(0, 0, 1, 1, 0, 0, 0, 0, u"");
  d.A_Solid2(1, 1, 1, 1);
  d.A_Solid3(0, 0, 1, 1, 0, 0);
  d.A_Solid4(0, 0, 1, 0, 0, 0, 1, 1);
  d.A_SolidC(0, 0, 1, 1, 0, 0, 0, 3);
  d.A_SolidD(0, 0, 1, 1, 0, 0, 0, 5);
  // The last argument equals the radius 2 here; the next test stores the same ring with 1.9.
  d.A_SolidO(0, 0, 2, 1, 0, 0, 0, 2);
  d.A_SolidG(0, 0, 2, 0, 0, 0, 0, 1);
  EXPECT_EQ(d.EntN, 0);
  // A refusal has to come before the table grows, as even unused entries would make these vectors
  // non-empty.
  EXPECT_TRUE(d.EntLine.empty() && d.EntText.empty() && d.EntSld4.empty());
}

TEST(Adders, StoreLikeTheReader) {
  TJGdata d;
  d.A_Line(0, 0, 0.00000000005, 1);
  d.A_Arc(1, 2, 3, 0, 90, 0, 0.5);
  d.A_Mark(1, 2, 0, 45, 12);
  d.A_Text(10, 0, 0, 1, 0, u" a ");
  d.A_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"");
  d.A_Solid4(0, 0, 1, 0, 1, 1, 1, 1);  // P3 = P4: a three-point solid
  d.A_SolidC(0, 0, 1, 1, 0, 0, 0, 5);
  d.A_SolidO(0, 0, 2, 1, 0, 0, 0, 1.9);
  // This stops the test on a wrong count, because the loop below indexes EntNo up to 7.
  ASSERT_EQ(d.EntN, 8);
  const int kinds[] = {1, 3, 6, 4, 7, 10, 12, 14};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(d.EntNo[static_cast<std::size_t>(i)].yn, kinds[i]);
    // Here no is the position in the kind's own table, and each kind occurs once, so it is 0
    // throughout.
    EXPECT_EQ(d.EntNo[static_cast<std::size_t>(i)].no, 0);
  }
  EXPECT_EQ(d.EntArc[0].he, 1.0);
  EXPECT_EQ(d.EntMark[0].cod, -3);
  EXPECT_EQ(d.EntMark[0].bai, 1.0);
  EXPECT_EQ(d.Attr(d.EntMark[0].att).Col, 1);  // the point colour
  EXPECT_EQ(d.EntText[0].no, 0);
  EXPECT_EQ(d.EntText[0].st, u" a ");
  EXPECT_EQ(d.EntText[0].cn, 1);
  EXPECT_EQ(d.EntText[0].mw, 3.0);       // from text type 1
  EXPECT_EQ(d.Attr(d.EntText[0].att).Col, 2);    // its colour
  EXPECT_EQ(d.FontName(d.EntText[0].fo), u"<ＭＳ ゴシック>");
  // An empty dimension text is replaced by the measured length: from (0, 0) to (3, 4) is 5.
  EXPECT_EQ(d.EntDim[0].txt.st, FloatToText(5));
  EXPECT_EQ(d.EntDim[0].txt.no, 2);
  EXPECT_EQ(d.EntSld3[0].x3, 1.0);
  EXPECT_EQ(d.EntSld3N, 1);
  EXPECT_EQ(d.EntSld4N, 0);
  EXPECT_EQ(d.EntSldO[0].ri, 1.9);
}

TEST(Adders, TablesGrowInChunksOfAThousand) {
  TJGdata d;
  for (int i = 0; i < 1000; ++i) d.A_Line(0, 0, 1, i);
  EXPECT_EQ(d.EntLine.size(), 1000u);
  d.A_Line(0, 0, 1, 1000);
  EXPECT_EQ(d.EntLine.size(), 2000u);
  EXPECT_EQ(d.EntNo.size(), 2000u);
  EXPECT_EQ(d.EntNo[1000].no, 1000);
  EXPECT_EQ(d.EntLine[1000].y2, 1000.0);
}

TEST(Adders, ExplicitAttributes) {
  const TDazEntAttr at{7, 1, 2, 5, 3, 4, 16};
  TJGdata d;
  d.A_Mjs(3, 0, 0, 0, 0, 0);
  // Colour 8 differs from the 5 in at, so the checks show which source each colour came from.
  d.Mojisyu[3].mc = 8;
  d.A_Text(at, 0, 0, 0, 1, 0, u"t");
  d.A_Dim(at, 0, 0, 3, 4, 1, 1, 1, 0, u"d");
  d.A_Ten(at, 1, 1);
  d.A_Solid4(at, 0, 0, 1, 0, 1, 1, 1, 1);  // falls back to three points
  d.A_Line(at, 0, 0, 0, 0);                // refused: nothing to change
  EXPECT_EQ(d.Attr(d.EntText[0].att), at);  // keeps at.Col whatever its type
  EXPECT_EQ(d.Attr(d.EntDim[0].att), at);
  EXPECT_EQ(d.Attr(d.EntDim[0].lin.att), at);
  EXPECT_EQ(d.Attr(d.EntDim[0].txt.att).Col, 8);  // the text type's colour
  EXPECT_EQ(d.Attr(d.EntPnt[0].att).Col, 5);
  // The three-point fallback is stored with the document's current attributes, not with at.
  EXPECT_EQ(d.Attr(d.EntSld3[0].att), A::GetCurAttr(d));
  EXPECT_EQ(d.EntLineN, 0);
}

}  // namespace

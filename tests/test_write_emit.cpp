// Re-emitting stored entities: attribute lines per kind, overrides, the
// dropped entities' attribute bits, polyline blocks and the Escape abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "MyFunc.h"
#include "Platform.h"
#include "WriteTestUtil.h"

using namespace q418;
using namespace q418::test;
using Lines = std::vector<std::string>;

namespace {

// IPNo, LGrp, Lay, Col, Ltp, Wid, Attr
const TDazEntAttr kAtt{0, 1, 2, 3, 4, 5, 1};

TJGdata& Prepared(TJGdata& d) {
  d.WidF = true;
  d.S_Init();
  return d;
}

void EmitAll(TJGdata& d) { d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0); }

TEST(EntAll, EachKindSendsItsAttributes) {
  struct Case {
    const char* name;
    void (*add)(TJGdata&);
    Lines lines;
  };
  const Case cases[] = {
      {"line", [](TJGdata& d) { d.A_Line(kAtt, 0, 0, 1, 0); },
       {"lg1", "ly2", "lc3", "lt4", "lw5", "z1", "0 0 1 0", "lg0", "ly0"}},
      {"circle", [](TJGdata& d) { d.A_Circle(kAtt, 0, 0, 1); },
       {"lg1", "ly2", "lc3", "lt4", "lw5", "z1", "ci 0 0 1", "lg0", "ly0"}},
      {"arc", [](TJGdata& d) { d.A_Arc(kAtt, 0, 0, 1, 0, 90, 1, 0); },
       {"lg1", "ly2", "lc3", "lt4", "lw5", "z1", "ci 0 0 1 0 90 1 0", "lg0", "ly0"}},
      {"point: point colour, no line type",
       [](TJGdata& d) { d.A_Ten(kAtt, 1, 2); },
       {"lg1", "ly2", "pn3", "lw5", "z1", "pt 1 2", "lg0", "ly0"}},
      {"mark", [](TJGdata& d) { d.A_Mark(kAtt, 1, 2, 2, 0, 1); },
       {"lg1", "ly2", "pn3", "lw5", "z1", "pt 1 2 2 0 1", "lg0", "ly0"}},
      {"text: no line colour, type or width",
       [](TJGdata& d) {
         d.A_Mjs(0, 1, 2, 0.5, 6, 0);
         d.A_Mbs(3);
         d.A_Font(u"F");
         d.A_Text(kAtt, 1, 0, 0, 1, 0, u"t");
       },
       {"lg1", "ly2", "cn0 1 2 0.5 3", "cc3", "cn\"$F", "z1", "cv 0 0 1 0 \"t", "lg0", "ly0"}},
      {"dimension",
       [](TJGdata& d) {
         d.A_Mjs(4, 0, 0, 0, 0, 0);
         d.A_Dim(kAtt, 0, 0, 3, 4, 1, 1, 1, 0, u"");
       },
       {"lg1", "ly2", "lc3", "lt4", "lw5", "cn4", "cc0", "cn\"$<ＭＳ ゴシック>", "z1", "msg",
        "0 0 3 4", "cs 1 1 1 0 \"5", "lg0", "ly0"}},
      {"two-point solid with a plain colour and a width",
       [](TJGdata& d) { d.A_Solid2(kAtt, 0, 0, 1, 1); },
       {"lg1", "ly2", "lc3", "lw5", "z1", "sl 0 0 1 1", "lg0", "ly0"}},
      {"three-point solid with its RGB colour",
       [](TJGdata& d) {
         d.A_SCol(255);
         d.A_Solid3(TDazEntAttr{0, 1, 2, 10, 4, 5, 0}, 0, 0, 1, 0, 0, 1);
       },
       {"lg1", "ly2", "lc10 255", "sl 0 0 1 0 0 1", "lg0", "ly0"}},
      {"four-point solid", [](TJGdata& d) { d.A_Solid4(kAtt, 0, 0, 1, 0, 1, 1, 0, 1); },
       {"lg1", "ly2", "lc3", "z1", "sl 0 0 1 0 1 1 0 1", "lg0", "ly0"}},
      {"curved solid C", [](TJGdata& d) { d.A_SolidC(kAtt, 0, 0, 1, 1, 0, 0, 90, 0); },
       {"lg1", "ly2", "lc3", "z1", "sc 0 0 1 1 0 0 90 0", "lg0", "ly0"}},
      {"curved solid E sends a width", [](TJGdata& d) { d.A_SolidD(kAtt, 0, 0, 1, 1, 0, 0, 90, 0); },
       {"lg1", "ly2", "lc3", "lw5", "z1", "se 0 0 1 1 0 0 90 0", "lg0", "ly0"}},
      {"curved solid O", [](TJGdata& d) { d.A_SolidO(kAtt, 0, 0, 2, 1, 0, 0, 90, 1); },
       {"lg1", "ly2", "lc3", "z1", "so 0 0 2 1 0 0 90 1", "lg0", "ly0"}},
      {"curved solid G", [](TJGdata& d) { d.A_SolidG(kAtt, 0, 0, 2, 1, 0, 0, 90, 1); },
       {"lg1", "ly2", "lc3", "z1", "sg 0 0 2 1 0 0 90 1", "lg0", "ly0"}},
  };
  for (const Case& c : cases) {
    TJGdata d;
    c.add(d);
    EmitAll(Prepared(d));
    EXPECT_EQ(Queued(d), c.lines) << c.name;
  }
}

TEST(EntAll, DroppedEntitiesDoNotPassTheirBitsOn) {
  // Each degenerate entity has attribute bits; none of its "z" lines may
  // reach the next entity. The documents are built directly, since the
  // adders refuse such entities.
  TJGdata d;
  const TDazAttrId bits = d.InternAttr(TDazEntAttr{0, 0, 0, 1, 1, 0, 31});
  auto index = [&](int yn, int& count) { d.EntNo.resize(1000); d.EntNo[static_cast<std::size_t>(d.EntN++)] = {yn, count++}; };
  d.EntLine.resize(1000);
  d.EntLine[0] = {bits, 0, 1, 1, 1, 1};
  index(1, d.EntLineN);
  d.EntCirc.resize(1000);
  d.EntCirc[0] = {bits, 0, 0, 0};
  index(2, d.EntCircN);
  d.EntArc.resize(1000);
  d.EntArc[0] = {bits, 0, 0, 1, 0, 90, 0, 0};
  index(3, d.EntArcN);
  d.EntText.resize(1000);
  d.EntText[0].att = bits;
  d.EntText[0].st = u"visible";  // but its second pair is 0, 0
  d.EntText[1].att = bits;
  d.EntText[1].x2 = 1;
  d.EntText[1].st = u" \u3000";
  index(4, d.EntTextN);
  index(4, d.EntTextN);
  d.EntDim.resize(1000);
  d.EntDim[0].att = bits;
  d.EntDim[0].txt.x2 = 1;
  index(7, d.EntDimN);
  d.EntSld4.resize(1000);
  d.EntSld4[0] = {bits, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // P3 = P1
  index(11, d.EntSld4N);
  d.EntSldC.resize(1000);
  d.EntSldC[0] = {bits, 0, 0, 0, 1, 1, 0, 0, 0, 3};  // code 3
  index(12, d.EntSldCN);
  d.A_Line(0, 0, 1, 0);  // the entity that would have taken the bits
  EmitAll(Prepared(d));
  for (const std::string& line : Queued(d)) EXPECT_NE(line[0], 'z') << line;
  EXPECT_EQ(Queued(d).back(), "0 0 1 0");
}

TEST(EntAll, OverridesReplaceTheStoredAttributes) {
  TJGdata d;
  d.A_Line(kAtt, 0, 0, 1, 0);
  d.A_Solid2(kAtt, 0, 0, 1, 1);
  d.A_Mjs(3, 0, 0, 0, 0, 0);
  d.A_Text(TDazEntAttr{0, 1, 2, 7, 4, 5, 0}, 0, 0, 0, 1, 0, u"t");
  Prepared(d).S_EntAll(16, -5, 10, 0, 7, 9, 4, 65280);
  EXPECT_EQ(Queued(d), (Lines{"lg1", "ly2", "lc10", "lt0", "lw7", "z1", "0 0 1 0",
                              "lc10 65280", "z1", "sl 0 0 1 1",
                              "cn0 3 3 0 9", "cc4", "cn\"$<ＭＳ ゴシック>", "ch 0 0 1 0 \"t",
                              "lg0", "ly0"}));
  d.StopDazGaibu();
  d.S_Init();
  d.S_EntAll(5, 6, 0, -1, -1, -1, -1, 0);  // a3 = 0 is a real colour
  EXPECT_EQ(QueuedFrom(d, 0)[0], "lg5");
  EXPECT_EQ(QueuedFrom(d, 0)[2], "lc0");
}

TEST(EntAll, ZusunBlocksAndEmptyDocument) {
  TJGdata d;
  d.Zusun = true;
  d.CurLGrp = 2;
  EmitAll(Prepared(d));
  EXPECT_EQ(Queued(d), (Lines{"bz", "lg2", "ly0"}));

  TJGdata b;
  b.A_Line(0, 0, 1, 0);
  b.EntNo.resize(1000);
  b.EntNo[static_cast<std::size_t>(b.EntN++)] = {8, 0};  // a block insert
  b.EntBlk.resize(1000);
  b.EntBlkN = 1;
  b.EntNo[static_cast<std::size_t>(b.EntN++)] = {99, 0};  // no such kind
  b.A_Line(0, 0, 2, 0);
  EmitAll(Prepared(b));
  EXPECT_EQ(Queued(b), (Lines{"lg0", "ly0", "lc1", "lt1", "lw0", "0 0 1 0", "0 0 2 0"}));
}

// Lines of polylines 3, 1 and 1 with a circle between them, as a read file
// gives them after a polyline block that ended early.
void PolylineDocument(TJGdata& d) {
  d.A_Line(0, 0, 1, 0);    // polyline 3
  d.A_Line(1, 0, 1, 1);    // polyline 1
  d.A_Circle(5, 5, 1);
  d.A_Line(9, 9, 9, 10);   // polyline 1, made zero length below
  d.A_Line(2, 2, 3, 3);    // free
  d.A_Line(1, 1, 0, 1);    // polyline 1
  d.EntLine[0].CrvNo = 3;
  d.EntLine[1].CrvNo = 1;
  d.EntLine[2].CrvNo = 1;
  d.EntLine[4].CrvNo = 1;
  d.EntLine[2].y2 = 9;
  d.S_Init();
}

// A drawing of every kind whose attributes change now and then, each from
// a few values, so that most entities repeat the attributes of the one
// before and most attribute lines are suppressed: layers, colours with
// colour 10 and solid colour values, line types, widths, text types with
// the free type's sizes, "cc" values and fonts (the document's own too).
void VariedDrawing(TJGdata& d, unsigned seed, int n) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
  d.WidF = true;
  TDazEntAttr at{0, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < n; ++i) {
    if (pick(6) == 0) at.LGrp = pick(3);
    if (pick(6) == 0) at.Lay = pick(3);
    if (pick(5) == 0) at.Col = pick(3) == 0 ? 10 : 1 + pick(3);
    if (pick(6) == 0) at.Ltp = 1 + pick(2);
    if (pick(6) == 0) at.Wid = pick(3) - 1;
    at.Attr = pick(10) == 0 ? 1 : 0;
    if (pick(6) == 0) d.A_SCol(pick(3) * 1000);
    if (pick(6) == 0) d.A_Mjs(pick(3), 1 + pick(2), 2, 0, 1 + pick(2), 0);
    if (pick(8) == 0) d.A_Mbs(pick(3));
    if (pick(8) == 0) d.A_Font(pick(3) == 0 ? u"" : pick(2) != 0 ? u"A" : u"B");
    const double x = i;
    switch (pick(11)) {
      case 0: d.A_Line(at, x, 0, x + 1, 1); break;
      case 1: d.A_Circle(at, x, 0, 1); break;
      case 2: d.A_Arc(at, x, 0, 1, 0, 90, 1, 0); break;
      case 3: d.A_Ten(at, x, 1); break;
      case 4: d.A_Mark(at, x, 1, 2, 0, 1); break;
      case 5: d.A_Text(at, pick(10), x, 0, x + 1, 0, u"t"); break;
      case 6: d.A_Dim(at, x, 0, x + 3, 4, x, 1, x + 1, 1, u"3"); break;
      case 7: d.A_Solid2(at, x, 0, x + 1, 1); break;
      case 8: d.A_Solid3(at, x, 0, x + 1, 1, x, 2); break;
      case 9: d.A_SolidC(at, x, 0, 1, 1, 0, 0, 90, 3); break;
      default: d.A_SolidG(at, x, 0, 1, 1, 0, 0, 90, 0.5); break;
    }
  }
}

// Workers write runs of entities from a working state of their own, and the
// pass fixes each run's first attribute lines for the state it really
// starts with. The lines, and the state they leave (which the next
// re-emission shows), are those of one thread: for every override, from
// every start, in runs down to a single entity.
TEST(EntAll, RunsWrittenByWorkersGiveTheLinesOfOneThread) {
  using Overrides = std::array<int, 8>;
  const Overrides overrides[] = {
      {-1, -1, -1, -1, -1, -1, -1, 0},      // the OK path's
      {16, -5, 10, 0, 7, 9, 4, 65280},      // every one, colour 10 with a solid colour
      {5, 6, 0, -1, -1, -1, -1, 0},         // layers and colour 0
      {-1, -1, 10, -1, -1, -1, -1, 2000},   // solid colour alone
      {-1, -1, -1, -1, -1, 3, -1, 0},       // the text colour
  };
  struct Start {
    const char* name;
    void (*prepare)(TJGdata&);
  };
  const Start starts[] = {
      {"after S_Init", [](TJGdata& d) { d.S_Init(); }},
      {"after attribute commands that a run's first lines repeat",
       [](TJGdata& d) {
         d.S_Init();
         d.S_LGrp(0);
         d.S_Lay(1);
         d.S_Col(10, 0);
         d.S_SCol(1000);
         d.S_Ltp(2, 0);
         d.S_Wid(1);
         d.S_Mjs(0, 1, 2, 0, 1, 0);
         d.S_Mbs(1);
         d.S_Font(u"A");
         d.S_PCol(2, 0);
       }},
      {"after a plain colour, the solid colour still forced",
       [](TJGdata& d) {
         d.S_Init();
         d.S_Col(2, 0);
         d.S_SCol(0);
         d.S_Col(10, 0);
       }},
      // Read colour lines clear the colour's flag but not the solid
      // colour's: the pass stays on one thread then.
      {"after reading, without S_Init", [](TJGdata& d) { DocumentAccess::ParseTempLine(d, u"lc3"); }},
  };
  // The lines of two re-emissions in a row.
  const auto emitTwice = [](int threads, int perRun, const Overrides& o, const Start& start) {
    TJGdata d;
    VariedDrawing(d, 11, 300);
    d.SetThreadCount(threads);
    DocumentAccess::SetEmitPieces(d, 0, perRun);
    start.prepare(d);
    for (int k = 0; k < 2; ++k) d.S_EntAll(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7]);
    return Queued(d);
  };
  for (const Overrides& o : overrides) {
    for (const Start& start : starts) {
      SCOPED_TRACE(::testing::Message() << "overrides " << o[0] << " " << o[2] << " " << o[5] << ", " << start.name);
      const Lines one = emitTwice(1, 4096, o, start);
      for (const auto& [threads, perRun] : {std::pair{2, 1}, {3, 2}, {8, 5}, {3, 64}, {8, 4096}}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, runs of " << perRun);
        ASSERT_EQ(emitTwice(threads, perRun, o, start), one);
      }
    }
  }
}

// A text whose string holds CR, LF or NUL, through an adder, the entity
// command or a caller that changed EntText, goes out without them, on one
// thread as on several: each stays one line of the file, as the same text
// without them gives.
TEST(EntAll, LineBreaksAndNulStayOutOfTextLines) {
  const std::u16string broken[] = {u"a\rb", u"\rc", u"d\n", u"e\r\nlc5", std::u16string(u"f\0g", 3), u"h\r\"\n"};
  const auto emit = [&](bool withBreaks, int threads) {
    TJGdata d;
    VariedDrawing(d, 5, 300);
    d.SetThreadCount(threads);
    DocumentAccess::SetEmitPieces(d, 0, 7);
    for (const std::u16string& s : broken) {
      const std::u16string text = withBreaks ? s : SingleLineText(s);
      d.A_Text(0, 1, 2, 3, 4, text);
      d.A_Dim(0, 0, 10, 0, 1, 2, 3, 4, text);
    }
    for (std::size_t i = 0; i < d.EntText.size() && i < 40; i += 3)
      d.EntText[i].st += withBreaks ? std::u16string(u"\r\n\0x", 4) : std::u16string(u"x");
    d.S_Init();
    EmitAll(d);
    d.S_Text(0, 1, 2, 3, 4, withBreaks ? u"i\r\nj" : u"ij");
    return Queued(d);
  };
  const Lines clean = emit(false, 1);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const Lines lines = emit(true, threads);
    EXPECT_EQ(lines, clean);
    for (const std::string& l : lines) EXPECT_EQ(l.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << l;
  }
  EXPECT_NE(std::find(clean.begin(), clean.end(), "ch 1 2 3 4 \"elc5"), clean.end());
  EXPECT_NE(std::find(clean.begin(), clean.end(), "cs 1 2 3 4 \"fg"), clean.end());
}

TEST(EntAllp, PolylinesGoOutAsBlocksAfterEverythingElse) {
  TJGdata d;
  PolylineDocument(d);
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Queued(d), (Lines{"lg0", "ly0", "lc1", "lt1", "ci 5 5 1", "2 2 3 3",
                              "pl", "1 0 1 1", "1 1 0 1", "#",
                              "pl", "0 0 1 0", "#"}));

  TJGdata all;
  PolylineDocument(all);
  EmitAll(all);
  EXPECT_EQ(Queued(all), (Lines{"lg0", "ly0", "lc1", "lt1", "0 0 1 0", "1 0 1 1", "ci 5 5 1",
                                "2 2 3 3", "1 1 0 1"}));
}

TEST(EntAllp, SparsePolylineNumbersKeepTheirOrder) {
  // Far more numbers than entities: grouped by sorting, same output.
  TJGdata d;
  d.A_Line(0, 0, 1, 0);
  d.A_Line(0, 0, 2, 0);
  d.A_Line(0, 0, 3, 0);
  d.EntLine[0].CrvNo = 2000000000;
  d.EntLine[1].CrvNo = 7;
  d.EntLine[2].CrvNo = 2000000000;
  d.S_Init();
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Queued(d), (Lines{"lg0", "ly0", "lc1", "lt1", "pl", "0 0 2 0", "#", "pl", "0 0 1 0",
                              "0 0 3 0", "#"}));
}

#ifndef _WIN32
int g_escapeCalls = 0;
int g_escapeFrom = 0;  // the call (counted from 1) from which Escape is down
bool EscapeAfterSomeCalls() { return ++g_escapeCalls >= g_escapeFrom; }

class EscapeKey : public ::testing::Test {
 protected:
  void Hold(int fromCall) {
    g_escapeCalls = 0;
    g_escapeFrom = fromCall;
    platform::SetEscapeProvider(&EscapeAfterSomeCalls);
  }
  void TearDown() override { platform::SetEscapeProvider(nullptr); }
};

TEST_F(EscapeKey, HeldFromTheStartDropsEverything) {
  TJGdata d;
  d.A_Line(0, 0, 1, 0);
  d.S_Init();
  d.SendMem(u"hd");
  Hold(1);
  EmitAll(d);
  // The closing layer lines still go out, as the first after S_Init.
  EXPECT_EQ(Queued(d), (Lines{"lg0", "ly0"}));
  EXPECT_EQ(g_escapeCalls, 1);
}

// The same questions at the same entities, and the same result, whether
// the entities are written on this thread or ahead by workers.
TEST_F(EscapeKey, AskedEveryHundredEntities) {
  for (const auto& [threads, perRun] : {std::pair{1, 4096}, {3, 7}, {8, 100}, {2, 250}}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads, runs of " << perRun);
    const auto emitPoints = [threads = threads, perRun = perRun](TJGdata& d) {
      d.SetThreadCount(threads);
      DocumentAccess::SetEmitPieces(d, 0, perRun);
      for (int i = 0; i < 250; ++i) d.A_Ten(i, 0);
      d.S_Init();
      EmitAll(d);
    };
    TJGdata d;
    Hold(1000);
    emitPoints(d);
    EXPECT_EQ(g_escapeCalls, 3);  // at 0, 100 and 200
    EXPECT_EQ(d.t_MemN, 3 + 250);  // lg0, ly0, pn1, then the points

    // Down at the third question: the first 200 entities were queued, then
    // dropped; the working attributes stay as sent, so the layers are silent.
    TJGdata e;
    Hold(3);
    emitPoints(e);
    EXPECT_EQ(g_escapeCalls, 3);
    EXPECT_EQ(e.t_MemN, 0);
  }
}

// Down in the middle of a run: what is sent after the abort, and the first
// lines of the next re-emission, show the working state the entities
// before the question left; it is the state one thread leaves.
TEST_F(EscapeKey, StopsWithTheStateOfOneThread) {
  const auto emitTwice = [this](int threads, int perRun, int downFrom) {
    TJGdata d;
    VariedDrawing(d, 5, 300);
    d.SetThreadCount(threads);
    DocumentAccess::SetEmitPieces(d, 0, perRun);
    d.S_Init();
    Hold(downFrom);
    EmitAll(d);
    // Up again: the next re-emission's first lines show the state.
    platform::SetEscapeProvider(nullptr);
    EmitAll(d);
    return Queued(d);
  };
  for (const int downFrom : {2, 3}) {  // at entity 100 or 200
    SCOPED_TRACE(::testing::Message() << "down from question " << downFrom);
    const Lines one = emitTwice(1, 4096, downFrom);
    for (const auto& [threads, perRun] : {std::pair{2, 1}, {3, 7}, {8, 64}}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, runs of " << perRun);
      EXPECT_EQ(emitTwice(threads, perRun, downFrom), one);
    }
  }
}

TEST_F(EscapeKey, PolylinePassAsksOncePerNumber) {
  TJGdata d;
  PolylineDocument(d);
  Hold(1000);
  d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(g_escapeCalls, 1 + 3);  // first pass at 0; numbers 1, 2 and 3

  TJGdata e;
  PolylineDocument(e);
  Hold(3);  // down when number 2 is asked about
  e.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  EXPECT_EQ(Queued(e), Lines{});
}
#endif

}  // namespace

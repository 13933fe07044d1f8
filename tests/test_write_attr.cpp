// Attribute commands: change suppression, force flags, number formats and
// the colour and line-type mappings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "WriteTestUtil.h"

using namespace q418;
using namespace q418::test;
using A = DocumentAccess;

namespace {

using Call = std::function<void(TJGdata&)>;

// A row of the tables below. The calls share one document, so what an earlier call sent decides
// whether a later one is silent. A suppressed call shows only as a line missing from the expected
// ones.
struct Case {
  const char* name;
  std::vector<Call> calls;  // run in order on a document right after S_Init
  std::vector<std::string> lines;
};

// The setUp fields have to survive S_Init, which resets the working attributes and raises the
// force flags, so the first call of each sort goes out whatever its value. S_Init queues nothing
// itself, so the whole queue can be compared. An empty setUp must be skipped, since calling an
// empty std::function throws.
void RunCase(const Case& c, const std::function<void(TJGdata&)>& setUp = {}) {
  TJGdata d;
  if (setUp) setUp(d);
  d.S_Init();
  for (const Call& call : c.calls) call(d);
  EXPECT_EQ(Queued(d), c.lines) << c.name;
}

TEST(AttributeCommands, ChangeSuppressionAndFormats) {
  // With a last argument of 1, colours from 10 up gain 91 (12 gives 103), line types 10 to 18 gain
  // 1 and those from 19 up gain 12 (19 gives 31); 0 becomes 1 in both. A solid colour also sets
  // the colour to 10, so S_Col(10, 0) after it is silent, and S_Col(5, 0) makes the same solid
  // colour go out again. Components are red + 256 * green + 65536 * blue, one out of range
  // counting as 0: (1, 2, 3) gives 1 + 512 + 196608 = 197121. Attribute bit 16 silences bit 8, so
  // 24 gives z5 alone.
  const Case cases[] = {
      {"first colour after S_Init goes out once",
       {[](TJGdata& d) { d.S_Col(1, 0); }, [](TJGdata& d) { d.S_Col(1, 0); }},
       {"lc1"}},
      {"layer group once; it forces the layer",
       {[](TJGdata& d) { d.S_LGrp(3); }, [](TJGdata& d) { d.S_Lay(5); },
        [](TJGdata& d) { d.S_LGrp(3); }, [](TJGdata& d) { d.S_Lay(5); },
        [](TJGdata& d) { d.S_LGrp(4); }, [](TJGdata& d) { d.S_Lay(5); }},
       {"lg3", "ly5", "lg4", "ly5"}},
      {"hexadecimal group and layer",
       {[](TJGdata& d) { d.S_LGrp(10); }, [](TJGdata& d) { d.S_Lay(15); },
        [](TJGdata& d) { d.S_Lay(16); }, [](TJGdata& d) { d.S_Lay(-1); }},
       {"lgA", "lyF", "ly10", "lyFFFFFFFF"}},
      {"colour mapping",
       {[](TJGdata& d) { d.S_Col(12, 1); }, [](TJGdata& d) { d.S_Col(12, 0); },
        [](TJGdata& d) { d.S_Col(0, 1); }, [](TJGdata& d) { d.S_Col(-4, 0); },
        [](TJGdata& d) { d.S_Col(9, 1); }, [](TJGdata& d) { d.S_Col(10, 1); }},
       {"lc103", "lc12", "lc1", "lc-4", "lc9", "lc101"}},
      {"line-type mapping",
       {[](TJGdata& d) { d.S_Ltp(9, 1); }, [](TJGdata& d) { d.S_Ltp(10, 1); },
        [](TJGdata& d) { d.S_Ltp(18, 1); }, [](TJGdata& d) { d.S_Ltp(19, 1); },
        [](TJGdata& d) { d.S_Ltp(0, 1); }, [](TJGdata& d) { d.S_Ltp(31, 0); },
        [](TJGdata& d) { d.S_Ltp(25, 2); }},
       {"lt9", "lt11", "lt19", "lt31", "lt1", "lt31", "lt25"}},
      {"cc range",
       {[](TJGdata& d) { d.S_Mbs(9); }, [](TJGdata& d) { d.S_Mbs(0); },
        [](TJGdata& d) { d.S_Mbs(8); }, [](TJGdata& d) { d.S_Mbs(-1); }},
       {"cc0", "cc8", "cc0"}},
      {"text type and free sizes",
       {[](TJGdata& d) { d.S_Mjs(3, 1, 1, 1, 1, 0); },
        [](TJGdata& d) { d.S_Mjs(3, 9, 9, 9, 9, 0); },
        [](TJGdata& d) { d.S_Mjs(0, 3, 4, 0, 1, 0); },
        [](TJGdata& d) { d.S_Mjs(0, 3, 4, 0, 1, 0); },
        [](TJGdata& d) { d.S_Mjs(0, 3, 5, 0, 1, 0); },
        [](TJGdata& d) { d.S_Mjs(0, 3, 5, 0, 2, 0); },
        [](TJGdata& d) { d.S_Mjs(0, 0.5, 2.25, -1, 12, 1); }},
       {"cn3", "cn0 3 4 0 1", "cn0 3 5 0 1", "cn0 3 5 0 2", "cn0 0.5 2.25 -1 103"}},
      {"point colour",
       {[](TJGdata& d) { d.S_PCol(1, 0); }, [](TJGdata& d) { d.S_PCol(1, 0); },
        [](TJGdata& d) { d.S_PCol(11, 1); }},
       {"pn1", "pn102"}},
      {"solid colour range and coupling with the colour",
       {[](TJGdata& d) { d.S_SCol(-1); }, [](TJGdata& d) { d.S_SCol(16777216); },
        [](TJGdata& d) { d.S_SCol(255); }, [](TJGdata& d) { d.S_Col(10, 0); },
        [](TJGdata& d) { d.S_Col(5, 0); }, [](TJGdata& d) { d.S_SCol(255); },
        [](TJGdata& d) { d.S_SCol(16777215); }},
       {"lc10 0", "lc10 255", "lc5", "lc10 255", "lc10 16777215"}},
      {"a colour line 10 makes an equal solid colour silent",
       {[](TJGdata& d) { d.S_SCol(7); }, [](TJGdata& d) { d.S_Col(3, 0); },
        [](TJGdata& d) { d.S_Col(10, 0); }, [](TJGdata& d) { d.S_SCol(7); }},
       {"lc10 7", "lc3", "lc10"}},
      {"solid colour from components",
       {[](TJGdata& d) { d.S_SColRGB(256, 1, 0); }, [](TJGdata& d) { d.S_Col(5, 0); },
        [](TJGdata& d) { d.S_SColRGB(0, 0, 0); }, [](TJGdata& d) { d.S_Col(5, 0); },
        [](TJGdata& d) { d.S_SColRGB(1, 2, 3); }, [](TJGdata& d) { d.S_SColRGB(-1, 2, 300); }},
       {"lc10 256", "lc5", "lc10 0", "lc5", "lc10 197121", "lc10 512"}},
      {"attribute bits, every call",
       {[](TJGdata& d) { d.S_Attr(24); }, [](TJGdata& d) { d.S_Attr(31); },
        [](TJGdata& d) { d.S_Attr(0); }, [](TJGdata& d) { d.S_Attr(8 + 32 + 64); },
        [](TJGdata& d) { d.S_Attr(24); }},
       {"z5", "z1", "z2", "z3", "z5", "z4", "z5"}},
      {"attribute bits as five flags",
       {[](TJGdata& d) { d.S_Attr(true, false, true, true, false); },
        [](TJGdata& d) { d.S_Attr(false, false, false, true, true); },
        [](TJGdata& d) { d.S_Attr(0, 2, 0, 0, 0); }, [](TJGdata& d) { d.S_Attr(0, 0, 0, -1, 0); }},
       {"z1", "z3", "z4", "z5", "z2", "z4"}},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST(AttributeCommands, WidthOnlyWhenTheFileHadWidths) {
  // Even the valid width 5 gives no line while WidF is false.
  RunCase({"no width line read",
       {[](TJGdata& d) { d.S_Wid(5); }, [](TJGdata& d) { d.S_Wid(-1); }},
       {}});
  // -1 stands for the document's own width, here 7. The upper limit is inclusive: 30000 goes out
  // as it is, 30001 as 0. The last two calls, -2 and 0, give one lw0 between them.
  RunCase({"widths",
       {[](TJGdata& d) { d.S_Wid(-1); }, [](TJGdata& d) { d.S_Wid(30001); },
        [](TJGdata& d) { d.S_Wid(30000); }, [](TJGdata& d) { d.S_Wid(-2); },
        [](TJGdata& d) { d.S_Wid(0); }},
       {"lw7", "lw0", "lw30000", "lw0"}},
      [](TJGdata& d) {
        d.WidF = true;
        d.CurWid = 7;
      });
}

TEST(AttributeCommands, TextTypeOutOfRangeUsesTheDocumentsOwn) {
  // Type 0 is the one whose line carries sizes and a colour, so all four must come from the
  // document too. The second call resolves to the same values and is silent, although its own
  // arguments differ.
  RunCase({"current type 0: its sizes and colour instead of the ones passed",
       {[](TJGdata& d) { d.S_Mjs(11, 1, 1, 1, 1, 0); },
        [](TJGdata& d) { d.S_Mjs(-1, 9, 9, 9, 9, 1); }},
       {"cn0 2.5 3.5 0.25 6"}},
      [](TJGdata& d) {
        d.CurMjs = 0;
        d.CurMjsW = 2.5;
        d.CurMjsH = 3.5;
        d.CurMjsD = 0.25;
        d.CurMjsC = 6;
      });
  // The type compared and remembered is the resolved one: 11 becomes 4, so an explicit 4 after it
  // is silent. The sizes play no part for a type other than 0.
  RunCase({"current type 4",
       {[](TJGdata& d) { d.S_Mjs(11, 1, 1, 1, 1, 0); }, [](TJGdata& d) { d.S_Mjs(4, 0, 0, 0, 0, 0); }},
       {"cn4"}},
      [](TJGdata& d) { d.CurMjs = 4; });
}

TEST(AttributeCommands, FontFallsBackToTheDocumentsFont) {
  // Both spellings resolve to the same font before the comparison, so the second is silent. The
  // comparison minds case: "sans serif" after "Sans Serif" is a change.
  RunCase({"empty and <> use CurFont",
       {[](TJGdata& d) { d.S_Font(u""); }, [](TJGdata& d) { d.S_Font(u"<>"); },
        [](TJGdata& d) { d.S_Font(u"Sans Serif"); }, [](TJGdata& d) { d.S_Font(u"sans serif"); }},
       {"cn\"$<Mincho>", "cn\"$Sans Serif", "cn\"$sans serif"}},
      [](TJGdata& d) { d.CurFont = u"<Mincho>"; });
  // An empty font still goes out, because the force flag from S_Init is up.
  RunCase({"no CurFont: the prefix alone",
       {[](TJGdata& d) { d.S_Font(u""); }},
       {"cn\"$"}});
}

// StopDazGaibu empties the queue but not the working attributes. Colour 4 therefore counts as
// already sent although its line is gone, and only the change to 5 gives a line. Calling S_Init is
// what makes every sort go out again.
TEST(AttributeCommands, StopDazGaibuKeepsTheValuesOfTheDroppedLines) {
  TJGdata d;
  d.S_Init();
  d.S_Col(4, 0);
  d.StopDazGaibu();
  d.S_Col(4, 0);
  d.S_Col(5, 0);
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"lc5"}));
}

TEST(AttributeCommands, MappingsHaveNoUpperBound) {
  TJGdata d;
  d.S_Init();
  // 2147483647 + 91 = 2147483738, which less 2^32 is -2147483558. The addition must not be done in
  // plain signed int, where overflow is undefined.
  d.S_Col(2147483647, 1);  // wraps like the file's 32-bit integers
  // Adding 12 still fits in 32 bits here, so nothing wraps.
  d.S_Ltp(2000000000, 1);
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"lc-2147483558", "lt2000000012"}));
}

}  // namespace

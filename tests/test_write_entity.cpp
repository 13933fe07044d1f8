// Entity commands: the lines of each kind, and the degenerate entities they
// drop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "MyFunc.h"
#include "WriteTestUtil.h"

using namespace q418;
using namespace q418::test;

namespace {

// Runs S_ commands on a TJGdata and compares the lines that Queued returns with the exact text
// expected. Single calls are checked from a table, each on its own object, while the measured
// dimension and the polyline list get tests of their own. The polyline test carries one object
// through a chain of steps, so their order matters: StopDazGaibu empties the queue between checks
// but leaves the stored segments, which stay until S_PLineReset.
struct Case {
  const char* name;
  std::function<void(TJGdata&)> call;
  // The whole queue in order, so an extra line fails a case just as a missing one does. An empty
  // list means the entity must be dropped without a trace.
  std::vector<std::string> lines;
};

const std::vector<std::string> kNothing;

TEST(EntityCommands, LinesOfEveryKind) {
  // Many rows sit on either side of a limit: mark code -7 is kept while -8 becomes -3, and points
  // 1e-11 apart drop a line while a difference of 1 in y alone keeps it. For four-point solids,
  // two equal neighbouring corners leave a triangle: 0 0, 0 0, 1 1, 0 1 goes out as "sl 0 0 1 1 0
  // 1". Equal opposite corners, or two equal pairs, drop the solid.
  const Case cases[] = {
      {"line", [](TJGdata& d) { d.S_Line(0, 0, 0, 1); }, {"0 0 0 1"}},
      {"zero-length line", [](TJGdata& d) { d.S_Line(0, 0, 0, 0); }, kNothing},
      {"line shorter than eps", [](TJGdata& d) { d.S_Line(1, 1, 1 + 1e-11, 1); }, kNothing},
      {"one coordinate apart", [](TJGdata& d) { d.S_Line(0, 0, 5e-11, 1); }, {"0 0 5E-11 1"}},
      {"point", [](TJGdata& d) { d.S_Ten(1, 2); }, {"pt 1 2"}},
      {"mark: code and scale replaced", [](TJGdata& d) { d.S_Mark(1, 2, 0, 0, 99); },
       {"pt 1 2 1 0 -3"}},
      {"mark kept", [](TJGdata& d) { d.S_Mark(1, 2, -0.5, 45, -7); }, {"pt 1 2 -0.5 45 -7"}},
      {"mark code below -7", [](TJGdata& d) { d.S_Mark(0, 0, 2, 0, -8); }, {"pt 0 0 2 0 -3"}},
      {"circle", [](TJGdata& d) { d.S_Circle(1, 2, 0.5); }, {"ci 1 2 0.5"}},
      {"circle radius 0", [](TJGdata& d) { d.S_Circle(1, 2, 0); }, kNothing},
      {"circle negative radius", [](TJGdata& d) { d.S_Circle(1, 2, -5); }, kNothing},
      {"arc, seven values whatever the angles",
       [](TJGdata& d) { d.S_Arc(1, 2, 3, 0, 360, 1, 0); }, {"ci 1 2 3 0 360 1 0"}},
      {"arc with h 0", [](TJGdata& d) { d.S_Arc(1, 2, 3, 0, 90, 0, 0); }, kNothing},
      {"arc with radius 0", [](TJGdata& d) { d.S_Arc(1, 2, 0, 0, 90, 1, 0); }, kNothing},
      {"text ch", [](TJGdata& d) { d.S_Text(0, 1, 2, 1, 0, u"abc"); }, {"ch 1 2 1 0 \"abc"}},
      {"text code 5", [](TJGdata& d) { d.S_Text(5, 1, 2, 0, 1, u"x"); }, {"cp 1 2 0 1 \"x"}},
      {"text code 9", [](TJGdata& d) { d.S_Text(9, 0, 0, 1, 1, u"x"); }, {"c2 0 0 1 1 \"x"}},
      {"text code 12", [](TJGdata& d) { d.S_Text(12, 0, 0, 1, 1, u"x"); }, {"ch 0 0 1 1 \"x"}},
      {"text code -1", [](TJGdata& d) { d.S_Text(-1, 0, 0, 1, 1, u"x"); }, {"ch 0 0 1 1 \"x"}},
      {"text keeps its blanks and quotes",
       [](TJGdata& d) { d.S_Text(2, 0, 0, 1, 0, u" a \"b\" = "); }, {"cs 0 0 1 0 \" a \"b\" = "}},
      {"blank text", [](TJGdata& d) { d.S_Text(0, 0, 0, 1, 0, u" \u3000\t\x01"); }, kNothing},
      {"text without direction",
       [](TJGdata& d) { d.S_Text(0, 5, 5, 0, 0, std::u16string(300, u'a')); }, kNothing},
      {"dimension with its text",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u"L=5"); },
       {"msg", "0 0 3 4", "cs 1 1 1 0 \"L=5"}},
      {"dimension measures itself",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 1, 0, u""); },
       {"msg", "0 0 3 4", "cs 1 1 1 0 \"5"}},
      {"dimension of coinciding points", [](TJGdata& d) { d.S_Dim(1, 1, 1, 1, 0, 0, 1, 0, u""); },
       kNothing},
      {"dimension text without direction",
       [](TJGdata& d) { d.S_Dim(0, 0, 3, 4, 1, 1, 0, 0, u"x"); }, kNothing},
      {"two-point solid", [](TJGdata& d) { d.S_Solid2(0, 0, 1, 1); }, {"sl 0 0 1 1"}},
      {"two-point solid collapsed", [](TJGdata& d) { d.S_Solid2(1, 1, 1, 1); }, kNothing},
      {"three-point solid", [](TJGdata& d) { d.S_Solid3(0, 0, 1, 0, 0, 1); }, {"sl 0 0 1 0 0 1"}},
      {"three-point solid P3 = P1", [](TJGdata& d) { d.S_Solid3(0, 0, 1, 0, 0, 0); }, kNothing},
      {"four-point solid", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 1); },
       {"sl 0 0 1 0 1 1 0 1"}},
      {"four: P1 = P2", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 0, 1); },
       {"sl 0 0 1 1 0 1"}},
      {"four: P1 = P3", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 0, 0, 0, 1); }, kNothing},
      {"four: P1 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 0, 0); },
       {"sl 0 0 1 0 1 1"}},
      {"four: P2 = P3", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 0, 0, 1); },
       {"sl 0 0 1 0 0 1"}},
      {"four: P2 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 0); }, kNothing},
      {"four: P3 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 1, 0, 1, 1, 1, 1); },
       {"sl 0 0 1 0 1 1"}},
      {"four: P1 = P2 and P3 = P4", [](TJGdata& d) { d.S_Solid4(0, 0, 0, 0, 1, 1, 1, 1); },
       kNothing},
      {"curved solid C", [](TJGdata& d) { d.S_SolidC(1, 2, 3, 1, 0.5, 10, 20, 5); },
       {"sc 1 2 3 1 0.5 10 20 5"}},
      {"curved solid C code 3", [](TJGdata& d) { d.S_SolidC(1, 2, 3, 1, 0, 0, 0, 3); }, kNothing},
      {"curved solid C code -1", [](TJGdata& d) { d.S_SolidC(1, 2, 3, 1, 0, 0, 0, -1); },
       {"sc 1 2 3 1 0 0 0 -1"}},
      {"curved solid C h 0", [](TJGdata& d) { d.S_SolidC(1, 2, 3, 0, 0, 0, 0, 0); }, kNothing},
      {"curved solid D code 100", [](TJGdata& d) { d.S_SolidD(1, 2, 3, 1, 0, 0, 0, 100); },
       {"se 1 2 3 1 0 0 0 100"}},
      {"curved solid D code 5", [](TJGdata& d) { d.S_SolidD(1, 2, 3, 1, 0, 0, 0, 5); }, kNothing},
      {"curved solid O", [](TJGdata& d) { d.S_SolidO(1, 2, 3, 1, 0, 0, 90, 2); },
       {"so 1 2 3 1 0 0 90 2"}},
      {"curved solid O ri = r", [](TJGdata& d) { d.S_SolidO(1, 2, 3, 1, 0, 0, 90, 3); }, kNothing},
      {"curved solid O ri 0", [](TJGdata& d) { d.S_SolidO(1, 2, 3, 1, 0, 0, 90, 0); }, kNothing},
      {"curved solid G", [](TJGdata& d) { d.S_SolidG(1, 2, 3, -1, 0, 0, 90, 1); },
       {"sg 1 2 3 -1 0 0 90 1"}},
      {"curved solid G ri above r", [](TJGdata& d) { d.S_SolidG(1, 2, 3, 1, 0, 0, 90, 4); },
       kNothing},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps queued lines and working state from reaching the next one.
    TJGdata d;
    c.call(d);
    EXPECT_EQ(Queued(d), c.lines) << c.name;
  }
}

TEST(EntityCommands, MeasuredLengthIsRoundedInExtendedPrecision) {
  // Near a half the extended constant decides the last digit.
  TJGdata d;
  // The blank string counts as no text, so the length is measured: differences of 3060.203 and
  // 3996.442 give about 5033.5267.
  d.S_Dim(-2746.5, -1828.9, 313.703, 2167.542, 0, 0, 1, 0, u" ");
  // Must be an ASSERT, since the next check reads index 2 and would run past the end of a shorter
  // queue.
  ASSERT_EQ(d.t_MemN, 3);
  EXPECT_EQ(Queued(d)[2], "cs 0 0 1 0 \"5033.5267020821");
  // A line far too long for any integer type still measures.
  d.StopDazGaibu();
  // The length is 2e300, whose square, 4e600, is beyond the range of a double. The expected text
  // comes from FloatToText, so the test doesn't fix how such a number is spelt.
  d.S_Dim(-1e300, 0, 1e300, 0, 0, 0, 1, 0, u"");
  EXPECT_EQ(Queued(d)[2], "cs 0 0 1 0 \"" + platform::ToUtf8(FloatToText(2e300)));
}

TEST(EntityCommands, PolylineSegmentList) {
  TJGdata d;
  d.S_PLine();
  // An empty list sends nothing, not even the "pl" and "#" pair.
  EXPECT_EQ(Queued(d), kNothing);

  d.S_PLineSet(0, 0, 1, 0);
  EXPECT_EQ(d.t_PLineN, 1);
  EXPECT_EQ(d.t_PLine.size(), 1u);
  d.S_PLine();
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"0 0 1 0"}));  // no "pl" for one segment

  // Clears the sent line but not the segment, so the two calls below bring the list to three.
  d.StopDazGaibu();
  d.S_PLineSet(1, 0, 1, 1);
  d.S_PLineSet(1, 1, 1, 1);  // zero length: dropped, the block stays
  // The zero-length segment is stored all the same and is left out when the list is sent: three
  // entries, two lines in the block.
  EXPECT_EQ(d.t_PLine.size(), 3u);
  d.S_PLine();
  d.S_PLine();  // the list is not emptied by sending it
  const std::vector<std::string> block = {"pl", "0 0 1 0", "1 0 1 1", "#"};
  std::vector<std::string> twice = block;
  twice.insert(twice.end(), block.begin(), block.end());
  // Each send writes a complete block with its own "pl" and "#".
  EXPECT_EQ(Queued(d), twice);

  d.S_PLineReset();
  EXPECT_EQ(d.t_PLineN, 0);
  EXPECT_TRUE(d.t_PLine.empty());
  // With two stored segments the block is still opened and closed, though neither has a line to
  // send. The frame therefore follows the stored count, not the number of lines that survive.
  d.S_PLineSet(0, 0, 0, 0);
  d.S_PLineSet(2, 2, 2, 2);
  d.StopDazGaibu();
  d.S_PLine();
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"pl", "#"}));

  d.StopDazGaibu();
  // The frame lines can also be queued directly, without S_PLine. The two segments still in the
  // list add nothing here.
  d.S_PLineStart();
  d.S_PLineEnd();
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"pl", "#"}));
}

}  // namespace

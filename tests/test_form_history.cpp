// The texts used before, through the form's logic: what each run leaves in
// the settings file's histories, what a settings file gives the boxes'
// drop-downs (damaged ones included), Down and Up, and the swap button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeView.h"
#include "Messages.h"
#include "Platform.h"
#include "ScratchDir.h"
#include "Unit1.h"

using namespace q418;
using namespace q418::test;

namespace {

using Lines = std::vector<std::string>;

// The settings file's ten lines before the histories.
const Lines kTenLines = {"50", "60", "abc", "xyz", "1", "0", "0", "0", "311", "431"};

// Entries t01, t02, ..., count of them.
Lines Entries(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) {
    std::string entry = i < 10 ? "t0" : "t";
    entry += std::to_string(i);
    lines.push_back(entry);
  }
  return lines;
}

// A history's lines: count, then Entries(count).
Lines Numbered(int count) {
  // The count line comes first because that is how a history stands in the file: Numbered(2) gives
  // "2", "t01", "t02".
  Lines lines = Entries(count);
  lines.insert(lines.begin(), std::to_string(count));
  return lines;
}

Lines Joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The byte order mark comes first, and the last line gets its line break too; LinesAfterTen relies
// on both. With no lines the file is the mark alone.
std::string FileOf(const Lines& lines) {
  std::string bytes = kBom;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::u16string> Texts(const Lines& lines) {
  std::vector<std::u16string> texts;
  for (const std::string& line : lines) texts.push_back(platform::FromUtf8(line));
  return texts;
}

// Both view and dat are built from dir, so dir must stay declared before them. The one FakeView
// lives for a whole test, so a test that loops over cases with a fresh form each time still sees
// the counters and texts the earlier cases left in the view.
class HistoryTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FakeView view{dir.Name16("q418.exe")};
  fs::path dat = dir.Path("q418.dat");

  void WriteSettings(const Lines& afterTen) { WriteBytes(dat, FileOf(Joined({kTenLines, afterTen}))); }

  // The settings file's lines after the tenth.
  Lines LinesAfterTen() {
    // Steps over the mark by its length without comparing it, then cuts at each CR LF. Bytes after
    // the last line break are not returned, so a final line without one would be missing from the
    // result.
    const std::string bytes = ReadBytes(dat);
    Lines lines;
    std::size_t from = std::string(kBom).size();
    for (std::size_t k = bytes.find("\r\n", from); k != std::string::npos; k = bytes.find("\r\n", from)) {
      lines.push_back(bytes.substr(from, k - from));
      from = k + 2;
    }
    // EXPECT_GE records the failure but lets the function go on, so the size is tested again
    // below: begin() + 10 on a shorter list would be undefined behaviour.
    EXPECT_GE(lines.size(), 10u);
    return lines.size() < 10 ? Lines{} : Lines(lines.begin() + 10, lines.end());
  }

  // One run of the dialog: shows, the user leaves find and replace in the
  // boxes, and closes with OK or Cancel.
  void Run(TForm1& form, const std::u16string& find, const std::u16string& replace, bool ok) {
    // The order matters: FormShow fills the boxes from the settings file, so texts set before it
    // would be overwritten.
    view.form = &form;
    form.FormShow();
    view.edit1 = find;
    view.edit2 = replace;
    if (ok)
      form.Button1Click();
    else
      form.Button2Click();
  }
};

// One run: the histories in the file before it, what the user leaves in the boxes, the button, and
// the histories in the file afterwards. Both line lists hold the find history first, then the
// replace history, each led by its count.
struct RunCase {
  const char* name;
  Lines before;  // the settings file's lines after the tenth
  std::u16string find, replace;
  bool ok;
  Lines after;
};

// A text used again is taken out of its old place before it goes on top, so the count stays: a, b,
// c with c used becomes c, a, b. This is also why t20 in a full history costs no entry, while a
// new text pushes t20 out. Half-width 1F and full-width １Ｆ count as different texts, and each box
// adds to its own history only.
TEST_F(HistoryTest, EachCloseWithOkOrCancelPutsTheTextsOnTop) {
  const RunCase cases[] = {
      {"OK", {"2", "a", "b", "1", "r"}, u"c", u"s", true, {"3", "c", "a", "b", "2", "s", "r"}},
      {"Cancel", {"2", "a", "b", "1", "r"}, u"c", u"s", false, {"3", "c", "a", "b", "2", "s", "r"}},
      {"a text used again moves up, not twice", {"3", "a", "b", "c", "2", "r", "s"}, u"c", u"s", true,
       {"3", "c", "a", "b", "2", "s", "r"}},
      {"the top text used again", {"2", "a", "b", "0"}, u"a", u"", false, {"2", "a", "b", "0"}},
      {"empty texts are not kept", {"1", "a", "1", "r"}, u"", u"", false, {"1", "a", "1", "r"}},
      {"a settings file without histories", {}, u"abc", u"", false, {"1", "abc", "0"}},
      {"the pair and its way back", {"1", "1F", "1", "１Ｆ"}, u"１Ｆ", u"1F", true,
       {"2", "１Ｆ", "1F", "2", "1F", "１Ｆ"}},
      {"a full history drops the oldest", Joined({Numbered(20), {"0"}}), u"new", u"", true,
       Joined({{"20", "new"}, Entries(19), {"0"}})},
      {"a full history keeps all when a text moves up", Joined({Numbered(20), {"0"}}), u"t20", u"", true,
       Joined({{"20", "t20"}, Entries(19), {"0"}})},
  };
  for (const RunCase& c : cases) {
    WriteSettings(c.before);
    TForm1 form(view);
    Run(form, c.find, c.replace, c.ok);
    EXPECT_EQ(view.closes > 0, true) << c.name;
    EXPECT_EQ(LinesAfterTen(), c.after) << c.name;
    // The view outlives the form, so without this reset a later case could pass on the closes of
    // an earlier one.
    view.closes = 0;
  }
}

// An empty search text makes OK beep and leave the dialog open. The replacement "r" is not
// recorded at that moment either, although it is not empty; it enters its history with the Cancel
// that follows, as the box still holds it.
TEST_F(HistoryTest, OkThatOnlyBeepsAddsNothingUntilTheDialogCloses) {
  WriteSettings({"1", "a", "0"});
  TForm1 form(view);
  Run(form, u"", u"r", true);
  EXPECT_EQ(view.beeps.size(), 1u);
  EXPECT_EQ(form.FindHistory().Entries(), Texts({"a"}));
  EXPECT_EQ(form.ReplaceHistory().Entries(), std::vector<std::u16string>{});
  view.edit1 = u"b";
  form.Button2Click();
  EXPECT_EQ(LinesAfterTen(), (Lines{"2", "b", "a", "1", "r"}));
}

struct ReadCase {
  const char* name;
  Lines afterTen;
  Lines find, replace;  // the entries the drop-downs get
};

// The second count is looked for right after the lines the first one covers, so a first count that
// can't be read or is above 20 leaves the replace history empty. With 22, the twenty entries are
// still taken, but the "1", "r" after them are not. Skipped lines use up the count: 5 covers a,
// empty, a, b, a, and the next line is the second count.
TEST_F(HistoryTest, TheSettingsFileGivesTheDropDownsWhatItCanRead) {
  // One unit over the limit, so the cut must take off exactly one.
  const std::string long256(256, 'L');
  const ReadCase cases[] = {
      {"no lines after the tenth", {}, {}, {}},
      {"counts of zero", {"0", "0"}, {}, {}},
      {"both", {"2", "a", "b", "1", "r"}, {"a", "b"}, {"r"}},
      {"a count that is not a number", {"x", "a", "1", "r"}, {}, {}},
      {"a count that is not a number stops the reading", {"x", "1", "r"}, {}, {}},
      {"a count with a sign", {"-1", "a", "1", "r"}, {}, {}},
      {"a count with a blank", {" 1", "a", "1", "r"}, {}, {}},
      {"a count past the end of the file", {"3", "a", "b"}, {"a", "b"}, {}},
      {"the second count damaged", {"1", "a", "zz", "r"}, {"a"}, {}},
      {"the second count past the end", {"1", "a", "2", "r"}, {"a"}, {"r"}},
      {"a count beyond the limit", Joined({Numbered(25), {"1", "r"}}), Entries(20), {}},
      {"a count beyond the limit stops the reading", Joined({{"22"}, Entries(20), {"1", "r"}}), Entries(20), {}},
      {"repeats and empty lines are skipped", {"5", "a", "", "a", "b", "a", "1", "r"}, {"a", "b"}, {"r"}},
      // As the boxes' texts are: cut at 255 units.
      {"an over-long text", {"1", long256, "1", "r"}, {long256.substr(0, 255)}, {"r"}},
      {"Japanese", {"1", "ガス管", "1", "ｶﾞｽ管"}, {"ガス管"}, {"ｶﾞｽ管"}},
  };
  for (const ReadCase& c : cases) {
    WriteSettings(c.afterTen);
    TForm1 form(view);
    view.form = &form;
    form.FormShow();
    EXPECT_EQ(view.history1, Texts(c.find)) << c.name;
    EXPECT_EQ(view.history2, Texts(c.replace)) << c.name;
    // The third of the ten lines holds the search text; damage after the tenth must not disturb
    // it.
    EXPECT_EQ(view.edit1, u"abc") << c.name << ": the lines before are read as ever";
    form.Button2Click();
  }
}

// The file is cut to its first n lines: nothing but the mark, two lengths short of ten, and all
// ten with no histories after them.
TEST_F(HistoryTest, OlderSettingsFilesStartWithEmptyHistories) {
  for (std::size_t n : {0u, 6u, 7u, 10u}) {
    WriteBytes(dat, FileOf(Lines(kTenLines.begin(), kTenLines.begin() + static_cast<std::ptrdiff_t>(n))));
    TForm1 form(view);
    view.form = &form;
    form.FormShow();
    EXPECT_EQ(view.history1, std::vector<std::u16string>{}) << n << " lines";
    EXPECT_EQ(view.history2, std::vector<std::u16string>{}) << n << " lines";
    form.Button2Click();
  }
}

// Full histories of the longest texts: read back and saved again, the file
// is what it was, and no larger than 20 + 20 such lines make it.
TEST_F(HistoryTest, FullHistoriesOfLongTextsRoundTrip) {
  // Each list starts with its count line, so index 1 is the top entry, not the second.
  Lines find = {"20"}, replace = {"20"};
  for (int i = 0; i < 20; ++i) {
    // 255 units: a letter, 252 of 置 (three bytes each in UTF-8), two digits.
    std::string body;
    for (int k = 0; k < 252; ++k) body += "置";
    if (i < 10) body += '0';
    body += std::to_string(i);
    find.push_back("f" + body);
    replace.push_back("r" + body);
  }
  // The boxes' own lines hold the top entry of each history. Run then closes with those same
  // texts, which are already on top, so nothing moves and the saved file can match byte for byte.
  const Lines ten = {"50", "60", find[1], replace[1], "1", "0", "0", "0", "311", "431"};
  const std::string file = FileOf(Joined({ten, find, replace}));
  WriteBytes(dat, file);
  TForm1 form(view);
  Run(form, platform::FromUtf8(find[1]), platform::FromUtf8(replace[1]), false);
  EXPECT_EQ(view.history1.size(), 20u);
  EXPECT_EQ(view.history1.front().size(), 255u);
  EXPECT_EQ(ReadBytes(dat), file);
  // The file has 10 + 21 + 21 = 52 lines. The longest take 1 + 252 * 3 + 2 = 759 bytes plus the
  // line break, 761 in all, so 800 a line is a bound with some room.
  EXPECT_LT(file.size(), 52u * 800u);
}

// A box's text steps through its history with Down and Up, from the text
// it holds; a step counts as typing.
TEST_F(HistoryTest, DownAndUpStepThroughTheHistory) {
  struct Step {
    bool down;
    const char16_t* shown;  // the box's text after the key
  };
  struct StepCase {
    const char* name;
    const char16_t* start;
    std::vector<Step> steps;
  };
  constexpr bool kDown = true, kUp = false;
  // The typed text sits above the first entry and is kept while stepping, so Up from a brings it
  // back, even when it was empty. Both ends hold: Down on c stays at c, Up on the typed text stays
  // there. A start text that is itself an entry is taken as that place in the list, so b goes Down
  // to c and Up to a, with no extra stop.
  const StepCase cases[] = {
      {"from a typed text and back to it",
       u"typed",
       {{kDown, u"a"}, {kDown, u"b"}, {kDown, u"c"}, {kDown, u"c"}, {kUp, u"b"}, {kUp, u"a"}, {kUp, u"typed"},
        {kUp, u"typed"}, {kDown, u"a"}}},
      {"from the text last used", u"a", {{kUp, u"a"}, {kDown, u"b"}, {kUp, u"a"}, {kUp, u"a"}}},
      {"from an empty box", u"", {{kDown, u"a"}, {kUp, u""}}},
      {"from a text in the middle", u"b", {{kDown, u"c"}, {kUp, u"b"}, {kUp, u"a"}}},
  };
  for (const StepCase& c : cases) {
    WriteSettings({"3", "a", "b", "c", "1", "r"});
    TForm1 form(view);
    view.form = &form;
    form.FormShow();
    view.edit1 = c.start;
    // Differs from the replace history's only entry, so a step that reached the wrong box would
    // show.
    view.edit2 = u"two";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      form.HistoryStep(TextBox::Edit1, c.steps[i].down);
      EXPECT_EQ(view.edit1, c.steps[i].shown) << c.name << ", step " << i;
    }
    EXPECT_EQ(view.edit2, u"two") << c.name;
    form.Button2Click();
  }
}

// Both boxes start on their first entry. Edit2 has a second one to go to; Edit1 does not, and
// keeps its text.
TEST_F(HistoryTest, EachBoxStepsThroughItsOwnHistory) {
  WriteSettings({"1", "a", "2", "r", "s"});
  TForm1 form(view);
  view.form = &form;
  form.FormShow();
  view.edit1 = u"a";
  view.edit2 = u"r";
  form.HistoryStep(TextBox::Edit2, true);
  EXPECT_EQ(view.edit2, u"s");
  EXPECT_EQ(view.edit1, u"a");
  form.HistoryStep(TextBox::Edit1, true);
  EXPECT_EQ(view.edit1, u"a") << "Edit1's history has no second entry";
  form.Button2Click();
}

// Two lines carry a text after the quote, abc and xabcx. Searching abc with partial match finds
// both, zzz finds neither, so the counts 2 and 0 tell which text was searched.
constexpr char kHostFile[] = "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n1 2 3 4\r\n";

// The box starts on the first entry, zzz, and one step Down puts abc there. The second count must
// use the stepped text, not the one counted before.
TEST_F(HistoryTest, AStepCountsAsTyping) {
  WriteBytes(dir.Path("DAZ_TEMP.TXT"), kHostFile);
  WriteSettings({"2", "zzz", "abc", "0"});
  TForm1 form(view);
  view.form = &form;
  form.FormShow();  // partial match on, from line 5
  view.edit1 = u"zzz";
  form.CountNow();
  EXPECT_EQ(view.labelM, ChangeCountMessage(0));
  form.HistoryStep(TextBox::Edit1, true);
  form.CountNow();
  EXPECT_EQ(view.labelM, ChangeCountMessage(2));
  form.Button2Click();
}

TEST_F(HistoryTest, SwapExchangesTheTextsNotTheOptions) {
  WriteBytes(dir.Path("DAZ_TEMP.TXT"), kHostFile);
  TForm1 form(view);
  view.form = &form;
  form.FormShow();
  view.edit1 = u"zzz";
  view.edit2 = u"abc";
  // A mixed pattern, so that options which were exchanged, cleared or all set by the swap would
  // show up.
  view.check1 = true;
  view.check2 = false;
  view.check3 = true;
  form.CountNow();
  EXPECT_EQ(view.labelM, ChangeCountMessage(0));
  form.Button4Click();
  EXPECT_EQ(view.edit1, u"abc");
  EXPECT_EQ(view.edit2, u"zzz");
  EXPECT_EQ((std::vector<bool>{view.check1, view.check2, view.check3}), (std::vector<bool>{true, false, true}));
  form.CountNow();
  EXPECT_EQ(view.labelM, ChangeCountMessage(2)) << "the count follows the swap";

  // An empty replacement swapped into the search box leaves OK beeping.
  view.edit2 = u"";
  form.Button4Click();
  EXPECT_EQ(view.edit1, u"");
  EXPECT_EQ(view.edit2, u"abc");
  // With nothing to search for, the label is empty instead of showing a count of 0.
  form.CountNow();
  EXPECT_EQ(view.labelM, u"");
  form.Button1Click();
  EXPECT_EQ(view.beeps.size(), 1u);
  EXPECT_EQ(view.closes, 0);
  form.Button2Click();
}

}  // namespace

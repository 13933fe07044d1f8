// The list before OK through the form's logic: the rows a search makes,
// their replaced parts and notes, the ticks across edits, the message line,
// and OK leaving the unticked texts as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FakeView.h"
#include "Messages.h"
#include "Platform.h"
#include "ScratchDir.h"
#include "Unit1.h"

using namespace q418;
using namespace q418::test;

namespace {

using Texts = std::vector<std::u16string>;

// A host file with one text entity per text, in UTF-8 (with its mark) or
// in the ANSI code page.
std::string HostFile(const Texts& texts, bool utf8 = true) {
  std::u16string s = u"lg1\r\nly2\r\n";
  int y = 0;
  for (const std::u16string& t : texts) {
    const std::u16string at = platform::FromUtf8(std::to_string(y++));
    s.append(u"ch 0 ").append(at).append(u" 10 ").append(at).append(u" \"").append(t).append(u"\r\n");
  }
  s += u"ci 5 5 2.5\r\n";
  if (!utf8) return platform::EncodeAnsi(s);
  std::string bytes = kBom;
  bytes += platform::ToUtf8(s);
  return bytes;
}

// The strings of the text entities of a host file, in order.
Texts StringsOf(const std::string& bytes) {
  Texts out;
  const std::u16string text = platform::FromUtf8(bytes.rfind(kBom, 0) == 0 ? bytes.substr(3) : bytes);
  for (const std::u16string_view line : platform::SplitLines(text))
    if (line.starts_with(u"ch ")) out.emplace_back(line.substr(line.find(u'"') + 1));
  return out;
}

struct Search {
  std::u16string find, replace;
  bool partial = false, ignoreCase = false, ignoreWidth = false;
};

class ChangeListTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FakeView view{dir.Name16("q418.exe")};
  fs::path temp = dir.Path("DAZ_TEMP.TXT");

  // Shows the form on a file of texts and lists s.
  void Start(TForm1& form, const Texts& texts, const Search& s, bool utf8 = true) {
    WriteBytes(temp, HostFile(texts, utf8));
    view.form = &form;
    form.FormShow();
    Type(form, s);
  }

  // Sets the search as the user would, and waits for the list.
  void Type(TForm1& form, const Search& s) {
    view.edit1 = s.find;
    view.edit2 = s.replace;
    view.check1 = s.partial;
    view.check2 = s.ignoreCase;
    view.check3 = s.ignoreWidth;
    form.InputChanged();
    form.CountNow();
  }

  std::vector<ChangeRow> Rows(TForm1& form) const {
    std::vector<ChangeRow> rows;
    for (std::size_t i = 0; i < view.rows; ++i) rows.push_back(form.ListRow(i));
    return rows;
  }
};

struct ExpectedRow {
  std::size_t text;
  std::u16string after;
  std::vector<ReplacedPart> parts;
  std::u16string note;
};

TEST_F(ChangeListTest, RowsPartsAndNotes) {
  const std::u16string a250(250, u'a');
  const Texts texts = {u"1F", u"11F", u"B1F", u"１Ｆ", u"1f", u"１ｆ", u"ガスとガス", u"ｶﾞｽ管", u"abc", u"L" + a250};
  const struct {
    const char* name;
    Search search;
    std::vector<ExpectedRow> rows;
  } cases[] = {
      {"whole", {u"1F", u"2F"}, {{0, u"2F", {{0, 2, 0, 2}}, u""}}},
      {"partial", {u"1F", u"2F", true},
       {{0, u"2F", {{0, 2, 0, 2}}, u""}, {1, u"12F", {{1, 2, 1, 2}}, u""}, {2, u"B2F", {{1, 2, 1, 2}}, u""}}},
      {"ignore width",
       {u"1F", u"2F", false, false, true},
       {{0, u"2F", {{0, 2, 0, 2}}, u""}, {3, u"2F", {{0, 2, 0, 2}}, u"全角・半角"}}},
      {"ignore case",
       {u"1F", u"2F", false, true},
       {{0, u"2F", {{0, 2, 0, 2}}, u""}, {4, u"2F", {{0, 2, 0, 2}}, u"大文字・小文字"}}},
      {"both, needing both",
       {u"1F", u"2F", false, true, true},
       {{0, u"2F", {{0, 2, 0, 2}}, u""},
        {3, u"2F", {{0, 2, 0, 2}}, u"全角・半角"},
        {4, u"2F", {{0, 2, 0, 2}}, u"大文字・小文字"},
        {5, u"2F", {{0, 2, 0, 2}}, u"全角・半角、大文字・小文字"}}},
      {"two parts", {u"ガス", u"GAS", true}, {{6, u"GASとGAS", {{0, 2, 0, 3}, {3, 2, 4, 3}}, u""}}},
      // The kana and its sound mark are one match of three units.
      {"a kana with its mark",
       {u"ガス", u"x", true, false, true},
       {{6, u"xとx", {{0, 2, 0, 1}, {3, 2, 2, 1}}, u""}, {7, u"x管", {{0, 3, 0, 1}}, u"全角・半角"}}},
      {"empty result", {u"abc", u""}, {{8, u"", {{0, 3, 0, 0}}, u"空になります"}}},
      // 256 units: OK does not change it, so it is not listed.
      {"too long", {u"L", u"LLLLLL", true}, {}},
      {"the same again", {u"abc", u"abc"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1 form(view);
    Start(form, texts, c.search);
    const std::vector<ChangeRow> rows = Rows(form);
    ASSERT_EQ(rows.size(), c.rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].text, c.rows[i].text);
      EXPECT_EQ(rows[i].before, texts[c.rows[i].text]);
      EXPECT_EQ(rows[i].after, c.rows[i].after);
      EXPECT_EQ(rows[i].parts, c.rows[i].parts);
      EXPECT_EQ(RowNoteText(rows[i].notes), c.rows[i].note);
      EXPECT_TRUE(rows[i].ticked);
    }
    EXPECT_EQ(view.labelM, ChangeCountMessage(c.rows.size()));
    form.Button2Click();
  }
}

// A text keeps its untick while it stays in the list, whatever else
// changes, and loses it once a search leaves it out.
TEST_F(ChangeListTest, TicksFollowTheTextsAcrossEdits) {
  TForm1 form(view);
  Start(form, {u"1F", u"11F", u"B1F", u"2F"}, {u"1F", u"2F", true});
  ASSERT_EQ(view.rows, 3u);
  form.ToggleRow(1);
  EXPECT_FALSE(form.ListRow(1).ticked);
  EXPECT_EQ(view.labelM, u"置換される文字: 2 件（1 件は除外）");

  Type(form, {u"1F", u"3F", true});
  EXPECT_FALSE(form.ListRow(1).ticked);
  EXPECT_EQ(view.labelM, u"置換される文字: 2 件（1 件は除外）");
  // The same text at another row.
  Type(form, {u"F", u"G", true});
  ASSERT_EQ(view.rows, 4u);
  EXPECT_TRUE(form.ListRow(0).ticked);
  EXPECT_FALSE(form.ListRow(1).ticked);
  // Unticked while a new list is under way: the list on the screen is
  // still the old one, and the tick goes with its text.
  view.SetEdit2Text(u"H");
  form.InputChanged();
  form.ToggleRow(3);
  EXPECT_EQ(form.ListRow(3).after, u"2G");
  form.CountNow();
  EXPECT_EQ(form.ListRow(3).after, u"2H");
  EXPECT_FALSE(form.ListRow(3).ticked);
  EXPECT_EQ(view.labelM, u"置換される文字: 2 件（2 件は除外）");

  Type(form, {u"B1F", u"x"});
  ASSERT_EQ(view.rows, 1u);
  EXPECT_EQ(view.labelM, u"置換される文字: 1 件");
  Type(form, {u"F", u"G", true});
  for (const ChangeRow& r : Rows(form)) EXPECT_TRUE(r.ticked) << r.text;
  // Every row unticked: nothing to replace. A row past the end is ignored.
  for (std::size_t i = 0; i < 4; ++i) form.ToggleRow(i);
  form.ToggleRow(4);
  EXPECT_EQ(view.labelM, u"置換される文字はありません");
  // No search text: no list, and no unticks left.
  Type(form, {u"", u"G", true});
  EXPECT_EQ(view.rows, 0u);
  EXPECT_EQ(view.labelM, u"");
  EXPECT_TRUE(form.Excluded().empty());
  form.Button2Click();
}

// OK leaves the unticked texts as they are: the same bytes as q418-cli
// with --skip and the texts' numbers.
TEST_F(ChangeListTest, OkLeavesTheUntickedTextsAsSkipDoes) {
  const Texts texts = {u"1F", u"2F", u"11F", u"B1F", u"21F"};
  const fs::path twin = dir.Path("twin.txt");
  WriteBytes(twin, HostFile(texts));
  TForm1 form(view);
  Start(form, texts, {u"1F", u"X", true});
  ASSERT_EQ(view.rows, 4u);
  form.ToggleRow(1);  // 11F, the third text
  form.ToggleRow(3);  // 21F, the fifth
  form.Button1Click();
  EXPECT_EQ(StringsOf(ReadBytes(temp)), (Texts{u"X", u"2F", u"11F", u"BX", u"21F"}));
  EXPECT_EQ(form.ExitCode(), 0);
  const CliRun run = RunArgs({u"--find", u"1F", u"--replace", u"X", u"--partial", u"--skip", u"3,5", twin.u16string()});
  ASSERT_EQ(run.status, kCliOk) << run.err;
  EXPECT_EQ(ReadBytes(twin), ReadBytes(temp));
}

// The warning on the message line goes with the ticked rows: a text that
// would bring a character the file cannot hold, unticked, lets OK write.
TEST_F(ChangeListTest, UnwritableCharacterOnlyInTickedRowsWarns) {
  const Texts texts = {u"abc", u"xabc", u"abd"};
  for (bool untick : {false, true}) {
    SCOPED_TRACE(untick);
    TForm1 form(view);
    Start(form, texts, {u"abc", u"\U00020BB7", true}, false);
    ASSERT_EQ(view.rows, 2u);
    EXPECT_EQ(RowNoteText(form.ListRow(0).notes), u"書けない文字");
    EXPECT_EQ(form.ListRow(0).unwritable, U'\U00020BB7');
    EXPECT_EQ(view.labelM, u"置換後の文字「\U00020BB7」は、このファイルの文字コードでは書けません。");
    if (untick) {
      form.ToggleRow(0);
      EXPECT_NE(view.labelM, ChangeCountMessage(1, 1));  // the other row still brings it
      form.ToggleRow(1);
      EXPECT_EQ(view.labelM, u"置換される文字はありません");
    }
    const std::string before = ReadBytes(temp);
    form.Button1Click();
    if (untick) {
      EXPECT_TRUE(view.errors.empty());
      EXPECT_EQ(StringsOf(ReadBytes(temp)), texts);
    } else {
      ASSERT_EQ(view.errors.size(), 1u);
      EXPECT_NE(view.errors[0].find(UnwritableCharacterMessage(U'\U00020BB7')), std::u16string::npos);
      EXPECT_EQ(ReadBytes(temp), before);
    }
    view.errors.clear();
  }
}

TEST_F(ChangeListTest, TheButtonOpensAndClosesTheList) {
  TForm1 form(view);
  Start(form, {u"a"}, {u"a", u"b"});
  EXPECT_FALSE(view.listOpen);
  form.Button3Click();
  EXPECT_TRUE(view.listOpen);
  EXPECT_TRUE(view.listFocused);
  form.Button3Click();
  EXPECT_FALSE(view.listOpen);
  form.Button2Click();
}

}  // namespace

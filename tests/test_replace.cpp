#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DazGaibu.h"
#include "OkPath.h"
#include "Replace.h"
#include "ScratchDir.h"

using namespace q418;
using namespace q418::test;

namespace {

void SetTexts(TJGdata& doc, const std::vector<std::u16string>& texts) {
  doc.EntText.assign(1000, TDazEntText{});
  doc.EntTextN = static_cast<int>(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) doc.EntText[i].st = texts[i];
}

struct Row {
  bool partial, ignoreCase;
  std::u16string text, find, replace, expected;
};

TEST(ReplaceTexts, TableOfCases) {
  const Row rows[] = {
      {false, false, u"abc", u"abc", u"xyz", u"xyz"},
      {false, false, u"ABC", u"abc", u"xyz", u"ABC"},
      {false, false, u"abcd", u"abc", u"xyz", u"abcd"},
      {false, true, u"Abc", u"aBC", u"xyz", u"xyz"},
      {false, true, u"abc", u"ABC", u"XyZ", u"XyZ"},  // the replacement as typed
      {false, false, u"abc", u"abc", u"", u""},
      {false, false, u" abc", u"abc", u"x", u" abc"},  // blanks count
      {true, false, u"aXbXc", u"X", u"-", u"a-b-c"},
      {true, false, u"aaa", u"aa", u"b", u"ba"},   // no overlap
      {true, false, u"a", u"a", u"aa", u"aa"},     // the replacement is not searched again
      {true, false, u"abc", u"x", u"y", u"abc"},
      {true, false, u"abcabc", u"b", u"", u"acac"},
      {true, false, u"abc", u"ABC", u"x", u"abc"},  // case counts without ignore case
      // Ignore case finds the matches in the upper-cased string, but the rest
      // keeps its case and the replacement stands as typed.
      {true, true, u"abc def", u"C", u"x", u"abx def"},
      {true, true, u"xyz", u"q", u"r", u"xyz"},
      {true, true, u"FooBARfoo", u"bar", u"-", u"Foo-foo"},
      {true, true, u"Abc aBC", u"abc", u"xY", u"xY xY"},
      {true, true, u"文字abc文字", u"B", u"置換", u"文字a置換c文字"},
  };
  for (const Row& r : rows) {
    TJGdata doc;
    SetTexts(doc, {r.text});
    const int changed = ReplaceTexts(doc, r.find, r.replace, {r.partial, r.ignoreCase});
    const std::string where = "row " + std::to_string(&r - rows);
    EXPECT_EQ(doc.EntText[0].st, r.expected) << where;
    EXPECT_EQ(changed, r.expected != r.text ? 1 : 0) << where;
  }
}

TEST(ReplaceTexts, CountsChangedTextsAndLeavesDimensionsAlone) {
  TJGdata doc;
  SetTexts(doc, {u"abc", u"xyz", u"abc", u"xabcx"});
  doc.EntDim.assign(1000, TDazEntDim{});
  doc.EntDimN = 1;
  doc.EntDim[0].txt.st = u"abc";
  EXPECT_EQ(ReplaceTexts(doc, u"abc", u"ok", {}), 2);
  EXPECT_EQ(doc.EntText[0].st, u"ok");
  EXPECT_EQ(doc.EntText[1].st, u"xyz");
  EXPECT_EQ(doc.EntText[2].st, u"ok");
  EXPECT_EQ(doc.EntText[3].st, u"xabcx");
  EXPECT_EQ(doc.EntDim[0].txt.st, u"abc");

  // Entries beyond the count are not texts of the document.
  doc.EntTextN = 1;
  doc.EntText[1].st = u"ok";
  EXPECT_EQ(ReplaceTexts(doc, u"ok", u"abc", {}), 1);
  EXPECT_EQ(doc.EntText[1].st, u"ok");
}

TEST(ReplaceTexts, EmptySearchTextOrNoTextsChangeNothing) {
  TJGdata doc;
  EXPECT_EQ(ReplaceTexts(doc, u"abc", u"x", {true, true}), 0);
  SetTexts(doc, {u"abc"});
  EXPECT_EQ(ReplaceTexts(doc, u"", u"x", {true, false}), 0);
  EXPECT_EQ(ReplaceTexts(doc, u"", u"x", {false, false}), 0);
  EXPECT_EQ(doc.EntText[0].st, u"abc");
}

TEST(ReplaceTexts, ResultsLongerThan255UnitsAreDropped) {
  const std::u16string x250 = u"X" + std::u16string(249, u'a');
  const std::u16string b300 = std::u16string(50, u'b') + std::u16string(250, u'a');
  struct LimitRow {
    bool partial;
    std::u16string text, find, replace;
    std::size_t expectedSize;  // the text's own size when nothing is stored
  };
  const LimitRow rows[] = {
      {true, x250, u"X", u"1234567", 250},   // 256 units: kept as it was
      {true, x250, u"X", u"123456", 255},    // exactly 255: stored
      {true, b300, u"bbbbbbbbbb", u"", 250},  // shortened from 300: stored
      {true, b300, u"bbbbb", u"bbbb", 300},   // 290 units, still too long: kept
      {false, u"abc", u"abc", std::u16string(255, u'y'), 255},
      {false, u"abc", u"abc", std::u16string(256, u'y'), 3},
  };
  for (const LimitRow& r : rows) {
    TJGdata doc;
    SetTexts(doc, {r.text});
    ReplaceTexts(doc, r.find, r.replace, {r.partial, false});
    EXPECT_EQ(doc.EntText[0].st.size(), r.expectedSize) << "row " << (&r - rows);
  }
  // A surrogate pair counts as two units.
  TJGdata doc;
  const std::u16string pair = u"\U0001F600";
  SetTexts(doc, {u"abc"});
  ReplaceTexts(doc, u"abc", std::u16string(254, u'y') + pair, {false, false});
  EXPECT_EQ(doc.EntText[0].st, u"abc");
}

// With ignore width, full-width and half-width forms compare equal; only
// the matched parts are replaced, the rest keeps its widths.
TEST(ReplaceTexts, IgnoreWidthTableOfCases) {
  const std::u16string a253(253, u'a');
  const Row rows[] = {
      // Whole texts compare folded.
      {false, false, u"１Ｆ", u"1F", u"2F", u"2F"},
      {false, false, u"1F", u"１Ｆ", u"x", u"x"},
      {false, false, u"ｶﾞｽ管", u"ガス管", u"配管", u"配管"},
      {false, false, u"ガス管", u"ｶﾞｽ管", u"配管", u"配管"},
      {false, false, u"平面図\u3000Ａ", u"平面図 A", u"x", u"x"},  // the ideographic space
      {false, false, u"￥100", u"¥100", u"x", u"x"},
      {false, false, u"ｳﾞｨ", u"ヴィ", u"x", u"x"},
      {false, false, u"ﾊﾟｲﾌﾟ", u"パイプ", u"x", u"x"},
      {false, false, u"ﾞ", u"゛", u"x", u"x"},   // a mark alone is the spacing mark
      {false, false, u"ﾟ", u"゜", u"x", u"x"},
      {false, false, u"ﾞ", u"\u3099", u"x", u"ﾞ"},  // not the combining one
      {false, false, u"ｶﾞ", u"ｶ", u"x", u"ｶﾞ"},
      {false, false, u"カ゛", u"ｶﾞ", u"x", u"カ゛"},  // a full-width kana takes no mark
      {false, false, u"ＡＢＣ", u"abc", u"x", u"ＡＢＣ"},  // case still counts
      {false, true, u"ＡＢＣ", u"abc", u"x", u"x"},
      {false, true, u"ａｂｃ", u"ABC", u"XyZ", u"XyZ"},  // the replacement as typed
      // Partial: the rest of the text keeps its widths and case.
      {true, true, u"ＡＢＣ-abc", u"b", u"_", u"Ａ_Ｃ-a_c"},
      {true, false, u"ＡＢＣ-abc", u"b", u"_", u"ＡＢＣ-a_c"},
      {true, false, u"ＡＢＣ-abc", u"B", u"_", u"Ａ_Ｃ-abc"},
      {true, false, u"ｶﾞｽ管とガス管", u"ガス", u"水道", u"水道管と水道管"},
      {true, false, u"ｶﾞｽ", u"ｽ", u"ス", u"ｶﾞス"},
      // A match never takes a kana without its mark, nor a mark without it.
      {true, false, u"ｶﾞｽ", u"ｶ", u"x", u"ｶﾞｽ"},
      {true, false, u"ｶﾞｽ", u"゛", u"x", u"ｶﾞｽ"},
      {true, false, u"ｶﾞｽ", u"ガ", u"x", u"xｽ"},
      // Kana with marks at the ends of a text, and marks that compose with nothing.
      {true, false, u"ﾊﾟﾝﾊﾟ", u"パ", u"ぱ", u"ぱﾝぱ"},
      {true, false, u"ﾞｱﾞ", u"゛", u"x", u"xｱx"},
      {true, false, u"ｱﾞ", u"ア", u"x", u"xﾞ"},
      {true, true, u"ﾎﾟﾝﾌﾟＰ-1", u"ポンプp", u"P", u"P-1"},
      {true, false, u"ＡＢＣ", u"x", u"y", u"ＡＢＣ"},
      {true, false, u"ｶﾞ", u"ガ", u"ｶﾞ", u"ｶﾞ"},  // the same string again: no change
      // The limit is on the result in the text's own units: 255 of them, in
      // which "ｶﾞ" is two, though it compares as one.
      {true, false, u"ｶﾞ" + a253, u"ガ", u"xyz", u"ｶﾞ" + a253},
      {true, false, u"ｶﾞ" + a253, u"ガ", u"xy", u"xy" + a253},
  };
  for (const Row& r : rows) {
    TJGdata doc;
    SetTexts(doc, {r.text});
    const int changed = ReplaceTexts(doc, r.find, r.replace, {r.partial, r.ignoreCase, true});
    const std::string where = "row " + std::to_string(&r - rows);
    EXPECT_EQ(doc.EntText[0].st, r.expected) << where;
    EXPECT_EQ(changed, r.expected != r.text ? 1 : 0) << where;
  }
  // Without the option, widths count as before.
  TJGdata doc;
  SetTexts(doc, {u"１Ｆ", u"ｶﾞｽ"});
  EXPECT_EQ(ReplaceTexts(doc, u"1F", u"x", {}), 0);
  EXPECT_EQ(ReplaceTexts(doc, u"ガス", u"x", {true, true}), 0);
  EXPECT_EQ(doc.EntText[1].st, u"ｶﾞｽ");
}

TEST(ReplaceTexts, IgnoreWidthLeavesDimensionTexts) {
  TJGdata doc;
  SetTexts(doc, {u"１Ｆ", u"1F"});
  doc.EntDim.assign(10, TDazEntDim{});
  doc.EntDimN = 1;
  doc.EntDim[0].txt.st = u"１Ｆ";
  EXPECT_EQ(ReplaceTexts(doc, u"1F", u"2F", {false, false, true}), 2);
  EXPECT_EQ(doc.EntText[0].st, u"2F");
  EXPECT_EQ(doc.EntDim[0].txt.st, u"１Ｆ");
}

// Several pairs: each one runs over every text in turn, and only a text
// whose final string differs from the one read counts and is listed.
TEST(ReplacePairs, AppliedInOrderAndCountedByTheFinalString) {
  using Pairs = std::vector<ReplacePair>;
  const std::u16string a253(253, u'a');
  const struct {
    const char* name;
    Pairs pairs;
    ReplaceOptions options;
    std::vector<std::u16string> texts, expected;
  } rows[] = {
      {"one pair", {{u"a", u"b"}}, {}, {u"a", u"b", u"a"}, {u"b", u"b", u"b"}},
      {"the second pair sees the first's result", {{u"a", u"b"}, {u"b", u"c"}}, {},
       {u"a", u"b", u"x"}, {u"c", u"c", u"x"}},
      {"the other order", {{u"b", u"c"}, {u"a", u"b"}}, {}, {u"a", u"b", u"x"}, {u"b", u"c", u"x"}},
      {"changed back", {{u"a", u"b"}, {u"b", u"a"}}, {}, {u"a", u"b"}, {u"a", u"a"}},
      {"partial, ignore case", {{u"X", u"-"}, {u"-", u"+"}}, {true, true}, {u"axbX", u"y"},
       {u"a+b+", u"y"}},
      // The first result has 255 units and is stored; the second would have 510.
      {"too long after the second pair", {{u"b", u"aa"}, {u"a", u"aa"}}, {true, false},
       {u"b" + a253}, {std::u16string(255, u'a')}},
      {"nothing matches", {{u"q", u"r"}}, {}, {u"a"}, {u"a"}},
      {"a key inside another: the earlier pair wins where both match", {{u"bc", u"X"}, {u"abcd", u"Y"}},
       {true, false}, {u"abcd", u"abc", u"zabcdz"}, {u"aXd", u"aX", u"zaXdz"}},
      {"the longer key first", {{u"abcd", u"Y"}, {u"bc", u"X"}}, {true, false}, {u"abcd", u"abc"},
       {u"Y", u"aX"}},
      {"overlapping keys", {{u"ab", u"1"}, {u"ba", u"2"}}, {true, false}, {u"aba", u"bab"}, {u"1a", u"b1"}},
      {"an output that makes a match for a later pair", {{u"x", u"ab"}, {u"ba", u"!"}}, {true, false},
       {u"bxa", u"ba"}, {u"!!", u"!"}},
      {"a pair that makes its own key again is not run twice", {{u"a", u"aa"}, {u"x", u"y"}}, {true, false},
       {u"a"}, {u"aa"}},
      {"the same key twice: the second sees the first's result", {{u"a", u"b"}, {u"a", u"c"}, {u"b", u"d"}},
       {true, false}, {u"aa"}, {u"dd"}},
      {"whole texts: only the whole text matches", {{u"ab", u"x"}, {u"b", u"y"}, {u"x", u"ab"}}, {},
       {u"ab", u"b", u"abc"}, {u"ab", u"y", u"abc"}},
      {"whole texts with case and width ignored", {{u"ａＢ", u"c"}, {u"C", u"ｶﾞ"}, {u"ガ", u"d"}},
       {false, true, true}, {u"Ab", u"ＡＢ", u"ab "}, {u"d", u"d", u"ab "}},
      {"partial with case and width ignored", {{u"ｶﾞｽ", u"gas"}, {u"GAS", u"ＧＡＳ"}, {u"ａｓ", u"-"}},
       {true, true, true}, {u"ガス管", u"ｶﾞｽｶﾞｽ", u"gAs"}, {u"Ｇ-管", u"Ｇ-Ｇ-", u"Ｇ-"}},
      {"a match never splits a kana from its mark", {{u"ｶ", u"x"}, {u"ガ", u"y"}}, {true, false, true},
       {u"ｶﾞｶ"}, {u"yx"}},
      // A result beyond the limit is dropped, and the text goes on to the
      // later pairs as it stood.
      {"too long, then a later pair", {{u"b", std::u16string(300, u'c')}, {u"b", u"d"}}, {true, false},
       {u"b" + a253}, {u"d" + a253}},
      {"an empty search text among others", {{u"", u"x"}, {u"a", u"b"}}, {true, false}, {u"a"}, {u"b"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<TextChange> expectedChanges;
    for (std::size_t i = 0; i < r.texts.size(); ++i)
      if (r.texts[i] != r.expected[i]) expectedChanges.push_back({r.texts[i], r.expected[i], i});
    for (const bool listed : {false, true}) {
      TJGdata doc;
      SetTexts(doc, r.texts);
      std::vector<TextChange> changes;
      const int changed = ReplacePairs(doc, r.pairs, r.options, listed ? &changes : nullptr);
      EXPECT_EQ(changed, static_cast<int>(expectedChanges.size()));
      for (std::size_t i = 0; i < r.texts.size(); ++i) EXPECT_EQ(doc.EntText[i].st, r.expected[i]);
      ASSERT_EQ(changes.size(), listed ? expectedChanges.size() : 0u);
      for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].before, expectedChanges[i].before);
        EXPECT_EQ(changes[i].after, expectedChanges[i].after);
        EXPECT_EQ(changes[i].text, expectedChanges[i].text);
      }
    }
  }
}

// The pairs as they were applied before they were searched together: each
// pair's rule (the library's search in the folded, upper-cased string)
// run over every text in turn, a text's string before its first change
// kept to count it by its final string.
class ReferenceRule {
 public:
  ReferenceRule(const ReplacePair& pair, ReplaceOptions options) : replace_(pair.replace), options_(options) {
    key_ = options.ignoreWidth ? FoldWidth(pair.find) : pair.find;
    if (options.ignoreCase) key_ = UpperText(key_);
  }

  bool Replaces(std::u16string_view st, std::u16string& result) {
    if (key_.empty()) return false;
    std::u16string_view probe = st;
    if (options_.ignoreWidth) {
      FoldWidth(st, folded_);
      probe = folded_.text;
    }
    if (options_.ignoreCase) {
      upper_ = UpperText(probe);
      if (upper_.size() == probe.size()) probe = upper_;
    }
    if (!options_.partial) {
      if (probe != key_) return false;
      result = replace_;
    } else {
      if (probe.find(key_) == std::u16string_view::npos) return false;
      const auto original = [&](std::size_t j) { return options_.ignoreWidth ? folded_.Original(j) : j; };
      result.clear();
      std::size_t from = 0;
      for (std::size_t k = probe.find(key_); k != std::u16string_view::npos; k = probe.find(key_, from)) {
        result.append(st.substr(original(from), original(k) - original(from)));
        result.append(replace_);
        from = k + key_.size();
      }
      result.append(st.substr(original(std::min(from, probe.size()))));
    }
    return result.size() <= kMaxTextUnits && result != st;
  }

 private:
  std::u16string key_, replace_;
  ReplaceOptions options_;
  WidthFolded folded_;
  std::u16string upper_;
};

std::vector<TextChange> ReferencePairs(std::vector<std::u16string>& texts, const std::vector<ReplacePair>& pairs,
                                       ReplaceOptions options) {
  std::map<std::size_t, std::u16string> originals;
  std::u16string result;
  for (const ReplacePair& pair : pairs) {
    ReferenceRule rule(pair, options);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!rule.Replaces(texts[i], result)) continue;
      originals.try_emplace(i, texts[i]);
      texts[i].swap(result);
    }
  }
  std::vector<TextChange> changes;
  for (const auto& [i, before] : originals)
    if (texts[i] != before) changes.push_back({before, texts[i], i});
  return changes;
}

std::u16string RandomText(std::mt19937& rng, std::size_t minSize, std::size_t maxSize, std::u16string_view units) {
  std::u16string s(std::uniform_int_distribution<std::size_t>(minSize, maxSize)(rng), u'\0');
  std::uniform_int_distribution<std::size_t> pick(0, units.size() - 1);
  for (char16_t& c : s) c = units[pick(rng)];
  return s;
}

// Many pairs over texts in a few units that fold and upper-case into each
// other, so that keys overlap, contain each other, match after an earlier
// pair's change and split kana from their marks; some rounds with texts
// at the limit, some with long keys in long texts of two units.
TEST(ReplacePairs, SameAsEachPairOverEveryText) {
  std::mt19937 rng(26);
  const std::u16string_view kana = u"aAａＡbｶﾞガﾊﾟパ";
  for (int round = 0; round < 1500; ++round) {
    const int kind = round % 3;
    const std::u16string_view units = kind == 2 ? std::u16string_view(u"ab") : kana;
    const std::size_t keyMax = kind == 2 ? 30 : 3;
    std::vector<ReplacePair> pairs(std::uniform_int_distribution<std::size_t>(2, 12)(rng));
    for (ReplacePair& pair : pairs) {
      pair.find = RandomText(rng, kind == 2 ? 10 : 1, keyMax, units);
      pair.replace = RandomText(rng, 0, kind == 1 ? 8 : 3, units);
    }
    std::vector<std::u16string> texts(20);
    for (std::u16string& text : texts) {
      text = kind == 0 ? RandomText(rng, 0, 8, units) : kind == 1 ? RandomText(rng, 250, 256, units)
                                                                  : RandomText(rng, 0, 300, units);
      if (kind == 0 && rng() % 4 == 0) text = pairs[rng() % pairs.size()].find;  // whole texts match too
    }
    const ReplaceOptions options{rng() % 2 == 0, rng() % 2 == 0, rng() % 2 == 0};
    std::vector<std::u16string> expected = texts;
    const std::vector<TextChange> expectedChanges = ReferencePairs(expected, pairs, options);

    TJGdata doc;
    SetTexts(doc, texts);
    std::vector<TextChange> changes;
    const int changed = ReplacePairs(doc, pairs, options, &changes);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(changed, static_cast<int>(expectedChanges.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(doc.EntText[i].st, expected[i]) << "text " << i;
    ASSERT_EQ(changes.size(), expectedChanges.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
      ASSERT_EQ(changes[i].before, expectedChanges[i].before);
      ASSERT_EQ(changes[i].after, expectedChanges[i].after);
      ASSERT_EQ(changes[i].text, expectedChanges[i].text);
    }
  }
}

TEST(LineBreaks, FoundAndRemoved) {
  const struct {
    std::u16string text, single;
  } rows[] = {
      {u"", u""},
      {u"abc def", u"abc def"},
      {u"a\r\nlc5", u"alc5"},
      {u"\n", u""},
      {u"a\rb", u"ab"},
      {std::u16string(u"x\0y", 3), u"xy"},
      {u"文字\u3000\t", u"文字\u3000\t"},  // tabs and wide blanks stay
  };
  for (const auto& r : rows) {
    EXPECT_EQ(SingleLineText(r.text), r.single);
    EXPECT_EQ(HasLineBreakOrNul(r.text), r.text != r.single);
  }
}

// The OK path takes its texts as the dialog's boxes do, whatever a caller
// passes: with ignore case and partial match, "C" and a replacement that
// starts with CR give the file that "C" and "X" give, and a search text of
// nothing but line breaks matches nothing.
TEST(LineBreaks, OkPathDropsThemFromItsTexts) {
  const ScratchDir dir;
  const fs::path file = dir.Path("DAZ_TEMP.TXT");
  const std::string host = "ch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xCx\r\n";
  const auto ok = [&](const std::vector<ReplacePair>& pairs) {
    WriteBytes(file, host);
    TJGdata doc;
    EXPECT_TRUE(doc.OpenTempFile(file.u16string()));
    doc.S_Init();
    const OkResult result = RunOk(doc, pairs, {true, true}, file.u16string());
    EXPECT_TRUE(result.written) << result.error;
    return std::pair{result.changed, ReadBytes(file)};
  };
  const auto [changed, clean] = ok({{u"C", u"X"}});
  EXPECT_EQ(changed, 2);
  EXPECT_NE(clean.find("\"abX\r\n"), std::string::npos) << clean;
  EXPECT_EQ(ok({{u"C", u"\rX"}}), std::pair(2, clean));
  EXPECT_EQ(ok({{u"\nC\0", std::u16string(u"X\r\n\0", 4)}}), std::pair(2, clean));
  EXPECT_EQ(ok({{u"\r\n", u"X"}, {u"C", u"\nX"}}), std::pair(2, clean));
  const auto [none, same] = ok({{u"\r\n", u"X"}});
  EXPECT_EQ(none, 0);
  EXPECT_NE(same.find("\"abc\r\n"), std::string::npos) << same;
}

// Half a surrogate pair, as an edit box that deletes by code unit leaves
// it, never reaches a text; whole pairs stay, wherever they stand.
TEST(LoneSurrogates, DroppedPairsKept) {
  const std::u16string pair = u"\U00020BB7";  // 𠮷
  const char16_t high = pair[0], low = pair[1];
  const struct {
    const char* what;
    std::u16string text, single;
  } rows[] = {
      {"a pair alone", pair, pair},
      {"pairs at both ends and in the middle", pair + u"a" + pair + pair + u"b" + pair,
       pair + u"a" + pair + pair + u"b" + pair},
      {"high alone", std::u16string(1, high), u""},
      {"low alone", std::u16string(1, low), u""},
      {"high at the end", u"ab" + std::u16string(1, high), u"ab"},
      {"low at the start", std::u16string(1, low) + u"ab", u"ab"},
      {"high before a letter", u"a" + std::u16string(1, high) + u"b", u"ab"},
      {"low after a letter", u"a" + std::u16string(1, low) + u"b", u"ab"},
      {"low before high: both lone", std::u16string{low, high}, u""},
      {"two highs, then a low: the first is lone", std::u16string{high, high, low}, pair},
      {"a pair, then a low", pair + std::u16string(1, low), pair},
      {"with a line break between the halves", std::u16string{high, u'\n', low}, u""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(SingleLineText(r.text), r.single) << r.what;
    EXPECT_FALSE(HasLineBreakOrNul(r.single)) << r.what;
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "ChangeCount.h"
#include "Messages.h"
#include "DazGaibu.h"
#include "Replace.h"

using namespace q418;

namespace {

void SetTexts(TJGdata& doc, const std::vector<std::u16string>& texts) {
  doc.EntText.assign(texts.size() + 3, TDazEntText{});
  doc.EntTextN = static_cast<int>(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) doc.EntText[i].st = texts[i];
}

std::vector<std::u16string> Strings(const TJGdata& doc) {
  std::vector<std::u16string> out;
  for (const TDazEntText& t : doc.EntText) out.push_back(t.st);
  return out;
}

// The count is what OK changes: the same figure as the replacement run on a
// copy of the document, which itself stays as it is.
TEST(ChangeCount, CountsWhatTheReplacementChanges) {
  const std::u16string a250(250, u'a');
  const std::vector<std::u16string> texts = {
      u"abc", u"xabcx", u"ABC", u"１Ｆ", u"1F", u"ｶﾞｽ", u"ガス", u"L" + a250, u"abc" + a250, u"",
  };
  const struct {
    const char* name;
    std::u16string find, replace;
    ReplaceOptions options;
    int expected;
  } rows[] = {
      {"whole", u"abc", u"x", {}, 1},
      {"partial", u"abc", u"x", {true}, 3},  // abc+250 shrinks to 251 units
      {"ignore case", u"abc", u"x", {false, true}, 2},
      {"ignore width", u"1F", u"2F", {false, false, true}, 2},
      {"kana and marks", u"ガス", u"x", {false, false, true}, 2},
      // L + 250 units would become 256: dropped, and not counted.
      {"the limit", u"L", u"LLLLLL", {true}, 0},
      {"the limit, just", u"L", u"LLLLL", {true}, 1},
      // Texts that a replacement leaves as they were do not count.
      {"the same again", u"abc", u"abc", {}, 0},
      {"the same again, partial", u"a", u"a", {true}, 0},
      {"the same again, widths", u"ｶﾞｽ", u"ｶﾞｽ", {false, false, true}, 1},  // ガス changes, ｶﾞｽ not
      {"nothing matches", u"q", u"r", {true, true, true}, 0},
      {"an empty search text", u"", u"r", {true}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TJGdata doc;
    SetTexts(doc, texts);
    doc.EntDim.assign(2, TDazEntDim{});
    doc.EntDimN = 2;
    doc.EntDim[0].txt.st = u"abc";  // dimension texts are never changed, so never counted
    doc.EntDim[1].txt.st = u"１Ｆ";
    doc.EntText[texts.size()].st = u"abc";  // beyond the count: not a text
    const std::vector<std::u16string> before = Strings(doc);
    EXPECT_EQ(CountChanges(doc, r.find, r.replace, r.options), r.expected);
    EXPECT_EQ(Strings(doc), before);
    EXPECT_EQ(ReplaceTexts(doc, r.find, r.replace, r.options), r.expected);
  }
}

TEST(ChangeCount, InSlicesOrStopped) {
  TJGdata doc;
  std::vector<std::u16string> texts(10000, u"x");
  for (std::size_t i = 0; i < texts.size(); i += 3) texts[i] = u"ab";
  SetTexts(doc, texts);
  ChangeCounter counter(doc, u"a", u"c", {true});
  int steps = 0;
  while (!counter.Step(999)) ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(counter.Count(), 3334);
  EXPECT_TRUE(counter.Step(999));  // done stays done
  EXPECT_EQ(counter.Count(), 3334);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(CountChanges(doc, u"a", u"c", {true}, stop.get_token()), std::nullopt);
  EXPECT_EQ(CountChanges(doc, u"a", u"c", {true}, std::stop_source().get_token()), 3334);
}

TEST(ChangeCount, Messages) {
  EXPECT_EQ(ChangeCountMessage(0), u"置換される文字はありません");
  EXPECT_EQ(ChangeCountMessage(1), u"置換される文字: 1 件");
  EXPECT_EQ(ChangeCountMessage(1000000), u"置換される文字: 1000000 件");
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidthFold.h"

using namespace q418;

namespace {

TEST(WidthFold, Characters) {
  const struct {
    char16_t c, folded;
  } rows[] = {
      {u'Ａ', u'A'}, {u'ｚ', u'z'}, {u'！', u'!'}, {u'～', u'~'}, {u'\u3000', u' '},
      {u'ｱ', u'ア'}, {u'ｰ', u'ー'}, {u'｡', u'。'}, {u'ﾞ', u'゛'}, {u'ﾟ', u'゜'},
      {u'￥', u'¥'}, {u'￣', u'¯'}, {u'ﾠ', u'\u3164'}, {u'￮', u'○'},
      // Already in the folded form, or with no other width.
      {u'A', u'A'}, {u'ア', u'ア'}, {u'漢', u'漢'}, {u'あ', u'あ'}, {u'\u3001', u'\u3001'},
  };
  for (const auto& r : rows) EXPECT_EQ(FoldWidthChar(r.c), r.folded) << int(r.c);
}

TEST(WidthFold, EveryFoldedFormStaysAsItIs) {
  for (unsigned c = 0; c <= 0xFFFF; ++c) {
    const char16_t f = FoldWidthChar(static_cast<char16_t>(c));
    ASSERT_EQ(FoldWidthChar(f), f) << c;
  }
  for (const KanaMarkPair& k : KanaMarkTable()) EXPECT_EQ(FoldWidthChar(k.composed), k.composed);
}

// Where each folded unit came from: a kana and its mark are one unit.
TEST(WidthFold, TextsAndTheirPositions) {
  const struct {
    std::u16string text, folded;
    std::vector<std::uint32_t> from;  // empty: the same positions
  } rows[] = {
      {u"", u"", {}},
      {u"ａｂ１", u"ab1", {}},
      {u"ｶﾞ", u"ガ", {0, 2}},
      {u"aｶﾞb", u"aガb", {0, 1, 3, 4}},
      {u"ﾊﾟﾝﾊﾟ", u"パンパ", {0, 2, 3, 5}},
      {u"ｳﾞｨ", u"ヴィ", {0, 2, 3}},
      {u"ﾜﾞｦﾞ", u"ヷヺ", {0, 2, 4}},
      {u"ﾞｶ", u"゛カ", {}},   // a mark before the kana stays a mark
      {u"ｱﾞﾟ", u"ア゛゜", {}},  // no composed form of these
      {u"ｶﾞﾞ", u"ガ゛", {0, 2, 3}},
      {u"カﾞ", u"カ゛", {}},  // a full-width kana takes no half-width mark
  };
  for (const auto& r : rows) {
    WidthFolded out;
    out.from = {7};  // left from an earlier text
    FoldWidth(r.text, out);
    EXPECT_EQ(out.text, r.folded);
    EXPECT_EQ(out.from, r.from);
    EXPECT_EQ(out.Original(out.text.size()), r.text.size());
    EXPECT_EQ(FoldWidth(out.text), out.text);
  }
}

}  // namespace

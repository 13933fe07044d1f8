#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldSplitter.h"

using namespace q418;

namespace {

std::vector<std::u16string> SplitAll(std::u16string_view line) {
  FieldSplitter f;
  const int n = f.Split(line);
  EXPECT_EQ(n, f.Count());
  std::vector<std::u16string> out;
  for (int k = 0; k < n; ++k) out.emplace_back(f[k]);
  return out;
}

using Fields = std::vector<std::u16string>;

struct Case {
  std::u16string line;
  Fields fields;
};

}  // namespace

TEST(FieldSplitter, SplitsByTheLineGrammar) {
  const Case cases[] = {
      {u"ci 1 2 3", {u"ci", u"1", u"2", u"3"}},
      // A blank at the end leaves an empty last field, and it counts.
      {u"ci 1 2 3 ", {u"ci", u"1", u"2", u"3", u""}},
      {u"   a    b", {u"a", u"b"}},
      {u"a\tb\t \tc", {u"a", u"b", u"c"}},
      {u"", {u""}},
      {u"    ", {u""}},
      {u"\"", {u""}},
      // The rest of the line after the quote is one field, quotes, tabs and = included.
      {u"ch 1 2 3 4 \"a  \"b\"\t=c ", {u"ch", u"1", u"2", u"3", u"4", u"a  \"b\"\t=c "}},
      {u"ch 1 2 3 4 \"", {u"ch", u"1", u"2", u"3", u"4", u""}},
      {u"BL 1 2 \"two  words", {u"BL", u"1", u"2", u"two  words"}},
      // The equals sign stays and starts quote mode.
      {u"file=C:\\my dir\\a b.drw", {u"file=C:\\my dir\\a b.drw"}},
      {u"x a=b \"c", {u"x", u"a=b \"c"}},
      {u"x =b", {u"x", u"=b"}},
      // A quote inside a field joins what came before to the rest of the line.
      {u"cn\"$MS Mincho", {u"cn$MS Mincho"}},
      {u"ab\"cd ef\"g", {u"abcd ef\"g"}},
      {u"x y\"", {u"x", u"y"}},
      // Non-ASCII stays in its field; the full-width blank separates nothing.
      {u"　", {u"　"}},
      {u"ｱｲ　ｳ ﾟ", {u"ｱｲ　ｳ", u"ﾟ"}},
      {u"ch \"日本語 テキスト", {u"ch", u"日本語 テキスト"}},
      {u"\U0002000B \U0002000Bx", {u"\U0002000B", u"\U0002000Bx"}},
      {u"\xD800 a\xDC00 \xDC00\xD800", {u"\xD800", u"a\xDC00", u"\xDC00\xD800"}},
      {std::u16string(u"a\0b c", 5), {std::u16string(u"a\0b", 3), u"c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitAll(c.line), c.fields) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(FieldSplitter, KeepsTheFirstFourHundredFields) {
  std::u16string line;
  for (int k = 0; k < 450; ++k) {
    for (char ch : std::to_string(k)) line += static_cast<char16_t>(ch);
    line += u' ';
  }
  FieldSplitter f;
  EXPECT_EQ(f.Split(line), 400);
  EXPECT_EQ(f[0], u"0");
  EXPECT_EQ(f[399], u"399");
  EXPECT_EQ(f[400], u"");
  EXPECT_EQ(f[-1], u"");

  // Exactly 400 fields and a trailing blank: the empty 401st field goes.
  std::u16string four_hundred;
  for (int k = 0; k < 400; ++k) four_hundred += u"x ";
  EXPECT_EQ(f.Split(four_hundred), 400);
  EXPECT_EQ(f[399], u"x");

  // A reused splitter starts every line afresh.
  EXPECT_EQ(f.Split(u"a b"), 2);
  EXPECT_EQ(f[2], u"");
}

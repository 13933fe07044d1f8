// Behaviour that depends on the user's locale. Each suite runs as its own
// test with LC_ALL set to its locale (see tests/CMakeLists.txt); the
// platform reads the locale once, at first use.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MyFunc.h"
#include "Platform.h"

using namespace q418;
using namespace q418::platform;
namespace fs = std::filesystem;

namespace {

// The process's own C formatting must stay with the point, whatever the
// user's locale.
std::string ProcessFormat(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

fs::path TempFile(const char* name) { return fs::temp_directory_path() / fs::path(std::string("q418-locale-") + name); }

}  // namespace

// LC_ALL=C: code page 1252, and the C.UTF-8 casing rules rather than ASCII only.
TEST(LocaleC, CodePage1252) {
  EXPECT_EQ(AnsiCodePage(), 1252u);
  EXPECT_EQ(DecodeAnsi("caf\xE9 \x80 \x9F"), u"caf\u00E9 \u20AC \u0178");
  EXPECT_EQ(EncodeAnsi(u"caf\u00E9 \u20AC \u65E5"), "caf\xE9 \x80 ?");
}

TEST(LocaleC, UpperCaseStillMapsBeyondAscii) {
  EXPECT_EQ(UpperText(u"abc\uFF41\uFF42\u03B1\u03B2\u00E9i"), u"ABC\uFF21\uFF22\u0391\u0392\u00C9I");
  EXPECT_FALSE(TextToBool(u"\uFF54\uFF52\uFF55\uFF45"));
  EXPECT_TRUE(TextToBool(u"tRuE"));
}

TEST(LocaleC, PointSeparator) {
  EXPECT_EQ(DecimalSeparator(), u'.');
  EXPECT_EQ(FloatToText(-1.5e-7), u"-1.5E-7");
}

// de_DE: the comma in FloatToText, only the point in TextToFloat.
TEST(LocaleDe, DecimalComma) {
  EXPECT_EQ(DecimalSeparator(), u',');
  EXPECT_EQ(FloatToText(1.5), u"1,5");
  EXPECT_EQ(FloatToText(-0.0001), u"-0,0001");
  EXPECT_EQ(FloatToText(1.25e-7), u"1,25E-7");
  EXPECT_EQ(FloatToText(3.0), u"3");
  std::u16string out = u"ci ";
  AppendFloat(out, 2.5);
  EXPECT_EQ(out, u"ci 2,5");
  EXPECT_EQ(TextToFloat(u"1,5"), 0.0);
  EXPECT_EQ(TextToFloat(u"1.5"), 1.5);
  EXPECT_EQ(ProcessFormat(1.5), "1.50");
  EXPECT_EQ(AnsiCodePage(), 1252u);
}

// tr_TR: the dotted capital I.
TEST(LocaleTr, DottedCapitalI) {
  EXPECT_EQ(UpperText(u"i"), u"\u0130");
  EXPECT_EQ(UpperText(u"\u0131"), u"I");  // dotless i
  EXPECT_EQ(UpperText(u"istanbul"), u"\u0130STANBUL");
  EXPECT_TRUE(TextToBool(u"on"));
  EXPECT_EQ(AnsiCodePage(), 1254u);
  EXPECT_EQ(ProcessFormat(0.25), "0.25");
}

// ja_JP: code page 932 both ways, through a file too.
TEST(LocaleJa, CodePage932) {
  EXPECT_EQ(AnsiCodePage(), 932u);
  const std::u16string text = u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8\u3001\uFF76\uFF85 A\uFF5E\u2460";
  const std::string bytes = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x41\xB6\xC5 A\x81\x60\x87\x40";
  EXPECT_EQ(EncodeAnsi(text), bytes);
  EXPECT_EQ(DecodeAnsi(bytes), text);
  EXPECT_EQ(EncodeAnsi(u"\u00E9\uAC00x"), "??x");  // not in the code page
  EXPECT_EQ(DecodeAnsi("a\\b~"), u"a\\b~");        // single bytes stay ASCII
  EXPECT_EQ(UpperText(u"\uFF41\u3042a"), u"\uFF21\u3042A");
}

TEST(LocaleJa, UndecodableBytes) {
  const std::u16string decoded = DecodeAnsi("\x93\xFA\x81");  // a lead byte at the end
  ASSERT_EQ(decoded.size(), 2u);
  EXPECT_EQ(decoded[0], u'\u65E5');
  EXPECT_NE(decoded[1], u'\0');
}

TEST(LocaleJa, FileRoundTrip) {
  const fs::path p = TempFile("ja.txt");
  const std::vector<std::u16string> lines = {u"hd", u"ch 0 0 1 0 \"\u6587\u5B57\u7F6E\u63DB", u"\uFF8C\uFF9F"};
  ASSERT_TRUE(SaveTextLines(p.u16string(), lines, false));
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  in.close();
  EXPECT_EQ(bytes, "hd\r\nch 0 0 1 0 \"\x95\xB6\x8E\x9A\x92\x75\x8A\xB7\r\n\xCC\xDF\r\n");
  const LoadedText loaded = LoadTextFile(p.u16string());
  fs::remove(p);
  ASSERT_EQ(loaded.status, LoadStatus::Ok);
  EXPECT_EQ(loaded.encoding, TextEncoding::Ansi);
  std::vector<std::u16string> back;
  for (auto l : SplitLines(loaded.text)) back.emplace_back(l);
  EXPECT_EQ(back, lines);
}

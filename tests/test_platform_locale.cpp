// Behaviour that depends on the user's locale. Each suite runs as its own
// test with LC_ALL set to its locale (see tests/CMakeLists.txt); the
// platform reads the locale once, at first use.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "MyFunc.h"
#include "Platform.h"
#include "ScratchDir.h"

using namespace q418;
using namespace q418::platform;
using namespace q418::test;
namespace fs = std::filesystem;

namespace {

// The process's own C formatting must stay with the point, whatever the
// user's locale.
std::string ProcessFormat(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

// Bytes 0x01 to 0xFF: a file in any single-byte code page.
std::string EveryByte() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Each byte decodes to its unit alone and that unit encodes back to it.
void ExpectSinglesRoundTrip(std::string_view bytes, std::u16string_view units) {
  ASSERT_EQ(bytes.size(), units.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string byte(1, bytes[i]);
    const std::u16string unit(1, units[i]);
    EXPECT_EQ(DecodeAnsi(byte), unit) << "byte " << i;
    EXPECT_EQ(EncodeAnsi(unit), byte) << "unit " << i;
  }
}

// AnsiCanHold says of each character what the encoding does with it: held
// ones come back from the code page as they went in, lacking ones become
// the default character.
void ExpectHeldAndLacking(std::u32string_view held, std::u32string_view lacking) {
  // Surrogates and what lies beyond U+10FFFF are no characters anywhere.
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDC00}, char32_t{0x110000}}) EXPECT_FALSE(AnsiCanHold(c));
  for (const char32_t c : held) {
    const std::u16string text = CharacterText(c);
    EXPECT_TRUE(AnsiCanHold(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(DecodeAnsi(EncodeAnsi(text)), text) << std::hex << static_cast<unsigned>(c);
  }
  for (const char32_t c : lacking) {
    EXPECT_FALSE(AnsiCanHold(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_NE(EncodeAnsi(CharacterText(c)).find('?'), std::string::npos) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace

// LC_ALL=C: code page 1252, and the C.UTF-8 casing rules rather than ASCII only.
TEST(LocaleC, CodePage1252) {
  EXPECT_EQ(AnsiCodePage(), 1252u);
  EXPECT_TRUE(AnsiKeepsAscii());
  EXPECT_EQ(DecodeAnsi("caf\xE9 \x80 \x9F"), u"caf\u00E9 \u20AC \u0178");
  EXPECT_EQ(EncodeAnsi(u"caf\u00E9 \u20AC \u65E5"), "caf\xE9 \x80 ?");
}

// The five bytes code page 1252 leaves undefined stand for the C1 controls
// of the same number, so a file in another code page read as 1252 comes
// back byte for byte.
TEST(LocaleC, UndefinedBytesRoundTrip) {
  ExpectSinglesRoundTrip("\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(EveryByte())), EveryByte());
}

// No best-fit look-alike counts as held: U+0100 is not "A".
TEST(LocaleC, CharactersCodePage1252Holds) {
  ExpectHeldAndLacking(U"a?\u00E9\u20AC\u0178\u0081",
                       U"\u6F22\u0100\u3042\uD55C\U00020BB7\U0001F600");
}

TEST(LocaleC, UpperCaseStillMapsBeyondAscii) {
  EXPECT_EQ(UpperText(u"abc\uFF41\uFF42\u03B1\u03B2\u00E9i"), u"ABC\uFF21\uFF22\u0391\u0392\u00C9I");
  EXPECT_FALSE(TextToBool(u"\uFF54\uFF52\uFF55\uFF45"));
  EXPECT_TRUE(TextToBool(u"tRuE"));
}

TEST(LocaleC, PointSeparator) { EXPECT_EQ(FloatToText(-1.5e-7), u"-1.5E-7"); }

namespace {

// A locale whose decimal separator is a comma: numbers are still written
// with the point, the only one TextToFloat reads, while upper-casing still
// follows the locale.
void ExpectPointInCommaLocale() {
  EXPECT_EQ(FloatToText(1.5), u"1.5");
  EXPECT_EQ(FloatToText(-0.0001), u"-0.0001");
  EXPECT_EQ(FloatToText(1.25e-7), u"1.25E-7");
  EXPECT_EQ(FloatToText(123456.789), u"123456.789");
  EXPECT_EQ(FloatToText(3.0), u"3");
  std::u16string out = u"ci ";
  AppendFloat(out, 2.5);
  EXPECT_EQ(out, u"ci 2.5");
  EXPECT_EQ(TextToFloat(FloatToText(0.5)), 0.5);
  EXPECT_EQ(TextToFloat(u"1,5"), 0.0);
  EXPECT_EQ(IntToText(-1234567), u"-1234567");
  EXPECT_EQ(UpperText(u"stra\u00DFe \u00E4\u00F6\u00FC \u00E9\u00E8"), u"STRA\u00DFE \u00C4\u00D6\u00DC \u00C9\u00C8");
  EXPECT_EQ(ProcessFormat(1.5), "1.50");
  EXPECT_EQ(AnsiCodePage(), 1252u);
  EXPECT_TRUE(AnsiKeepsAscii());
}

}  // namespace

TEST(LocaleDe, PointNotComma) { ExpectPointInCommaLocale(); }

TEST(LocaleFr, PointNotComma) { ExpectPointInCommaLocale(); }

// tr_TR: the dotted capital I.
TEST(LocaleTr, DottedCapitalI) {
  EXPECT_EQ(UpperText(u"i"), u"\u0130");
  EXPECT_EQ(UpperText(u"\u0131"), u"I");  // dotless i
  EXPECT_EQ(UpperText(u"istanbul"), u"\u0130STANBUL");
  EXPECT_TRUE(TextToBool(u"on"));
  EXPECT_EQ(AnsiCodePage(), 1254u);
  EXPECT_TRUE(AnsiKeepsAscii());
  EXPECT_EQ(ProcessFormat(0.25), "0.25");
}

TEST(LocaleTr, UndefinedBytesRoundTrip) {
  ExpectSinglesRoundTrip("\x81\x8D\x8E\x8F\x90\x9D\x9E", u"\u0081\u008D\u008E\u008F\u0090\u009D\u009E");
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(EveryByte())), EveryByte());
}

// he_IL, code page 1255: C1 controls and private-use characters for the
// undefined bytes, and only characters the code page holds as one byte.
TEST(LocaleHe, CodePage1255) {
  EXPECT_EQ(AnsiCodePage(), 1255u);
  EXPECT_TRUE(AnsiKeepsAscii());
  ExpectSinglesRoundTrip("\x81\x9F\xCA\xD9\xDF\xFB\xFC\xFF",
                         u"\u0081\u009F\u05BA\uF88D\uF893\uF894\uF895\uF896");
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(EveryByte())), EveryByte());
  EXPECT_EQ(EncodeAnsi(u"\uFB2A\uFB4B"), "??");  // precomposed: not one byte of the code page
}

// ja_JP: code page 932 both ways, through a file too.
TEST(LocaleJa, CodePage932) {
  EXPECT_EQ(AnsiCodePage(), 932u);
  EXPECT_TRUE(AnsiKeepsAscii());
  const std::u16string text = u"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8\u3001\uFF76\uFF85 A\uFF5E\u2460";
  const std::string bytes = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x41\xB6\xC5 A\x81\x60\x87\x40";
  EXPECT_EQ(EncodeAnsi(text), bytes);
  EXPECT_EQ(DecodeAnsi(bytes), text);
  EXPECT_EQ(EncodeAnsi(u"\u00E9\uAC00x"), "??x");  // not in the code page
  EXPECT_EQ(DecodeAnsi("a\\b~"), u"a\\b~");        // single bytes stay ASCII
  EXPECT_EQ(UpperText(u"\uFF41\u3042a"), u"\uFF21\u3042A");
}

// U+00E9 and U+00A5 only have look-alikes in code page 932.
TEST(LocaleJa, CharactersCodePage932Holds) {
  ExpectHeldAndLacking(U"a\u6F22\u3042\uFF71\uFF5E\u2460\u30FC",
                       U"\u00E9\u00A5\uD55C\U00020BB7\U0001F600");
}

// The single bytes that are neither characters nor lead bytes, and the
// characters iconv maps only one way, as Windows has them.
TEST(LocaleJa, CodePage932AsWindowsHasIt) {
  ExpectSinglesRoundTrip("\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
  EXPECT_EQ(EncodeAnsi(u"\u00A5\u203E\u2014\u00A6"), "????");
  EXPECT_EQ(EncodeAnsi(u"\\~\u2015\uFF5E\uFFE0\uFFE2"), "\\~\x81\x5C\x81\x60\x81\x91\x81\xCA");
}

// The JIS forms that a Japanese input method types are held, so OK does
// not refuse them, and written as the bytes of code page 932's own forms,
// within a text too; those bytes read back as the code page's forms. Their
// look-alikes (¥ ‾ — ¦) stay refused.
TEST(LocaleJa, JisFormsWrittenAsCodePage932Forms) {
  const std::u16string forms = u"\u301C\u2016\u2212\u00A2\u00A3\u00AC";
  for (const char16_t u : forms) EXPECT_TRUE(AnsiCanHold(u)) << std::hex << static_cast<unsigned>(u);
  EXPECT_EQ(EncodeAnsi(forms), "\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA");
  EXPECT_EQ(EncodeAnsi(u"a\u301C" u"b\u65E5\u00AC\u00A5"), "a\x81\x60" "b\x93\xFA\x81\xCA?");
  EXPECT_EQ(DecodeAnsi(EncodeAnsi(forms)), u"\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2");
  for (const char16_t u : u"\u00A5\u203E\u2014\u00A6") {
    if (u == 0) continue;
    EXPECT_FALSE(AnsiCanHold(u)) << std::hex << static_cast<unsigned>(u);
  }
}

namespace {

using namespace std::string_literals;

// Byte sequences that code page 932 does not map, as Windows decodes them
// (taken from the Windows build under Wine 8, which runs this same table):
// a lead byte takes the byte after it whatever it is, but a NUL; what the
// code page lacks is one U+30FB; the single bytes that are neither
// characters nor lead bytes have characters of their own.
const struct {
  const char* name;
  std::string bytes;
  std::u16string chars;
} kUndecodable[] = {
    {"lead byte at the end", "\x93\xFA\x81", u"\u65E5\u30FB"},
    {"second lead byte at the end", "\xE0", u"\u30FB"},
    {"lead byte before a space", "\x81 A", u"\u30FB" u"A"},
    {"lead byte before a digit", "\x81" "0A", u"\u30FB" u"A"},
    {"lead byte before a tab", "\x81\tA", u"\u30FB" u"A"},
    {"lead byte before CR LF", "\x81\r\n", u"\u30FB\n"},
    {"lead byte before a NUL", "\x81\0A"s, u"\u30FB\0A"s},
    {"lead byte before 0x7F", "\xE0\x7F" "A", u"\u30FB" u"A"},
    {"lead byte before 0xFD", "\x81\xFD" "A", u"\u30FB" u"A"},
    {"lead byte before a half-width kana", "\x81\xB1" "A", u"\u30FB" u"A"},
    {"lead byte before an unmapped pair", "\x81\x7F\x85\x40", u"\u30FB\u30FB"},
    {"unmapped pair", "\x85\x40" "A", u"\u30FB" u"A"},
    {"unmapped pair, second lead range", "\xEF\x40\xFC\xFC", u"\u30FB\u30FB"},
    {"lead byte before a lead byte", "\x81\x81\x40", u"\uFF1D@"},
    {"0x80, 0xA0, 0xFD to 0xFF", "\x80\xA0\xFD\xFE\xFF", u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
    {"user-defined area", "\xF0\x40\xF9\xFC", u"\uE000\uE757"},
    {"the default character itself", "\x81\x45", u"\u30FB"},
};

// FNV-1a over the decoding of every two-byte sequence that starts with
// lead (a lead byte's pairs; other bytes followed by each byte).
std::uint32_t RowDigest(unsigned lead) {
  std::uint32_t h = 2166136261u;
  const auto add = [&h](unsigned v) { h = (h ^ v) * 16777619u; };
  for (unsigned trail = 0; trail < 256; ++trail) {
    const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::u16string chars = DecodeAnsi(bytes);
    add(static_cast<unsigned>(chars.size()));
    for (const char16_t c : chars) add(c);
  }
  return h;
}

}  // namespace

// The same characters from both builds, so the same bytes out: the Windows
// build runs this table under Wine through MultiByteToWideChar, the Linux
// build through its own tables.
TEST(LocaleJa, UndecodableBytesAsWindowsDecodesThem) {
  for (const auto& r : kUndecodable) EXPECT_EQ(DecodeAnsi(r.bytes), r.chars) << r.name;
  EXPECT_EQ(EncodeAnsi(DecodeAnsi("\x85\x40\x81")), "\x81\x45\x81\x45");
}

// Every two-byte sequence, digested: the number is what the Windows build
// gives under Wine 8. When it differs, each build prints its rows' digests;
// the rows that differ between the two name the first bytes to look at.
TEST(LocaleJa, EveryPairAsWindowsDecodesIt) {
  std::uint32_t all = 2166136261u;
  std::string rows;
  for (unsigned lead = 0; lead < 256; ++lead) {
    const std::uint32_t row = RowDigest(lead);
    all = (all ^ row) * 16777619u;
    char line[32];
    std::snprintf(line, sizeof line, "%02X %08X\n", lead, static_cast<unsigned>(row));
    rows += line;
  }
  EXPECT_EQ(all, 3598567293u) << rows;
}

TEST(LocaleJa, FileRoundTrip) {
  const ScratchDir dir;
  const fs::path p = dir.Path("ja.txt");
  const std::vector<std::u16string> lines = {u"hd", u"ch 0 0 1 0 \"\u6587\u5B57\u7F6E\u63DB", u"\uFF8C\uFF9F"};
  ASSERT_TRUE(SaveTextLines(p.u16string(), lines, false));
  EXPECT_EQ(ReadBytes(p), "hd\r\nch 0 0 1 0 \"\x95\xB6\x8E\x9A\x92\x75\x8A\xB7\r\n\xCC\xDF\r\n");
  const LoadedText loaded = LoadTextFile(p.u16string());
  ASSERT_EQ(loaded.status, LoadStatus::Ok);
  EXPECT_EQ(loaded.encoding, TextEncoding::Ansi);
  std::vector<std::u16string> back;
  for (auto l : SplitLines(loaded.text)) back.emplace_back(l);
  EXPECT_EQ(back, lines);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "MyFunc.h"
#include "Platform.h"
#include "PlatformDetail.h"
#include "ResourceLimit.h"
#include "ScratchDir.h"

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <signal.h>
#include <sys/resource.h>

#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::platform;
using namespace q418::test;
namespace fs = std::filesystem;

namespace {

const std::u16string kLone(1, char16_t(0xD800));
const std::u16string kFffd(1, char16_t(0xFFFD));

// A fresh folder for one test. Its name holds Japanese characters so every
// file call also proves it handles non-ASCII paths.
class TempFolder : public ::testing::Test {
 protected:
  ScratchDir dir{u"\u30C6\u30B9\u30C8"};
};

}  // namespace

TEST(Utf8, Decode) {
  struct Case {
    std::string_view bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9\xE6\x97\xA5", u"\u00E9\u65E5"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\x80", kFffd},
      {"\xC0\xAF", kFffd + kFffd},                         // overlong: no valid lead
      {"\xE0\x80\x80", kFffd + kFffd + kFffd},             // overlong three-byte form
      {"\xE6\x97", kFffd},                                 // cut short: one replacement
      {"\xE6\x97" "A", kFffd + u"A"},                      // the next character survives
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},             // encoded surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xF5\x80", kFffd + kFffd},
      {"\xFF" "a\xFE", kFffd + u"a" + kFffd},
      {std::string_view("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.text) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(Utf8, Encode) {
  EXPECT_EQ(ToUtf8(u"a\u00E9\u65E5\U0001F600"), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(ToUtf8(kLone + u"x"), "\xEF\xBF\xBDx");                       // lone high surrogate
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");  // lone low surrogate
  EXPECT_EQ(ToUtf8(u"\uFFFF\u0800\u07FF"), "\xEF\xBF\xBF\xE0\xA0\x80\xDF\xBF");
}

// File names: each byte that is not part of valid UTF-8 survives as its own
// escape, so any name comes back as the same bytes.
TEST(PathBytes, RoundTrip) {
  struct Case {
    std::string_view bytes;
    std::u16string path;
  };
  const Case cases[] = {
      {"", u""},
      {"/tmp/a b.txt", u"/tmp/a b.txt"},
      {"\xE6\x97\xA5\xE6\x9C\xAC/\xE5\x9B\xB3.txt", u"\u65E5\u672C/\u56F3.txt"},  // valid UTF-8 as it is
      {"\xF0\x9F\x92\x80", u"\U0001F480"},  // a pair whose low half looks like an escape
      {"\xFF", u"\xDCFF"},  // each escape is 0xDC00 + the byte
      {"\x80", u"\xDC80"},
      {"a\xE6\x97", u"a\xDCE6\xDC97"},  // cut short: both bytes
      {"\xE6\x97/b", u"\xDCE6\xDC97/b"},
      {"\xC0\xAF", u"\xDCC0\xDCAF"},
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate stays three bytes
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"d\xFF\x80\xE6\x97\xA5\xE6\x9C/x", u"d\xDCFF\xDC80\u65E5\xDCE6\xDC9C/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(PathFromBytes(c.bytes), c.path);
    EXPECT_EQ(PathToBytes(c.path), c.bytes);
  }
  // Pieces join as their bytes do (a folder and a name converted apart).
  EXPECT_EQ(PathToBytes(PathFromBytes("a\xE6") + PathFromBytes("\x97\xA5")), "a\xE6\x97\xA5");
  // A surrogate that is no byte escape is written as U+FFFD, as ToUtf8 does,
  // and as text an escape means nothing.
  EXPECT_EQ(PathToBytes(std::u16string(1, char16_t(0xDC7F)) + kLone), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(u"\xDCFF"), "\xEF\xBF\xBD");
}

TEST(TempFileName, MadeAndRecognised) {
  EXPECT_EQ(detail::TempFileSuffix(12345, 0), u".12345.q418tmp");
  EXPECT_EQ(detail::TempFileSuffix(12345, 2), u".12345-2.q418tmp");
  const std::u16string target = u"DAZ_TEMP.TXT";
  for (std::uint32_t pid : {1u, 12345u, 4294967295u}) {
    for (unsigned attempt : {0u, 1u, detail::kTempNameAttempts - 1}) {
      EXPECT_EQ(detail::TempFileOwner(target + detail::TempFileSuffix(pid, attempt), target), pid) << pid;
    }
  }
  struct Case {
    std::u16string_view name, target;
  };
  const Case others[] = {
      {u"DAZ_TEMP.TXT", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123.tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123.q418tmp.bak", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123.Q418TMP", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT123.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT..q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.0.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.0123.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.+123.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.12a.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.4294967296.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123-.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123-0.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123-1-2.q418tmp", u"DAZ_TEMP.TXT"},
      {u"xDAZ_TEMP.TXT.123.q418tmp", u"DAZ_TEMP.TXT"},
      {u"DAZ_TEMP.TXT.123.q418tmp", u"DAZ_TEMP"},  // another target's, not this one's
      {u"a.12-3.q418tmp", u"a.12"},
      {u"a.12.7.q418tmp", u"a"},
      {u".123.q418tmp", u""},
  };
  for (const auto& c : others) {
    EXPECT_EQ(detail::TempFileOwner(c.name, c.target), 0u) << ToUtf8(c.name) << " for " << ToUtf8(c.target);
  }
}

// A target whose name leaves no room for the suffix beside it gets a shorter
// stem, cut after whole characters, that the clean-up finds again.
TEST(TempFileName, StemLeavesRoomForTheSuffix) {
  const std::u16string kanji80(80, u'\u6F22');  // 240 bytes in UTF-8
  const std::u16string astral = u"\U00020BB7";  // two units, four bytes
  const std::u16string longest = detail::TempFileSuffix(0xFFFFFFFFu, detail::kTempNameAttempts - 1);
  struct Case {
    const char* what;
    std::u16string name;
    bool utf8;
    std::u16string stem;
  };
  const Case cases[] = {
      {"short name", u"DAZ_TEMP.TXT", true, u"DAZ_TEMP.TXT"},
      {"80 kanji in UTF-8", kanji80, true, std::u16string(77, u'\u6F22') + u"~"},
      {"80 kanji in UTF-16 units", kanji80, false, kanji80},
      {"exactly fits", std::u16string(255 - longest.size(), u'a'), true, std::u16string(255 - longest.size(), u'a')},
      {"one too many", std::u16string(256 - longest.size(), u'a'), true, std::u16string(254 - longest.size(), u'a') + u"~"},
      {"a pair is never split", std::u16string(230, u'a') + astral + u"b", true, std::u16string(230, u'a') + u"~"},
      {"a byte escape is one byte", std::u16string(233, char16_t(0xDC80)) + u"x", true,
       std::u16string(232, char16_t(0xDC80)) + u"~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string stem = detail::TempFileStem(c.name, 255, c.utf8);
    EXPECT_EQ(stem, c.stem);
    const std::size_t length = c.utf8 ? PathToBytes(stem + longest).size() : (stem + longest).size();
    EXPECT_LE(length, 255u);
    EXPECT_EQ(detail::TempFileOwner(stem + detail::TempFileSuffix(4321, 3), stem), 4321u);
  }
}

TEST(SplitLines, Breaks) {
  using V = std::vector<std::u16string_view>;
  EXPECT_EQ(SplitLines(u""), V{});
  EXPECT_EQ(SplitLines(u"a"), V{u"a"});
  EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"), (V{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitLines(u"a\n"), V{u"a"});
  EXPECT_EQ(SplitLines(u"a\n\n"), (V{u"a", u""}));
  EXPECT_EQ(SplitLines(u"\r\n"), V{u""});
  EXPECT_EQ(SplitLines(u"\n\r"), (V{u"", u""}));  // LF then a lone CR
  EXPECT_EQ(SplitLines(u"a\r\r\nb"), (V{u"a", u"", u"b"}));
}

// Loading: the whole-file load and the line reader see the same lines.
TEST_F(TempFolder, LoadDecodesAndSplits) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"empty", "", TextEncoding::Ansi, {}},
      {"mark only", "\xEF\xBB\xBF", TextEncoding::Utf8, {}},
      {"ascii", "hd\r\nch 1 2\r\n", TextEncoding::Ansi, {u"hd", u"ch 1 2"}},
      {"all breaks", "a\r\nb\rc\nd", TextEncoding::Ansi, {u"a", u"b", u"c", u"d"}},
      {"empty lines", "\r\n\r\nx\n\n", TextEncoding::Ansi, {u"", u"", u"x", u""}},
      {"utf8", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\r\n\xF0\x9F\x98\x80", TextEncoding::Utf8,
       {u"\u65E5\u672C", u"\U0001F600"}},
      {"utf8 invalid", "\xEF\xBB\xBF" "a\xE6\x97\r\n\xFF", TextEncoding::Utf8, {u"a" + kFffd, kFffd}},
      {"nul ends", std::string("ab\0cd\r\nef", 9), TextEncoding::Ansi, {u"ab"}},
      {"utf8 nul", std::string("\xEF\xBB\xBFx\r\n\0y", 7), TextEncoding::Utf8, {u"x"}},
      {"utf16le", std::string("\xFF\xFE" "a\0\r\0\n\0\xE5\x65\x3D\xD8\x00\xDE", 14), TextEncoding::Utf16LE,
       {u"a", u"\u65E5\U0001F600"}},
      {"utf16be", std::string("\xFE\xFF\0a\0\r\0b\x65\xE5", 10), TextEncoding::Utf16BE, {u"a", u"b\u65E5"}},
      {"utf16 odd byte", std::string("\xFF\xFE" "a\0b", 5), TextEncoding::Utf16LE, {u"a" + kFffd}},
      {"utf16 lone surrogate", std::string("\xFF\xFE\x00\xD8x\0", 6), TextEncoding::Utf16LE, {kLone + u"x"}},
      {"utf16 nul", std::string("\xFF\xFEx\0\0\0y\0", 8), TextEncoding::Utf16LE, {u"x"}},
      {"utf16 cr lf split", std::string("\xFF\xFEx\0\r\0\n\0\n\0y\0", 12), TextEncoding::Utf16LE,
       {u"x", u"", u"y"}},
  };
  const fs::path p = dir.Path(u"in.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(p, c.bytes);
    const LoadedText loaded = LoadTextFile(PathText(p));
    ASSERT_EQ(loaded.status, LoadStatus::Ok);
    EXPECT_EQ(loaded.encoding, c.encoding);
    std::vector<std::u16string> whole;
    for (auto line : SplitLines(loaded.text)) whole.emplace_back(line);
    EXPECT_EQ(whole, c.lines);

    TextLineReader reader;
    ASSERT_EQ(reader.Open(PathText(p)), LoadStatus::Ok);
    EXPECT_EQ(reader.Encoding(), c.encoding);
    std::vector<std::u16string> byLine;
    std::u16string line = u"left over";
    while (reader.NextLine(line)) byLine.push_back(line);
    EXPECT_EQ(byLine, c.lines);
    EXPECT_FALSE(reader.NextLine(line));
  }
}

// A file a person wrote: UTF-8 unless the mark says otherwise, NULs kept,
// and the first invalid UTF-8 sequence located in the decoded text.
TEST_F(TempFolder, LoadUtf8TextFile) {
  const auto npos = std::u16string::npos;
  const struct {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::u16string text;
    std::size_t badTextAt;
  } cases[] = {
      {"empty", "", TextEncoding::Utf8, u"", npos},
      {"no mark is utf8", "a\t\xE6\x97\xA5\r\n", TextEncoding::Utf8, u"a\t\u65E5\r\n", npos},
      {"mark dropped", "\xEF\xBB\xBF\xE6\x97\xA5", TextEncoding::Utf8, u"\u65E5", npos},
      {"literal U+FFFD is valid", "\xEF\xBF\xBDx", TextEncoding::Utf8, kFffd + u"x", npos},
      {"four-byte form", "\xF0\x9F\x98\x80z", TextEncoding::Utf8, u"\U0001F600z", npos},
      {"nul kept", std::string("a\0b\nc", 5), TextEncoding::Utf8, std::u16string(u"a\0b\nc", 5), npos},
      // Code page 932 bytes for two kanji: not UTF-8.
      {"ansi bytes", "ab\x93\xFA\x96{", TextEncoding::Utf8, u"ab" + kFffd + kFffd + kFffd + u"{", 2},
      {"cut sequence at the end", "\xEF\xBB\xBFx\n\xE6\x97", TextEncoding::Utf8, u"x\n" + kFffd, 2},
      {"surrogate form", "\xED\xA0\x80", TextEncoding::Utf8, kFffd + kFffd + kFffd, 0},
      {"overlong form", "\xE6\x97\xA5\xC0\xAF", TextEncoding::Utf8, u"\u65E5" + kFffd + kFffd, 1},
      {"utf16le", std::string("\xFF\xFE" "a\0\t\0\0\0", 8), TextEncoding::Utf16LE,
       std::u16string(u"a\t\0", 3), npos},
      {"utf16be", std::string("\xFE\xFF\x65\xE5\0\n", 6), TextEncoding::Utf16BE, u"\u65E5\n", npos},
      {"utf16 pair", std::string("\xFF\xFE\x42\xD8\xB7\xDF", 6), TextEncoding::Utf16LE, u"\U00020BB7", npos},
      {"utf16 lone high", std::string("\xFF\xFE" "a\0\x42\xD8" "b\0", 8), TextEncoding::Utf16LE, u"a\xD842" u"b", 1},
      {"utf16 lone low at the end", std::string("\xFE\xFF\0a\xDF\xB7", 6), TextEncoding::Utf16BE, u"a\xDFB7", 1},
  };
  const fs::path p = dir.Path(u"pairs.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(p, c.bytes);
    const LoadedText loaded = LoadUtf8TextFile(PathText(p));
    ASSERT_EQ(loaded.status, LoadStatus::Ok);
    EXPECT_EQ(loaded.encoding, c.encoding);
    EXPECT_EQ(loaded.text, c.text);
    EXPECT_EQ(loaded.badTextAt, c.badTextAt);
  }
  EXPECT_EQ(LoadUtf8TextFile(PathText(dir.Path(u"none.txt"))).status, LoadStatus::Missing);
}

// True when the first NUL of the text (a zero byte, or a zero UTF-16 unit)
// stands at its start or has any non-zero byte after it.
// The reason the reader gives for a text that a NUL cuts short, or
// nullptr when none does.
static const char* CutShortByNul(const std::string& bytes, TextEncoding encoding) {
  const bool utf16 = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
  const std::size_t mark = encoding == TextEncoding::Utf8 ? 3 : utf16 ? 2 : 0;
  const std::size_t unit = utf16 ? 2 : 1;
  for (std::size_t k = mark; k + unit <= bytes.size(); k += unit) {
    if (bytes[k] != 0 || bytes[k + unit - 1] != 0) continue;
    if (k == mark) return kNulAtStart;
    return bytes.find_first_not_of('\0', k) != std::string::npos ? kNulInText : nullptr;
  }
  return nullptr;
}

// Read in pieces of any size, the lines are those of the whole text: a CR
// LF, a UTF-16 unit or a character split between two pieces, a NUL in a
// later piece and lines longer than a piece all come out the same.
TEST_F(TempFolder, LineReaderPiecesGiveTheWholeTextsLines) {
  const std::string marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  const std::string pieces[] = {"a", "12.5 ", "\r", "\n", "\r\n", std::string(1, '\0'), "\xE5\x9B\xB3",
                                "\xE3\x81", "\x82\xA0", "\xFF", std::string(70, 'x')};
  std::uint32_t seed = 418;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const fs::path p = dir.Path(u"pieces.txt");
  for (int round = 0; round < 400; ++round) {
    std::string bytes = marks[round % 4];
    const std::uint32_t count = next(40);
    for (std::uint32_t k = 0; k < count; ++k) {
      std::string piece = pieces[next(std::size(pieces))];
      if (piece[0] == '\0' && next(4) != 0) piece = "b";  // a NUL now and then
      bytes += piece;
    }
    if (next(3) == 0) bytes += "z";  // odd lengths for UTF-16
    WriteBytes(p, bytes);
    std::vector<std::u16string> whole;
    const LoadedText loaded = LoadTextFile(PathText(p));
    for (auto line : SplitLines(loaded.text)) whole.emplace_back(line);
    // The line reader refuses a text that a NUL cuts short: one at the
    // start, or one with anything but NULs after it.
    const char* const cutShort = CutShortByNul(bytes, loaded.encoding);
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 8u, 64u, 1u << 20}) {
      TextLineReader reader(chunk);
      ASSERT_EQ(reader.Open(PathText(p)), LoadStatus::Ok);
      EXPECT_EQ(reader.Encoding(), loaded.encoding);
      std::vector<std::u16string> byLine;
      std::u16string line;
      while (reader.NextLine(line)) {
        byLine.push_back(line);
        ASSERT_LE(reader.BytesDone(), bytes.size());
      }
      ASSERT_EQ(reader.Failed(), cutShort != nullptr) << "round " << round << ", pieces of " << chunk;
      if (cutShort) {
        EXPECT_EQ(reader.Error(), cutShort);
        continue;
      }
      ASSERT_EQ(byLine, whole) << "round " << round << ", pieces of " << chunk;
    }
  }
}

// With a bound, a line longer than it gives only its first bytes (whole
// code units) and the lines after it are read as without one, whatever the
// pieces the file is read in: breaks split across them, a CR LF right
// after the bound, a long last line without a break, a NUL in the part
// read past (the text ends there, and the read fails as it would anyway).
TEST_F(TempFolder, LineReaderWithABoundGivesTheStartOfLongLines) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;
    bool failed;
  } rows[] = {
      {"short lines", "ab\r\ncd\n", {u"ab", u"cd"}, false},
      {"long line first", "abcdefghij\r\nxy\r\nz", {u"abcd", u"xy", u"z"}, false},
      {"exactly the bound", "abcd\r\nabcde\r\n", {u"abcd", u"abcd"}, false},
      {"CR LF after the bound", "abcdefgh\r\n\r\nq", {u"abcd", u"", u"q"}, false},
      {"lone CRs", "abcdefgh\rxyzuvw\rq\r", {u"abcd", u"xyzu", u"q"}, false},
      {"long last line", "a\nbcdefghijklmnop", {u"a", u"bcde"}, false},
      {"UTF-8 bound inside a character", "\xEF\xBB\xBF" "\xE6\xA4\x9C\xE7\xB4\xA2\xE6\x96\x87\n.\n",
       {u"\u691C\uFFFD", u"."}, false},
      {"UTF-16 LE", "\xFF\xFE" "a\0b\0c\0d\0e\0\r\0\n\0x\0"s, {u"ab", u"x"}, false},
      {"UTF-16 BE, odd end", "\xFE\xFF" "\0a\0b\0c\0d\0e\0\nx"s, {u"ab", u"\uFFFD"}, false},
      {"NUL in the part read past", "ab\nabcdefgh\0ijk\nx\n"s, {u"ab", u"abcd"}, true},
  };
  const fs::path p = dir.Path(u"bounded.txt");
  for (const auto& r : rows) {
    WriteBytes(p, r.bytes);
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 64u, 1u << 20}) {
      SCOPED_TRACE(std::string(r.name) + ", pieces of " + std::to_string(chunk));
      TextLineReader reader(chunk);
      ASSERT_EQ(reader.Open(PathText(p)), LoadStatus::Ok);
      std::vector<std::u16string> lines;
      std::u16string line;
      while (reader.NextLine(line, 4)) lines.push_back(line);
      EXPECT_EQ(lines, r.lines);
      EXPECT_EQ(reader.Failed(), r.failed);
    }
  }
}

// The size at opening only sizes the first buffer: what the file grew to
// afterwards is read as well, a line longer than that buffer included.
TEST_F(TempFolder, LineReaderReadsWhatTheFileGrewTo) {
  const fs::path p = dir.Path(u"grows.txt");
  WriteBytes(p, "a\r\n");
  TextLineReader reader;
  ASSERT_EQ(reader.Open(PathText(p)), LoadStatus::Ok);
  {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << std::string(100, 'x') << "\r\nb\r\n";
  }
  std::vector<std::u16string> byLine;
  std::u16string line;
  while (reader.NextLine(line)) byLine.push_back(line);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(byLine, (std::vector<std::u16string>{u"a", std::u16string(100, u'x'), u"b"}));
}

// Handed out as pieces of whole lines and decoded piece by piece, the text
// gives NextLine's lines with NextLine's progress after each, and fails as
// NextLine fails: whatever the piece and read sizes, with CR LF, UTF-16
// units and characters across them, NULs and lines longer than a piece.
TEST_F(TempFolder, PiecesOfWholeLinesGiveTheLinesOfNextLine) {
  const std::string marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  const std::string parts[] = {"a", "7 ", "\r", "\n", "\r\n", "\r\r", std::string(1, '\0'), std::string(2, '\0'),
                               "\xE5\x9B\xB3", "\xE3\x81", "\x93\x5C", "\xFF", std::string(40, 'x')};
  std::uint32_t seed = 932;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  struct Line {
    std::u16string text;
    std::size_t done;  // BytesDone after it
    bool operator==(const Line&) const = default;
  };
  const fs::path p = dir.Path(u"pieces.txt");
  for (int round = 0; round < 300; ++round) {
    std::string bytes = marks[round % 4];
    for (std::uint32_t k = next(30); k > 0; --k) {
      std::string part = parts[next(std::size(parts))];
      if (part[0] == '\0' && next(4) != 0) part = "b";
      bytes += part;
    }
    if (next(4) == 0) bytes += std::string(next(5), '\0');  // padding, or a cut
    WriteBytes(p, bytes);
    TextLineReader byLine(next(2) == 0 ? 3 : 1u << 20);
    ASSERT_EQ(byLine.Open(PathText(p)), LoadStatus::Ok);
    std::vector<Line> want;
    std::u16string text;
    while (byLine.NextLine(text)) want.push_back({text, byLine.BytesDone()});
    for (std::size_t chunk : {1u, 2u, 5u, 64u, 1u << 20}) {
      for (std::size_t most : {0u, 1u, 2u, 3u, 7u, 50u, 1u << 20}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", reads of " << chunk << ", pieces of " << most);
        TextLineReader reader(chunk);
        ASSERT_EQ(reader.Open(PathText(p)), LoadStatus::Ok);
        std::vector<Line> got;
        std::string piece;
        std::uint64_t offset = 0, expectedOffset = marks[round % 4].size();
        while (reader.NextPiece(piece, offset, most)) {
          ASSERT_FALSE(piece.empty());
          ASSERT_EQ(offset, expectedOffset);
          expectedOffset += piece.size();
          std::size_t pos = 0, lines = 0;
          std::u16string line;
          while (AppendPieceLine(piece, reader.Encoding(), pos, line)) {
            got.push_back({line, static_cast<std::size_t>(offset + pos)});
            line.clear();
            ++lines;
          }
          // Only a line longer than a piece makes a longer one.
          if (lines > 1) {
            ASSERT_LE(piece.size(), std::max<std::size_t>(most, 2));
          }
        }
        ASSERT_EQ(got, want);
        EXPECT_EQ(reader.Failed(), byLine.Failed());
        EXPECT_EQ(reader.Error(), byLine.Error());
      }
    }
  }
}

TEST_F(TempFolder, LoadStatus) {
  EXPECT_EQ(LoadTextFile(PathText(dir.Path(u"none.txt"))).status, LoadStatus::Missing);
  EXPECT_EQ(LoadTextFile(PathText(dir.Path(u"none") / "deeper.txt")).status, LoadStatus::Missing);
  EXPECT_EQ(LoadTextFile(PathText(dir.path())).status, LoadStatus::Missing);  // a folder
  EXPECT_EQ(LoadTextFile(u"").status, LoadStatus::Missing);
  TextLineReader reader;
  std::u16string line;
  EXPECT_EQ(reader.Open(PathText(dir.Path(u"none.txt"))), LoadStatus::Missing);
  EXPECT_FALSE(reader.NextLine(line));
}

#ifdef _WIN32
TEST(HeldFileRetryWait, GrowingWaitsOfAboutTwoSeconds) {
  unsigned total = 0;
  unsigned previous = 0;
  unsigned retries = 0;
  for (; detail::HeldFileRetryWait(retries) != 0; ++retries) {
    ASSERT_LT(retries, 100u) << "the waits never end";
    EXPECT_GT(detail::HeldFileRetryWait(retries), previous) << "retry " << retries;
    previous = detail::HeldFileRetryWait(retries);
    total += previous;
  }
  EXPECT_GE(retries, 1u);
  EXPECT_GE(total, 1000u);
  EXPECT_LE(total, 5000u);
}

// Another program holds the file (share is what it lets others do) and lets
// go after releaseMs, or never (-1). Reading and replacing wait for it
// about two seconds, then fail; a failure of another kind fails at once.
TEST_F(TempFolder, FilesHeldByAnotherAreWaitedFor) {
  enum class Op { Read, Replace };
  struct Case {
    const char* what;
    Op op;
    DWORD share;
    int releaseMs;
    bool succeeds;
  };
  const Case cases[] = {
      {"read, released soon", Op::Read, 0, 300, true},
      {"read, held throughout", Op::Read, 0, -1, false},
      {"replace, released soon", Op::Replace, FILE_SHARE_READ, 300, true},
      {"replace, held throughout", Op::Replace, FILE_SHARE_READ, -1, false},
  };
  const fs::path p = dir.Path(u"held.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(p, "old");
    HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::thread release;
    if (c.releaseMs >= 0) {
      release = std::thread([h, ms = c.releaseMs] {
        Sleep(static_cast<DWORD>(ms));
        CloseHandle(h);
      });
    }
    const ULONGLONG start = GetTickCount64();
    bool ok = false;
    std::string error;
    if (c.op == Op::Read) {
      const LoadedText loaded = LoadTextFile(PathText(p));
      ok = loaded.status == LoadStatus::Ok && loaded.text == u"old";
      if (!ok) {
        EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
      }
      error = loaded.error;
    } else {
      ok = WriteFileAtomic(PathText(p), "new", &error);
    }
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (release.joinable()) {
      release.join();
    } else {
      CloseHandle(h);
    }
    EXPECT_EQ(ok, c.succeeds) << error;
    if (!c.succeeds) {
      EXPECT_FALSE(error.empty());
      EXPECT_GE(elapsed, 1500u) << "gave up without waiting";
    }
    EXPECT_EQ(ReadBytes(p), ok && c.op == Op::Replace ? "new" : "old");
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"held.txt"});
  }
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(WriteFileAtomic(PathText(dir.Path(u"no folder") / "x.txt"), "x"));
  EXPECT_LT(GetTickCount64() - start, 1000u) << "waited for a file nobody holds";
}

TEST(ExtendedLengthPath, LongAbsolutePathsOnly) {
  const std::u16string name(MAX_PATH, u'n');  // one name past MAX_PATH
  const std::u16string shortName(200, u's');
  struct Case {
    const char* what;
    std::u16string path;
    std::u16string expected;
  };
  const Case cases[] = {
      {"short stays", u"C:\\" + shortName + u"\\x.txt", u"C:\\" + shortName + u"\\x.txt"},
      {"259 units stay", u"C:\\" + std::u16string(256, u'a'), u"C:\\" + std::u16string(256, u'a')},
      {"260 units are prefixed", u"C:\\" + std::u16string(257, u'a'), u"\\\\?\\C:\\" + std::u16string(257, u'a')},
      {"drive", u"C:\\dir\\" + name + u"\\x.txt", u"\\\\?\\C:\\dir\\" + name + u"\\x.txt"},
      {"lower-case drive", u"d:\\" + name, u"\\\\?\\d:\\" + name},
      {"slashes become backslashes", u"C:/dir/" + name + u"/x.txt", u"\\\\?\\C:\\dir\\" + name + u"\\x.txt"},
      {"runs of separators are one", u"C:\\\\dir\\/" + name, u"\\\\?\\C:\\dir\\" + name},
      {"dot and dot-dot resolved", u"C:\\a\\.\\b\\..\\" + name + u"\\.", u"\\\\?\\C:\\a\\" + name},
      {"dot-dot stops at the root", u"C:\\..\\..\\" + name, u"\\\\?\\C:\\" + name},
      {"three dots are a name", u"C:\\...\\" + name, u"\\\\?\\C:\\...\\" + name},
      {"trailing separator kept", u"C:\\" + name + u"\\", u"\\\\?\\C:\\" + name + u"\\"},
      {"server share", u"\\\\srv\\share\\" + name, u"\\\\?\\UNC\\srv\\share\\" + name},
      {"server share with slashes", u"//srv/share/" + name, u"\\\\?\\UNC\\srv\\share\\" + name},
      {"dot-dot stops at the share", u"\\\\srv\\share\\..\\" + name, u"\\\\?\\UNC\\srv\\share\\" + name},
      {"server without share stays", u"\\\\" + name, u"\\\\" + name},
      {"already prefixed stays", u"\\\\?\\C:\\a/./" + name, u"\\\\?\\C:\\a/./" + name},
      {"prefixed UNC stays", u"\\\\?\\UNC\\srv\\share\\" + name, u"\\\\?\\UNC\\srv\\share\\" + name},
      {"device path stays", u"\\\\.\\C:\\" + name, u"\\\\.\\C:\\" + name},
      {"object manager path stays", u"\\??\\C:\\" + name, u"\\??\\C:\\" + name},
      {"relative stays", u"dir\\" + name, u"dir\\" + name},
      {"drive-relative stays", u"C:" + name, u"C:" + name},
      {"root-relative stays", u"\\" + name, u"\\" + name},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::ExtendedLengthPath(c.path), c.expected) << c.what;
}

TEST(RepairedModulePath, ShareStartedUnderWine) {
  EXPECT_EQ(detail::RepairedModulePath(u"UNC\\server\\share\\q418.exe"), u"\\\\server\\share\\q418.exe");
  for (const std::u16string path : {u"\\\\server\\share\\q418.exe", u"C:\\Tools\\q418.exe", u"UNCLE\\q418.exe",
                                    u"\\\\?\\UNC\\server\\share\\q418.exe", u""}) {
    EXPECT_EQ(detail::RepairedModulePath(path), path);
  }
}

TEST(NativePath, FullPathsInEveryForm) {
  EXPECT_EQ(detail::NativePath(u"C:\\dir\\a.txt"), u"\\??\\C:\\dir\\a.txt");
  EXPECT_EQ(detail::NativePath(u"\\\\?\\C:\\dir\\a.txt"), u"\\??\\C:\\dir\\a.txt");
  EXPECT_EQ(detail::NativePath(u"\\\\server\\share\\a.txt"), u"\\??\\UNC\\server\\share\\a.txt");
  EXPECT_EQ(detail::NativePath(u"\\\\?\\UNC\\server\\share\\a.txt"), u"\\??\\UNC\\server\\share\\a.txt");
  EXPECT_EQ(detail::NativePath(u"\\??\\C:\\a.txt"), u"\\??\\C:\\a.txt");
}

// While the write lasts no other program can open the temporary file, so
// none can keep it from being renamed or removed: a scanner that tries as
// soon as it appears is turned away, and the write still ends with only
// the target there.
TEST_F(TempFolder, TempFileCannotBeOpenedByAnother) {
  const fs::path p = dir.Path(u"DAZ_TEMP.TXT");
  for (const bool commit : {true, false}) {
    WriteBytes(p, "old");
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
    ASSERT_TRUE(file.Write("new"));
    std::set<std::string> names = dir.Entries();
    names.erase("DAZ_TEMP.TXT");
    ASSERT_EQ(names.size(), 1u);
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
      HANDLE h = CreateFileW(dir.Path(*names.begin()).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(h, INVALID_HANDLE_VALUE);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (commit) {
      EXPECT_TRUE(file.Commit()) << file.Error();
    } else {
      file.Abort();
    }
    EXPECT_EQ(ReadBytes(p), commit ? "new" : "old");
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"DAZ_TEMP.TXT"});
  }
}

// Folders made one below the other, past MAX_PATH, and removed again in
// the same way: the C library's folder calls stop at MAX_PATH (under Wine a
// folder listing of a "\\\\?\\" name even lists the current folder).
class FolderChain {
 public:
  explicit FolderChain(std::u16string base) : path_(std::move(base)) {}
  ~FolderChain() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryW(Wide(*it));
  }
  bool Add(const std::u16string& name) {
    path_ += u"\\" + name;
    made_.push_back(u"\\\\?\\" + path_);
    return CreateDirectoryW(Wide(made_.back()), nullptr) != 0;
  }
  const std::u16string& Path() const { return path_; }
  // Names in the deepest folder.
  std::vector<std::u16string> Entries() const {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(Wide(made_.back() + u"\\*"), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
      if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
  }

 private:
  static const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
  std::u16string path_;
  std::vector<std::u16string> made_;
};

// A file deep in a folder tree, past MAX_PATH, spelt with "/", "." and "..":
// written beside its temporary file, read both ways, queried, removed.
TEST_F(TempFolder, FileDeepInAFolderTree) {
  std::u16string base = PathText(dir.path());
  if (base.back() == u'\\') base.pop_back();
  FolderChain chain(base);
  std::u16string spelt = base;
  for (int i = 0; i < 12; ++i) {
    const std::u16string name = u"\u30D5\u30A9\u30EB\u30C0-" + std::u16string(20, static_cast<char16_t>(u'a' + i));
    ASSERT_TRUE(chain.Add(name)) << GetLastError();
    spelt += (i % 2 ? u"/" : u"\\.\\x\\..\\") + name;
  }
  ASSERT_GE(chain.Path().size(), 300u);
  const std::u16string file = spelt + u"/DAZ_TEMP.TXT";
  std::string error;
  ASSERT_TRUE(SaveTextLines(file, {u"hd", u"\u65E5\u672C"}, true, &error)) << error;
  ASSERT_TRUE(SaveTextLines(file, {u"hd", u"\u56F3"}, true, &error)) << error;  // over the first
  EXPECT_EQ(chain.Entries(), std::vector<std::u16string>{u"DAZ_TEMP.TXT"});  // no temporary file left
  const LoadedText loaded = LoadTextFile(file);
  ASSERT_EQ(loaded.status, LoadStatus::Ok) << loaded.error;
  EXPECT_EQ(loaded.text, u"hd\r\n\u56F3\r\n");
  {
    TextLineReader reader;
    ASSERT_EQ(reader.Open(file), LoadStatus::Ok) << reader.Error();
    std::u16string line;
    EXPECT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, u"hd");
  }
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(chain.Entries().empty());
}
#else
TEST_F(TempFolder, UnopenableFileIsUnreadable) {
  const fs::path loop = dir.Path(u"loop.txt");
  fs::create_symlink(loop, loop);  // exists as a name, cannot be opened
  LoadedText loaded = LoadTextFile(PathText(loop));
  EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
  EXPECT_FALSE(loaded.error.empty());
  const fs::path fifo = dir.Path(u"fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening must not wait for one
  loaded = LoadTextFile(PathText(fifo));
  EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
  EXPECT_FALSE(FileThere(PathText(fifo)));
  if (geteuid() != 0) {  // permissions do not stop root
    const fs::path p = dir.Path(u"closed.txt");
    WriteBytes(p, "x");
    fs::permissions(p, fs::perms::none);
    loaded = LoadTextFile(PathText(p));
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_FALSE(loaded.error.empty());
  }
}
#endif

TEST_F(TempFolder, SaveTextLines) {
  const fs::path p = dir.Path(u"out.txt");
  ASSERT_TRUE(SaveTextLines(PathText(p), {u"hd", u"\u65E5\u672C", u""}, true));
  EXPECT_EQ(ReadBytes(p), "\xEF\xBB\xBFhd\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n");
  ASSERT_TRUE(SaveTextLines(PathText(p), {u"a b", u"c"}, false));
  EXPECT_EQ(ReadBytes(p), "a b\r\nc\r\n");
  ASSERT_TRUE(SaveTextLines(PathText(p), {}, true));
  EXPECT_EQ(ReadBytes(p), "\xEF\xBB\xBF");
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST_F(TempFolder, WriteFileAtomicReplaces) {
  const fs::path p = dir.Path(u"\u8A2D\u5B9A.dat");
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "first", &error)) << error;
  EXPECT_EQ(ReadBytes(p), "first");
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "second, longer", &error)) << error;
  EXPECT_EQ(ReadBytes(p), "second, longer");
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "", &error)) << error;
  EXPECT_EQ(ReadBytes(p), "");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"\xE8\xA8\xAD\xE5\xAE\x9A.dat"});
}

TEST_F(TempFolder, WriteFileAtomicFailsCleanly) {
  const fs::path plain = dir.Path(u"plain.txt");
  WriteBytes(plain, "keep");
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(PathText(plain / "below.txt"), "x", &error));  // under a regular file
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(WriteFileAtomic(PathText(dir.Path(u"no folder") / "x.txt"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteFileAtomic(u"", "x", nullptr));
  EXPECT_FALSE(WriteFileAtomic(PathText(plain) + std::u16string(1, u'\0') + u"x", "x", nullptr));
  EXPECT_EQ(ReadBytes(plain), "keep");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"plain.txt"});
}

// The steps of the writer: the target stays as it was until Commit, which
// leaves exactly the bytes written and no temporary file.
TEST_F(TempFolder, AtomicFileWriterInSteps) {
  const fs::path p = dir.Path(u"DAZ_TEMP.TXT");
  WriteBytes(p, "old");
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
  EXPECT_TRUE(file.IsOpen());
  std::string all;
  for (const std::string& piece : {std::string("hd\r\n"), std::string(), std::string(300000, 'x'), std::string("\r\n")}) {
    ASSERT_TRUE(file.Write(piece)) << file.Error();
    all += piece;
    EXPECT_EQ(ReadBytes(p), "old");
  }
  EXPECT_EQ(file.BytesWritten(), all.size());
  EXPECT_EQ(dir.Entries().size(), 2u);  // the target and the temporary file beside it
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes(p), all);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"DAZ_TEMP.TXT"});
  EXPECT_FALSE(file.Write("more"));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(ReadBytes(p), all);
}

// Pieces of every size about the writer's 64 KiB blocks (ending short of a
// boundary, on one, past one, across several, empty) give the file exactly
// their bytes in their order: each piece's bytes differ from its
// neighbours' and from place to place, so that a byte lost, doubled or
// moved shows.
TEST_F(TempFolder, AtomicFileWriterPiecesAboutItsBlocks) {
  constexpr std::size_t kBlock = 64 << 10;
  const std::vector<std::vector<std::size_t>> cases = {
      {kBlock},
      {1, kBlock - 1, 1, 2},
      {kBlock + 1, kBlock - 1, kBlock},
      {3, 5 * kBlock + 7, 0, 70000, 5},
      {150000, 155000, 149000, 151000, 10},
      {kBlock - 1, 0, 1},
      {kBlock + 1},
      {3 * kBlock + 5, 2 * kBlock},
  };
  const fs::path p = dir.Path(u"DAZ_TEMP.TXT");
  for (const std::vector<std::size_t>& sizes : cases) {
    SCOPED_TRACE(::testing::Message() << sizes.size() << " pieces, the first of " << sizes[0]);
    // Bytes kept by a write that was given up go with it.
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
    ASSERT_TRUE(file.Write(std::string(kBlock + 10, '#')));
    file.Abort();
    ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
    std::string all;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      std::string piece(sizes[k], '\0');
      for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + (k * 7 + i / 251) % 26);
      ASSERT_TRUE(file.Write(piece)) << file.Error();
      all += piece;
    }
    EXPECT_EQ(file.BytesWritten(), all.size());
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_TRUE(ReadBytes(p) == all);
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"DAZ_TEMP.TXT"});
  }
}

// Every way of ending a write but Commit leaves the target and no temporary file.
TEST_F(TempFolder, AtomicFileWriterEndedWithoutCommit) {
  const fs::path p = dir.Path(u"out.txt");
  enum class End { Abort, Destroy, OpenAgain };
  for (End end : {End::Abort, End::Destroy, End::OpenAgain}) {
    WriteBytes(p, "old");
    {
      AtomicFileWriter file;
      ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
      ASSERT_TRUE(file.Write("new bytes"));
      if (end == End::Abort) {
        file.Abort();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.Write("x"));
        EXPECT_FALSE(file.Commit());
      } else if (end == End::OpenAgain) {
        ASSERT_TRUE(file.Open(PathText(dir.Path(u"other.txt"))));
        EXPECT_EQ(dir.Entries().size(), 2u);  // out.txt and other.txt's temporary file
      }
    }
    EXPECT_EQ(ReadBytes(p), "old");
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"out.txt"});
  }
}

TEST_F(TempFolder, AtomicFileWriterThatCannotOpen) {
  AtomicFileWriter file;
  EXPECT_FALSE(file.Open(PathText(dir.Path(u"no folder") / "x.txt")));
  EXPECT_FALSE(file.Error().empty());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Open(u""));
  EXPECT_EQ(file.Error(), "invalid file name");
  EXPECT_TRUE(dir.Entries().empty());
}

#ifndef _WIN32
// A write that fails part way (the file-size limit) ends the write there:
// the temporary file goes at once, not only at the end, and every later
// step fails with the same reason.
TEST_F(TempFolder, AtomicFileWriterFailingPartWay) {
  const fs::path p = dir.Path(u"big.txt");
  WriteBytes(p, "old content");
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  AtomicFileWriter file;
  const bool opened = file.Open(PathText(p));
  const bool first = file.Write(std::string(3000, 'x'));
  const bool second = file.Write(std::string(3000, 'y'));
  const std::set<std::string> entries = dir.Entries();
  const bool third = file.Write("z");
  const bool committed = file.Commit();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_TRUE(opened && first);
  EXPECT_FALSE(second || third || committed);
  EXPECT_EQ(file.Error(), "File too large");
  EXPECT_EQ(entries, std::set<std::string>{"big.txt"});
  EXPECT_EQ(ReadBytes(p), "old content");
}

// The last bytes of a write that reaches a block boundary reach the file
// only with the next write or at Commit: a full disk met there too ends
// the write, removes the temporary file and keeps the system's reason.
TEST_F(TempFolder, AtomicFileWriterFailingOnTheBytesKept) {
  const fs::path p = dir.Path(u"big.txt");
  constexpr std::size_t kBlock = 64 << 10;
  const struct {
    const char* what;
    bool nextWrite;
  } cases[] = {{"at Commit", false}, {"with the next write", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(p, "old content");
    AtomicFileWriter file;
    bool first = false, second = true, committed = true;
    {
      FileSizeLimit limit(kBlock + 100);
      ASSERT_TRUE(file.Open(PathText(p))) << file.Error();
      first = file.Write(std::string(kBlock + 1000, 'x'));
      if (c.nextWrite) second = file.Write("z");
      committed = file.Commit();
    }
    EXPECT_TRUE(first);
    EXPECT_EQ(second, !c.nextWrite);
    EXPECT_FALSE(committed);
    EXPECT_EQ(file.Error(), "File too large");
    EXPECT_EQ(dir.Entries(), std::set<std::string>{"big.txt"});
    EXPECT_EQ(ReadBytes(p), "old content");
  }
}

// A write that stops half way (the file-size limit) leaves the old file and
// no temporary file.
TEST_F(TempFolder, WriteFileAtomicPartialWrite) {
  const fs::path p = dir.Path(u"big.txt");
  WriteBytes(p, "old content");
  std::string error;
  bool ok = true;
  {
    FileSizeLimit limit(4096);
    ok = WriteFileAtomic(PathText(p), std::string(100000, 'x'), &error);
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(p), "old content");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"big.txt"});
}

// A symbolic link stays a link: the file it points to is replaced, by a
// temporary file in that file's folder, or made when there is none yet.
TEST_F(TempFolder, WriteThroughSymbolicLinks) {
  fs::create_directory(dir.Path(u"real"));
  const fs::path real = dir.Path(u"real") / "data.txt";
  WriteBytes(real, "old");
  fs::create_symlink(real, dir.Path(u"direct"));
  fs::create_symlink("direct", dir.Path(u"chain"));  // relative, and to another link
  fs::create_symlink(fs::path("real") / "made.txt", dir.Path(u"dangling"));
  for (const char16_t* link : {u"direct", u"chain"}) {
    SCOPED_TRACE(ToUtf8(link));
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(PathText(dir.Path(link)), ToUtf8(link), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.Path(link)));
    EXPECT_EQ(ReadBytes(real), ToUtf8(link));
  }
  ASSERT_TRUE(WriteFileAtomic(PathText(dir.Path(u"dangling")), "made"));
  EXPECT_TRUE(fs::is_symlink(dir.Path(u"dangling")));
  EXPECT_EQ(ReadBytes(dir.Path(u"real") / "made.txt"), "made");
  std::set<std::string> inReal;
  for (const auto& e : fs::directory_iterator(dir.Path(u"real"))) inReal.insert(e.path().filename().string());
  EXPECT_EQ(inReal, (std::set<std::string>{"data.txt", "made.txt"}));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"chain", "dangling", "direct", "real"}));
  fs::create_symlink("loop", dir.Path(u"loop"));
  EXPECT_FALSE(WriteFileAtomic(PathText(dir.Path(u"loop")), "x"));
  EXPECT_TRUE(fs::is_symlink(dir.Path(u"loop")));
}

// A FIFO takes the bytes straight: it stays a FIFO, and nothing else
// appears beside it.
TEST_F(TempFolder, WriteIntoAFifo) {
  const fs::path fifo = dir.Path(u"fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = ReadBytes(fifo); });
  std::string error;
  const bool ok = WriteFileAtomic(PathText(fifo), "hd\r\nline\r\n", &error);
  reader.join();
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(got, "hd\r\nline\r\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"fifo"});
  // A folder takes nothing.
  fs::create_directory(dir.Path(u"folder"));
  EXPECT_FALSE(WriteFileAtomic(PathText(dir.Path(u"folder")), "x", &error));
  EXPECT_TRUE(fs::is_empty(dir.Path(u"folder")));
}

// The temporary file is its owner's alone while it is written; the target's
// mode comes at the commit, and a new file gets the mode the umask leaves.
TEST_F(TempFolder, TempFileModeUntilCommit) {
  const fs::path p = dir.Path(u"shared.txt");
  WriteBytes(p, "old");
  fs::permissions(p, static_cast<fs::perms>(0664));
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(PathText(p)));
  for (const std::string& name : dir.Entries()) {
    if (name == "shared.txt") continue;
    EXPECT_EQ(fs::status(dir.Path(name)).permissions() & fs::perms::mask, static_cast<fs::perms>(0600));
  }
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::mask, static_cast<fs::perms>(0664));
  const mode_t mask = umask(027);
  const fs::path fresh = dir.Path(u"fresh.txt");
  const bool made = WriteFileAtomic(PathText(fresh), "x");
  umask(mask);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::mask, static_cast<fs::perms>(0640));
}

TEST_F(TempFolder, WriteFileAtomicKeepsPermissions) {
  const fs::path p = dir.Path(u"mode.txt");
  WriteBytes(p, "x");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "y"));
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

// A read-only target is refused before anything is written: it keeps its
// bytes and stays read-only; no temporary file is made.
TEST_F(TempFolder, ReadOnlyTargetIsKept) {
  const fs::path p = dir.Path(u"DAZ_TEMP.TXT");
  WriteBytes(p, "old");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(p, readOnly);
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(PathText(p), "new", &error));
  EXPECT_EQ(error, kReadOnlyFile);
  AtomicFileWriter file;
  EXPECT_FALSE(file.Open(PathText(p)));
  EXPECT_EQ(file.Error(), kReadOnlyFile);
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::owner_write, fs::perms::none);
  fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(ReadBytes(p), "old");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// A name that leaves no room for the usual temporary name beside it (80
// kanji: 240 bytes of the 255 a POSIX name may have) is still rewritten.

#ifndef _WIN32
// A folder whose name is not valid UTF-8 works through every file call.
TEST_F(TempFolder, FolderNameNotUtf8) {
  const std::string folder = dir.path().string() + "/\xFF\x80-\xE6\x97\xA5\xE6\x9C";
  ASSERT_TRUE(fs::create_directory(fs::path(folder)));
  const std::string file = folder + "/DAZ_TEMP.TXT";
  const std::u16string path = PathFromBytes(file);
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, "hd\r\nx\r\n", &error)) << error;
  EXPECT_EQ(ReadBytes(fs::path(file)), "hd\r\nx\r\n");
  ASSERT_TRUE(SaveTextLines(path, {u"hd", u"\u65E5"}, true, &error)) << error;
  EXPECT_TRUE(FileExists(path));
  const LoadedText loaded = LoadTextFile(path);
  ASSERT_EQ(loaded.status, LoadStatus::Ok);
  EXPECT_EQ(loaded.text, u"hd\r\n\u65E5\r\n");
  TextLineReader reader;
  EXPECT_EQ(reader.Open(path), LoadStatus::Ok);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(folder))) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"DAZ_TEMP.TXT"});
  EXPECT_TRUE(RemoveFile(path));
  EXPECT_FALSE(fs::exists(fs::path(file)));
}
#endif

namespace {

std::uint32_t OwnPid() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<std::uint32_t>(getpid());
#endif
}

// Ids that no running process has: one far beyond any the system hands out
// and, on POSIX, that of a child that has ended and been reaped.
std::vector<std::uint32_t> EndedPids() {
#ifdef _WIN32
  return {0xFFFFFFFCu};
#else
  std::vector<std::uint32_t> pids = {0x7FFFFFFFu};
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child > 0 && waitpid(child, nullptr, 0) == child) pids.push_back(static_cast<std::uint32_t>(child));
  return pids;
#endif
}

std::u16string TempName(std::u16string_view target, std::uint32_t pid, unsigned attempt = 0) {
  return std::u16string(target) + detail::TempFileSuffix(pid, attempt);
}

}  // namespace

// A write first removes the temporary files killed runs left beside its
// target, and nothing else.
TEST_F(TempFolder, WriteRemovesStaleTempFiles) {
  const std::u16string target = u"DAZ_TEMP.TXT";
  WriteBytes(dir.Path(target), "old");
  const std::vector<std::uint32_t> ended = EndedPids();
  for (std::uint32_t pid : ended) {
    WriteBytes(dir.Path(TempName(target, pid)), "stale");
    WriteBytes(dir.Path(TempName(target, pid, 7)), "stale");
  }
  const std::u16string kept[] = {
      TempName(target, OwnPid()),  // a running process's (ours; the write takes the next name)
      TempName(u"OTHER.TXT", ended[0]),
      TempName(u"xDAZ_TEMP.TXT", ended[0]),
      target + u".5.tmp",
      TempName(target, ended[0]) + u".bak",
  };
  for (const auto& name : kept) WriteBytes(dir.Path(name), "keep");
  const std::u16string folder = TempName(target, ended[0], 3);
  fs::create_directory(dir.Path(folder));
  std::vector<std::string> expected = {ToUtf8(target), ToUtf8(folder)};
  for (const auto& name : kept) expected.push_back(ToUtf8(name));
#ifndef _WIN32
  // A link of that name is neither removed nor followed.
  WriteBytes(dir.Path(u"victim.txt"), "victim");
  fs::create_symlink(dir.Path(u"victim.txt"), dir.Path(TempName(target, ended[0], 5)));
  expected.push_back("victim.txt");
  expected.push_back(ToUtf8(TempName(target, ended[0], 5)));
#endif
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(PathText(dir.Path(target)), "new", &error)) << error;
  EXPECT_EQ(ReadBytes(dir.Path(target)), "new");
  const std::set<std::string> entries = dir.Entries();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.end()), expected);
  for (const auto& name : kept) EXPECT_EQ(ReadBytes(dir.Path(name)), "keep");
#ifndef _WIN32
  EXPECT_EQ(ReadBytes(dir.Path(u"victim.txt")), "victim");
#endif
}

// A name that leaves no room for the usual temporary name beside it (80
// kanji: 240 bytes of the 255 a POSIX name may have) is still rewritten,
// and what a killed run left beside it under the shorter name is removed.
TEST_F(TempFolder, LongNameIsRewritten) {
  const std::u16string name(80, u'\u6F22');
  const fs::path p = dir.Path(name);
  WriteBytes(p, "old");
#ifdef _WIN32
  const std::u16string stem = name;
#else
  const std::u16string stem = std::u16string(77, u'\u6F22') + u"~";
#endif
  WriteBytes(dir.Path(TempName(stem, EndedPids()[0])), "stale");
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "new", &error)) << error;
  EXPECT_EQ(ReadBytes(p), "new");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{ToUtf8(name)});
}

// With every temporary name of this process taken the write gives up
// rather than trying for ever, and leaves everything as it was.
TEST_F(TempFolder, WriteGivesUpWhenEveryTempNameIsTaken) {
  const std::u16string target = u"set.dat";
  WriteBytes(dir.Path(target), "old");
  for (unsigned attempt = 0; attempt < detail::kTempNameAttempts; ++attempt) {
    WriteBytes(dir.Path(TempName(target, OwnPid(), attempt)), "");
  }
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(PathText(dir.Path(target)), "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(dir.Path(target)), "old");
  EXPECT_EQ(dir.Entries().size(), detail::kTempNameAttempts + 1);
}

TEST_F(TempFolder, FileQueries) {
  const fs::path file = dir.Path(u"\u65E5\u672C.txt");
  WriteBytes(file, "x");
  const fs::path folder = dir.Path(u"\u30D5\u30A9\u30EB\u30C0");
  fs::create_directory(folder);
  EXPECT_TRUE(FileThere(PathText(file)));
  EXPECT_FALSE(FileThere(PathText(folder)));
  EXPECT_FALSE(FileThere(PathText(dir.Path(u"none"))));
  EXPECT_FALSE(FileThere(u""));
  EXPECT_FALSE(FileThere(PathText(file) + std::u16string(1, u'\0')));
#ifndef _WIN32
  fs::create_symlink(file, dir.Path(u"link"));
  fs::create_symlink(dir.Path(u"none"), dir.Path(u"dangling"));
  fs::create_symlink(folder, dir.Path(u"folder link"));
  EXPECT_TRUE(FileThere(PathText(dir.Path(u"link"))));
  EXPECT_FALSE(FileThere(PathText(dir.Path(u"dangling"))));
  EXPECT_FALSE(FileThere(PathText(dir.Path(u"folder link"))));
#endif
  EXPECT_FALSE(FileRemove(u""));
  EXPECT_FALSE(FileRemove(PathText(folder)));
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_FALSE(FileRemove(PathText(dir.Path(u"none"))));
  EXPECT_FALSE(FileRemove(PathText(file) + std::u16string(1, u'\0') + u"x"));
  EXPECT_TRUE(FileRemove(PathText(file)));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(FileRemove(PathText(file)));
}

TEST(Escape, Provider) {
  EXPECT_FALSE(EscapePressed());
  SetEscapeProvider([] { return true; });
  EXPECT_TRUE(EscapePressed());
  SetEscapeProvider(nullptr);
  EXPECT_FALSE(EscapePressed());
}

TEST(ExecutablePath, NamesThisProgram) {
  const fs::path exe(ExecutablePath());
  EXPECT_TRUE(FileThere(exe.u16string()));
  EXPECT_EQ(exe.stem().string(), "test_platform");
}

#ifndef _WIN32
// Windows has its code page from the system; POSIX picks it by the locale's
// language.
TEST(AnsiCodePage, ByLanguage) {
  struct Case {
    const char* locale;
    unsigned codePage;
  };
  const Case cases[] = {
      {"ja_JP.UTF-8", 932}, {"ja", 932},           {"ko_KR.UTF-8", 949},    {"zh_CN.UTF-8", 936},
      {"zh_SG", 936},       {"zh_TW.UTF-8", 950},  {"zh_HK.UTF-8", 950},    {"zh_MO", 950},
      {"th_TH.UTF-8", 874}, {"vi_VN", 1258},       {"cs_CZ.UTF-8", 1250},   {"hu_HU", 1250},
      {"pl_PL", 1250},      {"sk_SK", 1250},       {"sl_SI", 1250},         {"hr_HR", 1250},
      {"ro_RO", 1250},      {"sq_AL", 1250},       {"bs_BA", 1250},         {"ru_RU.UTF-8", 1251},
      {"uk_UA", 1251},      {"be_BY", 1251},       {"bg_BG", 1251},         {"mk_MK", 1251},
      {"kk_KZ", 1251},      {"sr_RS", 1251},       {"sr_RS@latin", 1250},   {"sr_ME.UTF-8@latin", 1250},
      {"el_GR", 1253},      {"tr_TR.UTF-8", 1254}, {"az_AZ", 1254},         {"he_IL", 1255},
      {"ar_EG", 1256},      {"fa_IR", 1256},       {"ur_PK", 1256},         {"et_EE", 1257},
      {"lv_LV", 1257},      {"lt_LT", 1257},       {"de_DE.UTF-8", 1252},   {"en_US", 1252},
      {"fr_FR@euro", 1252}, {"C", 1252},           {"POSIX", 1252},         {"C.UTF-8", 1252},
      {"", 1252},           {"jam_JM", 1252},      {"zh", 936},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::AnsiCodePageForLocale(c.locale), c.codePage) << c.locale;
}
#endif

TEST(AnsiCodePage, AsciiRoundTrips) {
  const std::string ascii = "hd\r\nch 1.5 -2 \"text\" ~!@#$%^&*()_+{}|:<>?";
  EXPECT_EQ(DecodeAnsi(ascii), FromUtf8(ascii));
  EXPECT_EQ(EncodeAnsi(FromUtf8(ascii)), ascii);
  EXPECT_EQ(EncodeAnsi(u"a" + kLone + u"b"), "a?b");
  EXPECT_EQ(EncodeAnsi(u"a\U0001F600b"), "a??b");  // one "?" per code unit, as Windows does
}

// The encoding of q418-cli's output and what it refuses to write: UTF-16
// input answered in UTF-8 with the mark, and replacements that the ANSI
// code page cannot hold refused before anything is written. Runs under
// C.UTF-8 (code page 1252) and once more under ja_JP.UTF-8 (code page 932);
// the characters that each code page holds or lacks are picked for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "DazGaibu.h"
#include "OkPath.h"
#include "Platform.h"
#include "ScratchDir.h"

using namespace q418;
using namespace q418::test;

namespace {

using Texts = std::vector<std::u16string>;

// An interchange file whose text entities hold texts, in UTF-16 (little or
// big endian, with the mark), UTF-8 with the mark, or the ANSI code page.
enum class Encoding { Utf16LE, Utf16BE, Utf8, Ansi };

std::string Encode(const std::u16string& text, Encoding e) {
  switch (e) {
    case Encoding::Utf8: return std::string(kBom) + platform::ToUtf8(text);
    case Encoding::Ansi: return platform::EncodeAnsi(text);
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: break;
  }
  const bool be = e == Encoding::Utf16BE;
  std::string bytes = be ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    bytes += be ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

std::string HostFile(const Texts& texts, Encoding e) {
  std::u16string s = u"lg1\r\nly2\r\n";
  int y = 0;
  for (const std::u16string& t : texts) {
    const std::u16string at = platform::FromUtf8(std::to_string(y++));
    s += u"ch 0 " + at + u" 10 " + at + u" \"" + t + u"\r\n";
  }
  return Encode(s + u"ci 5 5 2.5\r\n", e);
}

// A character beyond ASCII that the ANSI code page holds, and one it lacks
// (neither code page holds U+20BB7).
std::u16string Held() { return platform::AnsiCodePage() == 932 ? u"\u6F22" : u"\u00E9"; }
std::u16string Lacking() { return platform::AnsiCodePage() == 932 ? u"\u00E9" : u"\u6F22"; }

class CliEncoding : public ::testing::Test {
 protected:
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  fs::path pairs = dir.Path("pairs.txt");
};

// Untouched texts that no ANSI code page holds whole come back as they
// were: the answer is the one its UTF-8 twin gets, in q418-cli's streamed
// output and in the dialog's held one.
TEST_F(CliEncoding, Utf16InputIsAnsweredInUtf8) {
  const Texts texts = {u"\uD55C\uAE00 \uD14D\uC2A4\uD2B8 \U00020BB7\u91CE\u5BB6 \u301C \u2460", u"abc",
                       u"caf\u00E9 \u6F22\u5B57 \U0001F600"};
  const fs::path twin = dir.Path("twin.txt");
  WriteBytes(twin, HostFile(texts, Encoding::Utf8));
  ASSERT_EQ(RunArgs({u"--quiet", u"--find", u"abc", u"--replace", u"xyz", twin.u16string()}).status, kCliOk);
  const std::string expected = ReadBytes(twin);
  ASSERT_EQ(expected.rfind(kBom, 0), 0u);
  ASSERT_NE(expected.find(platform::ToUtf8(texts[0])), std::string::npos) << expected;

  for (const Encoding e : {Encoding::Utf16LE, Encoding::Utf16BE}) {
    SCOPED_TRACE(e == Encoding::Utf16LE ? "UTF-16 LE" : "UTF-16 BE");
    WriteBytes(file, HostFile(texts, e));
    const CliRun run = RunArgs({u"--find", u"abc", u"--replace", u"xyz", file.u16string()});
    EXPECT_EQ(run.status, kCliOk) << run.err;
    EXPECT_EQ(ReadBytes(file), expected);

    WriteBytes(file, HostFile(texts, e));
    TJGdata doc;
    ASSERT_TRUE(doc.OpenTempFile(file.u16string()));
    EXPECT_FALSE(doc.MojiCode);  // the file read was not UTF-8
    EXPECT_TRUE(doc.WritesUtf8());
    doc.S_Init();
    EXPECT_TRUE(RunOk(doc, u"abc", u"xyz", {}, file.u16string()).written);
    EXPECT_EQ(ReadBytes(file), expected);
  }
  // A file without a mark stays in the ANSI code page, a UTF-8 one in UTF-8.
  WriteBytes(file, HostFile({u"abc", Held()}, Encoding::Ansi));
  ASSERT_EQ(RunArgs({u"--find", u"abc", u"--replace", u"xyz", file.u16string()}).status, kCliOk);
  EXPECT_EQ(ReadBytes(file).find(kBom), std::string::npos);
  EXPECT_NE(ReadBytes(file).find(platform::EncodeAnsi(u"\"" + Held() + u"\r\n")), std::string::npos);
}

// Where the output goes to the ANSI code page, a replacement that would
// put a character it lacks into a text is refused: exit 1 naming the
// character and its code point, nothing written, no temporary file, also
// with --dry-run and from a pairs file. A replacement that changes nothing,
// and one that reaches a file written in UTF-8, is no reason to refuse.
TEST_F(CliEncoding, ReplacementTheCodePageCannotHoldIsRefused) {
  const std::u16string lacking = Lacking();
  const char32_t lackingCp = lacking[0];
  const std::string lackingName = lackingCp == 0xE9 ? "U+00E9" : "U+6F22";
  const struct {
    const char* name;
    Encoding encoding;
    std::vector<std::u16string> args;  // before FILE
    std::string pairs;                 // the pairs file, when args name it
    std::string refused;               // "" when written; else the code point named
  } rows[] = {
      {"whole string", Encoding::Ansi, {u"--find", u"abc", u"--replace", u"x" + lacking}, "", lackingName},
      {"astral", Encoding::Ansi, {u"--find", u"b", u"--replace", u"\U00020BB7", u"--partial"}, "", "U+20BB7"},
      {"dry run", Encoding::Ansi, {u"--dry-run", u"--find", u"abc", u"--replace", lacking}, "", lackingName},
      {"--output", Encoding::Ansi,
       {u"--output", dir.Path("out.txt").u16string(), u"--find", u"abc", u"--replace", lacking}, "", lackingName},
      {"second pair", Encoding::Ansi, {u"--pairs", pairs.u16string()},
       "zzz\tqqq\nabc\t" + platform::ToUtf8(u"a\U00020BB7") + "\n", "U+20BB7"},
      {"pairs, dry run", Encoding::Ansi, {u"--dry-run", u"--pairs", pairs.u16string()},
       "abc\t" + platform::ToUtf8(lacking) + "\n", lackingName},
      {"changes nothing", Encoding::Ansi, {u"--find", u"zzz", u"--replace", lacking + u"\U00020BB7"}, "", ""},
      {"pair that changes nothing", Encoding::Ansi, {u"--pairs", pairs.u16string()},
       "zzz\t" + platform::ToUtf8(u"\U00020BB7") + "\nabc\tx\n", ""},
      {"taken out again by a later pair", Encoding::Ansi, {u"--pairs", pairs.u16string(), u"--partial"},
       "abc\t" + platform::ToUtf8(u"\U00020BB7") + "\n" + platform::ToUtf8(u"\U00020BB7") + "\tz\n", ""},
      {"held by the code page", Encoding::Ansi, {u"--find", u"abc", u"--replace", Held()}, "", ""},
      {"UTF-8 file", Encoding::Utf8, {u"--find", u"abc", u"--replace", lacking + u"\U00020BB7"}, "", ""},
      {"UTF-16 file", Encoding::Utf16LE, {u"--find", u"abc", u"--replace", lacking + u"\U00020BB7"}, "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string before = HostFile({u"abc", u"xbx"}, r.encoding);
    WriteBytes(file, before);
    if (!r.pairs.empty()) WriteBytes(pairs, r.pairs);
    std::vector<std::u16string> args = r.args;
    args.push_back(file.u16string());
    const CliRun run = RunArgs(args);
    if (r.refused.empty()) {
      EXPECT_EQ(run.status, kCliOk) << run.err;
      fs::remove(dir.Path("out.txt"));
      fs::remove(pairs);
      continue;
    }
    EXPECT_EQ(run.status, kCliFileError) << run.err;
    EXPECT_TRUE(Contains(run.err, "cannot write")) << run.err;
    EXPECT_TRUE(Contains(run.err, r.refused)) << run.err;
    EXPECT_TRUE(Contains(run.err, r.refused == "U+20BB7" ? platform::ToUtf8(u"\U00020BB7") : platform::ToUtf8(lacking)))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(file), before);
    fs::remove(pairs);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
  }
}

// The OK path asked directly, as the fuzz target and other callers do: a
// refused run reports the character, writes nothing and starts no stream;
// with no file read the output goes to the ANSI code page too, but nothing
// changes, so nothing is refused.
TEST_F(CliEncoding, OkPathRefusesBeforeItWrites) {
  const std::string before = HostFile({u"abc"}, Encoding::Ansi);
  WriteBytes(file, before);
  TJGdata doc;
  ASSERT_TRUE(doc.OpenTempFile(file.u16string()));
  doc.S_Init();
  const OkResult refused = RunOk(doc, {{u"abc", u"\U00020BB7"}}, {}, file.u16string(), OkOutput::Streamed);
  EXPECT_EQ(refused.unwritable, U'\U00020BB7');
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.changed, 1);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));

  TJGdata empty;
  empty.S_Init();
  const OkResult none = RunOk(empty, u"abc", u"\U00020BB7", {}, file.u16string());
  EXPECT_EQ(none.unwritable, 0u);
  EXPECT_TRUE(none.written);
  EXPECT_EQ(ReadBytes(file), "hd\r\nlg0\r\nly0\r\n");
}

// Code page 932: the JIS forms 〜 ‖ − ¢ £ ¬ are written as the code page's
// own forms rather than refused, while ¥ still is; and an untouched text
// with bytes the code page does not map comes back as Windows writes it,
// each such sequence one ・ (0x81 0x45), so both builds give the same bytes.
TEST_F(CliEncoding, Cp932JisFormsAndUnmappedBytes) {
  if (platform::AnsiCodePage() != 932) GTEST_SKIP() << "code page 932 only";
  const std::string head = "lg1\r\nly2\r\nch 0 0 10 0 \"";
  const std::string tail = "\r\nch 0 1 10 1 \"x\x85\x40y\x81 z\x81\r\nci 5 5 2.5\r\n";
  WriteBytes(file, head + "abc" + tail);
  const CliRun run = RunArgs({u"--find", u"abc", u"--replace", u"\u301C\u2016\u2212\u00A2\u00A3\u00AC", file.u16string()});
  EXPECT_EQ(run.status, kCliOk) << run.err;
  const std::string out = ReadBytes(file);
  EXPECT_TRUE(Contains(out, "ch 0 0 10 0 \"\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\r\n")) << out;
  EXPECT_TRUE(Contains(out, "ch 0 1 10 1 \"x\x81\x45y\x81\x45z\x81\x45\r\n")) << out;

  WriteBytes(file, head + "abc" + tail);
  const CliRun yen = RunArgs({u"--find", u"abc", u"--replace", u"\u00A5", file.u16string()});
  EXPECT_EQ(yen.status, kCliFileError) << yen.err;
  EXPECT_TRUE(Contains(yen.err, "U+00A5")) << yen.err;
  EXPECT_EQ(ReadBytes(file), head + "abc" + tail);
}

}  // namespace

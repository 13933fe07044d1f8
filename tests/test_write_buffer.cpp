// The output line buffer and writing the interchange file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "Platform.h"
#include "DocumentAccess.h"
#include "ResourceLimit.h"
#include "SameBytes.h"
#include "WriteTestUtil.h"

using namespace q418;
using namespace q418::test;
namespace fs = std::filesystem;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

TEST(LineBuffer, GrowsInStepsOfAThousandAndReadsEmptyPastTheLines) {
  TJGdata d;
  EXPECT_EQ(d.t_Mem.size(), 0u);
  d.SendMem(u"first");
  EXPECT_EQ(d.t_MemN, 1);
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  EXPECT_EQ(d.t_Mem[0], u"first");
  EXPECT_EQ(d.t_Mem[1], u"");
  EXPECT_EQ(d.t_Mem[999], u"");
  for (int i = 1; i < 1000; ++i) d.SendMem(u"x");
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  d.SendMem(u"1001st");
  EXPECT_EQ(d.t_Mem.size(), 2000u);
  EXPECT_EQ(d.t_Mem[1000], u"1001st");
  EXPECT_EQ(d.t_Mem[0], u"first");

  d.StopDazGaibu();
  EXPECT_EQ(d.t_MemN, 0);
  EXPECT_EQ(d.t_Mem.size(), 0u);
  d.SendMem(u"again");
  EXPECT_EQ(d.t_Mem.size(), 1000u);
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"again"}));
}

TEST(LineBuffer, KeepsEveryLineExactly) {
  // Empty lines, quotes, non-ASCII, pairs and unpaired surrogates alike.
  const std::u16string lines[] = {u"",         u"ch 1 2 3 4 \"",   u"  blanks  ",
                                  u"ｶﾅ漢字\t",  u"\U0001F600 pair", std::u16string(1, u'\xD800'),
                                  std::u16string(u"a\xDC00z"), std::u16string(1, u'\0')};
  TJGdata d;
  for (const auto& s : lines) d.SendMem(s);
  ASSERT_EQ(d.t_MemN, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(d.t_Mem[static_cast<std::size_t>(i)], lines[i]) << i;
}

TEST(LineBuffer, FollowsACountSetFromOutside) {
  // The count is a public field: entries past the stored lines are empty.
  TJGdata d;
  d.t_MemN = 2;
  d.t_Mem.resize(1000);
  d.SendMem(u"third");
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"", "", "third"}));
  d.t_MemN = 1;
  d.SendMem(u"second");
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"", "second"}));
  EXPECT_EQ(d.t_Mem[2], u"");
}

// A run of lines queued at once (the threaded write-back's) is counted and
// grows the array exactly as queueing its lines one by one does, from any
// count and array length set before: across the steps of a thousand, with
// an array set longer or to no step, and with a count below zero.
TEST(LineBuffer, ARunQueuedAtOnceCountsAsItsLinesOneByOne) {
  const struct {
    int count;
    std::size_t length;
    std::size_t lines;
  } cases[] = {
      {0, 0, 1},        {0, 0, 999},      {0, 0, 1000},     {0, 0, 1001},     {0, 0, 2500},
      {999, 1000, 1},   {999, 1000, 2},   {1000, 1000, 1},  {1000, 1000, 1001}, {1000, 5000, 1},
      {10, 5000, 990},  {10, 5000, 991},  {10, 5000, 2000}, {1500, 1700, 100}, {1500, 1700, 300},
      {2, 1000, 3},     {-3, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "count " << c.count << ", length " << c.length << ", " << c.lines << " lines");
    LineBuffer run;
    for (std::size_t k = 0; k < c.lines; ++k) run.Store(k, u"line " + U16(std::to_string(k)));
    TJGdata atOnce, oneByOne;
    for (TJGdata* d : {&atOnce, &oneByOne}) {
      d->t_MemN = c.count;
      d->t_Mem.resize(c.length);
    }
    DocumentAccess::SendMemLines(atOnce, run);
    for (std::size_t k = 0; k < c.lines; ++k) oneByOne.SendMem(run[k]);
    EXPECT_EQ(atOnce.t_MemN, oneByOne.t_MemN);
    EXPECT_EQ(atOnce.t_Mem.size(), oneByOne.t_Mem.size());
    EXPECT_EQ(atOnce.t_Mem.Lines(), oneByOne.t_Mem.Lines());
    EXPECT_EQ(Queued(atOnce), Queued(oneByOne));
  }
}

// The offsets of the line buffer are 32 bits wide until one does not fit;
// the same logic on 8 bits shows the boundary without a 4 GiB buffer.
TEST(LineStarts, WidenAtTheFirstOffsetPastTheNarrowType) {
  detail::LineStarts<std::uint8_t> starts;
  const std::size_t narrow[] = {0, 3, 200, 255};
  for (std::size_t v : narrow) starts.push_back(v);
  EXPECT_FALSE(starts.Wide());
  starts.push_back(256);
  ASSERT_TRUE(starts.Wide());
  starts.push_back(std::size_t{1} << 40);
  const std::vector<std::size_t> all = {0, 3, 200, 255, 256, std::size_t{1} << 40};
  ASSERT_EQ(starts.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(starts[i], all[i]) << i;

  // Truncating keeps the wide form; clearing returns to the narrow one.
  starts.Truncate(2);
  EXPECT_TRUE(starts.Wide());
  EXPECT_EQ(starts.size(), 2u);
  starts.push_back(7);
  EXPECT_EQ(starts[2], 7u);
  starts.clear();
  EXPECT_EQ(starts.size(), 0u);
  EXPECT_FALSE(starts.Wide());
  starts.push_back(255);
  EXPECT_FALSE(starts.Wide());
  EXPECT_EQ(starts[0], 255u);
}

TEST(HeaderCommands, CommentAndArea) {
  TJGdata d;
  d.S_Comment(u"");
  d.S_Comment(u" note");
  d.S_Area();
  d.AreaX1 = -1.5;
  d.AreaY1 = 2;
  d.AreaX2 = 1e20;
  d.AreaY2 = 0.1;
  d.S_Area();
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"h#", "h# note", "hn 0 0 0 0",
                                                 "hn -1.5 2 1E20 0.1"}));
}

TEST(HeaderCommands, InitResetsTheWorkingAttributesOnly) {
  using A = DocumentAccess;
  TJGdata d;
  d.SendMem(u"kept");
  A::Style(d).w_Col = 7;
  A::Style(d).w_Font = u"x";
  A::Style(d).w_SlCol = 5;
  A::Style(d).w_MjsW = 9;
  A::Style(d).w_FlgCol = A::Style(d).w_FlgSCol = A::Style(d).w_FlgFont = false;
  A::w_Attr(d) = 3;
  A::w_CrvNo(d) = 4;
  d.S_Init();
  EXPECT_EQ(A::Style(d).w_Col, 1);
  EXPECT_EQ(A::Style(d).w_Font, u"<ＭＳ ゴシック>");
  EXPECT_EQ(A::Style(d).w_SlCol, 0);
  EXPECT_EQ(A::Style(d).w_MjsW, 2.0);
  EXPECT_TRUE(A::Style(d).w_FlgCol && A::Style(d).w_FlgSCol && A::Style(d).w_FlgFont);
  EXPECT_EQ(A::w_Attr(d), 3);
  EXPECT_EQ(A::w_CrvNo(d), 4);
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"kept"}));
  // Every sort goes out again, even with the value just set.
  d.S_Col(1, 0);
  EXPECT_EQ(Queued(d).back(), "lc1");
}

struct SaveCase {
  bool utf8;
  std::vector<std::u16string> lines;
  std::string bytes;
};

TEST(SaveTempFile, WritesTheQueuedLinesWithCrLfInTheFileEncoding) {
  const SaveCase cases[] = {
      {false, {}, "hq\r\n"},
      {true, {}, kMark + "hq\r\n"},
      {false, {u"hd", u"", u"ch 0 0 1 0 \"a\"", u"z1"}, "hd\r\n\r\nch 0 0 1 0 \"a\"\r\nz1\r\n"},
      {true, {u"hd", u"ch 0 0 1 0 \"漢\""}, kMark + "hd\r\nch 0 0 1 0 \"\xE6\xBC\xA2\"\r\n"},
      // An unpaired surrogate has no UTF-8 form: the replacement character.
      {true, {std::u16string(u"a\xD800") + u"b"}, kMark + "a\xEF\xBF\xBD" "b\r\n"},
  };
  ScratchDir dir;
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  for (const SaveCase& c : cases) {
    TJGdata d;
    d.MojiCode = c.utf8;
    for (const auto& s : c.lines) d.SendMem(s);
    EXPECT_TRUE(d.SaveTempFile(PathText(file)));
    EXPECT_EQ(ReadBytes(file), c.bytes);
    // Writing leaves the buffer as it was, so a second save writes the same.
    EXPECT_EQ(d.t_MemN, static_cast<int>(c.lines.size()));
    EXPECT_TRUE(d.SaveTempFile(PathText(file)));
    EXPECT_EQ(ReadBytes(file), c.bytes);
  }
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST(SaveTempFile, AnsiTextIsTheCodePageConversionOfTheWholeText) {
  // Characters next to ASCII and to each other, pairs and lone surrogates
  // (which the file gets as "?") among them.
  const std::u16string lines[] = {u"hd", u"ch 0 0 1 0 \"é漢字ｶ\U0001F600\"", u"cn\"$<ＭＳ ゴシック>",
                                  u"ch 1 1 2 2 \"\xD800x\xDC00\U0001F600漢a\xDBFF\"", u"\xDC01"};
  std::u16string joined;
  TJGdata d;
  for (const auto& s : lines) {
    d.SendMem(s);
    joined += s + u"\r\n";
  }
  ScratchDir dir;
  const fs::path file = dir.path() / "out.txt";
  d.SaveTempFile(PathText(file));
  EXPECT_EQ(ReadBytes(file), platform::EncodeAnsi(joined));
}

TEST(SaveTempFile, ManyLinesSurviveTheChunkedConversion) {
  // More than one conversion chunk of non-ASCII text, in both encodings.
  TJGdata d;
  std::u16string joined;
  for (int i = 0; i < 120000; ++i) {
    const std::u16string s = u"ch 0 0 1 0 \"é" + std::u16string(i % 7, u'x') + u"\"";
    d.SendMem(s);
    joined += s + u"\r\n";
  }
  ScratchDir dir;
  const fs::path file = dir.path() / "out.txt";
  d.SaveTempFile(PathText(file));
  EXPECT_EQ(ReadBytes(file), platform::EncodeAnsi(joined));
  d.MojiCode = true;
  d.SaveTempFile(PathText(file));
  EXPECT_EQ(ReadBytes(file), kMark + platform::ToUtf8(joined));
}

TEST(SaveTempFile, CountPastTheStoredLinesWritesEmptyLinesInBothEncodings) {
  TJGdata d;
  std::u16string joined;
  for (int i = 0; i < 60000; ++i) {
    const std::u16string s = u"ch 0 0 1 0 \"平面図" + std::u16string(i % 5, u'x');
    d.SendMem(s);
    joined += s + u"\r\n";
  }
  d.t_MemN += 70000;  // more empty lines than one piece holds
  d.t_Mem.resize(131000);
  for (int i = 0; i < 70000; ++i) joined += u"\r\n";
  ScratchDir dir;
  const fs::path file = dir.path() / "out.txt";
  ASSERT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(ReadBytes(file), platform::EncodeAnsi(joined));
  d.MojiCode = true;
  ASSERT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(ReadBytes(file), kMark + platform::ToUtf8(joined));
}

TEST(SaveTempFile, AfterStopDazGaibuWritesHq) {
  TJGdata d;
  d.SendMem(u"hd");
  d.SendMem(u"0 0 1 1");
  d.StopDazGaibu();
  ScratchDir dir;
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  d.SaveTempFile(PathText(file));
  EXPECT_EQ(ReadBytes(file), "hq\r\n");
}

TEST(SaveTempFile, ReplacesAnExistingFile) {
  ScratchDir dir;
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  WriteBytes(file, std::string(5000, 'o'));
  TJGdata d;
  d.SendMem(u"hd");
  EXPECT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(ReadBytes(file), "hd\r\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST(SaveTempFile, FolderThatCannotExistCreatesNothing) {
  ScratchDir dir;
  const fs::path plain = dir.path() / "plain";
  WriteBytes(plain, "a file, not a folder");
  TJGdata d;
  d.SendMem(u"hd");
  const fs::path under = plain / "DAZ_TEMP.TXT";
  EXPECT_FALSE(d.SaveTempFile(PathText(under)));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"plain"}));
  EXPECT_EQ(ReadBytes(plain), "a file, not a folder");
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"hd"}));

  std::string error;
  EXPECT_FALSE(d.WriteTempFile(PathText(dir.path() / "missing" / "DAZ_TEMP.TXT"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"plain"}));
}

// Streaming: the lines of a case, queued one by one, and how far the count
// is raised past them before the save.
struct StreamCase {
  const char* what;
  bool utf8;
  std::vector<std::u16string> lines;
  int emptyLinesPast = 0;
};

std::vector<std::u16string> ManyLines(int n, std::u16string_view text) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < n; ++i) lines.push_back(std::u16string(text) + std::u16string(static_cast<std::size_t>(i % 7), u'x'));
  return lines;
}

std::vector<StreamCase> StreamCases() {
  const std::u16string lone = std::u16string(u"ch 0 0 1 0 \"a") + char16_t(0xD800) + u"b";
  std::vector<StreamCase> cases = {
      {"nothing queued", true, {}},
      {"nothing queued", false, {}},
      {"one line", true, {u"hd"}},
      {"ASCII", false, ManyLines(3000, u"0 0 1234.5 8765.25")},
      {"ASCII", true, ManyLines(3000, u"0 0 1234.5 8765.25")},
      {"non-ASCII", false, ManyLines(3000, u"ch 0 0 1 0 \"é漢字ｶ\U0001F600")},
      {"non-ASCII", true, ManyLines(3000, u"ch 0 0 1 0 \"é漢字ｶ\U0001F600")},
      {"empty lines past the stored ones", false, ManyLines(500, u"ch 0 0 1 0 \"平面図"), 70000},
      {"empty lines past the stored ones", true, ManyLines(500, u"ch 0 0 1 0 \"平面図"), 70000},
      {"count set with no line stored", true, {}, 5},
  };
  for (bool utf8 : {true, false}) {
    StreamCase c{"unpaired surrogates now and then", utf8, ManyLines(3000, u"ci 5 5 3")};
    for (std::size_t i = 0; i < c.lines.size(); i += 250) c.lines[i] = lone;
    cases.push_back(c);
  }
  return cases;
}

void QueueCase(TJGdata& d, const StreamCase& c, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < c.lines.size(); ++i) d.SendMem(c.lines[i]);
}

void RaiseCount(TJGdata& d, const StreamCase& c) {
  if (c.emptyLinesPast == 0) return;
  d.t_MemN += c.emptyLinesPast;
  d.t_Mem.resize(static_cast<std::size_t>(d.t_MemN));
}

// While streaming, lines made in a buffer of their own (a run of the
// threaded write-back) go out at once from that buffer, after the lines
// held: the file is byte for byte that of the same lines stored one by one
// and saved, in either encoding, whatever the lines hold, with the mark
// once, and the copied lines read as empty and cannot be changed after.
TEST(LineBuffer, LinesCopiedWhileStreamingGoOutFromTheirBuffer) {
  const std::vector<std::u16string> ascii = ManyLines(300, u"0 0 1234.5 8765.25");
  const std::vector<std::u16string> japanese = ManyLines(300, u"ch 0 0 1 0 \"部品ｶ\U0001F600");
  std::vector<std::u16string> lone = ascii;
  lone[7] = std::u16string(u"ch 0 0 1 0 \"a") + char16_t(0xD800) + u"b";
  const struct {
    const char* what;
    std::vector<std::u16string> before, run;
    std::size_t first, count;
  } cases[] = {
      {"the first lines of the stream", {}, ascii, 0, 300},
      {"after lines held", {u"hd", u"h# 平面図"}, ascii, 0, 300},
      {"non-ASCII", {u"hd"}, japanese, 0, 300},
      {"an unpaired surrogate", {u"hd"}, lone, 0, 300},
      {"some lines of the buffer", {u"h# 平面図"}, japanese, 5, 17},
  };
  for (const auto& c : cases) {
    LineBuffer run;
    for (const std::u16string& line : c.run) run.Store(run.Lines(), line);
    for (bool utf8 : {true, false}) {
      for (std::size_t piece : {std::size_t{1}, std::size_t{100}, LineBuffer::kPieceBytes}) {
        SCOPED_TRACE(std::string(c.what) + (utf8 ? ", UTF-8" : ", ANSI") + ", pieces of " + std::to_string(piece));
        LineBuffer held, streamed;
        std::string bytes;
        const auto take = [&bytes](const platform::BytePieces& pieces) {
          std::string_view p;
          while (pieces(p)) bytes.append(p);
        };
        streamed.StreamTo(take, utf8, piece);
        const auto storeBoth = [&](std::u16string_view line) {
          held.Store(held.Lines(), line);
          streamed.Store(streamed.Lines(), line);
        };
        for (const std::u16string& line : c.before) storeBoth(line);
        streamed.StoreCopies(streamed.Lines(), run, c.first, c.count);
        for (std::size_t k = c.first; k < c.first + c.count; ++k) held.Store(held.Lines(), c.run[k]);
        EXPECT_EQ(streamed.LinesHandedOn(), streamed.Lines());
        EXPECT_EQ(streamed.Lines(), held.Lines());
        EXPECT_EQ(streamed[streamed.Lines() - 1], u"");
        // A line and a second run after it, and empty lines past them all.
        storeBoth(u"hq");
        streamed.StoreCopies(streamed.Lines(), run, 0, 3);
        for (std::size_t k = 0; k < 3; ++k) held.Store(held.Lines(), c.run[k]);
        EXPECT_EQ(streamed.size(), held.size());
        take(streamed.Pieces(held.Lines() + 2, utf8));
        std::string expected;
        std::string_view p;
        for (platform::BytePieces pieces = held.Pieces(held.Lines() + 2, utf8); pieces(p);) expected.append(p);
        EXPECT_TRUE(SameBytes(bytes, expected));
        EXPECT_FALSE(streamed.LostHandedOnLines());
        streamed.Store(streamed.Lines() - 2, u"changed");
        EXPECT_TRUE(streamed.LostHandedOnLines());
      }
    }
  }
}

// A streamed save writes exactly what the save of the held lines writes,
// whatever the piece size, and touches the target only at the end.
TEST(StreamTempFile, WritesWhatTheHeldSaveWrites) {
  ScratchDir dir(u"stream");
  const fs::path heldFile = dir.path() / "held.txt";
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  for (const StreamCase& c : StreamCases()) {
    TJGdata held;
    held.MojiCode = c.utf8;
    QueueCase(held, c, 0, c.lines.size());
    RaiseCount(held, c);
    ASSERT_TRUE(held.SaveTempFile(PathText(heldFile)));
    const std::string expected = ReadBytes(heldFile);
    for (std::size_t piece : {std::size_t{1}, std::size_t{100}, std::size_t{4096}, LineBuffer::kPieceBytes}) {
      SCOPED_TRACE(std::string(c.what) + (c.utf8 ? ", UTF-8" : ", ANSI") + ", pieces of " + std::to_string(piece));
      WriteBytes(file, "the host's request");
      TJGdata d;
      d.MojiCode = c.utf8;
      // Lines queued before the stream starts go out with the first piece.
      QueueCase(d, c, 0, 1);
      std::string error;
      ASSERT_TRUE(d.StreamTempFile(PathText(file), &error, piece)) << error;
      QueueCase(d, c, 1, c.lines.size());
      RaiseCount(d, c);
      if (piece <= 100 && c.lines.size() > 1) {
        EXPECT_GT(d.t_Mem.LinesHandedOn(), 0u);
        EXPECT_EQ(d.t_Mem[0], u"");
      }
      EXPECT_EQ(d.t_Mem.Lines(), held.t_Mem.Lines());
      EXPECT_EQ(ReadBytes(file), "the host's request");
      ASSERT_TRUE(d.SaveTempFile(PathText(file), &error)) << error;
      EXPECT_TRUE(SameBytes(ReadBytes(file), expected));
      EXPECT_EQ(dir.Entries().size(), 2u);  // held.txt and DAZ_TEMP.TXT, no temporary file
      // Lines written out are gone: a second save cannot write them again.
      if (d.t_Mem.LinesHandedOn() > 0) {
        EXPECT_FALSE(d.SaveTempFile(PathText(file), &error));
        EXPECT_EQ(error, "the output was written already and is no longer held");
        EXPECT_TRUE(SameBytes(ReadBytes(file), expected));
      }
    }
  }
}

// Escape throws the output away part way through the re-emission: the lines
// already in the temporary file go with it at once, and the save writes
// what it writes without streaming.
TEST(StreamTempFile, OutputThrownAwayAfterPartWasWritten) {
  static int asked;
  const auto escapeOnTenthQuestion = [] { return ++asked >= 10; };
  ScratchDir dir(u"stream-escape");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  std::string results[2];
  for (bool streamed : {false, true}) {
    WriteBytes(file, "the host's request");
    TJGdata d;
    for (int i = 0; i < 5000; ++i) d.A_Line(i, 0, i + 1, 1);
    d.S_Init();
    if (streamed) {
      ASSERT_TRUE(d.StreamTempFile(PathText(file), nullptr, 100));
    }
    d.SendMem(u"hd");
    asked = 0;
    const auto saved = platform::SetEscapeProvider(escapeOnTenthQuestion);
    d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    platform::SetEscapeProvider(saved);
    EXPECT_EQ(asked, 10);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
    std::string error;
    ASSERT_TRUE(d.SaveTempFile(PathText(file), &error)) << error;
    results[streamed] = ReadBytes(file);
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
  }
  EXPECT_TRUE(SameBytes(results[1], results[0]));
  EXPECT_EQ(results[0].find("hd\r\n"), std::string::npos);
}

// Saves that cannot give the bytes the queued lines describe, once lines
// are in the temporary file, write nothing and say why; a second save
// cannot either, the first lines being gone.
TEST(StreamTempFile, SavesThatCannotBeTheQueuedLines) {
  enum class Change { LineWrittenChanged, OtherTarget, EncodingChanged };
  const struct {
    Change change;
    const char* reason;
  } cases[] = {
      {Change::LineWrittenChanged, "lines already written to the file were changed"},
      {Change::OtherTarget, "the output was being written to another file"},
      {Change::EncodingChanged, "the encoding changed after part of the file was written"},
  };
  ScratchDir dir(u"stream-refused");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  const fs::path other = dir.path() / "other.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    WriteBytes(file, "the host's request");
    TJGdata d;
    ASSERT_TRUE(d.StreamTempFile(PathText(file), nullptr, 10));
    for (int i = 0; i < 100; ++i) d.SendMem(u"0 0 1 1");
    fs::path target = file;
    if (c.change == Change::LineWrittenChanged) {
      d.t_MemN = 5;
      d.SendMem(u"the sixth line again");
    } else if (c.change == Change::OtherTarget) {
      target = other;
    } else {
      d.MojiCode = !d.MojiCode;
    }
    std::string error;
    EXPECT_FALSE(d.SaveTempFile(PathText(target), &error));
    EXPECT_EQ(error, c.reason);
    EXPECT_FALSE(d.SaveTempFile(PathText(target), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
    EXPECT_EQ(ReadBytes(file), "the host's request");
  }
}

TEST(StreamTempFile, BeforeAnyLineWentOutAnotherTargetIsAnOrdinarySave) {
  ScratchDir dir(u"stream-other");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  const fs::path other = dir.path() / "other.txt";
  TJGdata d;
  ASSERT_TRUE(d.StreamTempFile(PathText(file)));
  d.SendMem(u"hd");
  d.SendMem(u"0 0 1 1");
  ASSERT_TRUE(d.SaveTempFile(PathText(other)));
  EXPECT_EQ(ReadBytes(other), "hd\r\n0 0 1 1\r\n");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"other.txt"}));
  // The lines are all still held, so a save again writes them again.
  ASSERT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(ReadBytes(file), "hd\r\n0 0 1 1\r\n");
}

TEST(StreamTempFile, ThatCannotStartLeavesTheLinesHeld) {
  ScratchDir dir(u"stream-nofolder");
  const fs::path plain = dir.path() / "plain";
  WriteBytes(plain, "a file, not a folder");
  TJGdata d;
  std::string error;
  EXPECT_FALSE(d.StreamTempFile(PathText(plain / "DAZ_TEMP.TXT"), &error));
  EXPECT_FALSE(error.empty());
  for (int i = 0; i < 2000; ++i) d.SendMem(u"0 0 1 1");
  EXPECT_EQ(d.t_Mem.LinesHandedOn(), 0u);
  EXPECT_EQ(d.t_Mem[1999], u"0 0 1 1");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  ASSERT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(fs::file_size(file), 2000u * 9);
}

#ifndef _WIN32
void QueueManyLines(TJGdata& d) {
  for (int i = 0; i < 2000; ++i) d.SendMem(u"0 0 1234.5678 8765.4321");
}

TEST(SaveTempFile, PartialWriteLeavesTheHostsFileWhole) {
  ScratchDir dir;
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  WriteBytes(file, "the host's original");
  TJGdata d;
  QueueManyLines(d);
  bool ok = true;
  std::string error;
  {
    FileSizeLimit limit(4096);
    ok = d.SaveTempFile(PathText(file), &error);
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  // No half-written temporary file, and the host reads back its own
  // request as after Cancel.
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_EQ(ReadBytes(file), "the host's original");
  EXPECT_EQ(d.t_MemN, 2000);
}

// The disk fills while the lines are being written: the temporary file goes
// at once, the lines still queued are dropped as they come, and the save
// fails with the system's reason.
TEST(StreamTempFile, WriteThatFailsPartWay) {
  ScratchDir dir(u"stream-partial");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  WriteBytes(file, "the host's original");
  TJGdata d;
  bool ok = true;
  std::string error;
  std::set<std::string> during;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(d.StreamTempFile(PathText(file), &error, 1024));
    QueueManyLines(d);
    during = dir.Entries();
    ok = d.SaveTempFile(PathText(file), &error);
  }
  EXPECT_EQ(during, (std::set<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_LT(d.t_Mem.Lines() - d.t_Mem.LinesHandedOn(), 100u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_EQ(ReadBytes(file), "the host's original");
}

TEST(WriteTempFile, PartialWriteLeavesTheTargetAlone) {
  ScratchDir dir;
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  WriteBytes(file, "the host's original");
  TJGdata d;
  QueueManyLines(d);
  std::string error;
  bool ok = true;
  {
    FileSizeLimit limit(4096);
    ok = d.WriteTempFile(PathText(file), &error);
  }
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_EQ(ReadBytes(file), "the host's original");
}
#endif

}  // namespace

// The output line buffer and writing the interchange file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DazGaibu.h"
#include "Platform.h"
#include "TJGdataAccess.h"
#include "WriteTestUtil.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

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
  using A = TJGdataAccess;
  TJGdata d;
  d.SendMem(u"kept");
  A::w_Col(d) = 7;
  A::w_Font(d) = u"x";
  A::w_SlCol(d) = 5;
  A::w_MjsW(d) = 9;
  A::w_FlgCol(d) = A::w_FlgSCol(d) = A::w_FlgFont(d) = false;
  A::w_Attr(d) = 3;
  A::w_CrvNo(d) = 4;
  d.S_Init();
  EXPECT_EQ(A::w_Col(d), 1);
  EXPECT_EQ(A::w_Font(d), u"<ＭＳ ゴシック>");
  EXPECT_EQ(A::w_SlCol(d), 0);
  EXPECT_EQ(A::w_MjsW(d), 2.0);
  EXPECT_TRUE(A::w_FlgCol(d) && A::w_FlgSCol(d) && A::w_FlgFont(d));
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
  ScratchDir dir("save");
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
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DAZ_TEMP.TXT"}));
}

TEST(SaveTempFile, AnsiTextIsTheCodePageConversionOfTheWholeText) {
  const std::u16string lines[] = {u"hd", u"ch 0 0 1 0 \"é漢字ｶ\U0001F600\"", u"cn\"$<ＭＳ ゴシック>"};
  std::u16string joined;
  TJGdata d;
  for (const auto& s : lines) {
    d.SendMem(s);
    joined += s + u"\r\n";
  }
  ScratchDir dir("ansi");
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
  ScratchDir dir("chunks");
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
  ScratchDir dir("count");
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
  ScratchDir dir("stop");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  d.SaveTempFile(PathText(file));
  EXPECT_EQ(ReadBytes(file), "hq\r\n");
}

TEST(SaveTempFile, ReplacesAnExistingFile) {
  ScratchDir dir("replace");
  const fs::path file = dir.path() / "DAZ_TEMP.TXT";
  WriteBytes(file, std::string(5000, 'o'));
  TJGdata d;
  d.SendMem(u"hd");
  EXPECT_TRUE(d.SaveTempFile(PathText(file)));
  EXPECT_EQ(ReadBytes(file), "hd\r\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DAZ_TEMP.TXT"}));
}

TEST(SaveTempFile, FolderThatCannotExistCreatesNothing) {
  ScratchDir dir("nofolder");
  const fs::path plain = dir.path() / "plain";
  WriteBytes(plain, "a file, not a folder");
  TJGdata d;
  d.SendMem(u"hd");
  const fs::path under = plain / "DAZ_TEMP.TXT";
  EXPECT_FALSE(d.SaveTempFile(PathText(under)));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"plain"}));
  EXPECT_EQ(ReadBytes(plain), "a file, not a folder");
  EXPECT_EQ(Queued(d), (std::vector<std::string>{"hd"}));

  std::string error;
  EXPECT_FALSE(d.WriteTempFile(PathText(dir.path() / "missing" / "DAZ_TEMP.TXT"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"plain"}));
}

#ifndef _WIN32
// Lets a test write at most `bytes` bytes per file; the write that crosses
// the limit then fails with EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

void QueueManyLines(TJGdata& d) {
  for (int i = 0; i < 2000; ++i) d.SendMem(u"0 0 1234.5678 8765.4321");
}

TEST(SaveTempFile, PartialWriteLeavesTheHostsFileWhole) {
  ScratchDir dir("partial");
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
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_EQ(ReadBytes(file), "the host's original");
  EXPECT_EQ(d.t_MemN, 2000);
}

TEST(WriteTempFile, PartialWriteLeavesTheTargetAlone) {
  ScratchDir dir("partial-cli");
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
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DAZ_TEMP.TXT"}));
  EXPECT_EQ(ReadBytes(file), "the host's original");
}
#endif

}  // namespace

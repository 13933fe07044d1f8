#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "Platform.h"
#include "PlatformDetail.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::platform;
namespace fs = std::filesystem;

namespace {

const std::u16string kLone(1, char16_t(0xD800));
const std::u16string kFffd(1, char16_t(0xFFFD));

std::u16string PathText(const fs::path& p) { return p.u16string(); }

// A fresh folder for one test, removed afterwards. Its name holds Japanese
// characters so every file call also proves it handles non-ASCII paths.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fs::path(u"q418-\u30C6\u30B9\u30C8-" + FromUtf8(info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path File(std::u16string_view name) const { return dir_ / fs::path(std::u16string(name)); }
  void Write(const fs::path& p, std::string_view bytes) const {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(ToUtf8(e.path().filename().u16string()));
    return names;
  }
  fs::path dir_;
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
  const fs::path p = File(u"in.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(p, c.bytes);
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
  const fs::path p = File(u"pieces.txt");
  for (int round = 0; round < 400; ++round) {
    std::string bytes = marks[round % 4];
    const std::uint32_t count = next(40);
    for (std::uint32_t k = 0; k < count; ++k) {
      std::string piece = pieces[next(std::size(pieces))];
      if (piece[0] == '\0' && next(4) != 0) piece = "b";  // a NUL now and then
      bytes += piece;
    }
    if (next(3) == 0) bytes += "z";  // odd lengths for UTF-16
    Write(p, bytes);
    std::vector<std::u16string> whole;
    const LoadedText loaded = LoadTextFile(PathText(p));
    for (auto line : SplitLines(loaded.text)) whole.emplace_back(line);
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
      EXPECT_FALSE(reader.Failed());
      ASSERT_EQ(byLine, whole) << "round " << round << ", pieces of " << chunk;
    }
  }
}

// The size at opening only sizes the first buffer: what the file grew to
// afterwards is read as well, a line longer than that buffer included.
TEST_F(TempFolder, LineReaderReadsWhatTheFileGrewTo) {
  const fs::path p = File(u"grows.txt");
  Write(p, "a\r\n");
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

TEST_F(TempFolder, LoadStatus) {
  EXPECT_EQ(LoadTextFile(PathText(File(u"none.txt"))).status, LoadStatus::Missing);
  EXPECT_EQ(LoadTextFile(PathText(File(u"none") / "deeper.txt")).status, LoadStatus::Missing);
  EXPECT_EQ(LoadTextFile(PathText(dir_)).status, LoadStatus::Missing);  // a folder
  EXPECT_EQ(LoadTextFile(u"").status, LoadStatus::Missing);
  TextLineReader reader;
  std::u16string line;
  EXPECT_EQ(reader.Open(PathText(File(u"none.txt"))), LoadStatus::Missing);
  EXPECT_FALSE(reader.NextLine(line));
}

#ifdef _WIN32
TEST_F(TempFolder, LockedFileIsUnreadable) {
  const fs::path p = File(u"locked.txt");
  Write(p, "x");
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const LoadedText loaded = LoadTextFile(PathText(p));
  CloseHandle(h);
  EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
  EXPECT_FALSE(loaded.error.empty());
}
#else
TEST_F(TempFolder, UnopenableFileIsUnreadable) {
  const fs::path loop = File(u"loop.txt");
  fs::create_symlink(loop, loop);  // exists as a name, cannot be opened
  LoadedText loaded = LoadTextFile(PathText(loop));
  EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
  EXPECT_FALSE(loaded.error.empty());
  const fs::path fifo = File(u"fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: opening must not wait for one
  loaded = LoadTextFile(PathText(fifo));
  EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
  EXPECT_FALSE(FileThere(PathText(fifo)));
  if (geteuid() != 0) {  // permissions do not stop root
    const fs::path p = File(u"closed.txt");
    Write(p, "x");
    fs::permissions(p, fs::perms::none);
    loaded = LoadTextFile(PathText(p));
    EXPECT_EQ(loaded.status, LoadStatus::Unreadable);
    EXPECT_FALSE(loaded.error.empty());
  }
}
#endif

TEST_F(TempFolder, SaveTextLines) {
  const fs::path p = File(u"out.txt");
  ASSERT_TRUE(SaveTextLines(PathText(p), {u"hd", u"\u65E5\u672C", u""}, true));
  EXPECT_EQ(Read(p), "\xEF\xBB\xBFhd\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n\r\n");
  ASSERT_TRUE(SaveTextLines(PathText(p), {u"a b", u"c"}, false));
  EXPECT_EQ(Read(p), "a b\r\nc\r\n");
  ASSERT_TRUE(SaveTextLines(PathText(p), {}, true));
  EXPECT_EQ(Read(p), "\xEF\xBB\xBF");
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(TempFolder, WriteFileAtomicReplaces) {
  const fs::path p = File(u"\u8A2D\u5B9A.dat");
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "first", &error)) << error;
  EXPECT_EQ(Read(p), "first");
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "second, longer", &error)) << error;
  EXPECT_EQ(Read(p), "second, longer");
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "", &error)) << error;
  EXPECT_EQ(Read(p), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"\xE8\xA8\xAD\xE5\xAE\x9A.dat"});
}

TEST_F(TempFolder, WriteFileAtomicFailsCleanly) {
  const fs::path plain = File(u"plain.txt");
  Write(plain, "keep");
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(PathText(plain / "below.txt"), "x", &error));  // under a regular file
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(WriteFileAtomic(PathText(File(u"no folder") / "x.txt"), "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteFileAtomic(u"", "x", nullptr));
  EXPECT_FALSE(WriteFileAtomic(PathText(plain) + std::u16string(1, u'\0') + u"x", "x", nullptr));
  EXPECT_EQ(Read(plain), "keep");
  EXPECT_EQ(Entries(), std::vector<std::string>{"plain.txt"});
}

#ifndef _WIN32
// A write that stops half way (the file-size limit) leaves the old file and
// no temporary file.
TEST_F(TempFolder, WriteFileAtomicPartialWrite) {
  const fs::path p = File(u"big.txt");
  Write(p, "old content");
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = WriteFileAtomic(PathText(p), std::string(100000, 'x'), &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(p), "old content");
  EXPECT_EQ(Entries(), std::vector<std::string>{"big.txt"});
}

TEST_F(TempFolder, WriteFileAtomicKeepsPermissions) {
  const fs::path p = File(u"mode.txt");
  Write(p, "x");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileAtomic(PathText(p), "y"));
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

TEST_F(TempFolder, FileQueries) {
  const fs::path file = File(u"\u65E5\u672C.txt");
  Write(file, "x");
  const fs::path folder = File(u"\u30D5\u30A9\u30EB\u30C0");
  fs::create_directory(folder);
  EXPECT_TRUE(FileThere(PathText(file)));
  EXPECT_FALSE(FileThere(PathText(folder)));
  EXPECT_FALSE(FileThere(PathText(File(u"none"))));
  EXPECT_FALSE(FileThere(u""));
  EXPECT_FALSE(FileThere(PathText(file) + std::u16string(1, u'\0')));
#ifndef _WIN32
  fs::create_symlink(file, File(u"link"));
  fs::create_symlink(File(u"none"), File(u"dangling"));
  fs::create_symlink(folder, File(u"folder link"));
  EXPECT_TRUE(FileThere(PathText(File(u"link"))));
  EXPECT_FALSE(FileThere(PathText(File(u"dangling"))));
  EXPECT_FALSE(FileThere(PathText(File(u"folder link"))));
#endif
  EXPECT_FALSE(FileRemove(u""));
  EXPECT_FALSE(FileRemove(PathText(folder)));
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_FALSE(FileRemove(PathText(File(u"none"))));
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

TEST(AnsiCodePage, AsciiRoundTrips) {
  const std::string ascii = "hd\r\nch 1.5 -2 \"text\" ~!@#$%^&*()_+{}|:<>?";
  EXPECT_EQ(DecodeAnsi(ascii), FromUtf8(ascii));
  EXPECT_EQ(EncodeAnsi(FromUtf8(ascii)), ascii);
  EXPECT_EQ(EncodeAnsi(u"a" + kLone + u"b"), "a?b");
  EXPECT_EQ(EncodeAnsi(u"a\U0001F600b"), "a??b");  // one "?" per code unit, as Windows does
}

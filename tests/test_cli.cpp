#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cli.h"
#include "Platform.h"
#include "ScratchDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::test;

namespace {

constexpr char kHostFile[] =
    "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n1 2 3 4\r\n";

struct CliRun {
  int status;
  std::string out, err;
};

CliRun RunArgs(const std::vector<std::u16string>& args) {
  std::u16string out, err;
  const int status = RunCli(args, out, err);
  return {status, platform::ToUtf8(out), platform::ToUtf8(err)};
}

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

class CliTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  std::u16string file16 = file.u16string();

  void SetUp() override { WriteBytes(file, kHostFile); }
};

TEST_F(CliTest, UsageErrors) {
  const struct {
    std::vector<std::u16string> args;
    std::string reason;
  } rows[] = {
      {{}, "--find is required"},
      {{file16}, "--find is required"},
      {{u"--find", u"", file16}, "search text is empty"},
      {{u"--find=", file16}, "search text is empty"},
      {{u"--find", u"abc"}, "no FILE"},
      {{u"--find", u"abc", file16, u"other"}, "more than one FILE"},
      {{u"--find", u"abc", u"--frobnicate", file16}, "unknown option --frobnicate"},
      {{u"--find"}, "--find needs a value"},
      {{u"--find", u"abc", u"--quiet=yes", file16}, "--quiet takes no value"},
      {{u"--find", u"a\nb", file16}, "search text contains a line break"},
      {{u"--find", u"abc", u"--replace", u"x\r\nlc5", file16},
       "replacement text contains a line break"},
      {{u"--find", u"abc", u"--replace", u"x\r", file16}, "replacement text contains a line break"},
      {{u"--find", u"abc", u"--replace", std::u16string(u"x\0y", 3), file16},
       "replacement text contains a line break or NUL"},
  };
  for (const auto& r : rows) {
    const CliRun run = RunArgs(r.args);
    EXPECT_EQ(run.status, kCliUsage) << r.reason;
    EXPECT_TRUE(Contains(run.err, r.reason)) << run.err;
    EXPECT_TRUE(Contains(run.err, "usage: q418-cli --find TEXT")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadBytes(file), kHostFile);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST_F(CliTest, HelpAndVersion) {
  const CliRun help = RunArgs({u"--help"});
  EXPECT_EQ(help.status, kCliOk);
  EXPECT_TRUE(Contains(help.out, "--ignore-case")) << help.out;
  EXPECT_EQ(help.err, "");
  const CliRun version = RunArgs({u"--version"});
  EXPECT_EQ(version.status, kCliOk);
  EXPECT_EQ(version.out.rfind("q418-cli ", 0), 0u) << version.out;
}

TEST_F(CliTest, ReplacesInPlace) {
  const CliRun run = RunArgs({u"--find", u"ABC", u"--replace", u"xyz", u"--partial", u"--ignore-case", file16});
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_TRUE(Contains(run.err, "2 of 2 texts changed")) << run.err;
  const std::string out = ReadBytes(file);
  EXPECT_EQ(out.rfind("hd\r\n", 0), 0u) << out;
  EXPECT_TRUE(Contains(out, "\"xyz\r\n")) << out;
  EXPECT_TRUE(Contains(out, "\"xxyzx\r\n")) << out;
  EXPECT_FALSE(Contains(out, "abc")) << out;
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST_F(CliTest, OutputLeavesTheFileAlone) {
  WriteBytes(file, std::string(kBom) + "ch 0 0 1 0 \"文字の置換\r\n");
  const fs::path out = dir.Path("out.txt");
  const CliRun run = RunArgs({u"--find=文字", u"--replace=もじ", u"--partial", u"--quiet", u"--output",
                          out.u16string(), file16});
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(file), std::string(kBom) + "ch 0 0 1 0 \"文字の置換\r\n");
  const std::string written = ReadBytes(out);
  EXPECT_EQ(written.rfind(std::string(kBom) + "hd\r\n", 0), 0u) << written;
  EXPECT_TRUE(Contains(written, "\"もじの置換\r\n")) << written;
}

TEST_F(CliTest, NoMatchStillRewritesTheFile) {
  const CliRun run = RunArgs({u"--find", u"nothing", file16});
  EXPECT_EQ(run.status, kCliOk);
  EXPECT_TRUE(Contains(run.err, "0 of 2 texts changed")) << run.err;
  EXPECT_EQ(ReadBytes(file).rfind("hd\r\n", 0), 0u);
}

TEST_F(CliTest, MissingFile) {
  const fs::path out = dir.Path("out.txt");
  for (const fs::path& missing : {dir.Path("nothing.txt"), dir.Path("")}) {
    const CliRun run = RunArgs({u"--find", u"abc", u"--output", out.u16string(), missing.u16string()});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot read " + missing.string())) << run.err;
  }
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

TEST_F(CliTest, ResultThatCannotBeWrittenChangesNothing) {
  // Into a folder that does not exist, and over a folder.
  fs::create_directory(dir.Path("folder"));
  for (const fs::path& out : {dir.Path("no/such/out.txt"), dir.Path("folder")}) {
    const CliRun run = RunArgs({u"--find", u"abc", u"--output", out.u16string(), file16});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot write " + out.string())) << run.err;
  }
  EXPECT_EQ(ReadBytes(file), kHostFile);
  EXPECT_TRUE(fs::is_empty(dir.Path("folder")));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "folder"}));
}

TEST_F(CliTest, UnreadableFile) {
#ifdef _WIN32
  // Opened by another without sharing: nobody else can read it.
  HANDLE lock = CreateFileW(reinterpret_cast<const wchar_t*>(file16.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
#else
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_EQ(chmod(file.c_str(), 0200), 0);
#endif
  const CliRun run = RunArgs({u"--find", u"abc", file16});
#ifdef _WIN32
  CloseHandle(lock);
#else
  chmod(file.c_str(), 0600);
#endif
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
  EXPECT_EQ(ReadBytes(file), kHostFile);
}

#ifndef _WIN32
bool EscapeDown() { return true; }

TEST_F(CliTest, EscapeHeldDownIsIgnored) {
  // Even with a front end's key query installed, a held Escape key must not
  // drop the output of a scripted run, and the query comes back afterwards.
  const CliRun reference = RunArgs({u"--find", u"abc", u"--output", (dir.Path("ref.txt")).u16string(), file16});
  ASSERT_EQ(reference.status, kCliOk) << reference.err;
  platform::SetEscapeProvider(&EscapeDown);
  const CliRun run = RunArgs({u"--find", u"abc", file16});
  EXPECT_EQ(platform::SetEscapeProvider(nullptr), &EscapeDown);
  EXPECT_EQ(run.status, kCliOk) << run.err;
  EXPECT_EQ(ReadBytes(file), ReadBytes(dir.Path("ref.txt")));
}
#endif

}  // namespace

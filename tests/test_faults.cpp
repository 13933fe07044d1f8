// Faults injected into whole runs of the tool, through q418-cli and through
// the form's logic. Whatever fails, what the host wrote is never left
// half-written, no temporary file stays behind, and the exit status and the
// message say what happened.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Cli.h"
#include "CliRun.h"
#include "DazGaibu.h"
#include "FakeView.h"
#include "Platform.h"
#include "ResourceLimit.h"
#include "Sanitized.h"
#include "ScratchDir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::test;

namespace {


// A host file large enough that its rewrite is many kilobytes long.
std::string HostFile(int repeats) {
  std::string s = "\xEF\xBB\xBFlg1\r\nly2\r\nlc3\r\n";
  for (int i = 0; i < repeats; ++i)
    s += "ch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n1 2 3 4\r\nci 5 5 3\r\n";
  return s;
}

// Every file below the folder with its bytes, so that "nothing changed" can
// be checked as a whole, stray temporary files included.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    files[fs::relative(e.path(), folder).generic_string()] =
        e.is_regular_file() ? ReadBytes(e.path()) : std::string("<folder>");
  return files;
}

struct FormRun {
  std::vector<std::u16string> errors;  // messages the dialog showed
  int exitCode;
};

// One OK of the dialog on the files of the folder that holds exe.
FormRun RunFormOk(const std::u16string& exe) {
  FakeView view(exe);
  TForm1 form(view);
  view.form = &form;
  form.FormShow();
  view.edit1 = u"abc";
  view.edit2 = u"xyz";
  form.Button1Click();
  return {view.errors, form.ExitCode()};
}

// The run failed, and the user was told so once, naming the file.
void ExpectToldOnce(const FormRun& run, const fs::path& file, const std::u16string& what) {
  EXPECT_EQ(run.exitCode, 1);
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_NE(run.errors[0].find(what), std::u16string::npos) << platform::ToUtf8(run.errors[0]);
  EXPECT_NE(run.errors[0].find(file.u16string()), std::u16string::npos);
  EXPECT_NE(run.errors[0].find(u"図形は変更されていません"), std::u16string::npos);
}

class FaultTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  std::u16string file16 = file.u16string();
  std::string host = HostFile(2000);  // about 100 KB, rewritten about as long

  void SetUp() override { WriteBytes(file, host); }
};

#ifndef _WIN32
TEST_F(FaultTest, PartialWrite) {
  const fs::path out = dir.Path("out.txt");
  WriteBytes(out, "the previous result\r\n");
  const auto before = Snapshot(dir.Path(""));
  {
    FileSizeLimit limit(16 * 1024);
    for (const std::u16string& target : {file16, out.u16string()}) {
      const CliRun run = RunArgs({u"--find", u"abc", u"--output", target, file16});
      EXPECT_EQ(run.status, kCliFileError);
      EXPECT_TRUE(Contains(run.err, "cannot write " + platform::ToUtf8(target))) << run.err;
      EXPECT_TRUE(Contains(run.err, "File too large")) << run.err;
    }
  }
  EXPECT_EQ(Snapshot(dir.Path("")), before);

  // The dialog: the host reads back its own request, as after Cancel, and
  // the user is told. The settings file is small enough to be written.
  FormRun run;
  {
    FileSizeLimit limit(16 * 1024);
    run = RunFormOk(dir.Name16("q418.exe"));
  }
  ExpectToldOnce(run, file, u"書き込めませんでした");
  EXPECT_NE(run.errors[0].find(u"File too large"), std::u16string::npos);
  EXPECT_EQ(ReadBytes(file), host);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "out.txt", "q418.dat"}));
  EXPECT_EQ(ReadBytes(dir.Path("q418.dat")).rfind(kBom, 0), 0u);
}

// q418-cli writes its output while it makes it: a write that fails after
// the first megabyte went out, while the rest is still being made, leaves
// every file as it was.
TEST_F(FaultTest, PartialWriteWhileStreaming) {
  WriteBytes(file, HostFile(80000));
  const fs::path out = dir.Path("out.txt");
  const CliRun whole = RunArgs({u"--find", u"abc", u"--output", out.u16string(), file16});
  ASSERT_EQ(whole.status, kCliOk) << whole.err;
  const rlim_t limit = 1536 * 1024;  // past the first piece, short of the whole
  ASSERT_GT(fs::file_size(out), limit);
  WriteBytes(out, "the previous result\r\n");
  const auto before = Snapshot(dir.Path(""));
  {
    FileSizeLimit lowered(limit);
    for (const std::u16string& target : {file16, out.u16string()}) {
      const CliRun run = RunArgs({u"--find", u"abc", u"--output", target, file16});
      EXPECT_EQ(run.status, kCliFileError);
      EXPECT_TRUE(Contains(run.err, "cannot write " + platform::ToUtf8(target) + ": File too large")) << run.err;
    }
  }
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}

TEST_F(FaultTest, WritesThatFailLeaveBothFilesAsTheyWere) {
  // Below the size of either file: both writes fail part way.
  WriteBytes(dir.Path("q418.dat"), "\xEF\xBB\xBF" "10\r\n20\r\nold\r\nnew\r\nTrue\r\nFalse\r\n");
  const auto before = Snapshot(dir.Path(""));
  FormRun run;
  {
    FileSizeLimit limit(12);
    run = RunFormOk(dir.Name16("q418.exe"));
  }
  ExpectToldOnce(run, file, u"書き込めませんでした");
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}

TEST_F(FaultTest, InputThatCannotBeOpened) {
  // The sanitizers' own checks open descriptors too, and fail without them.
  if (kSanitized) GTEST_SKIP() << "needs free descriptors under the sanitizers";
  const auto before = Snapshot(dir.Path(""));
  {
    NoFreeDescriptors exhausted;
    const CliRun run = RunArgs({u"--find", u"abc", file16});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
    EXPECT_TRUE(Contains(run.err, "Too many open files")) << run.err;

    // The file is there but could not be read: OK must not rewrite it,
    // and says so. (Without descriptors the settings cannot be saved.)
    const FormRun form = RunFormOk(dir.Name16("q418.exe"));
    ExpectToldOnce(form, file, u"読み込めませんでした");
  }
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}
#else
TEST_F(FaultTest, InputThatCannotBeOpened) {
  // Opened elsewhere without sharing, as an editor or a virus scanner may.
  HANDLE lock = CreateFileW(reinterpret_cast<const wchar_t*>(file16.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const CliRun run = RunArgs({u"--find", u"abc", file16});
  const FormRun form = RunFormOk(dir.Name16("q418.exe"));
  CloseHandle(lock);
  ExpectToldOnce(form, file, u"読み込めませんでした");
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
  EXPECT_EQ(ReadBytes(file), host);
}
#endif

TEST_F(FaultTest, TargetFolderThatCannotExist) {
  // A folder below a regular file can never be created.
  const fs::path below = dir.Path("DAZ_TEMP.TXT") / "sub";
  const auto before = Snapshot(dir.Path(""));
  const CliRun run = RunArgs({u"--find", u"abc", u"--output", (below / "out.txt").u16string(), file16});
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot write " + (below / "out.txt").string())) << run.err;

  // The dialog started from such a folder finds no file, fails to write
  // both files, creates nothing anywhere, and says so.
  const FormRun form = RunFormOk((below / "q418.exe").u16string());
  ExpectToldOnce(form, below / "DAZ_TEMP.TXT", u"書き込めませんでした");
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}

TEST_F(FaultTest, InputThatIsAFolder) {
  fs::remove(file);
  fs::create_directory(file);
  const CliRun run = RunArgs({u"--find", u"abc", file16});
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;

  // For the dialog a folder is no interchange file; writing over it fails,
  // and the folder is neither replaced nor removed.
  ExpectToldOnce(RunFormOk(dir.Name16("q418.exe")), file, u"書き込めませんでした");
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_TRUE(fs::is_empty(file));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t u : text) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

TEST_F(FaultTest, NulThatCutsTheTextShort) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "\xEF\xBB\xBF" "ch 0 0 1 1 \"abc\r\n\0" "ch 0 5 1 1 \"abc\r\n"s,
      "ch 0 0 1 1 \"abc\r\n\0\0\0x"s,
      Utf16Le(u"ch 0 0 1 1 \"abc\r\n"s + u'\0' + u"ci 5 5 3\r\n"),
      std::string(64, '\0'),
      "\xEF\xBB\xBF\0\0"s,
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteBytes(file, bytes);
    const CliRun cli = RunArgs({u"--find", u"abc", file16});
    EXPECT_EQ(cli.status, kCliFileError);
    EXPECT_TRUE(Contains(cli.err, "cannot read " + file.string() + ": " + platform::kNulInText)) << cli.err;
    const FormRun form = RunFormOk(dir.Name16("q418.exe"));
    ExpectToldOnce(form, file, u"NUL");
    EXPECT_EQ(ReadBytes(file), bytes);
  }
}

TEST_F(FaultTest, NulsThatOnlyPadTheEndStillRead) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "ch 0 0 1 1 \"abc\r\n\0"s,
      "\xEF\xBB\xBF" "ch 0 0 1 1 \"abc\r\n" + std::string(3000, '\0'),
      Utf16Le(u"ch 0 0 1 1 \"abc\r\n"s + u'\0' + u'\0'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    WriteBytes(file, bytes);
    const CliRun cli = RunArgs({u"--find", u"abc", u"--replace", u"xyz", u"--output",
                            dir.Path("out.txt").u16string(), file16});
    EXPECT_EQ(cli.status, kCliOk) << cli.err;
    const FormRun form = RunFormOk(dir.Name16("q418.exe"));
    EXPECT_EQ(form.exitCode, 0);
    EXPECT_TRUE(form.errors.empty());
    EXPECT_EQ(ReadBytes(file), ReadBytes(dir.Path("out.txt")));
    EXPECT_NE(ReadBytes(file).find("\"xyz"), std::string::npos);
  }
}

TEST_F(FaultTest, InputOf200MB) {
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
  // About 205 MB: 3,600,000 blocks of four entities.
  const int blocks = 3'600'000;
  WriteBytes(file, HostFile(blocks));
  ASSERT_GT(fs::file_size(file), 200'000'000u);
  const CliRun run = RunArgs({u"--find", u"abc", u"--replace", u"xyz", file16});
  ASSERT_EQ(run.status, kCliOk) << run.err;
  EXPECT_TRUE(Contains(run.err, std::to_string(blocks) + " of " + std::to_string(2 * blocks)))
      << run.err;

  // The result is whole: every entity is there again, the last one included.
  TJGdata doc;
  ASSERT_TRUE(doc.OpenTempFile(file16));
  EXPECT_EQ(doc.EntN, 4 * blocks);
  EXPECT_EQ(doc.EntText[doc.EntTextN - 1].st, u"xabcx");
  EXPECT_EQ(doc.EntText[doc.EntTextN - 2].st, u"xyz");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT"}));
}

}  // namespace

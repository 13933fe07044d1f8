// Faults injected into whole runs of the tool, through q418-cli and through
// the form's logic. Whatever fails, what the host wrote is never left
// half-written, no temporary file stays behind, and the exit status and the
// message say what happened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Cli.h"
#include "CliRun.h"
#include "DazGaibu.h"
#include "FakeView.h"
#include "MyFunc.h"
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
#include <sys/stat.h>
#include <sys/wait.h>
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

// The message says where the NUL is: where the text begins, or after some
// of it.
TEST_F(FaultTest, NulThatCutsTheTextShort) {
  using namespace std::string_literals;
  constexpr char16_t kInTheMiddle[] = u"ファイルの途中に NUL 文字があり";
  constexpr char16_t kAtTheStart[] = u"ファイルの先頭に NUL 文字があり、読めません。";
  const struct {
    std::string bytes;
    const char* reason;
    const char16_t* told;
  } cases[] = {
      {"\xEF\xBB\xBF" "ch 0 0 1 1 \"abc\r\n\0" "ch 0 5 1 1 \"abc\r\n"s, platform::kNulInText, kInTheMiddle},
      {"ch 0 0 1 1 \"abc\r\n\0\0\0x"s, platform::kNulInText, kInTheMiddle},
      {Utf16Le(u"ch 0 0 1 1 \"abc\r\n"s + u'\0' + u"ci 5 5 3\r\n"), platform::kNulInText, kInTheMiddle},
      {std::string(64, '\0'), platform::kNulAtStart, kAtTheStart},
      {"\xEF\xBB\xBF\0\0"s, platform::kNulAtStart, kAtTheStart},
      {"\0ch 0 0 1 1 \"abc\r\n"s, platform::kNulAtStart, kAtTheStart},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    WriteBytes(file, c.bytes);
    const CliRun cli = RunArgs({u"--find", u"abc", file16});
    EXPECT_EQ(cli.status, kCliFileError);
    EXPECT_TRUE(Contains(cli.err, "cannot read " + file.string() + ": " + c.reason)) << cli.err;
    const FormRun form = RunFormOk(dir.Name16("q418.exe"));
    ExpectToldOnce(form, file, c.told);
    EXPECT_EQ(ReadBytes(file), c.bytes);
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

#ifndef _WIN32
// Out of memory: a child process under an address-space limit runs the
// whole OK path, q418-cli's or the dialog's, on one thread and on eight.
// At each limit the run either gives the right output or fails with exit
// status 1 and the message, and leaves the files as they were. The limits
// are found rather than fixed, since what a run takes differs from machine
// to machine: the lowest at which the run succeeds, the boundary below
// which reading fails, and the limits just above that boundary, where the
// memory runs out while replacing, emitting or writing: every 512 KiB in
// the quick loop, every 128 KiB in OutOfMemorySweep (labelled slow).
//
// The child is this test program started afresh (OutOfMemoryChild.Run
// below), not a fork: a forked child would inherit the free room of the
// parent's heaps, which no limit counts.

// One limited run, as the parent asks for it in the environment.
struct LimitedRun {
  bool cli = true;  // q418-cli, else the dialog's logic
  int threads = 1;
  std::size_t extra = 0;  // bytes the address space may grow by
  std::string folder;
};

constexpr char kLimitedRunVariable[] = "Q418_LIMITED_RUN";
constexpr int kMessagesFd = 3;  // where the child writes its messages

// What the child reported: its exit status and the messages it gave.
struct ChildRun {
  bool exited = false;  // false: killed by a signal (an abort, or hung)
  int status = -1;      // exit status, or the signal
  std::string messages;
};

// Starts this program for the one run and waits for it. A child still
// running after a minute stops itself as hung.
ChildRun RunInChild(const LimitedRun& r) {
  const std::string job = std::string(r.cli ? "cli" : "form") + " " + std::to_string(r.threads) + " " +
                          std::to_string(r.extra) + " " + r.folder;
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], kMessagesFd);
    setenv(kLimitedRunVariable, job.c_str(), 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    execl("/proc/self/exe", "test_faults", "--gtest_filter=OutOfMemoryChild.Run", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  ChildRun run;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.messages.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
  return run;
}

// The child's run: OK of q418-cli or of the dialog, on the folder's files,
// under the limit. Returns the exit status and sets the messages.
int LimitedOk(const LimitedRun& r, std::string& messages) {
  const fs::path folder(r.folder);
  if (r.cli) {
    const std::vector<std::u16string> args = {u"--find", u"abc", u"--replace", u"xyz", u"--threads",
                                              IntToText(r.threads), (folder / "DAZ_TEMP.TXT").u16string()};
    std::u16string out, err;
    int status = 0;
    {
      const AddressSpaceLimit limit(r.extra);
      status = RunCli(args, out, err);
    }
    messages = platform::ToUtf8(err);
    return status;
  }
  FakeView view((folder / "q418.exe").u16string());
  FormWithThreads form(view, r.threads);
  view.form = &form;
  {
    const AddressSpaceLimit limit(r.extra);
    form.FormShow();
    view.edit1 = u"abc";
    view.edit2 = u"xyz";
    form.Button1Click();
  }
  for (const std::u16string& e : view.errors) messages += platform::ToUtf8(e) + "\n--\n";
  if (view.closes != 1) messages += "closed " + std::to_string(view.closes) + " times\n";
  return form.ExitCode();
}

TEST(OutOfMemoryChild, Run) {
  const char* job = std::getenv(kLimitedRunVariable);
  if (job == nullptr) GTEST_SKIP() << "started by OutOfMemoryTest";
  LimitedRun r;
  char kind[8] = {};
  unsigned long long extra = 0;
  int offset = 0;
  ASSERT_EQ(std::sscanf(job, "%7s %d %llu %n", kind, &r.threads, &extra, &offset), 3);
  r.cli = std::string(kind) == "cli";
  r.extra = static_cast<std::size_t>(extra);
  r.folder = job + offset;
  alarm(60);
  std::string messages;
  int status = 99;
  try {
    status = LimitedOk(r, messages);
  } catch (...) {
    messages = "an exception left the run";
  }
  for (std::size_t done = 0; done < messages.size();) {
    const ssize_t n = write(kMessagesFd, messages.data() + done, messages.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  _exit(status);
}

// Where a limited run ended.
enum class Ending { Written, ReadFailed, WriteFailed };

class OutOfMemoryTest : public ::testing::TestWithParam<int> {
 protected:
  ScratchDir dir;
  fs::path file = dir.Path("DAZ_TEMP.TXT");
  fs::path dat = dir.Path("q418.dat");
  // About 2 MB: read in pieces and written back in runs on several threads.
  std::string host = HostFile(40000);
  // What the settings of the run below are saved as: saving them again
  // gives the same bytes.
  std::string settings = std::string(kBom) + "10\r\n20\r\nabc\r\nxyz\r\n0\r\n0\r\n0\r\n0\r\n311\r\n431\r\n1\r\nabc\r\n1\r\nxyz\r\n";
  std::string result;  // the output of a run without a limit
  // The distance of the limits above the reading's boundary.
  std::size_t step = std::size_t{512} << 10;

  int Threads() const { return GetParam(); }

  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's address space cannot be limited";
    WriteBytes(file, host);
    const fs::path out = dir.Path("out.txt");
    const CliRun run = RunArgs({u"--find", u"abc", u"--replace", u"xyz", u"--output", out.u16string(),
                                file.u16string()});
    ASSERT_EQ(run.status, kCliOk) << run.err;
    result = ReadBytes(out);
    fs::remove(out);
    ASSERT_NE(result, host);
  }

  // One run at a limit; checks what it left and returns where it ended.
  Ending At(bool cli, std::size_t extra) {
    SCOPED_TRACE(std::string(cli ? "q418-cli" : "dialog") + ", limit " + std::to_string(extra >> 10) +
                 " KiB past the start, " + std::to_string(Threads()) + " threads");
    WriteBytes(file, host);
    WriteBytes(dat, settings);
    struct stat before {};
    stat(dat.c_str(), &before);
    const ChildRun run = RunInChild({cli, Threads(), extra, dir.path().string()});
    EXPECT_TRUE(run.exited) << "killed by signal " << run.status << " (" << strsignal(run.status) << ")";
    // Whatever happened: no temporary file, the settings as they were.
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
    EXPECT_EQ(ReadBytes(dat), settings);
    if (!cli) {
      struct stat after {};
      stat(dat.c_str(), &after);
      EXPECT_NE(before.st_ino, after.st_ino) << "the settings were not saved";
    }
    if (run.exited && run.status == 0) {
      EXPECT_EQ(ReadBytes(file), result);
      EXPECT_EQ(run.messages.find("out of memory"), std::string::npos) << run.messages;
      if (!cli) {
        EXPECT_EQ(run.messages, "");
      }
      return Ending::Written;
    }
    EXPECT_EQ(run.status, 1) << run.messages;
    EXPECT_EQ(ReadBytes(file), host);
    // The failure named, with its file and the reason; the dialog's once.
    const std::string name = file.string();
    const std::string where = "\n\n" + name + "\nメモリが足りません。\n\n図形は変更されていません。\n--\n";
    const std::string readFailed =
        cli ? "q418-cli: cannot read " + name + ": out of memory\n" : "ファイルを読み込めませんでした。" + where;
    const std::string writeFailed =
        cli ? "q418-cli: cannot write " + name + ": out of memory\n" : "ファイルを書き込めませんでした。" + where;
    const bool reading = run.messages == readFailed;
    EXPECT_TRUE(reading || run.messages == writeFailed) << run.messages;
    return reading ? Ending::ReadFailed : Ending::WriteFailed;
  }

  // Runs at the limits described at the top and counts the endings.
  std::map<Ending, int> Sweep(bool cli) {
    std::map<Ending, int> endings;
    const auto run = [&](std::size_t extra) {
      const Ending e = At(cli, extra);
      ++endings[e];
      return e;
    };
    // Doubling until the run succeeds (the first limit is too small for
    // anything).
    std::size_t enough = std::size_t{1} << 20;
    while (run(enough) != Ending::Written) {
      if (enough > (std::size_t{8} << 30) || HasFailure()) return endings;
      enough *= 2;
    }
    // The boundary of the reading: below `low` it fails, from `high` on not.
    std::size_t low = 0, high = enough;
    while (high - low > (std::size_t{64} << 10)) {
      const std::size_t mid = low + (high - low) / 2;
      (run(mid) == Ending::ReadFailed ? low : high) = mid;
      if (HasFailure()) return endings;
    }
    // Just above it the memory runs out later, while replacing, emitting or
    // writing.
    for (std::size_t extra = high; extra < high + (std::size_t{4} << 20); extra += step) {
      run(extra);
      if (HasFailure()) break;
    }
    return endings;
  }

  void ExpectEveryEnding(const std::map<Ending, int>& endings) {
    EXPECT_GT(endings.count(Ending::ReadFailed), 0u);
    EXPECT_GT(endings.count(Ending::Written), 0u);
    // On one thread the limits are exact enough to land in the writing too.
    if (Threads() == 1) {
      EXPECT_GT(endings.count(Ending::WriteFailed), 0u);
    }
  }
};

class OutOfMemorySweep : public OutOfMemoryTest {
 protected:
  OutOfMemorySweep() { step = std::size_t{128} << 10; }
};

TEST_P(OutOfMemoryTest, Cli) { ExpectEveryEnding(Sweep(true)); }

TEST_P(OutOfMemoryTest, Form) { ExpectEveryEnding(Sweep(false)); }

TEST_P(OutOfMemorySweep, Cli) { ExpectEveryEnding(Sweep(true)); }

TEST_P(OutOfMemorySweep, Form) { ExpectEveryEnding(Sweep(false)); }

const auto kThreadsName = [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param); };
INSTANTIATE_TEST_SUITE_P(Threads, OutOfMemoryTest, ::testing::Values(1, 8), kThreadsName);
INSTANTIATE_TEST_SUITE_P(Threads, OutOfMemorySweep, ::testing::Values(1, 8), kThreadsName);
#endif

}  // namespace

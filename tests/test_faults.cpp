// Faults injected into whole runs of the tool, through q418-cli and through
// the form's logic. Whatever fails, what the host wrote is never left
// half-written, no temporary file stays behind, and the exit status and the
// message say what happened.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Cli.h"
#include "DazGaibu.h"
#include "FakeView.h"
#include "Platform.h"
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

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

struct CliRun {
  int status;
  std::string err;
};

CliRun Cli(const std::vector<std::u16string>& args) {
  std::u16string out, err;
  const int status = RunCli(args, out, err);
  return {status, platform::ToUtf8(err)};
}

bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// One OK of the dialog on the files of the folder that holds exe.
void RunFormOk(const std::u16string& exe) {
  FakeView view(exe);
  TForm1 form(view);
  view.form = &form;
  form.FormShow();
  view.edit1 = u"abc";
  view.edit2 = u"xyz";
  form.Button1Click();
}

#ifndef _WIN32
// Lowers a resource limit for the duration of a scope. A real partial write
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that write fails with EFBIG) and a
// real failure to open (RLIMIT_NOFILE) work even for root.
class ResourceLimit {
 public:
  ResourceLimit(int resource, rlim_t soft) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    EXPECT_EQ(setrlimit(resource_, &lowered), 0);
  }
  ~ResourceLimit() { setrlimit(resource_, &saved_); }
  ResourceLimit(const ResourceLimit&) = delete;
  ResourceLimit& operator=(const ResourceLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

// No further file can be opened while it lives.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() : limit_(RLIMIT_NOFILE, LowestFreeDescriptor()) {}

 private:
  static rlim_t LowestFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return static_cast<rlim_t>(fd);
  }
  ResourceLimit limit_;
};

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes)
      : previous_(signal(SIGXFSZ, SIG_IGN)), limit_(RLIMIT_FSIZE, bytes) {}
  ~FileSizeLimit() { signal(SIGXFSZ, previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  void (*previous_)(int);
  ResourceLimit limit_;
};
#endif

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
      const CliRun run = Cli({u"--find", u"abc", u"--output", target, file16});
      EXPECT_EQ(run.status, kCliFileError);
      EXPECT_TRUE(Contains(run.err, "cannot write " + platform::ToUtf8(target))) << run.err;
      EXPECT_TRUE(Contains(run.err, "File too large")) << run.err;
    }
  }
  EXPECT_EQ(Snapshot(dir.Path("")), before);

  // The dialog's rule towards the host: a result that could not be written
  // is not left for the host to read, neither half-written nor as the old
  // request. The small settings file is still written.
  fs::remove(out);
  {
    FileSizeLimit limit(16 * 1024);
    RunFormOk(dir.Name16("q418.exe"));
  }
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"q418.dat"}));
  EXPECT_EQ(ReadBytes(dir.Path("q418.dat")).rfind(kBom, 0), 0u);
}

TEST_F(FaultTest, InputThatCannotBeOpened) {
  // The sanitizers' own checks open descriptors too, and fail without them.
  if (kSanitized) GTEST_SKIP() << "needs free descriptors under the sanitizers";
  const auto before = Snapshot(dir.Path(""));
  {
    NoFreeDescriptors exhausted;
    const CliRun run = Cli({u"--find", u"abc", file16});
    EXPECT_EQ(run.status, kCliFileError);
    EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
    EXPECT_TRUE(Contains(run.err, "Too many open files")) << run.err;

    // The file is there but could not be read: OK must not rewrite it.
    RunFormOk(dir.Name16("q418.exe"));
  }
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}
#else
TEST_F(FaultTest, InputThatCannotBeOpened) {
  // Opened elsewhere without sharing, as an editor or a virus scanner may.
  HANDLE lock = CreateFileW(reinterpret_cast<const wchar_t*>(file16.c_str()), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const CliRun run = Cli({u"--find", u"abc", file16});
  RunFormOk(dir.Name16("q418.exe"));
  CloseHandle(lock);
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;
  EXPECT_EQ(ReadBytes(file), host);
}
#endif

TEST_F(FaultTest, TargetFolderThatCannotExist) {
  // A folder below a regular file can never be created.
  const fs::path below = dir.Path("DAZ_TEMP.TXT") / "sub";
  const auto before = Snapshot(dir.Path(""));
  const CliRun run = Cli({u"--find", u"abc", u"--output", (below / "out.txt").u16string(), file16});
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot write " + (below / "out.txt").string())) << run.err;

  // The dialog started from such a folder finds no file, fails to write
  // both files, and creates nothing anywhere.
  RunFormOk((below / "q418.exe").u16string());
  EXPECT_EQ(Snapshot(dir.Path("")), before);
}

TEST_F(FaultTest, InputThatIsAFolder) {
  fs::remove(file);
  fs::create_directory(file);
  const CliRun run = Cli({u"--find", u"abc", file16});
  EXPECT_EQ(run.status, kCliFileError);
  EXPECT_TRUE(Contains(run.err, "cannot read " + file.string())) << run.err;

  // For the dialog a folder is no interchange file; writing over it fails,
  // and the folder is neither replaced nor removed.
  RunFormOk(dir.Name16("q418.exe"));
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_TRUE(fs::is_empty(file));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
}

TEST_F(FaultTest, InputOf200MB) {
  if (kSanitized) GTEST_SKIP() << "too slow under the sanitizers";
  // About 205 MB: 3,600,000 blocks of four entities.
  const int blocks = 3'600'000;
  WriteBytes(file, HostFile(blocks));
  ASSERT_GT(fs::file_size(file), 200'000'000u);
  const CliRun run = Cli({u"--find", u"abc", u"--replace", u"xyz", file16});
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

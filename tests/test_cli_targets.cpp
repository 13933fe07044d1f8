// q418-cli run as a real process on targets that are not plain files of the
// caller's (links, FIFOs, devices, folders, read-only files, files of
// another owner, names at the length limit) and at the edges of its
// process: a file size limit, an output that cannot be written, arguments
// that are not UTF-8.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ScratchDir.h"

using namespace q418::test;

namespace {

// Two texts, "abc" and "other", so a search for abc changes one and the tool reports "1 of 2 texts
// changed". Tests also compare a file with these bytes to show that it was not rewritten.
constexpr char kHost[] = "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"other\r\n";

// status stays -1 when no child could be started or waited for, a value that no real exit gives,
// so such a run fails the status checks.
struct Finished {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

struct Spawn {
  std::string stdoutPath;  // instead of a file that is read back
  std::string stderrPath;
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::string workDir;  // the current folder; empty: the test's own
  uid_t user = 0;       // run as this user and group (root only); 0: as the caller
  const char* locale = nullptr;  // LC_ALL, instead of the test's
};

constexpr uid_t kNobody = 65534;

// Runs in the child between fork and execv, so a failure can only be reported through the exit
// status, here 126. On a FIFO the open waits until a reader has opened the other end.
void Redirect(const std::string& path, int fd) {
  const int to = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (to < 0 || dup2(to, fd) < 0) _exit(126);
  close(to);
}

// Runs q418-cli with args; what it prints goes to files outside the folder
// under test.
Finished RunCli(const std::vector<std::string>& args, const Spawn& spawn = {}) {
  const ScratchDir capture(u"capture");
  const std::string out = spawn.stdoutPath.empty() ? capture.Path("out").string() : spawn.stdoutPath;
  const std::string err = spawn.stderrPath.empty() ? capture.Path("err").string() : spawn.stderrPath;
  std::vector<char*> argv = {const_cast<char*>(Q418_CLI)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!spawn.workDir.empty() && chdir(spawn.workDir.c_str()) != 0) _exit(126);
    Redirect(out, STDOUT_FILENO);
    Redirect(err, STDERR_FILENO);
    if (spawn.user != 0 && (setgroups(0, nullptr) != 0 || setgid(spawn.user) != 0 || setuid(spawn.user) != 0))
      _exit(126);
    signal(SIGXFSZ, SIG_DFL);  // the program itself has to ignore it
    if (spawn.locale != nullptr) setenv("LC_ALL", spawn.locale, 1);
    const rlimit limit{spawn.fileSizeLimit, RLIM_INFINITY};
    if (spawn.fileSizeLimit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &limit);
    execv(Q418_CLI, argv.data());
    _exit(127);
  }
  Finished f;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child)
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (spawn.stdoutPath.empty()) f.out = ReadBytes(out);
  if (spawn.stderrPath.empty()) f.err = ReadBytes(err);
  return f;
}

// Whether user (as root) may run q418-cli where it was built: a build in a
// folder closed to others, such as one made by mktemp, keeps nobody out.
bool CanRunAs(uid_t user) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(1);
    _exit(access(Q418_CLI, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Lists only the folder's direct entries. Comparing the whole set catches a temporary file left
// behind, whatever its name.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Uses lstat, so a link is reported as a link and not as what it points to. The result holds the
// file type as well as the permissions; a missing path gives 0, which passes no S_IS test.
mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  return lstat(p.c_str(), &st) == 0 ? st.st_mode : 0;
}

// What q418-cli writes for kHost with abc replaced by xyz.
const std::string& Replaced() {
  // Made by the first call and shared by later ones, so the tool itself supplies the reference for
  // the other tests. The lambda returns a string, which rules out the ASSERT macros, as they
  // return without a value.
  static const std::string bytes = [] {
    const ScratchDir d;
    WriteBytes(d.Path("DAZ_TEMP.TXT"), kHost);
    EXPECT_EQ(RunCli({"--find", "abc", "--replace", "xyz", d.Path("DAZ_TEMP.TXT").string()}).status, 0);
    return ReadBytes(d.Path("DAZ_TEMP.TXT"));
  }();
  return bytes;
}

// One row of the table: prepares the folder and gives the arguments after
// "--find abc --replace xyz", then checks what the run left.
struct Target {
  const char* what;
  std::function<std::vector<std::string>(const fs::path&)> prepare;
  int status;
  const char* message;  // in stderr
  std::function<void(const fs::path&)> check;
  // Rows that leave this out run for every user. Giving a file to another owner needs root, so
  // that row is skipped otherwise.
  bool rootOnly = false;
};

TEST(CliTargets, EachKindOfTarget) {
  ASSERT_NE(Replaced().find("\"xyz\r\n"), std::string::npos);
  const bool root = geteuid() == 0;
  std::thread reader;
  std::string fromFifo;
  const std::string kanji80 = [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "\xE6\xBC\xA2";  // 漢
    return s;
  }();
  const Target rows[] = {
      {"a symbolic link as FILE: the file it points to is replaced",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         WriteBytes(d / "real" / "data.txt", kHost);
         fs::create_symlink(fs::path("real") / "data.txt", d / "DAZ_TEMP.TXT");
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       0, "1 of 2 texts changed",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "DAZ_TEMP.TXT"));
         EXPECT_EQ(ReadBytes(d / "real" / "data.txt"), Replaced());
         EXPECT_EQ(Names(d / "real"), std::set<std::string>{"data.txt"});
         EXPECT_EQ(Names(d), (std::set<std::string>{"DAZ_TEMP.TXT", "real"}));
       }},
      {"a dangling symbolic link as --output: the file it points to is made",
       [](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         fs::create_directory(d / "real");
         fs::create_symlink(d / "real" / "new.txt", d / "out.txt");
         return std::vector<std::string>{"--output", (d / "out.txt").string(), (d / "DAZ_TEMP.TXT").string()};
       },
       0, "",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "out.txt"));
         EXPECT_EQ(ReadBytes(d / "real" / "new.txt"), Replaced());
         EXPECT_EQ(ReadBytes(d / "DAZ_TEMP.TXT"), kHost);
         EXPECT_EQ(Names(d / "real"), std::set<std::string>{"new.txt"});
       }},
      {"a FIFO as --output: written straight into",
       [&](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         EXPECT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
         reader = std::thread([&fromFifo, fifo = d / "fifo"] { fromFifo = ReadBytes(fifo); });
         return std::vector<std::string>{"--output", (d / "fifo").string(), (d / "DAZ_TEMP.TXT").string()};
       },
       0, "",
       [&](const fs::path& d) {
         reader.join();
         EXPECT_EQ(fromFifo, Replaced());
         EXPECT_TRUE(S_ISFIFO(ModeOf(d / "fifo")));
         EXPECT_EQ(Names(d), (std::set<std::string>{"DAZ_TEMP.TXT", "fifo"}));
       }},
      {"a character device as --output: written straight into, still a device",
       [root](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         // Root gets a null device of its own, so that a fault never
         // replaces the system's.
         fs::path device = "/dev/null";
         if (root) {
           device = d / "null";
           EXPECT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         }
         return std::vector<std::string>{"--output", device.string(), (d / "DAZ_TEMP.TXT").string()};
       },
       0, "",
       [root](const fs::path& d) {
         EXPECT_TRUE(S_ISCHR(ModeOf(root ? d / "null" : fs::path("/dev/null"))));
         EXPECT_EQ(ReadBytes(d / "DAZ_TEMP.TXT"), kHost);
       }},
      {"a FIFO as FILE without --output: a stream, refused before it is waited for",
       [](const fs::path& d) {
         EXPECT_EQ(mkfifo((d / "DAZ_TEMP.TXT").c_str(), 0600), 0);
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       1, "DAZ_TEMP.TXT: cannot rewrite a stream in place; give --output",
       [](const fs::path& d) {
         EXPECT_TRUE(S_ISFIFO(ModeOf(d / "DAZ_TEMP.TXT")));
         EXPECT_EQ(Names(d), std::set<std::string>{"DAZ_TEMP.TXT"});
       }},
      {"a character device as FILE without --output: a stream, refused",
       [](const fs::path&) { return std::vector<std::string>{"/dev/null"}; }, 1,
       "cannot write /dev/null: cannot rewrite a stream in place; give --output",
       [](const fs::path&) { EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null"))); }},
      {"a folder as FILE: refused",
       [](const fs::path& d) {
         fs::create_directory(d / "DAZ_TEMP.TXT");
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       1, "DAZ_TEMP.TXT: not a regular file", [](const fs::path& d) { EXPECT_TRUE(fs::is_empty(d / "DAZ_TEMP.TXT")); }},
      {"a read-only FILE: kept, also for root",
       [](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         chmod((d / "DAZ_TEMP.TXT").c_str(), 0444);
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       1, "DAZ_TEMP.TXT: the file is read-only",
       [](const fs::path& d) {
         EXPECT_EQ(ModeOf(d / "DAZ_TEMP.TXT") & 07777, 0444u);
         EXPECT_EQ(ReadBytes(d / "DAZ_TEMP.TXT"), kHost);
         EXPECT_EQ(Names(d), std::set<std::string>{"DAZ_TEMP.TXT"});
       }},
      {"a read-only --output: kept",
       [](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         WriteBytes(d / "out.txt", "old");
         chmod((d / "out.txt").c_str(), 0400);
         return std::vector<std::string>{"--output", (d / "out.txt").string(), (d / "DAZ_TEMP.TXT").string()};
       },
       1, "out.txt: the file is read-only",
       [](const fs::path& d) {
         EXPECT_EQ(ModeOf(d / "out.txt") & 07777, 0400u);
         EXPECT_EQ(ReadBytes(d / "out.txt"), "old");
         EXPECT_EQ(Names(d), (std::set<std::string>{"DAZ_TEMP.TXT", "out.txt"}));
       }},
      {"another owner's file, run as root: owner, group and mode stay",
       [](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         EXPECT_EQ(chown((d / "DAZ_TEMP.TXT").c_str(), 65534, 65534), 0);
         chmod((d / "DAZ_TEMP.TXT").c_str(), 0640);
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       0, "1 of 2 texts changed",
       [](const fs::path& d) {
         struct stat st{};
         ASSERT_EQ(stat((d / "DAZ_TEMP.TXT").c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 65534u);
         EXPECT_EQ(st.st_gid, 65534u);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         EXPECT_EQ(ReadBytes(d / "DAZ_TEMP.TXT"), Replaced());
       },
       true},
      {"a name of 80 kanji: rewritten beside a shorter temporary name",
       [&](const fs::path& d) {
         WriteBytes(d / kanji80, kHost);
         return std::vector<std::string>{(d / kanji80).string()};
       },
       0, "1 of 2 texts changed",
       [&](const fs::path& d) {
         EXPECT_EQ(ReadBytes(d / kanji80), Replaced());
         EXPECT_EQ(Names(d), std::set<std::string>{kanji80});
       }},
      {"a hard link: the name given is rewritten, the other keeps the old bytes",
       [](const fs::path& d) {
         WriteBytes(d / "DAZ_TEMP.TXT", kHost);
         fs::create_hard_link(d / "DAZ_TEMP.TXT", d / "other name");
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       0, "1 of 2 texts changed",
       [](const fs::path& d) {
         EXPECT_EQ(ReadBytes(d / "DAZ_TEMP.TXT"), Replaced());
         EXPECT_EQ(ReadBytes(d / "other name"), kHost);
       }},
  };
  for (const Target& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.rootOnly && !root) continue;
    const ScratchDir d(u"target");
    std::vector<std::string> args = {"--find", "abc", "--replace", "xyz"};
    for (std::string& a : row.prepare(d.path())) args.push_back(std::move(a));
    const Finished run = RunCli(args);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_TRUE(Contains(run.err, row.message)) << run.err;
    row.check(d.path());
  }
}

// --output /dev/stdout writes where stdout goes: into a pipe as it comes
// (no file appears in the current folder), into a file that stdout was
// redirected to as the shell would.
TEST(CliProcess, OutputToStdout) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  const fs::path fifo = d.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string piped;
  // Has to start before RunCli, because the child's open of the FIFO in Redirect waits for a
  // reader.
  std::thread reader([&] { piped = ReadBytes(fifo); });
  Spawn toPipe;
  toPipe.stdoutPath = fifo.string();
  toPipe.workDir = d.path().string();
  const std::vector<std::string> args = {"--find", "abc", "--replace", "xyz", "--quiet", "--output", "/dev/stdout", file.string()};
  const Finished run = RunCli(args, toPipe);
  reader.join();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(piped, Replaced());
  EXPECT_EQ(Names(d.path()), (std::set<std::string>{"DAZ_TEMP.TXT", "pipe"}));
  // A separate folder for the redirected output, so that a temporary file made beside it would
  // show up in its list of names.
  const ScratchDir other;
  Spawn toFile;
  toFile.stdoutPath = other.Path("captured").string();
  toFile.workDir = d.path().string();
  EXPECT_EQ(RunCli(args, toFile).status, 0);
  EXPECT_EQ(ReadBytes(toFile.stdoutPath), Replaced());
  EXPECT_EQ(Names(other.path()), std::set<std::string>{"captured"});
  EXPECT_EQ(ReadBytes(file), kHost);
}

// Past a file size limit the write fails with its reason instead of the
// signal ending the program: nothing changed, no temporary file.
TEST(CliProcess, FileSizeLimit) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  std::string host = kHost;
  // Adds 3890 bytes to the 48 of kHost, so the file is well above the limit of 1024. The texts
  // abc0 to abc199 hold the search word only as a part, hence --partial below.
  for (int i = 0; i < 200; ++i) host += "ch 0 0 1 1 \"abc" + std::to_string(i) + "\r\n";
  WriteBytes(file, host);
  Spawn limited;
  limited.fileSizeLimit = 1024;
  const Finished run = RunCli({"--find", "abc", "--replace", "xyz", "--partial", file.string()}, limited);
  EXPECT_EQ(run.status, 1) << run.err;
  // "File too large" is the system's text for EFBIG, the error a write past the limit gives once
  // SIGXFSZ is ignored.
  EXPECT_TRUE(Contains(run.err, "cannot write " + file.string() + ": File too large")) << run.err;
  EXPECT_EQ(ReadBytes(file), host);
  EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// What goes to stdout is the result: a listing or help that could not be
// written is a failure. A summary on stderr that could not be written
// changes nothing.
TEST(CliProcess, OutputThatCannotBeWritten) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  Spawn full;
  // This device opens normally, but each write to it fails as if the disk were full, so the error
  // appears only when output is written or flushed.
  full.stdoutPath = "/dev/full";
  const Finished dry = RunCli({"--dry-run", "--find", "abc", "--replace", "xyz", file.string()}, full);
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_TRUE(Contains(dry.err, "cannot write to the standard output")) << dry.err;
  EXPECT_TRUE(Contains(dry.err, "1 of 2 texts would change")) << dry.err;
  EXPECT_EQ(RunCli({"--help"}, full).status, 1);
  EXPECT_EQ(RunCli({"--version"}, full).status, 1);
  EXPECT_EQ(ReadBytes(file), kHost);
  Spawn fullErr;
  fullErr.stderrPath = "/dev/full";
  EXPECT_EQ(RunCli({"--find", "abc", "--replace", "xyz", file.string()}, fullErr).status, 0);
  EXPECT_EQ(ReadBytes(file), Replaced());
  EXPECT_EQ(RunCli({"--dry-run", "--quiet", "--find", "nothing", file.string()}, full).status, 0);  // nothing to list
}

// Bytes that are not UTF-8 (Shift_JIS typed into a UTF-8 terminal) are
// refused before anything is read.
TEST(CliProcess, ArgumentsNotUtf8) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  // 0x95 is a continuation byte, which cannot begin a UTF-8 character, and 0xFF occurs nowhere in
  // UTF-8. The rows cover the search text, the replacement and the form with an equals sign.
  const std::vector<std::string> rows[] = {
      {"--find", "\x95\xB6\x8E\x9A", file.string()},
      {"--find", "abc", "--replace", "\x95\xB6\x8E\x9A", file.string()},
      {"--find=abc\xFF", "--dry-run", file.string()},
  };
  for (const auto& args : rows) {
    const Finished run = RunCli(args);
    // Status 2 sets a bad argument apart from a failure with a file, which gives 1 in the tests
    // above.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "text is not valid UTF-8")) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ReadBytes(file), kHost);
  EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// A FILE or --output that cannot be opened is reported with the system's
// own reason, not as missing; as the caller and, for root, as nobody too,
// for whom a folder without search permission is closed.
TEST(CliProcess, ReasonsOfNamesThatCannotBeOpened) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  fs::create_symlink("loop", d.Path("loop"));
  fs::create_directory(d.Path("locked"));
  WriteBytes(d.Path("locked") / "DAZ_TEMP.TXT", kHost);
  chmod(d.Path("locked").c_str(), 0);
  const std::string tooLong = d.Path(std::string(300, 'x')).string();
  chmod(d.path().c_str(), 01777);  // a folder nobody may write in as well
  const struct {
    const char* what;
    std::string name;
    const char* reason;
    bool asOthers;  // only for a user whom the permissions stop
  } rows[] = {
      {"nothing of that name", d.Path("nothing.txt").string(), "no such file", false},
      {"a link to itself", d.Path("loop").string(), "Too many levels of symbolic links", false},
      {"a name too long", tooLong, "File name too long", false},
      {"a file taken as a folder", file.string() + "/", "Not a directory", false},
      {"a folder without search permission", (d.Path("locked") / "DAZ_TEMP.TXT").string(), "Permission denied", true},
  };
  std::vector<uid_t> users = {0};
  if (geteuid() == 0 && CanRunAs(kNobody)) users.push_back(kNobody);
  for (const uid_t user : users) {
    Spawn as;
    as.user = user;
    const bool stopped = user != 0 || geteuid() != 0;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (user != 0 ? " (as nobody)" : ""));
      if (row.asOthers && !stopped) continue;
      const Finished read = RunCli({"--find", "abc", "--output", d.Path("out.txt").string(), row.name}, as);
      EXPECT_EQ(read.status, 1) << read.err;
      EXPECT_TRUE(Contains(read.err, "cannot read " + row.name + ": " + row.reason)) << read.err;
      if (std::string_view(row.reason) == "no such file") continue;  // a new --output is made
      const Finished write = RunCli({"--find", "abc", "--output", row.name, file.string()}, as);
      EXPECT_EQ(write.status, 1) << write.err;
      EXPECT_TRUE(Contains(write.err, "cannot write " + row.name + ": " + row.reason)) << write.err;
    }
  }
  chmod(d.Path("locked").c_str(), 0700);
  EXPECT_EQ(ReadBytes(file), kHost);
  EXPECT_EQ(Names(d.path()), (std::set<std::string>{"DAZ_TEMP.TXT", "locked", "loop"}));
  EXPECT_EQ(Names(d.Path("locked")), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// Option words where a value belongs, as a script with an empty variable
// gives them: refused before FILE is read, so the dry run is never lost.
TEST(CliProcess, OptionWordsAsValues) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  const Finished refused = RunCli({"--find", "--dry-run", file.string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.err, "--find needs a value (to search for \"--dry-run\", write --find=--dry-run)"))
      << refused.err;
  EXPECT_EQ(ReadBytes(file), kHost);
  const Finished meant = RunCli({"--find=--dry-run", "--replace=--quiet", "--output=" + d.Path("out.txt").string(),
                                 "--threads=2", "--dry-run", file.string()});
  EXPECT_EQ(meant.status, 0) << meant.err;
  EXPECT_TRUE(Contains(meant.err, "0 of 2 texts would change")) << meant.err;
  EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// Whatever a run would refuse, its --dry-run refuses too, with the same
// status and message, and neither changes a thing.
TEST(CliProcess, DryRunRefusesWhatTheRunRefuses) {
  const struct {
    const char* what;
    std::function<std::vector<std::string>(const fs::path&)> prepare;
    const char* message;
    const char* locale = nullptr;
  } rows[] = {
      {"a read-only FILE",
       [](const fs::path& d) {
         chmod((d / "DAZ_TEMP.TXT").c_str(), 0444);
         return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string()};
       },
       "the file is read-only"},
      {"a read-only --output",
       [](const fs::path& d) {
         WriteBytes(d / "out.txt", "old");
         chmod((d / "out.txt").c_str(), 0400);
         return std::vector<std::string>{"--output", (d / "out.txt").string(), (d / "DAZ_TEMP.TXT").string()};
       },
       "out.txt: the file is read-only"},
      {"a folder as --output",
       [](const fs::path& d) {
         fs::create_directory(d / "folder");
         return std::vector<std::string>{"--output", (d / "folder").string(), (d / "DAZ_TEMP.TXT").string()};
       },
       "folder: Is a directory"},
      {"a FIFO as FILE without --output",
       [](const fs::path& d) {
         EXPECT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
         return std::vector<std::string>{(d / "fifo").string()};
       },
       "fifo: cannot rewrite a stream in place; give --output"},
      {"a folder as FILE",
       [](const fs::path& d) {
         fs::create_directory(d / "folder");
         return std::vector<std::string>{(d / "folder").string()};
       },
       "folder: not a regular file"},
      {"a character the code page lacks", [](const fs::path& d) { return std::vector<std::string>{(d / "DAZ_TEMP.TXT").string(), "--replace", "\xF0\xA0\xAE\xB7"}; },
       "(U+20BB7), which the file's code page 932 cannot hold", "ja_JP.UTF-8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ScratchDir d;
    WriteBytes(d.Path("DAZ_TEMP.TXT"), kHost);
    std::vector<std::string> args = {"--find", "abc"};
    for (std::string& a : row.prepare(d.path())) args.push_back(std::move(a));
    std::set<std::string> names = Names(d.path());
    Spawn spawn;
    spawn.locale = row.locale;
    const Finished run = RunCli(args, spawn);
    args.push_back("--dry-run");
    const Finished dry = RunCli(args, spawn);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, row.message)) << run.err;
    EXPECT_EQ(dry.status, run.status) << dry.err;
    EXPECT_EQ(dry.err, run.err);
    EXPECT_EQ(dry.out, "");
    EXPECT_EQ(ReadBytes(d.Path("DAZ_TEMP.TXT")), kHost);
    EXPECT_EQ(Names(d.path()), names);
  }
}

// A run that is refused opens no --output: a FIFO's reader never sees a
// writer come and go (an empty result). The system's open events tell.
TEST(CliProcess, RefusedRunOpensNoOutput) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  WriteBytes(d.Path("pairs.txt"), "abc\n");
  const fs::path fifo = d.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader that never waits, so that a writer's open would not block.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int events = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(events, 0);
  ASSERT_GE(inotify_add_watch(events, fifo.c_str(), IN_OPEN), 0);
  const auto opened = [events] {
    char buf[4096];
    return read(events, buf, sizeof buf) > 0;
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* locale;
  } rows[] = {
      {"a character the code page lacks", {"--find", "abc", "--replace", "\xF0\xA0\xAE\xB7", file.string()}, 1, "ja_JP.UTF-8"},
      {"FILE missing", {"--find", "abc", d.Path("nothing").string()}, 1, nullptr},
      {"FILE not a regular file", {"--find", "abc", d.path().string()}, 1, nullptr},
      {"a pairs file refused", {"--pairs", d.Path("pairs.txt").string(), file.string()}, 2, nullptr},
      {"an option word as a value", {"--find", "--dry-run", file.string()}, 2, nullptr},
      {"a dry run", {"--find", "abc", "--dry-run", file.string()}, 0, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> args = {"--output", fifo.string()};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Spawn spawn;
    spawn.locale = row.locale;
    const Finished run = RunCli(args, spawn);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_FALSE(opened());
  }
  // The events do come: a run that writes opens it.
  EXPECT_EQ(RunCli({"--find", "abc", "--output", fifo.string(), file.string()}).status, 0);
  EXPECT_TRUE(opened());
  close(events);
  close(reader);
}

// Starts q418-cli with args without waiting for it; stdout and stderr go
// to /dev/null.
pid_t StartCli(const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(Q418_CLI)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    Redirect("/dev/null", STDOUT_FILENO);
    Redirect("/dev/null", STDERR_FILENO);
    execv(Q418_CLI, argv.data());
    _exit(127);
  }
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether process pid waits for a lock, as /proc/locks lists it ("->").
bool WaitsForALock(pid_t pid) {
  const std::string locks = ReadBytes("/proc/locks");
  const std::string waiting = "-> FLOCK  ADVISORY  WRITE " + std::to_string(pid) + " ";
  return locks.find(waiting) != std::string::npos;
}

// A run that finds FILE locked by another waits; when the other renames
// its result over FILE and lets go, the run reads that result and its own
// change lands on top: no change is lost.
TEST(CliProcess, ARunWaitsForTheLockAndReadsTheOthersResult) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  WriteBytes(file, kHost);
  const int held = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t run = StartCli({"--find", "abc", "--replace", "xyz", file.string()});
  while (!WaitsForALock(run)) {
    ASSERT_NE(waitpid(run, nullptr, WNOHANG), run) << "q418-cli ended without waiting";
    std::this_thread::yield();
  }
  // The other run's result, renamed over FILE while it holds the lock.
  std::string other = kHost;
  other.replace(other.find("other"), 5, "changed by the first run");
  WriteBytes(d.Path("first"), other);
  fs::rename(d.Path("first"), file);
  close(held);
  EXPECT_EQ(WaitFor(run), 0);
  const std::string result = ReadBytes(file);
  EXPECT_NE(result.find("\"xyz\r\n"), std::string::npos) << result;
  EXPECT_NE(result.find("\"changed by the first run\r\n"), std::string::npos) << result;
  EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
}

// Two runs at once on one file, many times over: both land, one after the
// other, or the later one fails with its message; never are both done with
// one change lost.
TEST(CliProcess, TwoRunsAtOnce) {
  const ScratchDir d;
  const fs::path file = d.Path("DAZ_TEMP.TXT");
  std::string host = kHost;
  for (int i = 0; i < 2000; ++i) host += "ch 0 0 1 1 \"filler" + std::to_string(i) + "\r\n";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteBytes(file, host);
    const pid_t first = StartCli({"--find", "abc", "--replace", "one", file.string()});
    const pid_t second = StartCli({"--find", "other", "--replace", "two", file.string()});
    const int a = WaitFor(first), b = WaitFor(second);
    const std::string result = ReadBytes(file);
    const bool one = result.find("\"one\r\n") != std::string::npos;
    const bool two = result.find("\"two\r\n") != std::string::npos;
    EXPECT_TRUE(a == 0 || a == 1);
    EXPECT_TRUE(b == 0 || b == 1);
    EXPECT_EQ(one, a == 0);
    EXPECT_EQ(two, b == 0);
    EXPECT_TRUE(a == 0 || b == 0);
    EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
  }
}

// Runs script with bash in folder, $CLI naming q418-cli: its exit status
// (the script's last command's) and what it wrote to stderr.
Finished RunShell(const fs::path& folder, const std::string& script) {
  const ScratchDir capture(u"capture");
  const std::string err = capture.Path("err").string();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    Redirect(err, STDERR_FILENO);
    setenv("CLI", Q418_CLI, 1);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Finished f;
  f.status = WaitFor(child);
  f.err = ReadBytes(err);
  return f;
}

// Streams: FILE "-", a pipe, /dev/stdin or a descriptor's name, even one
// that leads to a regular file, is read as it comes and needs --output;
// the standard output is written as it stands (appended to after ">>",
// after what a group wrote before); the pairs may come from a pipe, a FIFO
// or "-", but not together with FILE from the standard input.
TEST(CliProcess, Streams) {
  const std::string& replaced = Replaced();
  const std::string kRefused = "cannot rewrite a stream in place; give --output";
  const std::string find = "$CLI --quiet --find abc --replace xyz ";
  const struct {
    const char* what;
    std::string script;
    int status;
    std::string message;              // in stderr
    std::vector<std::pair<const char*, std::string>> files;  // afterwards
  } rows[] = {
      {"- from a pipe to --output -", "cat DAZ_TEMP.TXT | " + find + "--output - - > out.txt", 0, "",
       {{"out.txt", replaced}}},
      {"- without --output", find + "- < DAZ_TEMP.TXT", 1, "cannot write -: " + kRefused, {}},
      {"/dev/stdin that is a regular file, without --output", find + "/dev/stdin < DAZ_TEMP.TXT", 1,
       "cannot write /dev/stdin: " + kRefused, {}},
      {"the same, with --dry-run", find + "--dry-run /dev/stdin < DAZ_TEMP.TXT", 1, kRefused, {}},
      {"/proc/self/fd/3 leading to a regular file", find + "/proc/self/fd/3 3< DAZ_TEMP.TXT", 1, kRefused, {}},
      {"/dev/stdin with --output", find + "--output out.txt /dev/stdin < DAZ_TEMP.TXT", 0, "",
       {{"out.txt", replaced}}},
      {"a FIFO as FILE with --output", "mkfifo in; cat DAZ_TEMP.TXT > in & " + find + "--output out.txt in", 0, "",
       {{"out.txt", replaced}}},
      {"--output /dev/stdout after >>", "echo earlier > out.txt; " + find + "--output /dev/stdout DAZ_TEMP.TXT >> out.txt",
       0, "", {{"out.txt", "earlier\n" + replaced}}},
      {"--output /dev/fd/1 after >>", "echo earlier > out.txt; " + find + "--output /dev/fd/1 DAZ_TEMP.TXT >> out.txt", 0,
       "", {{"out.txt", "earlier\n" + replaced}}},
      {"--output - inside a group", "{ echo before; " + find + "--output - DAZ_TEMP.TXT; echo after; } > out.txt", 0, "",
       {{"out.txt", "before\n" + replaced + "after\n"}}},
      {"pairs from a pipe", "printf 'abc\\txyz\\n' | $CLI --quiet --pairs - --output out.txt DAZ_TEMP.TXT", 0, "",
       {{"out.txt", replaced}}},
      {"pairs from a process substitution",
       "$CLI --quiet --pairs <(printf 'abc\\txyz\\n') --output out.txt DAZ_TEMP.TXT", 0, "", {{"out.txt", replaced}}},
      {"pairs from a FIFO", "mkfifo p; printf 'abc\\txyz\\n' > p & $CLI --quiet --pairs p --output out.txt DAZ_TEMP.TXT",
       0, "", {{"out.txt", replaced}}},
      {"pairs and FILE both from -", "$CLI --pairs - --output out.txt - < DAZ_TEMP.TXT", 2,
       "FILE and PAIRS cannot both come from the standard input", {}},
      {"pairs from /dev/stdin and FILE from -", "$CLI --pairs /dev/stdin --output out.txt - < DAZ_TEMP.TXT", 2,
       "FILE and PAIRS cannot both come from the standard input", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ScratchDir d;
    WriteBytes(d.Path("DAZ_TEMP.TXT"), kHost);
    const Finished run = RunShell(d.path(), row.script);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_TRUE(Contains(run.err, row.message)) << run.err;
    EXPECT_EQ(ReadBytes(d.Path("DAZ_TEMP.TXT")), kHost);
    std::set<std::string> names = {"DAZ_TEMP.TXT"};
    for (const auto& [name, bytes] : row.files) {
      EXPECT_EQ(ReadBytes(d.Path(name)), bytes) << name;
      names.insert(name);
    }
    std::set<std::string> left = Names(d.path());
    left.erase("in");
    left.erase("p");
    EXPECT_EQ(left, names);
  }
}

}  // namespace

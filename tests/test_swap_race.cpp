// Another program changes FILE while q418-cli rewrites it, at each point of
// the atomic write that the writer's seam can stop at: a symbolic link
// renamed over the name (to another user's file, or to nothing), the file
// appended to, replaced, truncated or deleted. Nothing but FILE's own name
// is ever written; a change before the last check is never overwritten.
// Run as the caller and, for root, as nobody in a folder nobody can write,
// which is where root would meet such a link.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Cli.h"
#include "Platform.h"
#include "ScratchDir.h"

using namespace q418;
using namespace q418::test;

namespace {

constexpr char kHost[] = "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"other\r\n";
constexpr char kVictim[] = "another user's file\n";
constexpr char kAppended[] = "ch 0 0 1 1 \"appended\r\n";
constexpr uid_t kNobody = 65534;

// What the seam does and where: the change, at that point of the write.
std::function<void()> g_change;
platform::WritePoint g_at = platform::WritePoint::Opened;

void AtPoint(platform::WritePoint point) {
  if (point == g_at && g_change) std::exchange(g_change, nullptr)();
}

struct Change {
  const char* what;
  // Makes the change in folder d; victim is a file of another folder.
  std::function<void(const fs::path& d, const fs::path& victim)> make;
  bool renamesALink;  // what is renamed over FILE is a link
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Runs q418-cli in a child process (as user, unless 0) with the seam set
// to make change at point; its exit status, or 99 when its message was not
// the one for a changed file although it failed.
int RunWithChange(const fs::path& file, uid_t user, platform::WritePoint point, std::function<void()> change) {
  const pid_t child = fork();
  if (child == 0) {
    if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) _exit(126);
    g_at = point;
    g_change = std::move(change);
    platform::SetWriteSeam(AtPoint);
    std::u16string out, err;
    const int status = RunCli({u"--find", u"abc", u"--replace", u"xyz", u"--threads", u"1", u"--quiet", file.u16string()},
                              out, err);
    const std::u16string expected =
        u"cannot write " + file.u16string() + u": it was changed by another program after it was read; nothing written";
    if (status == 1 && err.find(expected) == std::u16string::npos) _exit(99);
    _exit(status);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void RenameLinkOver(const fs::path& d, const fs::path& to) {
  fs::create_symlink(to, d / "swap");
  fs::rename(d / "swap", d / "DAZ_TEMP.TXT");
}

const Change kChanges[] = {
    {"a link to another user's file renamed over FILE",
     [](const fs::path& d, const fs::path& victim) { RenameLinkOver(d, victim); }, true},
    {"a link to nothing renamed over FILE",
     [](const fs::path& d, const fs::path& victim) { RenameLinkOver(d, victim.parent_path() / "made"); }, true},
    {"FILE appended to",
     [](const fs::path& d, const fs::path&) {
       const int fd = open((d / "DAZ_TEMP.TXT").c_str(), O_WRONLY | O_APPEND);
       EXPECT_EQ(write(fd, kAppended, sizeof kAppended - 1), static_cast<ssize_t>(sizeof kAppended - 1));
       close(fd);
     },
     false},
    {"FILE replaced",
     [](const fs::path& d, const fs::path&) {
       WriteBytes(d / "new", std::string(kHost) + kAppended);
       fs::rename(d / "new", d / "DAZ_TEMP.TXT");
     },
     false},
    {"FILE truncated", [](const fs::path& d, const fs::path&) { fs::resize_file(d / "DAZ_TEMP.TXT", 0); }, false},
    {"FILE deleted", [](const fs::path& d, const fs::path&) { fs::remove(d / "DAZ_TEMP.TXT"); }, false},
};

struct Point {
  const char* name;
  platform::WritePoint point;
  bool beforeTheCheck;
};
const Point kPoints[] = {
    {"temporary file created", platform::WritePoint::Opened, true},
    {"every byte written", platform::WritePoint::Committing, true},
    {"checked, before the rename", platform::WritePoint::Checked, false},
    {"renamed", platform::WritePoint::Renamed, false},
};

TEST(SwapRace, EveryPointOfTheWrite) {
  std::vector<uid_t> users = {0};
  if (geteuid() == 0) users.push_back(kNobody);
  for (const uid_t user : users) {
    for (const Point& at : kPoints) {
      for (const Change& change : kChanges) {
        // After the check only a link is worth a run: what the rename then
        // replaces is the name, whatever it leads to.
        if (!at.beforeTheCheck && !change.renamesALink) continue;
        SCOPED_TRACE(std::string(change.what) + ", " + at.name + (user != 0 ? ", as nobody" : ""));
        const ScratchDir d(u"swap");
        const ScratchDir other(u"victim");
        const fs::path file = d.Path("DAZ_TEMP.TXT");
        const fs::path victim = other.Path("secret");
        WriteBytes(file, kHost);
        WriteBytes(victim, kVictim);
        chmod(victim.c_str(), 0600);
        if (user != 0) {
          ASSERT_EQ(chown(d.path().c_str(), user, user), 0);
          ASSERT_EQ(chown(file.c_str(), user, user), 0);
          ASSERT_EQ(chmod(other.path().c_str(), 0777), 0);  // the link to nothing could be made there
        } else {
          chmod(d.path().c_str(), 01777);  // a folder others may write in
        }
        const int status = RunWithChange(file, user, at.point, [&] { change.make(d.path(), victim); });
        EXPECT_EQ(ReadBytes(victim), kVictim);
        EXPECT_EQ(Names(other.path()), std::set<std::string>{"secret"});
        if (at.beforeTheCheck) {
          EXPECT_EQ(status, 1);
          // No temporary file stays, and FILE is what the change left.
          const std::set<std::string> left = Names(d.path());
          EXPECT_TRUE(left.empty() || left == std::set<std::string>{"DAZ_TEMP.TXT"});
          if (change.renamesALink) {
            EXPECT_TRUE(fs::is_symlink(file));
          }
        } else {
          EXPECT_EQ(status, 0);
          EXPECT_EQ(Names(d.path()), std::set<std::string>{"DAZ_TEMP.TXT"});
        }
        if (at.point == platform::WritePoint::Checked) {
          // The rename replaced the link itself, not what it leads to.
          EXPECT_FALSE(fs::is_symlink(file));
          EXPECT_NE(ReadBytes(file).find("\"xyz\r\n"), std::string::npos);
        }
      }
    }
  }
}

// What the other program wrote before the check stays as it wrote it.
TEST(SwapRace, AnotherWriteIsNeverLost) {
  for (const Point& at : kPoints) {
    if (!at.beforeTheCheck) continue;
    SCOPED_TRACE(at.name);
    const ScratchDir d;
    const fs::path file = d.Path("DAZ_TEMP.TXT");
    WriteBytes(file, kHost);
    EXPECT_EQ(RunWithChange(file, 0, at.point, [&] { kChanges[2].make(d.path(), {}); }), 1);
    EXPECT_EQ(ReadBytes(file), std::string(kHost) + kAppended);
    EXPECT_EQ(RunWithChange(file, 0, at.point, [&] { fs::remove(file); }), 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::is_empty(d.path()));
  }
}

}  // namespace

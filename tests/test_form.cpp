#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Platform.h"
#include "FakeView.h"
#include "ScratchDir.h"
#include "Unit1.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace q418;
using namespace q418::test;

namespace {

// A form whose interchange file exists but cannot be read: as root, and
// under Wine, no permission makes a file unreadable, so the failed read is
// put in its place.
class FormWithUnreadableFile : public TForm1 {
 public:
  using TForm1::TForm1;

 protected:
  bool ReadTempFile(const std::u16string&, std::string& error) override {
    error = "Permission denied";
    return false;
  }
};

constexpr char kHostFile[] =
    "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n1 2 3 4\r\n";

class FormTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FakeView view{dir.Name16("q418.exe")};
  fs::path temp = dir.Path("DAZ_TEMP.TXT");
  fs::path dat = dir.Path("q418.dat");

  void Show(TForm1& form) {
    view.form = &form;
    form.FormShow();
  }
};

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t k = bytes.find("\r\n"); k != std::string::npos; k = bytes.find("\r\n", from)) {
    lines.push_back(bytes.substr(from, k - from));
    from = k + 2;
  }
  EXPECT_EQ(from, bytes.size()) << "every line ends with CR LF";
  return lines;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(FormTest, ShowPreparesTheRun) {
  TForm1 form(view);
  Show(form);
  EXPECT_EQ(form.AppPath + u"q418.exe", dir.Name16("q418.exe"));
  EXPECT_EQ(form.DatFile, dat.u16string());
  EXPECT_EQ(view.labelM, u"");
  EXPECT_FALSE(form.OKflag);
  ASSERT_NE(form.JG, nullptr);
}

TEST_F(FormTest, CancelAndCloseBoxLeaveTheFileAndSaveTheSettings) {
  for (bool closeBox : {false, true}) {
    WriteBytes(temp, kHostFile);
    fs::remove(dat);
    TForm1 form(view);
    Show(form);
    view.edit1 = u"abc";
    view.edit2 = u"置換";
    view.check1 = true;
    view.check2 = false;
    view.SetWindowPosition(120, 340);
    if (closeBox)
      form.FormClose();
    else
      form.Button2Click();
    EXPECT_FALSE(form.OKflag);
    EXPECT_EQ(ReadBytes(temp), kHostFile) << "close box " << closeBox;
    EXPECT_EQ(ReadBytes(dat), std::string(kBom) + "120\r\n340\r\nabc\r\n\xE7\xBD\xAE\xE6\x8F\x9B\r\n1\r\n0\r\n0\r\n0\r\n311\r\n431\r\n"
                                          "1\r\nabc\r\n1\r\n\xE7\xBD\xAE\xE6\x8F\x9B\r\n")
        << "close box " << closeBox;
    EXPECT_EQ(form.JG, nullptr);
    EXPECT_FALSE(view.documentAliveAtSave);
  }
}

TEST_F(FormTest, OkReplacesAndRewritesTheFile) {
  WriteBytes(temp, kHostFile);
  TForm1 form(view);
  Show(form);
  view.edit1 = u"abc";
  view.edit2 = u"xyz";
  view.check1 = false;
  view.check2 = false;
  form.Button1Click();
  EXPECT_TRUE(form.OKflag);
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(view.beeps.empty());

  const std::vector<std::string> lines = Lines(ReadBytes(temp));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "hd");
  int xyz = 0, xabcx = 0;
  for (const std::string& l : lines) {
    xyz += EndsWith(l, "\"xyz");
    xabcx += EndsWith(l, "\"xabcx");
    EXPECT_FALSE(EndsWith(l, "\"abc")) << l;
  }
  EXPECT_EQ(xyz, 1);
  EXPECT_EQ(xabcx, 1);  // whole-string mode leaves the longer text alone
  EXPECT_EQ(form.JG, nullptr);
  EXPECT_FALSE(view.documentAliveAtSave);
  EXPECT_TRUE(fs::exists(dat));
  // The document written is handed to the program's end instead of freed.
  const std::unique_ptr<TJGdata> closed = form.TakeClosedDocument();
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(closed->EntTextN, 2);
  EXPECT_EQ(closed->EntText[0].st, u"xyz");
}

// Another program changes DAZ_TEMP.TXT while the dialog is open: OK writes
// nothing over it, says so, saves the settings and exits with 1.
TEST_F(FormTest, OkLeavesAFileThatChangedAfterItWasRead) {
  const std::string other = "lg1\r\nch 0 0 1 1 \"from another program\r\n";
  const struct {
    const char* what;
    std::function<void()> change;
    bool exists;  // afterwards
  } rows[] = {
      {"replaced", [&] {
         WriteBytes(dir.Path("new.txt"), other);
         fs::rename(dir.Path("new.txt"), temp);
       }, true},
      {"truncated", [&] { fs::resize_file(temp, 0); }, true},
      {"appended to", [&] { std::ofstream(temp, std::ios::binary | std::ios::app) << other; }, true},
      {"deleted", [&] { fs::remove(temp); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes(temp, kHostFile);
    fs::remove(dat);
    FakeView v{dir.Name16("q418.exe")};
    TForm1 form(v);
    v.form = &form;
    form.FormShow();
    row.change();
    const std::string changed = row.exists ? ReadBytes(temp) : "";
    v.edit1 = u"abc";
    v.edit2 = u"xyz";
    form.Button1Click();
    ASSERT_EQ(v.errors.size(), 1u);
    EXPECT_EQ(v.errors[0], u"ファイルを書き込めませんでした。\n\n" + temp.u16string() +
                               u"\n読み込んだ後に、ほかのプログラムがファイルを変更しました。\n\n図形は変更されていません。");
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_EQ(fs::exists(temp), row.exists);
    if (row.exists) {
      EXPECT_EQ(ReadBytes(temp), changed);
    }
    EXPECT_TRUE(Contains(ReadBytes(dat), "abc\r\nxyz\r\n"));
    EXPECT_EQ(dir.Entries(), row.exists ? (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"})
                                        : (std::set<std::string>{"q418.dat"}));
  }
}

// No DAZ_TEMP.TXT when the dialog opened, and one made by another program
// before OK: OK's answer to nothing does not replace it.
TEST_F(FormTest, OkLeavesAFileMadeAfterTheDialogFoundNone) {
  fs::remove(temp);
  TForm1 form(view);
  Show(form);
  const std::string other = "lg1\r\nch 0 0 1 1 \"made meanwhile\r\n";
  WriteBytes(temp, other);
  view.edit1 = u"abc";
  form.Button1Click();
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_TRUE(Contains(platform::ToUtf8(view.errors[0]), "読み込んだ後に、ほかのプログラムがファイルを変更しました。"));
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_EQ(ReadBytes(temp), other);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
  // Still none at OK: the answer is made as before.
  fs::remove(temp);
  FakeView v{dir.Name16("q418.exe")};
  TForm1 again(v);
  v.form = &again;
  again.FormShow();
  v.edit1 = u"abc";
  again.Button1Click();
  EXPECT_TRUE(v.errors.empty());
  EXPECT_EQ(again.ExitCode(), 0);
  EXPECT_TRUE(fs::exists(temp));
}

// Two dialogs open on one folder: the first OK writes, the second finds the
// file changed and leaves the first one's result; neither waited for the
// other while open.
TEST_F(FormTest, TwoDialogsOnOneFile) {
  WriteBytes(temp, kHostFile);
  FakeView firstView{dir.Name16("q418.exe")}, secondView{dir.Name16("q418.exe")};
  TForm1 first(firstView), second(secondView);
  firstView.form = &first;
  secondView.form = &second;
  first.FormShow();
  second.FormShow();
  firstView.edit1 = u"abc";
  firstView.edit2 = u"first";
  secondView.edit1 = u"abc";
  secondView.edit2 = u"second";
  first.Button1Click();
  EXPECT_TRUE(firstView.errors.empty());
  const std::string written = ReadBytes(temp);
  EXPECT_TRUE(Contains(written, "\"first\r\n")) << written;
  second.Button1Click();
  ASSERT_EQ(secondView.errors.size(), 1u);
  EXPECT_TRUE(Contains(platform::ToUtf8(secondView.errors[0]), "読み込んだ後に、ほかのプログラムがファイルを変更しました。"));
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_EQ(ReadBytes(temp), written);
}

TEST_F(FormTest, OkWithAnEmptySearchTextOnlyBeeps) {
  WriteBytes(temp, kHostFile);
  TForm1 form(view);
  Show(form);
  // A text of nothing but line breaks is empty for a single-line box.
  for (const std::u16string& empty : {std::u16string(), std::u16string(u"\r\n")}) {
    view.edit1 = empty;
    form.Button1Click();
  }
  EXPECT_EQ(view.beeps, (std::vector<unsigned>{0xFFFF, 0xFFFF}));
  EXPECT_EQ(view.closes, 0);
  EXPECT_FALSE(form.OKflag);
  ASSERT_NE(form.JG, nullptr);
  EXPECT_EQ(ReadBytes(temp), kHostFile);

  view.edit1 = u" ";  // blanks are a search text
  form.Button1Click();
  EXPECT_EQ(view.closes, 1);
  EXPECT_TRUE(form.OKflag);
  EXPECT_EQ(Lines(ReadBytes(temp)).at(0), "hd");
}

TEST_F(FormTest, OkWithoutAFileWritesAnEmptyDrawing) {
  TForm1 form(view);
  Show(form);
  view.edit1 = u"abc";
  form.Button1Click();
  EXPECT_EQ(ReadBytes(temp), "hd\r\nlg0\r\nly0\r\n");
}

TEST_F(FormTest, OkLeavesAFileThatCouldNotBeRead) {
  WriteBytes(temp, kHostFile);
  FormWithUnreadableFile form(view);
  Show(form);
  view.edit1 = u"abc";
  view.edit2 = u"xyz";
  form.Button1Click();
  EXPECT_TRUE(form.OKflag);
  EXPECT_EQ(ReadBytes(temp), kHostFile);
  EXPECT_EQ(Lines(ReadBytes(dat)).at(2), "abc");
  EXPECT_EQ(form.JG, nullptr);
  // The user learns why, with the file and the system's reason.
  ASSERT_EQ(view.errors.size(), 1u);
  const std::u16string& message = view.errors[0];
  EXPECT_NE(message.find(u"読み込めませんでした"), std::u16string::npos);
  EXPECT_NE(message.find(temp.u16string()), std::u16string::npos);
  EXPECT_NE(message.find(u"Permission denied"), std::u16string::npos);
  EXPECT_NE(message.find(u"図形は変更されていません"), std::u16string::npos);
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_EQ(form.TakeClosedDocument(), nullptr);  // freed for the message
}

TEST_F(FormTest, SuccessAndCancelShowNothingAndExitZero) {
  for (bool ok : {true, false}) {
    WriteBytes(temp, kHostFile);
    FakeView v(dir.Name16("q418.exe"));
    TForm1 form(v);
    v.form = &form;
    form.FormShow();
    v.edit1 = u"abc";
    ok ? form.Button1Click() : form.Button2Click();
    EXPECT_TRUE(v.errors.empty());
    EXPECT_EQ(form.ExitCode(), 0);
  }
  // Cancel on a file that could not be read asks nothing of it either.
  FormWithUnreadableFile form(view);
  Show(form);
  form.Button2Click();
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(form.ExitCode(), 0);
}

// A form that notes whether the view's wait cursor is on while it reads,
// and may refuse the read as FormWithUnreadableFile does.
class FormWatchingBusy : public TForm1 {
 public:
  FormWatchingBusy(FakeView& view, bool refuseRead) : TForm1(view), view_(view), refuseRead_(refuseRead) {}
  bool busyWhileReading = false;

 protected:
  bool ReadTempFile(const std::u16string& fn, std::string& error) override {
    busyWhileReading = view_.busy;
    if (!refuseRead_) return TForm1::ReadTempFile(fn, error);
    error = "Permission denied";
    return false;
  }

 private:
  FakeView& view_;
  bool refuseRead_;
};

// The document's writer asks for the Escape key as it writes: each time,
// whether the wait cursor was on is noted.
const FakeView* g_busyView = nullptr;
std::vector<bool> g_busyWhileWriting;
bool EscapeUpNotingBusy() {
  g_busyWhileWriting.push_back(g_busyView->busy);
  return false;
}

// The wait cursor is on while the file is read and while OK works on it,
// and off again before an error is shown and at the end.
TEST_F(FormTest, WaitCursorWhileReadingAndWhileOkWorks) {
  enum class Host { File, Unreadable, Folder };  // Folder: stands in the file's place, so the write fails
  struct Case {
    const char* what;
    Host host;
    bool ok;
    bool written;  // the writer ran over the host's entities
    bool error;
  };
  const Case cases[] = {
      {"OK rewrites the file", Host::File, true, true, false},
      {"OK on a file that could not be read", Host::Unreadable, true, false, true},
      {"OK cannot write", Host::Folder, true, false, true},
      {"Cancel", Host::File, false, false, false},
  };
  const platform::EscapeProvider before = platform::SetEscapeProvider(&EscapeUpNotingBusy);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(temp);
    if (c.host == Host::Folder)
      fs::create_directory(temp);
    else
      WriteBytes(temp, kHostFile);
    FakeView v(dir.Name16("q418.exe"));
    g_busyView = &v;
    g_busyWhileWriting.clear();
    FormWatchingBusy form(v, c.host == Host::Unreadable);
    v.form = &form;
    form.FormShow();
    EXPECT_TRUE(form.busyWhileReading);
    EXPECT_FALSE(v.busy);
    v.edit1 = u"abc";
    c.ok ? form.Button1Click() : form.Button2Click();
    EXPECT_EQ(!g_busyWhileWriting.empty(), c.written);
    EXPECT_EQ(g_busyWhileWriting, std::vector<bool>(g_busyWhileWriting.size(), true));
    EXPECT_EQ(v.busyAtErrors, c.error ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_FALSE(v.busy);
    EXPECT_EQ(v.busyNotToggled, 0);
    EXPECT_EQ(v.busyChanges, c.ok ? 4 : 2);  // on and off while reading, and again for OK
  }
  platform::SetEscapeProvider(before);
  g_busyView = nullptr;
}

// A form that notes the read among the window's steps, and what the
// window was like meanwhile.
class FormNotingTheRead : public TForm1 {
 public:
  explicit FormNotingTheRead(FakeView& view) : TForm1(view), view_(view) {}

 protected:
  bool ReadTempFile(const std::u16string& fn, std::string& error) override {
    view_.steps.push_back("read");
    return TForm1::ReadTempFile(fn, error);
  }

 private:
  FakeView& view_;
};

// A long read lets the view keep its wait cursor now and then, while it
// is on: read in pieces on four threads, and line by line on one.
TEST_F(FormTest, LongReadKeepsTheWaitCursor) {
  std::string drawing;
  for (int k = 0; k < 150000; ++k) drawing += "ch 0 0 10 0 \"abc\r\n";  // about 2.7 MB
  WriteBytes(temp, drawing);
  for (const int threads : {4, 1}) {
    SCOPED_TRACE(threads);
    FakeView v(dir.Name16("q418.exe"));
    FormWithThreads form(v, threads);
    v.form = &form;
    form.FormShow();
    EXPECT_GE(v.busyTicks, 2);
    EXPECT_EQ(v.idleTicks, 0);
    ASSERT_NE(form.JG, nullptr);
    EXPECT_EQ(form.JG->EntTextN, 150000);
    form.Button2Click();
    EXPECT_EQ(v.idleTicks, 0);
  }
}

// The window is on the screen, with the wait cursor and its controls
// taking no input, before the file is read; the controls take input once
// the document is there, after the cursor is back. The settings are on
// the window before it shows, and it is shown once.
TEST_F(FormTest, WindowShowsBeforeTheReadAndTakesInputAfterIt) {
  WriteBytes(temp, kHostFile);
  WriteBytes(dat, "120\r\n340\r\nabc\r\n");
  FormNotingTheRead form(view);
  Show(form);
  EXPECT_EQ(view.steps, (std::vector<std::string>{"input off", "busy", "shown", "read", "not busy", "input on"}));
  EXPECT_EQ(view.shows, 1);
  EXPECT_TRUE(view.inputEnabled);
  EXPECT_EQ(view.left, 120);
  EXPECT_EQ(view.edit1, u"abc");
  ASSERT_NE(form.JG, nullptr);
  EXPECT_EQ(form.JG->EntTextN, 2);
  // OK does not show the window again.
  view.steps.clear();
  view.edit1 = u"abc";
  form.Button1Click();
  EXPECT_EQ(view.shows, 1);
  EXPECT_EQ(view.steps, (std::vector<std::string>{"busy", "not busy"}));
}

#ifndef _WIN32
// The same with a file the system refuses to open, where permissions can
// refuse it (not for root).
TEST_F(FormTest, OkLeavesAFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteBytes(temp, kHostFile);
  ASSERT_EQ(chmod(temp.c_str(), 0200), 0);
  TForm1 form(view);
  Show(form);
  view.edit1 = u"abc";
  form.Button1Click();
  chmod(temp.c_str(), 0600);
  EXPECT_EQ(ReadBytes(temp), kHostFile);
}
#endif

// A read-only DAZ_TEMP.TXT is not replaced and the user is told why; a
// read-only q418.dat is kept without a word. Both stay read-only.
TEST_F(FormTest, ReadOnlyFilesAreKept) {
  WriteBytes(temp, kHostFile);
  {
    TForm1 first(view);
    Show(first);
    first.Button2Click();  // leaves settings to keep
  }
  const std::string settings = ReadBytes(dat);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(temp, readOnly);
  fs::permissions(dat, readOnly);
  TForm1 form(view);
  Show(form);
  view.edit1 = u"abc";
  view.edit2 = u"xyz";
  form.Button1Click();
  const bool tempReadOnly = (fs::status(temp).permissions() & fs::perms::owner_write) == fs::perms::none;
  const bool datReadOnly = (fs::status(dat).permissions() & fs::perms::owner_write) == fs::perms::none;
  fs::permissions(temp, fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(dat, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(tempReadOnly);
  EXPECT_TRUE(datReadOnly);
  EXPECT_EQ(ReadBytes(temp), kHostFile);
  EXPECT_EQ(ReadBytes(dat), settings);
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_EQ(view.errors[0], u"ファイルを書き込めませんでした。\n\n" + temp.u16string() +
                                u"\n読み取り専用です。\n\n図形は変更されていません。");
  EXPECT_EQ(form.ExitCode(), 1);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
}

TEST_F(FormTest, LineBreaksFromTheViewReachNeitherFile) {
  WriteBytes(temp, kHostFile);
  TForm1 form(view);
  Show(form);
  view.edit1 = u"a\nbc";
  view.edit2 = std::u16string(u"x\r\nlc5\0\"", 8);
  view.check1 = false;
  form.Button1Click();
  const std::string out = ReadBytes(temp);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  int replaced = 0;
  for (const std::string& l : Lines(out)) {
    EXPECT_NE(l, "lc5");
    replaced += EndsWith(l, "\"xlc5\"");
  }
  EXPECT_EQ(replaced, 1);
  const std::vector<std::string> settings = Lines(ReadBytes(dat));
  ASSERT_EQ(settings.size(), 14u);
  EXPECT_EQ(settings[2], "abc");
  EXPECT_EQ(settings[3], "xlc5\"");
  EXPECT_EQ(settings[11], "abc");
  EXPECT_EQ(settings[13], "xlc5\"");
}

// OK with a replacement the file's code page cannot hold: nothing is
// written, the message names the character and the file, and the run ends
// with 1; a character the code page holds, or a file written in UTF-8, goes
// through. The test runs under C.UTF-8 (code page 1252) and once more under
// ja_JP.UTF-8 (code page 932); the characters are picked for each.
using FormCodePage = FormTest;

TEST_F(FormCodePage, ReplacementTheFileCannotHoldIsRefused) {
  const bool cp932 = platform::AnsiCodePage() == 932;
  const std::u16string held = cp932 ? u"\u6F22" : u"\u00E9";
  const std::u16string lacking = cp932 ? u"\u00E9" : u"\u6F22";
  const std::string ansi = "ch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\n";
  const struct {
    const char* name;
    std::string file;  // "" for none
    std::u16string find, replace;
    bool partial;
    std::u16string refused;  // the character named; "" when written
  } rows[] = {
      {"lacking, whole string", ansi, u"abc", u"x" + lacking, false, lacking},
      {"astral, partial", ansi, u"b", u"\U00020BB7", true, u"\U00020BB7"},
      {"held", ansi, u"abc", held, true, u""},
      {"changes nothing", ansi, u"zzz", lacking + u"\U00020BB7", true, u""},
      {"no file", "", u"abc", u"\U00020BB7", true, u""},
      {"UTF-8 file", std::string(kBom) + ansi, u"abc", lacking + u"\U00020BB7", true, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(temp);
    if (!r.file.empty()) WriteBytes(temp, r.file);
    FakeView v(dir.Name16("q418.exe"));
    TForm1 form(v);
    v.form = &form;
    form.FormShow();
    v.edit1 = r.find;
    v.edit2 = r.replace;
    v.check1 = r.partial;
    v.check2 = false;
    form.Button1Click();
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"DAZ_TEMP.TXT", "q418.dat"}));
    if (r.refused.empty()) {
      EXPECT_TRUE(v.errors.empty());
      EXPECT_EQ(form.ExitCode(), 0);
      EXPECT_NE(ReadBytes(temp), r.file);
      continue;
    }
    EXPECT_EQ(ReadBytes(temp), r.file);
    EXPECT_EQ(form.ExitCode(), 1);
    ASSERT_EQ(v.errors.size(), 1u);
    const std::u16string& message = v.errors[0];
    EXPECT_NE(message.find(u"置換後の文字「" + r.refused + u"」は、このファイルの文字コードでは書けません。"),
              std::u16string::npos)
        << platform::ToUtf8(message);
    EXPECT_NE(message.find(temp.u16string()), std::u16string::npos);
    EXPECT_NE(message.find(u"図形は変更されていません。"), std::u16string::npos);
  }
}

// Half a surrogate pair left in a box (Backspace after 𠮷 in a box that
// deletes by code unit) is dropped: the search finds the text without it,
// and neither file holds U+FFFD in its place.
TEST_F(FormTest, LoneSurrogatesFromTheViewReachNeitherFile) {
  WriteBytes(temp, std::string(kBom) + kHostFile);  // UTF-8, which holds 𠮷
  TForm1 form(view);
  Show(form);
  const std::u16string pair = u"\U00020BB7";
  view.edit1 = u"ab" + pair.substr(0, 1) + u"c";
  view.edit2 = pair.substr(1) + u"x" + pair + pair.substr(0, 1);
  view.check1 = false;
  form.Button1Click();
  const std::string out = ReadBytes(temp);
  EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos);
  int replaced = 0;
  for (const std::string& l : Lines(out)) replaced += EndsWith(l, "\"x\xF0\xA0\xAE\xB7");
  EXPECT_EQ(replaced, 1);
  const std::vector<std::string> settings = Lines(ReadBytes(dat));
  ASSERT_EQ(settings.size(), 14u);
  EXPECT_EQ(settings[2], "abc");
  EXPECT_EQ(settings[3], "x\xF0\xA0\xAE\xB7");
  EXPECT_EQ(settings[11], "abc");
  EXPECT_EQ(settings[13], "x\xF0\xA0\xAE\xB7");
}

TEST_F(FormTest, SettingsDefaultsWithoutAFile) {
  TForm1 form(view);
  Show(form);
  EXPECT_EQ(view.left, 50);
  EXPECT_EQ(view.top, 50);
  EXPECT_EQ(view.edit1, u"");
  EXPECT_EQ(view.edit2, u"");
  EXPECT_FALSE(view.check1);
  EXPECT_FALSE(view.check2);
  EXPECT_FALSE(view.check3);
  form.Button2Click();
  EXPECT_EQ(ReadBytes(dat), std::string(kBom) + "50\r\n50\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n311\r\n431\r\n0\r\n0\r\n");
}

std::string Repeated(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += s;
  return out;
}

struct SettingsRow {
  const char* what;
  std::string bytes;
  int left, top;
  std::u16string edit1, edit2;
  bool check1, check2, check3;
  // The list: open, and its open size (the designed one unless given).
  bool listOpen = false;
  int openWidth = 311, openHeight = 431;
};

TEST_F(FormTest, SettingsFilesAsFound) {
  const std::u16string s255(255, u's');
  const SettingsRow rows[] = {
      // A file from before the third tick: it stays off.
      {"six lines", std::string(kBom) + "10\r\n20\r\n検索\r\n置換\r\n1\r\n0\r\n", 10, 20, u"検索",
       u"置換", true, false, false},
      {"seven lines", "1\r\n2\r\na\r\nb\r\n0\r\n0\r\n1\r\n", 1, 2, u"a", u"b", false, false, true},
      {"seven lines, the last no tick", "1\r\n2\r\na\r\nb\r\n1\r\n1\r\nno\r\n", 1, 2, u"a", u"b", true,
       true, false},
      {"three lines", "10\r\n20\r\nfoo", 10, 20, u"foo", u"", false, false, false},
      {"eight lines", "1\n2\n3\n4\nON\ntrue\n1\n8\n", 1, 2, u"3", u"4", true, true, true},
      {"a letter for a number", "x\r\n7\r\n", 0, 7, u"", u"", false, false, false},
      {"yes and 2 are no ticks", "0\r\n0\r\n\r\n\r\nyes\r\n2\r\n", 0, 0, u"", u"", false,
       false, false},
      {"lone CRs, off-screen", "-5000\r99999\ra\rb\rt\r1\r", -5000, 99999, u"a", u"b", true,
       true, false},
      {"UTF-16 LE", std::string("\xFF\xFE" "3\0\r\0\n\0" "4\0", 10), 3, 4, u"", u"", false,
       false, false},
      // Each text is cut to 255 units, never inside a surrogate pair, and
      // the lines after a long one are read as usual.
      {"300 characters", "1\r\n1\r\n" + std::string(300, 's') + "\r\n", 1, 1, s255, u"", false,
       false, false},
      {"255 characters", "1\r\n1\r\n" + std::string(255, 's') + "\r\n", 1, 1, s255, u"", false,
       false, false},
      {"a pair across the cut", std::string(kBom) + "1\r\n1\r\n" + std::string(254, 'a') + "\xF0\xA0\xAE\xB7" "b\r\nr\r\n", 1, 1,
       std::u16string(254, u'a'), u"r", false, false, false},
      {"a pair just within", std::string(kBom) + "1\r\n1\r\n" + std::string(253, 'a') + "\xF0\xA0\xAE\xB7" "b\r\nr\r\n", 1, 1,
       std::u16string(253, u'a') + u"\U00020BB7", u"r", false, false, false},
      {"300 kanji in UTF-8", std::string(kBom) + "1\r\n1\r\nx\r\n" + Repeated("\xE6\xA4\x9C", 300) + "\r\n",
       1, 1, u"x", std::u16string(255, u'\u691C'), false, false, false},
      {"UTF-16 LE, 300 units", std::string("\xFF\xFE" "1\0\n\0" "2\0\n\0", 10) + Repeated(std::string("s\0", 2), 300) +
       std::string("\n\0z\0", 4), 1, 2, s255, u"z", false, false, false},
      {"a line of 100,000 characters, then the rest", "7\n8\n" + std::string(100000, 'q') + "\nr\n1\n1\n1\n", 7,
       8, std::u16string(255, u'q'), u"r", true, true, true},
      {"long numbers", std::string(10000, '9') + "\n" + std::string(5000, '0') + "12\n", 0, 0, u"", u"", false,
       false, false},
      {"ten lines, the list open", "1\r\n2\r\na\r\nb\r\n0\r\n0\r\n0\r\n1\r\n640\r\n480\r\n", 1, 2, u"a",
       u"b", false, false, false, true, 640, 480},
      {"nine lines", "1\r\n2\r\na\r\nb\r\n0\r\n0\r\n0\r\n1\r\n640\r\n", 1, 2, u"a", u"b", false,
       false, false, true, 640, 431},
      // Too small for the open window, or no number: raised to the smallest.
      {"a size below the smallest", "1\r\n2\r\na\r\nb\r\n0\r\n0\r\n0\r\n0\r\n-5\r\nx\r\n", 1, 2, u"a",
       u"b", false, false, false, false, 311, 291},
  };
  for (const SettingsRow& r : rows) {
    WriteBytes(dat, r.bytes);
    TForm1 form(view);
    Show(form);
    EXPECT_EQ(view.left, r.left) << r.what;
    EXPECT_EQ(view.top, r.top) << r.what;
    EXPECT_EQ(view.edit1, r.edit1) << r.what;
    EXPECT_EQ(view.edit2, r.edit2) << r.what;
    EXPECT_EQ(view.check1, r.check1) << r.what;
    EXPECT_EQ(view.check2, r.check2) << r.what;
    EXPECT_EQ(view.check3, r.check3) << r.what;
    EXPECT_EQ(view.listOpen, r.listOpen) << r.what;
    EXPECT_FALSE(view.listFocused) << r.what;
    EXPECT_EQ(view.openWidth, r.openWidth) << r.what;
    EXPECT_EQ(view.openHeight, r.openHeight) << r.what;
    form.Button2Click();
    // Written back as ten lines and the histories in UTF-8, whatever was read.
    const std::string saved = ReadBytes(dat);
    EXPECT_EQ(saved.rfind(kBom, 0), 0u) << r.what;
    const std::vector<std::string> lines = Lines(saved);
    ASSERT_GE(lines.size(), 12u) << r.what;
    EXPECT_EQ(lines[6], r.check3 ? "1" : "0") << r.what;
    EXPECT_EQ(lines[7], r.listOpen ? "1" : "0") << r.what;
    EXPECT_EQ(lines[8], std::to_string(r.openWidth)) << r.what;
    EXPECT_EQ(lines[9], std::to_string(r.openHeight)) << r.what;
  }
}

// The high-water mark of the process's memory, in bytes; 0 where it is not
// known (Windows).
std::size_t PeakMemory() {
#ifndef _WIN32
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
#endif
  return 0;
}

// A search text of 200 MB in q418.dat: the window gets its first 255
// characters and the lines after it, and the line is never held whole (the
// process's memory grows by far less than it). The file is written in
// pieces, so that the test itself never holds it either.
TEST_F(FormTest, SettingsLineOf200MB) {
  {
    std::ofstream out(dat, std::ios::binary);
    out << "\xEF\xBB\xBF" "30\r\n40\r\n";
    const std::string piece = Repeated("\xE6\xA4\x9C" "a", 1 << 18);  // 1 MiB
    for (int k = 0; k < 200; ++k) out << piece;
    out << "\r\n\xE7\xBD\xAE\xE6\x8F\x9B\r\n1\r\n0\r\n1\r\n";
    ASSERT_TRUE(out.good());
  }
  ASSERT_GT(fs::file_size(dat), 200'000'000u);
  const std::size_t before = PeakMemory();
  TForm1 form(view);
  Show(form);
  const std::size_t after = PeakMemory();
  std::u16string expected;
  while (expected.size() < 255) expected += u"\u691Ca";
  expected.resize(255);
  EXPECT_EQ(view.edit1, expected);
  EXPECT_EQ(view.edit2, u"\u7F6E\u63DB");
  EXPECT_EQ(view.left, 30);
  EXPECT_EQ(view.top, 40);
  EXPECT_TRUE(view.check1);
  EXPECT_FALSE(view.check2);
  EXPECT_TRUE(view.check3);
  EXPECT_LT(after - before, std::size_t{20} << 20) << "the settings took " << (after - before) << " bytes";
  form.Button2Click();
  EXPECT_EQ(Lines(ReadBytes(dat)).at(2), platform::ToUtf8(expected));
}

TEST_F(FormTest, SettingsInTheAnsiCodePageWithoutAMark) {
  const std::u16string text = u"café 検索";
  const std::u16string asRead = platform::DecodeAnsi(platform::EncodeAnsi(text));
  WriteBytes(dat, platform::EncodeAnsi(u"5\r\n6\r\n" + text + u"\r\n"));
  TForm1 form(view);
  Show(form);
  EXPECT_EQ(view.left, 5);
  EXPECT_EQ(view.edit1, asRead);
  form.Button2Click();
  EXPECT_EQ(Lines(ReadBytes(dat)).at(2), platform::ToUtf8(asRead));
}

TEST_F(FormTest, SettingsRoundTrip) {
  {
    TForm1 form(view);
    Show(form);
    view.SetWindowPosition(-20, 1500);
    view.edit1 = u"ａｂｃ";
    view.edit2 = u"";
    view.check1 = false;
    view.check2 = true;
    view.check3 = true;
    view.listOpen = true;
    view.SetListOpenSize(500, 600);
    form.Button2Click();
  }
  FakeView next(dir.Name16("q418.exe"));
  TForm1 form(next);
  next.form = &form;
  form.FormShow();
  EXPECT_EQ(next.left, -20);
  EXPECT_EQ(next.top, 1500);
  EXPECT_EQ(next.edit1, u"ａｂｃ");
  EXPECT_EQ(next.edit2, u"");
  EXPECT_FALSE(next.check1);
  EXPECT_TRUE(next.check2);
  EXPECT_TRUE(next.check3);
  EXPECT_TRUE(next.listOpen);
  EXPECT_EQ(next.openWidth, 500);
  EXPECT_EQ(next.openHeight, 600);
}

TEST_F(FormTest, SettingsThatCannotBeWrittenLeaveNoTrace) {
  // A folder in the file's place: the write fails, no temporary file is
  // left, and what stands there is not a file, so nothing is deleted.
  fs::create_directory(dat);
  TForm1 form(view);
  Show(form);
  form.Button2Click();
  EXPECT_TRUE(fs::is_directory(dat));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"q418.dat"}));
}

TEST(FormPaths, FolderAndExtension) {
  const struct {
    std::u16string path, folder, dat;
  } rows[] = {
      {u"/opt/q418/q418", u"/opt/q418/", u"/opt/q418/q418.dat"},
      {u"/opt/q418/q418.bin", u"/opt/q418/", u"/opt/q418/q418.dat"},
      {u"/opt/q.d/q418", u"/opt/q.d/", u"/opt/q.d/q418.dat"},
      {u"/opt/.q418", u"/opt/", u"/opt/.q418.dat"},
      {u"q418.exe", u"", u"q418.dat"},
#ifdef _WIN32
      {u"C:\\Tools\\q418.exe", u"C:\\Tools\\", u"C:\\Tools\\q418.dat"},
      {u"C:\\Tools/sub\\q418.exe", u"C:\\Tools/sub\\", u"C:\\Tools/sub\\q418.dat"},
      {u"C:\\a.b\\q418", u"C:\\a.b\\", u"C:\\a.b\\q418.dat"},
      {u"C:q418.exe", u"C:", u"C:q418.dat"},
#else
      {u"/opt/a\\b.c/q418", u"/opt/a\\b.c/", u"/opt/a\\b.c/q418.dat"},
#endif
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FolderOf(r.path), r.folder);
    EXPECT_EQ(ChangeExtension(r.path, u".dat"), r.dat);
  }
}

}  // namespace

namespace {

// The count before OK on the message line: the texts and ticks as they
// stand, and exactly the number of texts that OK then changes.
TEST_F(FormTest, CountBeforeOkOnTheMessageLine) {
  WriteBytes(temp, std::string(kBom) + "lg1\r\nly2\r\nch 0 0 10 0 \"abc\r\nch 0 5 10 5 \"xabcx\r\nch 0 9 10 9 \"ＡＢＣ\r\n");
  const struct {
    const char* name;
    std::u16string find, replace;
    bool partial, ignoreCase, ignoreWidth;
    std::u16string message;
  } rows[] = {
      {"whole", u"abc", u"x", false, false, false, u"置換される文字: 1 件"},
      {"partial", u"abc", u"x", true, false, false, u"置換される文字: 2 件"},
      {"ignore width", u"ABC", u"x", false, false, true, u"置換される文字: 1 件"},
      {"all three", u"ABC", u"x", true, true, true, u"置換される文字: 3 件"},
      {"the same again", u"abc", u"abc", false, false, false, u"置換される文字はありません"},
      {"nothing", u"q", u"x", true, true, true, u"置換される文字はありません"},
      {"an empty search text", u"", u"x", true, true, true, u""},
      {"only a line break", u"\r\n", u"x", true, true, true, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string host = ReadBytes(temp);
    TForm1 form(view);
    Show(form);
    view.edit1 = r.find;
    view.edit2 = r.replace;
    view.check1 = r.partial;
    view.check2 = r.ignoreCase;
    view.check3 = r.ignoreWidth;
    form.InputChanged();
    form.CountNow();
    EXPECT_EQ(view.labelM, r.message);
    form.Button2Click();
    EXPECT_EQ(ReadBytes(temp), host);  // the count changes nothing
  }
}

TEST_F(FormTest, CountFollowsTheInputAndDropsAStaleOne) {
  WriteBytes(dat, "1\r\n2\r\nabc\r\nx\r\n0\r\n0\r\n0\r\n");
  TForm1 form(view);
  Show(form);
  // The texts restored from the settings are counted once the window shows.
  form.CountNow();
  EXPECT_EQ(view.labelM, u"置換される文字はありません");  // no interchange file: no texts

  // A drawing large enough to be counted in several slices.
  form.JG->EntText.assign(50000, TDazEntText{});
  form.JG->EntTextN = 50000;
  for (std::size_t i = 0; i < 50000; i += 2) form.JG->EntText[i].st = u"abc";
  form.JG->EntText[1].st = u"abd";
  form.InputChanged();
  EXPECT_TRUE(form.CountSlice());
  EXPECT_EQ(view.labelM, u"置換される文字はありません");  // unchanged until the count is done
  // Typing in the middle: the count under way is dropped, the next one
  // counts the new text.
  view.edit1 = u"abd";
  form.InputChanged();
  form.CountNow();
  EXPECT_EQ(view.labelM, u"置換される文字: 1 件");
  // Nothing changed since: no count, the line stays.
  view.labelM = u"kept";
  EXPECT_FALSE(form.CountSlice());
  EXPECT_EQ(view.labelM, u"kept");
  // A tick, through the events a window is given.
  const Form1Events events = form.Events();
  view.edit1 = u"b";
  view.check1 = true;
  events.inputChanged();
  int slices = 1;
  while (events.countSlice()) ++slices;
  EXPECT_EQ(slices, 3);  // 50,000 texts
  EXPECT_EQ(view.labelM, u"置換される文字: 25001 件");
  view.edit1 = u"";
  form.InputChanged();
  form.CountNow();
  EXPECT_EQ(view.labelM, u"");
  form.Button2Click();
}

TEST_F(FormTest, OkTakesTheThirdTick) {
  for (const bool ignoreWidth : {false, true}) {
    WriteBytes(temp, std::string(kBom) + "lg1\r\nly2\r\nch 0 0 10 0 \"１Ｆ\r\n");
    TForm1 form(view);
    Show(form);
    view.edit1 = u"1F";
    view.edit2 = u"2F";
    view.check1 = view.check2 = false;
    view.check3 = ignoreWidth;
    form.Button1Click();
    const std::string out = ReadBytes(temp);
    EXPECT_EQ(out.find("\"2F\r\n") != std::string::npos, ignoreWidth) << out;
    EXPECT_EQ(out.find("\"１Ｆ\r\n") != std::string::npos, !ignoreWidth) << out;
    EXPECT_EQ(Lines(ReadBytes(dat)).at(6), ignoreWidth ? "1" : "0");
  }
}

TEST_F(FormTest, NoCountForAFileThatCouldNotBeRead) {
  WriteBytes(temp, kHostFile);
  FormWithUnreadableFile form(view);
  Show(form);
  view.edit1 = u"abc";
  form.InputChanged();
  form.CountNow();
  EXPECT_EQ(view.labelM, u"");
  form.Button2Click();
}

}  // namespace

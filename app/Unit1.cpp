// The form's logic: the run sequence and the settings file.
#include "Unit1.h"

#include <vector>

#include "ChangeCount.h"
#include "MyFunc.h"
#include "Platform.h"
#include "OkPath.h"
#include "Replace.h"

namespace q418 {

namespace {

constexpr char16_t kTempFileName[] = u"DAZ_TEMP.TXT";
constexpr unsigned kEmptySearchBeep = 0xFFFF;

constexpr int kDefaultLeft = 50;
constexpr int kDefaultTop = 50;

// Index just after the last delimiter of path (0 when there is none).
std::size_t NameStart(const std::u16string& path) noexcept {
  for (std::size_t i = path.size(); i > 0; --i)
    if (platform::IsPathDelimiter(path[i - 1])) return i;
  return 0;
}

struct Settings {
  int left = kDefaultLeft;
  int top = kDefaultTop;
  std::u16string find;
  std::u16string replace;
  bool partial = false;
  bool ignoreCase = false;
  bool ignoreWidth = false;
};

// Seven lines: left, top, search text, replacement text, the three ticks.
// Fewer lines leave the rest at their defaults (a file written before the
// third tick existed has six); lines after the seventh are ignored.
Settings ParseSettings(const std::vector<std::u16string_view>& lines) {
  Settings s;
  const std::size_t n = lines.size();
  if (n > 0) s.left = TextToInt(lines[0]);
  if (n > 1) s.top = TextToInt(lines[1]);
  if (n > 2) s.find = std::u16string(lines[2]);
  if (n > 3) s.replace = std::u16string(lines[3]);
  if (n > 4) s.partial = TextToBool(lines[4]);
  if (n > 5) s.ignoreCase = TextToBool(lines[5]);
  if (n > 6) s.ignoreWidth = TextToBool(lines[6]);
  return s;
}

// The view's controls take no input while one of these exists.
class InputPause {
 public:
  explicit InputPause(FormView& view) : view_(view) { view_.SetInputEnabled(false); }
  ~InputPause() { view_.SetInputEnabled(true); }
  InputPause(const InputPause&) = delete;
  InputPause& operator=(const InputPause&) = delete;

 private:
  FormView& view_;
};

// The view shows the wait cursor while one of these exists.
class BusyScope {
 public:
  explicit BusyScope(FormView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyScope() { view_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  FormView& view_;
};

void ShowSettings(FormView& view, const Settings& s) {
  view.SetWindowPosition(s.left, s.top);
  view.SetEdit1Text(s.find);
  view.SetEdit2Text(s.replace);
  view.SetCheckBox1Checked(s.partial);
  view.SetCheckBox2Checked(s.ignoreCase);
  view.SetCheckBox3Checked(s.ignoreWidth);
}

// Texts counted per slice of the count before OK: a few milliseconds, so
// that the window answers between two slices even on a large drawing.
constexpr std::size_t kCountSliceTexts = 20000;

}  // namespace

std::u16string FolderOf(const std::u16string& path) { return path.substr(0, NameStart(path)); }

std::u16string ChangeExtension(const std::u16string& path, const std::u16string& ext) {
  const std::size_t name = NameStart(path);
  const std::size_t dot = path.rfind(u'.');
  // A dot that opens the name (".profile") starts no extension.
  const bool hasExt = dot != std::u16string::npos && dot > name;
  return (hasExt ? path.substr(0, dot) : path) + ext;
}

TForm1::TForm1(FormView& view) : view_(view) {}

TForm1::~TForm1() = default;

std::u16string TForm1::TempFile() const { return AppPath + kTempFileName; }

bool TForm1::ReadTempFile(const std::u16string& fn, std::string& error) {
  return JG->OpenTempFile(fn, &error);
}

void TForm1::FormShow() {
  const std::u16string exe = view_.ExecutablePath();
  AppPath = FolderOf(exe);
  DatFile = ChangeExtension(exe, u".dat");
  try {
    OpenDatFile();
  } catch (...) {
    // Out of memory: the settings the dialog shows are not those of the
    // file, so the close leaves the file as it is.
    settingsUnread_ = true;
  }
  view_.SetLabelMCaption(u"");
  OKflag = false;
  // The window is on the screen while the file is read, which may take
  // seconds; the controls answer only once the document is there. The
  // pause outlives the wait cursor: the cursor is back before the input.
  const InputPause paused(view_);
  const BusyScope busy(view_);
  view_.ShowNow();
  readError_.clear();
  try {
    JG = std::make_unique<TJGdata>();
    const std::u16string fn = TempFile();
    // A file that is there but could not be read must not be answered with
    // an empty document: the host would take it as "delete the selection".
    tempFileUnreadable_ = !ReadTempFile(fn, readError_) && FileThere(fn);
    JG->S_Init();
  } catch (...) {
    // Out of memory before the document was whole: OK refuses, as for a
    // file that cannot be read.
    JG.reset();
    readError_ = platform::CaughtReason();
    tempFileUnreadable_ = true;
  }
  // The texts and ticks restored from the settings have a count too.
  InputChanged();
}

Form1Events TForm1::Events() {
  return {
      .show = [this] { FormShow(); },
      .ok = [this] { Button1Click(); },
      .cancel = [this] { Button2Click(); },
      .close = [this] { FormClose(); },
      .inputChanged = [this] { InputChanged(); },
      .countSlice = [this] { return CountSlice(); },
  };
}

void TForm1::Button1Click() {
  if (SingleLineText(view_.Edit1Text()).empty()) {
    view_.BeepAndFocusEdit1(kEmptySearchBeep);
    return;
  }
  OKflag = true;
  view_.CloseForm();
}

void TForm1::Button2Click() {
  OKflag = false;
  view_.CloseForm();
}

void TForm1::FormClose() {
  counter_.reset();  // it reads JG, which goes now
  const OkFailure failure = OKflag && (JG || tempFileUnreadable_) ? RunOkPath() : OkFailure{};
  JG.reset();
  if (!DatFile.empty() && !settingsUnread_) {
    try {
      SaveDatFile();
    } catch (...) {
      // Out of memory: the old settings stay as they were, as after a
      // failed write.
    }
  }
  if (failure.failed) {
    okFailed_ = true;
    // The document is gone by now, and with it the memory the message needs.
    view_.ShowError(failure.unwritable != 0 ? UnwritableMessage(TempFile(), failure.unwritable)
                                            : OkFailedMessage(failure.reading, TempFile(), failure.reason));
  }
}

TForm1::OkFailure TForm1::RunOkPath() {
  const BusyScope busy(view_);
  OkFailure failure;
  if (tempFileUnreadable_) {
    failure = {true, true, readError_};
  } else {
    try {
      const OkResult ok = RunOk(*JG, SingleLineText(view_.Edit1Text()), SingleLineText(view_.Edit2Text()),
                                Options(), TempFile());
      if (ok.unwritable != 0)
        failure = {true, false, {}, ok.unwritable};
      else if (!ok.written)
        failure = {true, false, ok.error};
    } catch (...) {
      // Out of memory before RunOk began: the file was not touched.
      failure = {true, false, platform::CaughtReason()};
    }
  }
  JG.reset();  // letting go of a large document takes a moment too
  return failure;
}

ReplaceOptions TForm1::Options() const {
  return {view_.CheckBox1Checked(), view_.CheckBox2Checked(), view_.CheckBox3Checked()};
}

void TForm1::InputChanged() {
  counter_.reset();
  countWanted_ = true;
}

bool TForm1::CountSlice() {
  if (!counter_) {
    if (!countWanted_) return false;
    countWanted_ = false;
    const std::u16string find = SingleLineText(view_.Edit1Text());
    // Nothing to count without a search text, or without a drawing: OK
    // refuses the one and reports the other.
    if (find.empty() || !JG || tempFileUnreadable_) {
      view_.SetLabelMCaption(u"");
      return false;
    }
    counter_ = std::make_unique<ChangeCounter>(*JG, find, SingleLineText(view_.Edit2Text()), Options());
  }
  if (!counter_->Step(kCountSliceTexts)) return true;
  view_.SetLabelMCaption(ChangeCountMessage(counter_->Count()));
  counter_.reset();
  return false;
}

void TForm1::CountNow() {
  while (CountSlice()) {
  }
}

namespace {

// The layout of every failure message: what failed, the file, why, and that
// the drawing stays as it was.
std::u16string FailureMessage(bool reading, const std::u16string& file, const std::u16string& why) {
  return std::u16string(reading ? u"ファイルを読み込めませんでした。" : u"ファイルを書き込めませんでした。") +
         u"\n\n" + file + u"\n" + why + u"\n\n図形は変更されていません。";
}

}  // namespace

std::u16string OkFailedMessage(bool reading, const std::u16string& file, const std::string& reason) {
  std::u16string why;
  if (reason == platform::kNulAtStart)
    why = u"ファイルの先頭に NUL 文字があり、読めません。";
  else if (reason == platform::kNulInText)
    why = u"ファイルの途中に NUL 文字があり、その後ろが読めません。";
  else if (reason == platform::kOutOfMemory)
    why = u"メモリが足りません。";
  else if (reason == platform::kReadOnlyFile)
    why = u"読み取り専用です。";
  else if (!reason.empty())
    why = platform::FromUtf8(reason);
  else
    why = reading ? u"読み込みに失敗しました。" : u"書き込みに失敗しました。";
  return FailureMessage(reading, file, why);
}

std::u16string UnwritableMessage(const std::u16string& file, char32_t cp) {
  return FailureMessage(false, file,
                        u"置換後の文字「" + CharacterText(cp) + u"」は、このファイルの文字コードでは書けません。");
}

void TForm1::OpenDatFile() {
  Settings s;
  const platform::LoadedText file = platform::LoadTextFile(DatFile);
  if (file.status == platform::LoadStatus::Ok) s = ParseSettings(platform::SplitLines(file.text));
  ShowSettings(view_, s);
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines = {
      IntToText(view_.WindowLeft()),
      IntToText(view_.WindowTop()),
      SingleLineText(view_.Edit1Text()),
      SingleLineText(view_.Edit2Text()),
      BoolToText(view_.CheckBox1Checked()),
      BoolToText(view_.CheckBox2Checked()),
      BoolToText(view_.CheckBox3Checked()),
  };
  // A failed write leaves the old settings as they were; they are not worth
  // stopping the user for.
  platform::SaveTextLines(DatFile, lines, true);
}

}  // namespace q418

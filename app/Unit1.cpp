// The form's logic: the run sequence and the settings file.
#include "Unit1.h"

#include <algorithm>
#include <vector>

#include "FormLayout.h"
#include "MyFunc.h"
#include "Platform.h"
#include "OkPath.h"
#include "Replace.h"
#include "TextLimit.h"
#include "Utf16Units.h"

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
  bool listOpen = false;
  int openWidth = layout::kOpenClientWidth;
  int openHeight = layout::kOpenClientHeight;
  History findHistory;
  History replaceHistory;
};

// The lines before the histories.
constexpr std::size_t kSettingsLinesBeforeHistories = 10;

// Ten lines: left, top, search text, replacement text, the three ticks,
// whether the list was open, the open window's width and height; then the
// search texts' history and the replacements' (History::AppendLines).
// Fewer lines leave the rest at their defaults (a file written before the
// third tick existed has six, one before the list seven, one before the
// histories ten); a damaged history leaves what follows it unread.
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
  if (n > 7) s.listOpen = TextToBool(lines[7]);
  if (n > 8) s.openWidth = TextToInt(lines[8]);
  if (n > 9) s.openHeight = TextToInt(lines[9]);
  std::size_t at = kSettingsLinesBeforeHistories;
  if (s.findHistory.ReadLines(lines, at)) s.replaceHistory.ReadLines(lines, at);
  return s;
}

// q418.dat is read with a bound, whatever it holds: each line only as far
// as a text can reach (255 units take at most 1,020 bytes in any of its
// encodings; the rest of a longer line is read past, not held), and no
// further than the lines the settings use (the histories full), with room
// for more.
constexpr std::size_t kSettingsLineBytes = 4096;
constexpr std::size_t kSettingsLinesUsed = kSettingsLinesBeforeHistories + 2 * (1 + kHistoryLimit);
constexpr std::size_t kSettingsLinesRead = kSettingsLinesUsed + 12;

// text cut to the longest text a box or an entity takes, at a whole
// character: a pair that the cut would halve goes whole.
std::u16string WithinTextLimit(std::u16string text) {
  if (text.size() <= kMaxTextUnits) return text;
  const std::size_t n = IsHighSurrogate(text[kMaxTextUnits - 1]) ? kMaxTextUnits - 1 : kMaxTextUnits;
  text.resize(n);
  return text;
}

// The settings file's first lines, each within the text limit; none when
// the file is missing or cannot be read. A NUL ends the text, as anywhere.
std::vector<std::u16string> ReadSettingsLines(const std::u16string& path) {
  std::vector<std::u16string> lines;
  platform::TextLineReader reader(std::size_t{64} << 10);
  if (reader.Open(path) != platform::LoadStatus::Ok) return lines;
  std::u16string line;
  while (lines.size() < kSettingsLinesRead && reader.NextLine(line, kSettingsLineBytes))
    lines.push_back(WithinTextLimit(line));
  return lines;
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
  // A size below the smallest the open window may have (a hand-edited or
  // damaged file) is raised to it; the front end keeps it on the screen.
  view.SetListOpenSize(std::max(s.openWidth, layout::kMinOpenClientWidth),
                       std::max(s.openHeight, layout::kMinOpenClientHeight));
  view.SetListOpen(s.listOpen, false);
  view.SetEdit1History(s.findHistory.Entries());
  view.SetEdit2History(s.replaceHistory.Entries());
}

History WithText(History history, const std::u16string& text) {
  history.Use(text);
  return history;
}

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
  if (source_.Open(fn) != platform::LoadStatus::Ok) {
    error = source_.Error();
    return false;
  }
  const bool read = JG->OpenTempFile(source_, &error);
  // Not held while the dialog is open: on Windows no other program could
  // replace the file then. OK opens it again, and writes only while it is
  // still the file that was read, unchanged.
  source_.Close();
  return read;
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
    JG->SetReadingTick([this] { view_.KeepBusyCursor(); });
    const std::u16string fn = TempFile();
    // A file that is there but could not be read must not be answered with
    // an empty document: the host would take it as "delete the selection".
    tempFileUnreadable_ = !ReadTempFile(fn, readError_) && FileThere(fn);
    JG->SetReadingTick(nullptr);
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
      .listButton = [this] { Button3Click(); },
      .listRow = [this](std::size_t row) { return ListRow(row); },
      .toggleRow = [this](std::size_t row) { ToggleRow(row); },
      .historyStep = [this](TextBox box, bool down) { HistoryStep(box, down); },
      .swapButton = [this] { Button4Click(); },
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
  // They read JG, which goes now.
  building_.reset();
  list_.reset();
  const OkFailure failure = OKflag && (JG || tempFileUnreadable_) ? RunOkPath() : OkFailure{};
  // Nothing counts or writes from here on; the document stays out of JG's
  // reach until the form or the process ends, except before a message,
  // which needs its memory.
  closed_ = std::move(JG);
  if (failure.failed) closed_.reset();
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
      // Locked only for this write: a second dialog on the folder is not
      // kept waiting while this one is open.
      const OkResult ok = RunOk(*JG, SingleLineText(view_.Edit1Text()), SingleLineText(view_.Edit2Text()),
                                Options(), platform::WriteTarget(TempFile(), &source_), &excluded_);
      source_.Close();
      if (ok.unwritable != 0)
        failure = {true, false, {}, ok.unwritable};
      else if (!ok.written)
        failure = {true, false, ok.error};
    } catch (...) {
      // Out of memory before RunOk began: the file was not touched.
      failure = {true, false, platform::CaughtReason()};
    }
  }
  return failure;
}

ReplaceOptions TForm1::Options() const {
  return {view_.CheckBox1Checked(), view_.CheckBox2Checked(), view_.CheckBox3Checked()};
}

void TForm1::InputChanged() {
  building_.reset();
  countWanted_ = true;
}

bool TForm1::CountSlice() {
  if (!building_) {
    if (!countWanted_) return false;
    countWanted_ = false;
    const std::u16string find = SingleLineText(view_.Edit1Text());
    // Nothing to list without a search text, or without a drawing: OK
    // refuses the one and reports the other.
    if (find.empty() || !JG || tempFileUnreadable_) {
      ShowList(nullptr);
      view_.SetLabelMCaption(u"");
      return false;
    }
    building_ = std::make_unique<ChangeList>(*JG, find, SingleLineText(view_.Edit2Text()), Options());
  }
  if (!building_->Step(kCountSliceTexts)) return true;
  ShowList(std::move(building_));
  ShowListMessage();
  return false;
}

void TForm1::ShowList(std::unique_ptr<ChangeList> list) {
  list_ = std::move(list);
  // A text that left the list loses its untick.
  std::erase_if(excluded_, [this](std::size_t text) { return !list_ || !list_->RowOf(text); });
  view_.SetListRows(list_ ? list_->Size() : 0);
}

void TForm1::ShowListMessage() {
  if (!list_) return;
  const std::size_t excluded = excluded_.size();
  const std::size_t ticked = list_->Size() - excluded;
  // OK refuses for the first ticked text that would bring a character the
  // file cannot hold; the message line says so beforehand.
  for (const ChangeList::Unwritable& u : list_->UnwritableTexts()) {
    if (excluded_.contains(u.text)) continue;
    view_.SetLabelMCaption(UnwritableCharacterMessage(u.cp));
    return;
  }
  view_.SetLabelMCaption(ChangeCountMessage(ticked, excluded));
}

void TForm1::Button3Click() {
  const bool open = !view_.ListOpen();
  view_.SetListOpen(open, open);
}

ChangeRow TForm1::ListRow(std::size_t row) {
  if (!list_ || row >= list_->Size()) return {};
  ChangeRow r = list_->Row(row);
  r.ticked = !excluded_.contains(r.text);
  return r;
}

void TForm1::ToggleRow(std::size_t row) {
  if (!list_ || row >= list_->Size()) return;
  const std::size_t text = list_->TextOf(row);
  if (!excluded_.erase(text)) excluded_.insert(text);
  ShowListMessage();
}

void TForm1::HistoryStep(TextBox box, bool down) {
  const bool edit1 = box == TextBox::Edit1;
  History& history = edit1 ? findHistory_ : replaceHistory_;
  const std::optional<std::u16string> next = history.Step(edit1 ? view_.Edit1Text() : view_.Edit2Text(), down);
  if (!next) return;
  if (edit1)
    view_.SetEdit1Text(*next);
  else
    view_.SetEdit2Text(*next);
  InputChanged();
}

void TForm1::Button4Click() {
  const std::u16string find = view_.Edit1Text();
  view_.SetEdit1Text(view_.Edit2Text());
  view_.SetEdit2Text(find);
  InputChanged();
}

void TForm1::CountNow() {
  while (CountSlice()) {
  }
}

void TForm1::OpenDatFile() {
  Settings s;
  const std::vector<std::u16string> lines = ReadSettingsLines(DatFile);
  s = ParseSettings({lines.begin(), lines.end()});
  ShowSettings(view_, s);
  findHistory_ = std::move(s.findHistory);
  replaceHistory_ = std::move(s.replaceHistory);
}

void TForm1::SaveDatFile() {
  std::vector<std::u16string> lines = {
      IntToText(view_.WindowLeft()),
      IntToText(view_.WindowTop()),
      SingleLineText(view_.Edit1Text()),
      SingleLineText(view_.Edit2Text()),
      BoolToText(view_.CheckBox1Checked()),
      BoolToText(view_.CheckBox2Checked()),
      BoolToText(view_.CheckBox3Checked()),
      BoolToText(view_.ListOpen()),
      IntToText(view_.ListOpenWidth()),
      IntToText(view_.ListOpenHeight()),
  };
  // The boxes' texts enter their histories as the dialog closes, with OK
  // or Cancel (a text typed at length is worth having back either way); a
  // save before the close (the end of the session asks for one) saves what
  // the close will.
  WithText(findHistory_, lines[2]).AppendLines(lines);
  WithText(replaceHistory_, lines[3]).AppendLines(lines);
  // A failed write leaves the old settings as they were; they are not worth
  // stopping the user for.
  platform::SaveTextLines(DatFile, lines, true);
}

}  // namespace q418

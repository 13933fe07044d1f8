// The Win32 dialog: one top-level window with the panels and controls of
// FormLayout.h, mapped onto window classes and styles. It implements what
// the form's logic needs of a window and reports the user's actions through
// Form1Events.
#pragma once

#include <windows.h>

#include <string>

#include "ChangeListView.h"
#include "FormLayout.h"
#include "FormView.h"

namespace q418::win {

// The identifier of a control's window. OK and Cancel carry the
// identifiers the dialog manager sends for Enter and Escape.
constexpr int IdOf(layout::ControlName name) {
  switch (name) {
    case layout::Button1:
      return IDOK;
    case layout::Button2:
      return IDCANCEL;
    default:
      return 100 + static_cast<int>(name);
  }
}

// The list before OK is no control of the closed dialog's layout; its
// identifier follows theirs.
constexpr int kListId = 100 + static_cast<int>(layout::kControlCount) + 1;

class Form1Window final : public FormView {
 public:
  // Creates the window, hidden, with all its controls.
  Form1Window();
  ~Form1Window() override;
  Form1Window(const Form1Window&) = delete;
  Form1Window& operator=(const Form1Window&) = delete;

  bool Created() const { return hwnd_ != nullptr; }
  HWND Handle() const { return hwnd_; }
  HWND Control(layout::ControlName name) const;
  HWND List() const { return listView_.Handle(); }
  void SetEvents(Form1Events events) { events_ = std::move(events); }

  // Raises show, which shows the window through ShowNow (or, when it does
  // not, shows it here), then puts the focus in Edit1.
  void Show(int showCommand);
  // Runs until the window is destroyed; returns the exit code.
  int RunMessageLoop();

  // FormView
  std::u16string Edit1Text() const override;
  void SetEdit1Text(const std::u16string& s) override;
  std::u16string Edit2Text() const override;
  void SetEdit2Text(const std::u16string& s) override;
  bool CheckBox1Checked() const override;
  void SetCheckBox1Checked(bool on) override;
  bool CheckBox2Checked() const override;
  void SetCheckBox2Checked(bool on) override;
  bool CheckBox3Checked() const override;
  void SetCheckBox3Checked(bool on) override;
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowPosition(int left, int top) override;
  void SetLabelMCaption(const std::u16string& s) override;
  void BeepAndFocusEdit1(unsigned beep) override;
  void SetBusy(bool on) override;
  void KeepBusyCursor() override;
  void ShowNow() override;
  void SetInputEnabled(bool on) override;
  void ShowError(const std::u16string& message) override;
  void CloseForm() override;
  std::u16string ExecutablePath() const override;
  bool ListOpen() const override { return listOpen_; }
  void SetListOpen(bool open, bool focus) override;
  void SetListRows(std::size_t rows) override;
  int ListOpenWidth() const override { return openClient_.cx; }
  int ListOpenHeight() const override { return openClient_.cy; }
  void SetListOpenSize(int width, int height) override;
  void SetEdit1History(const std::vector<std::u16string>& entries) override;
  void SetEdit2History(const std::vector<std::u16string>& entries) override;

 private:
  static LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleFormMessage(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void OnCommand(int id, int code);
  void Finish();
  void EndSession();
  POINT NormalTopLeft() const;
  void FocusControl(HWND target);
  void InputChanged();
  void StepHistory(int id, bool down);
  HWND FocusedControl() const;
  static void MakeDropDown(HWND combo, int fieldHeight);
  static void SetEntries(HWND combo, const std::vector<std::u16string>& entries);
  void RestartCountPause();
  void CountOneSlice();
  void StopCount();
  void FitWindowToList();
  void LayOut(int width, int height);
  void SetMinimumSize(MINMAXINFO& info) const;

  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HWND focusBeforeDeactivation_ = nullptr;
  Form1Events events_;
  bool closeRequested_ = false;
  bool finished_ = false;
  bool busy_ = false;                  // the wait cursor is on
  int showCommand_ = SW_SHOWNORMAL;    // how Show was asked to show the window
  bool shownNow_ = false;              // ShowNow has shown it
  bool inputEnabled_ = true;           // the controls take input
  WPARAM countRound_ = 0;              // one more for every change: a slice posted before it is stale
  HCURSOR cursorBeforeBusy_ = nullptr;
  ChangeListView listView_;
  bool listOpen_ = false;
  SIZE openClient_{layout::kOpenClientWidth, layout::kOpenClientHeight};  // the client size while open
};

// Removes the keyboard and mouse-button input queued for this thread (and
// the mouse moves among it): keys typed at a window that could not answer
// must not act on what comes up next.
void DropQueuedInput();

// Removes every CR and LF: the edit boxes hold one line.
std::wstring WithoutLineBreaks(std::wstring text);
// At most room code units of text, without the first half of a surrogate
// pair whose second half does not fit.
std::wstring CutToFit(std::wstring text, std::size_t room);

}  // namespace q418::win

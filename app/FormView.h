// What the form's logic needs of a window: exactly these operations. The
// Win32 dialog, the Qt dialog and the tests' fake view implement them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ChangeRow.h"

namespace q418 {

// How long the window waits after the last keystroke or tick before it
// counts, in milliseconds: a count per keystroke would be wasted work.
inline constexpr int kCountPauseMs = 200;

// The two text boxes, for the events that name one.
enum class TextBox : std::uint8_t { Edit1, Edit2 };

// What a window reports to the form's logic. The program connects each to
// the TForm1 handler of the same meaning (TForm1::Events).
struct Form1Events {
  std::function<void()> show;    // once, before the window is first seen: FormShow
  std::function<void()> ok;      // OK, Enter, Alt+Y: Button1Click
  // Cancel, Escape, Alt+N, and whatever else the front end counts as Cancel
  // (the end of the session; with Qt also the close box): Button2Click.
  std::function<void()> cancel;
  std::function<void()> close;   // once, every way of closing, while the window still exists: FormClose
  // The count before OK (TForm1, Unit1.h): a text or a tick changed, so the
  // window (re)starts its pause timer: InputChanged. When the timer fires,
  // the window calls countSlice, and again from its event loop while it
  // returns true: CountSlice.
  std::function<void()> inputChanged = {};
  std::function<bool()> countSlice = {};
  // The list before OK (the comment of FormView's list operations below).
  std::function<void()> listButton = {};                  // 一覧 (&L): Button3Click
  std::function<ChangeRow(std::size_t)> listRow = {};     // what row shows: ListRow
  std::function<void(std::size_t)> toggleRow = {};        // Space, a click on the tick: ToggleRow
  // The texts used before (the comment of SetEdit1History below).
  std::function<void(TextBox, bool)> historyStep = {};     // Down (true) or Up in a box: HistoryStep
  std::function<void()> swapButton = {};                  // 入替 (&W): Button4Click
};

class FormView {
 public:
  virtual ~FormView() = default;

  virtual std::u16string Edit1Text() const = 0;  // search text
  virtual void SetEdit1Text(const std::u16string& s) = 0;
  virtual std::u16string Edit2Text() const = 0;  // replacement text
  virtual void SetEdit2Text(const std::u16string& s) = 0;

  virtual bool CheckBox1Checked() const = 0;  // partial match
  virtual void SetCheckBox1Checked(bool on) = 0;
  virtual bool CheckBox2Checked() const = 0;  // ignore case
  virtual void SetCheckBox2Checked(bool on) = 0;
  virtual bool CheckBox3Checked() const = 0;  // ignore width
  virtual void SetCheckBox3Checked(bool on) = 0;

  // Window position in pixels, screen coordinates.
  virtual int WindowLeft() const = 0;
  virtual int WindowTop() const = 0;
  virtual void SetWindowPosition(int left, int top) = 0;

  virtual void SetLabelMCaption(const std::u16string& s) = 0;

  // Sounds the beep with the given value and puts the focus into Edit1.
  virtual void BeepAndFocusEdit1(unsigned beep) = 0;

  // Shows the wait cursor over the window while on: reading, replacing and
  // writing may take a while, during which the window does not answer.
  virtual void SetBusy(bool on) = 0;
  // Called now and then, on the window's thread, during a long stretch of
  // work while busy: lets the window system keep the wait cursor over the
  // window, taking no input and running no handler. Most need nothing.
  virtual void KeepBusyCursor() {}

  // Puts the window on the screen at once, painted, where SetWindowPosition
  // put it: FormShow calls it before it reads, so that a long read shows.
  // Once called, the front end does not show the window a second time.
  virtual void ShowNow() = 0;

  // Whether the controls take the user's input. FormShow turns it off
  // while it reads; turning it on again first drops the keys and clicks
  // that came meanwhile, so that nothing typed at a window that could not
  // answer acts once it can.
  virtual void SetInputEnabled(bool on) = 0;

  // Tells the user that OK could not do its job: a message box with an
  // error icon, owned by the window, that returns once it is dismissed.
  // The keys and clicks queued before the box opens (typed while OK
  // worked) are dropped first, so that only what the user does once the
  // box is up can answer it. The logic is no longer busy then, so the box
  // has the normal cursor.
  virtual void ShowError(const std::u16string& message) = 0;

  // Closes the window; the front end then calls TForm1::FormClose.
  virtual void CloseForm() = 0;

  // Full path of the executable.
  virtual std::u16string ExecutablePath() const = 0;

  // The list before OK. What a front end owes it:
  // - a virtual list (rows made only for what is on the screen) below the
  //   message line, at the figures of FormLayout.h (kList...), with the
  //   columns kListColumns: the tick, the text as it is, the text after OK
  //   with each replaced part marked in both (ChangeRow::parts), the note
  //   (ChangeRow::note). A row's contents come from the listRow
  //   event, asked for when the row is painted; nothing is kept for the
  //   rows off the screen;
  // - SetListRows: the list now has rows rows, and every row may have
  //   changed (a new list replaced the old one): repaint what is shown.
  //   The focus and the scroll position stay where they were when they
  //   still fit;
  // - Space on the focused row and a click on a tick call toggleRow, then
  //   the front end repaints that row (the logic has updated the message
  //   line meanwhile); Up and Down move; Enter is OK and Escape Cancel as
  //   elsewhere in the dialog; Tab reaches the list after CheckBox3;
  // - the button Button3 (一覧 (&L), Alt+L) calls listButton;
  // - SetListOpen shows or hides the list: opening grows the window
  //   downward to the open size (the button row follows the bottom edge),
  //   closing gives back exactly the closed dialog; with focus, the focus
  //   goes to the first row (or to the list when it is empty). While open,
  //   the window can be resized down to the layout's minimum, the list
  //   taking the extra width and height. The window stays on the screen
  //   (the placement rule, Placement.h);
  // - ListOpenWidth and ListOpenHeight: the client size of the window
  //   while the list is open, in pixels: the present size when open, the
  //   last open size (or what SetListOpenSize gave) when closed.
  virtual bool ListOpen() const = 0;
  virtual void SetListOpen(bool open, bool focus) = 0;
  virtual void SetListRows(std::size_t rows) = 0;
  virtual int ListOpenWidth() const = 0;
  virtual int ListOpenHeight() const = 0;
  // Called before the window shows, with at least the layout's minimum.
  virtual void SetListOpenSize(int width, int height) = 0;

  // The texts used before. What a front end owes them:
  // - Edit1 and Edit2 are editable drop-downs; SetEdit1History and
  //   SetEdit2History (called before the window shows) give their entries,
  //   most recent first. Alt+Down (and the button) opens the drop-down; an
  //   entry chosen from it becomes the box's text and counts as typed;
  // - Down and Up in a box (its drop-down closed) call historyStep, which
  //   sets the box's text through SetEdit1Text or SetEdit2Text, or leaves
  //   it; a text set this way is selected whole and counts as typed: the
  //   pause restarts;
  // - the button Button4 (入替 (&W), Alt+W) calls swapButton, which swaps
  //   the two texts through the same calls; the pause restarts too;
  // - everything the edit boxes did stays: the limit of kEditLimit units
  //   typed or pasted, no line break and no lone surrogate, Enter is OK.
  virtual void SetEdit1History(const std::vector<std::u16string>& entries) = 0;
  virtual void SetEdit2History(const std::vector<std::u16string>& entries) = 0;
};

}  // namespace q418

// The run of the tool: showing the dialog reads the settings and the
// interchange file, OK replaces the texts and rewrites the file, Cancel
// leaves it as the host wrote it, and every close saves the settings.
//
// What a front end owes this class:
// - call FormShow once, before the window is first shown: FormShow sets
//   the window's position and texts, then has the view show the window
//   (ShowNow) with the wait cursor and the controls taking no input, reads
//   the interchange file, and lets the controls take input again;
// - call Button1Click for OK (and Enter), Button2Click for Cancel (and
//   Escape);
// - call FormClose exactly once, when the window closes, whatever closed it:
//   the view's CloseForm (asked for by the two buttons), the close box,
//   Alt+F4 or the system. Closing without a button counts as Cancel.
// - end the program with ExitCode() once FormClose has run.
//
// The count before OK, on the message line (LabelM): the front end calls
// InputChanged whenever a text or a tick changes and (re)starts a single
// timer of kCountPauseMs (FormView.h); FormShow asks for a count of the
// restored texts too, so the timer also starts once the window shows. When
// the timer fires, the front end calls CountSlice, and again from its event
// loop (a zero timer, an idle handler) as long as it returns true: each call
// counts a slice of the texts, so typing is never held up. The last one
// writes the figure to LabelM. A change meanwhile drops the count under
// way; the next CountSlice starts over with the texts as they stand.
//
// The list before OK (FormView.h says what the window owes it) comes out
// of the same slices: each CountSlice makes a slice of the new list, and
// the last one puts the complete list in the place of the old one
// (SetListRows) and writes the message line. Until then the window shows
// the old list, so a row it asks for (ListRow) and a tick it toggles
// (ToggleRow) are always of the list on the screen. Ticks go by the text's
// place in the file: a text that is in the new list too keeps its tick,
// one that left it loses its untick. OK replaces the ticked texts only.
// The message line counts the ticked rows and the unticked ones, and
// instead warns when a ticked row would bring a character that the file's
// code page cannot hold (OK then refuses, as it always did).
//
// The texts used before: each box has its history (History.h), read from
// the settings file and shown in its drop-down; when the dialog closes (OK
// or Cancel, whatever closed it) each box's text enters its history, and
// both are saved with the settings. HistoryStep is Down and Up in a box;
// Button4Click swaps the two texts, not the options. Both count as typing.
//
// When OK cannot do its job (the interchange file could not be read or the
// result not written, memory running out on the way included), FormClose
// tells the user through the view's ShowError before the window goes, and
// ExitCode() is 1.
#pragma once

#include <memory>
#include <string>

#include "ChangeList.h"
#include "DazGaibu.h"
#include "FormView.h"
#include "History.h"
#include "Messages.h"
#include "Platform.h"
#include "Replace.h"

namespace q418 {

class TForm1 {
 public:
  explicit TForm1(FormView& view);
  virtual ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void FormShow();
  void Button1Click();  // OK, also Enter
  void Button2Click();  // Cancel, also Escape
  void FormClose();     // every way of closing

  // The four handlers above as a window's events.
  Form1Events Events();

  void InputChanged();  // a text or a tick changed: a count is wanted
  // Counts one slice; true while the count goes on.
  bool CountSlice();
  // The whole count at once (CountSlice until it is done).
  void CountNow();

  void Button3Click();  // 一覧 (&L): opens or closes the list, focusing its first row when it opens
  // What row of the list on the screen shows, its tick included; row must
  // be below the count last given to SetListRows.
  ChangeRow ListRow(std::size_t row);
  // Ticks or unticks row of the list on the screen and updates the message
  // line; a row past its end is ignored.
  void ToggleRow(std::size_t row);
  // The texts OK leaves as they are (their places among the text entities).
  const TextSet& Excluded() const noexcept { return excluded_; }

  // Down (down true) or Up in box: its text becomes the next entry of its
  // history, if there is one.
  void HistoryStep(TextBox box, bool down);
  void Button4Click();  // 入替 (&W): swaps the search text and the replacement
  const History& FindHistory() const noexcept { return findHistory_; }
  const History& ReplaceHistory() const noexcept { return replaceHistory_; }

  void OpenDatFile();
  void SaveDatFile();

  // The interchange file beside the executable.
  std::u16string TempFile() const;

  // The program's exit status: 1 when OK could not do its job, else 0.
  int ExitCode() const { return okFailed_ ? 1 : 0; }
  // The document the form let go of when it closed (none after a message
  // about a failure, which needed its memory), for a program that ends
  // right after (LeaveToProcessEnd); the form frees it otherwise.
  std::unique_ptr<TJGdata> TakeClosedDocument() { return std::move(closed_); }

  std::u16string AppPath;  // folder of the executable, with the trailing delimiter
  std::u16string DatFile;  // the executable's path with the extension ".dat"
  bool OKflag = false;
  std::unique_ptr<TJGdata> JG;

 protected:
  // Reads the interchange file into JG; true when it was read, else false
  // with the reason in error. Tests stand in here for a file that exists
  // but cannot be read.
  virtual bool ReadTempFile(const std::u16string& fn, std::string& error);

 private:
  // Why OK could not do its job.
  struct OkFailure {
    bool failed = false;
    bool reading = false;  // the file could not be read (else not written)
    std::string reason;    // in the system's words, or platform::kOutOfMemory
    char32_t unwritable = 0;  // a replacement's character the file cannot hold
  };
  // OK's work on JG: replaces and writes, or refuses a file that could not
  // be read.
  OkFailure RunOkPath();
  // The three ticks as the replacement rule takes them.
  ReplaceOptions Options() const;
  // The complete list under way takes the old one's place.
  void ShowList(std::unique_ptr<ChangeList> list);
  // The message line for the list on the screen and its ticks.
  void ShowListMessage();

  FormView& view_;
  platform::SourceFile source_;      // DAZ_TEMP.TXT as it was read, for OK's write
  bool tempFileUnreadable_ = false;  // DAZ_TEMP.TXT exists but could not be read
  std::string readError_;            // why, in the system's words
  bool settingsUnread_ = false;      // q418.dat could not be read: not saved either
  bool okFailed_ = false;
  bool countWanted_ = false;                // a count waits for CountSlice
  std::unique_ptr<ChangeList> building_;    // the list (and count) under way
  std::unique_ptr<ChangeList> list_;        // the list on the screen; none: empty
  TextSet excluded_;                        // unticked texts, all of them in list_
  std::unique_ptr<TJGdata> closed_;         // JG once the form closed
  History findHistory_;                     // Edit1's texts used before
  History replaceHistory_;                  // Edit2's
};

// Folder of path, with its trailing delimiter ("" when it has none).
std::u16string FolderOf(const std::u16string& path);
// path with the extension of its file name replaced by ext (added when it
// has none).
std::u16string ChangeExtension(const std::u16string& path, const std::u16string& ext);

}  // namespace q418

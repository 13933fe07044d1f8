// The list before OK in the Win32 dialog: a report view of the texts OK
// would change, one row each, with the columns of FormLayout.h. The view
// is virtual (LVS_OWNERDATA): it holds no rows and asks for each cell it
// paints, so a list of a million rows costs what a screenful does. With
// owner data the view keeps no ticks either: they are state images drawn
// here and answered for each row from the form's logic; a click on one, or
// Space, asks the logic to toggle the row, which is then painted again.
// The two text columns are drawn here too, so that each replaced part is
// marked.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ChangeRow.h"

namespace q418::win {

// The colour the replaced parts are drawn on, in both text columns: a
// highlighter's yellow.
constexpr COLORREF kListMarkColour = RGB(255, 230, 120);
// A part replaced by nothing is a bar of a darker shade where it was.
constexpr COLORREF kListEmptyMarkColour = RGB(225, 150, 0);

class ChangeListView {
 public:
  ChangeListView() = default;
  ~ChangeListView();
  ChangeListView(const ChangeListView&) = delete;
  ChangeListView& operator=(const ChangeListView&) = delete;

  // Creates the view, hidden, as the child id of parent, with the columns
  // of FormLayout.h. False when the system could not create it.
  bool Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return list_; }
  // Where the rows come from, and where a toggle goes.
  void SetSource(std::function<ChangeRow(std::size_t)> row, std::function<void(std::size_t)> toggle);

  // The list now has rows rows, any of which may have changed: the view
  // paints what it shows anew. The focused row and the scroll position
  // stay when the list still reaches them; else the first row gets the
  // focus.
  void SetRows(std::size_t rows);
  // The view is width pixels wide now: what it has beyond the designed
  // open width goes to the two text columns, half each.
  void FitColumns(int width);
  // Puts the keyboard's row on the first row and shows it.
  void FocusFirstRow();
  // The row with the focus rectangle, or -1.
  int FocusedRow() const;

  // The parent's WM_NOTIFY from the view; true with result when answered.
  bool OnNotify(const NMHDR& header, LRESULT& result);

 private:
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self);
  LRESULT HandleListMessage(UINT msg, WPARAM wp, LPARAM lp);
  void CreateTickImages();
  void ToggleRow(int row);
  void ToggleAtPoint(LPARAM lp);
  const ChangeRow* Row(int row);
  void AnswerDisplayInfo(LVITEMW& item);
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  void DrawMarkedCell(const NMLVCUSTOMDRAW& draw);

  HWND list_ = nullptr;
  HFONT font_ = nullptr;
  HIMAGELIST ticks_ = nullptr;
  std::size_t rows_ = 0;
  std::function<ChangeRow(std::size_t)> rowOf_;
  std::function<void(std::size_t)> toggle_;
  // The last row asked for: painting a row asks for each of its cells.
  int cachedRow_ = -1;
  ChangeRow cached_;
};

// The pieces a cell's text is drawn in: runs that alternate between plain
// and marked, in order, covering the text; a part replaced by nothing, or
// replacing nothing, is a marked run of length 0. old: the parts' places
// in the text as it is, else in the text after OK. Parts out of order or
// past the text's end (a text cut to fit its cell) are clipped to it.
struct TextRun {
  std::size_t start = 0;
  std::size_t length = 0;
  bool marked = false;
  bool operator==(const TextRun&) const = default;
};
std::vector<TextRun> RunsOf(std::size_t textLength, const std::vector<ReplacedPart>& parts, bool old);

}  // namespace q418::win

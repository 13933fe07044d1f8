#include "ChangeListView.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "FormLayout.h"
#include "Messages.h"

namespace q418::win {

namespace {

// State image 1 is the tick off, 2 the tick on (0 is no image).
constexpr UINT kTickOff = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kTickOn = INDEXTOSTATEIMAGEMASK(2);
// A transparent colour for the tick images' corners.
constexpr COLORREF kImageMask = RGB(255, 0, 255);
constexpr int kEmptyMarkWidth = 2;
// The space the view leaves between a cell's edge and its text.
constexpr int kCellPadding = 6;
constexpr wchar_t kEllipsis[] = L"...";
// The columns, as in layout::kListColumns.
constexpr int kBeforeColumn = 1;
constexpr int kAfterColumn = 2;
constexpr int kNoteColumn = 3;
static_assert(std::size(layout::kListColumns) == 4);

const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// At most room - 1 code units of text and its terminator into buffer,
// without the first half of a pair whose second half does not fit.
void CopyCut(const std::u16string& text, wchar_t* buffer, int room) {
  if (buffer == nullptr || room <= 0) return;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(room - 1));
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::copy_n(Wide(text), n, buffer);
  buffer[n] = L'\0';
}

int TextWidth(HDC dc, const wchar_t* text, std::size_t length) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
  return size.cx;
}

// How many code units of text a cell width pixels wide shows: all of it,
// or the whole characters that leave room for the ellipsis after them.
std::size_t UnitsThatFit(HDC dc, const std::u16string& text, int width) {
  if (TextWidth(dc, Wide(text), text.size()) <= width) return text.size();
  const int room = std::max(0, width - TextWidth(dc, kEllipsis, std::size(kEllipsis) - 1));
  INT fit = 0;
  SIZE size{};
  GetTextExtentExPointW(dc, Wide(text), static_cast<int>(text.size()), room, &fit, nullptr, &size);
  std::size_t units = std::min(static_cast<std::size_t>(std::max(fit, 0)), text.size());
  if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
  return units;
}

struct CellColours {
  COLORREF text;
  HBRUSH background;
};

// As the view paints its cells: the selected row highlighted while the
// list has the focus (it shows no selection without it).
CellColours ColoursOf(bool highlighted) {
  if (!highlighted) return {GetSysColor(COLOR_WINDOWTEXT), GetSysColorBrush(COLOR_WINDOW)};
  return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColorBrush(COLOR_HIGHLIGHT)};
}

}  // namespace

std::vector<TextRun> RunsOf(std::size_t textLength, const std::vector<ReplacedPart>& parts, bool old) {
  std::vector<TextRun> runs;
  std::size_t at = 0;
  for (const ReplacedPart& part : parts) {
    const std::size_t partStart = old ? part.oldStart : part.newStart;
    const std::size_t partLength = old ? part.oldLength : part.newLength;
    // A part past the end of a text cut to fit its cell is not shown.
    if (partStart > textLength || (partStart == textLength && partLength > 0)) continue;
    const std::size_t start = std::clamp(partStart, at, textLength);
    const std::size_t end = std::clamp(partStart + partLength, start, textLength);
    if (start > at) runs.push_back({at, start - at, false});
    runs.push_back({start, end - start, true});
    at = end;
  }
  if (at < textLength) runs.push_back({at, textLength - at, false});
  return runs;
}

ChangeListView::~ChangeListView() {
  if (list_ != nullptr) DestroyWindow(list_);
  if (ticks_ != nullptr) ImageList_Destroy(ticks_);
}

bool ChangeListView::Create(HWND parent, int id, HFONT font) {
  // The view shares its tick images, which this object destroys: the
  // window may go first, with its parent.
  constexpr DWORD style = WS_CHILD | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                          LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (list_ == nullptr) return false;
  font_ = font;
  SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  int index = 0;
  for (const layout::ListColumn& c : layout::kListColumns) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = c.width;
    column.pszText = const_cast<wchar_t*>(Wide(c.caption));
    column.iSubItem = index;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    ++index;
  }
  CreateTickImages();
  ListView_SetImageList(list_, ticks_, LVSIL_STATE);
  // The view asks for the ticks with each row's text.
  ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
  SetWindowSubclass(list_, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

void ChangeListView::SetSource(std::function<ChangeRow(std::size_t)> row, std::function<void(std::size_t)> toggle) {
  rowOf_ = std::move(row);
  toggle_ = std::move(toggle);
  cachedRow_ = -1;
}

// A check box in each of the two states, the size of a small icon.
void ChangeListView::CreateTickImages() {
  const int size = GetSystemMetrics(SM_CXSMICON);
  ticks_ = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (ticks_ == nullptr) return;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBRUSH mask = CreateSolidBrush(kImageMask);
  const int box = std::min(13, size);
  const int at = (size - box) / 2;
  for (const bool on : {false, true}) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ before = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, mask);
    RECT r{at, at, at + box, at + box};
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (on ? DFCS_CHECKED : 0));
    SelectObject(dc, before);
    ImageList_AddMasked(ticks_, bitmap, kImageMask);
    DeleteObject(bitmap);
  }
  DeleteObject(mask);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

LRESULT CALLBACK ChangeListView::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<ChangeListView*>(self);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, ListProc, 0);
    view->list_ = nullptr;
    return DefSubclassProc(hwnd, msg, wp, lp);
  }
  return view->HandleListMessage(msg, wp, lp);
}

// Space toggles the focused row's tick (and is no letter of the view's
// search by typing); a click on a tick toggles it, and then selects the
// row as any click does.
LRESULT ChangeListView::HandleListMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
      if (wp != VK_SPACE) break;
      ToggleRow(FocusedRow());
      return 0;
    case WM_CHAR:
      if (wp == L' ') return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ToggleAtPoint(lp);
      break;
    default:
      break;
  }
  return DefSubclassProc(list_, msg, wp, lp);
}

void ChangeListView::ToggleAtPoint(LPARAM lp) {
  LVHITTESTINFO hit{};
  hit.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  if (ListView_SubItemHitTest(list_, &hit) < 0 || hit.iSubItem != 0 || !(hit.flags & LVHT_ONITEMSTATEICON)) return;
  ToggleRow(hit.iItem);
}

void ChangeListView::ToggleRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_ || !toggle_) return;
  toggle_(static_cast<std::size_t>(row));
  if (row == cachedRow_) cachedRow_ = -1;
  if (list_ != nullptr) ListView_RedrawItems(list_, row, row);
}

void ChangeListView::FitColumns(int width) {
  if (list_ == nullptr) return;
  const int extra = std::max(0, width - layout::kOpenClientWidth);
  for (const int column : {kBeforeColumn, kAfterColumn}) {
    const int share = column == kBeforeColumn ? extra - extra / 2 : extra / 2;
    ListView_SetColumnWidth(list_, column, layout::kListColumns[column].width + share);
  }
}

void ChangeListView::SetRows(std::size_t rows) {
  rows_ = std::min<std::size_t>(rows, INT_MAX);
  cachedRow_ = -1;
  if (list_ == nullptr) return;
  const int focused = FocusedRow();
  ListView_SetItemCountEx(list_, static_cast<int>(rows_), LVSICF_NOSCROLL);
  InvalidateRect(list_, nullptr, FALSE);
  if (rows_ == 0 || (focused >= 0 && static_cast<std::size_t>(focused) < rows_)) return;
  ListView_SetItemState(list_, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

void ChangeListView::FocusFirstRow() {
  if (list_ == nullptr || rows_ == 0) return;
  ListView_SetItemState(list_, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  ListView_EnsureVisible(list_, 0, FALSE);
}

int ChangeListView::FocusedRow() const {
  return list_ == nullptr ? -1 : ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
}

const ChangeRow* ChangeListView::Row(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_ || !rowOf_) return nullptr;
  if (row != cachedRow_) {
    cachedRow_ = -1;
    cached_ = rowOf_(static_cast<std::size_t>(row));
    cachedRow_ = row;
  }
  return &cached_;
}

bool ChangeListView::OnNotify(const NMHDR& header, LRESULT& result) {
  if (list_ == nullptr || header.hwndFrom != list_) return false;
  auto* message = const_cast<NMHDR*>(&header);
  switch (header.code) {
    case LVN_GETDISPINFOW:
      AnswerDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(message)->item);
      result = 0;
      return true;
    case LVN_ODFINDITEMW:  // no search by typing: the rows are in file order, not in the order of their texts
      result = -1;
      return true;
    case NM_CUSTOMDRAW:
      result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(message));
      return true;
    default:
      return false;
  }
}

void ChangeListView::AnswerDisplayInfo(LVITEMW& item) {
  const ChangeRow* row = Row(item.iItem);
  if (item.mask & LVIF_STATE) {
    item.state = (item.state & ~LVIS_STATEIMAGEMASK) | (row == nullptr || row->ticked ? kTickOn : kTickOff);
    item.stateMask |= LVIS_STATEIMAGEMASK;
  }
  if (!(item.mask & LVIF_TEXT)) return;
  std::u16string text;
  if (row != nullptr) {
    if (item.iSubItem == kBeforeColumn) text = row->before;
    if (item.iSubItem == kAfterColumn) text = row->after;
    if (item.iSubItem == kNoteColumn) text = RowNoteText(row->notes);
  }
  CopyCut(text, item.pszText, item.cchTextMax);
}

// The two text columns are drawn here, with their replaced parts marked;
// the tick and the note as the view draws them.
LRESULT ChangeListView::CustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      if (draw.iSubItem != kBeforeColumn && draw.iSubItem != kAfterColumn) return CDRF_DODEFAULT;
      DrawMarkedCell(draw);
      return CDRF_SKIPDEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

void ChangeListView::DrawMarkedCell(const NMLVCUSTOMDRAW& draw) {
  const int index = static_cast<int>(draw.nmcd.dwItemSpec);
  RECT cell{};
  if (!ListView_GetSubItemRect(list_, index, draw.iSubItem, LVIR_BOUNDS, &cell)) return;
  HDC dc = draw.nmcd.hdc;
  const bool selected = (ListView_GetItemState(list_, index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  const CellColours colours = ColoursOf(selected && GetFocus() == list_);
  FillRect(dc, &cell, colours.background);
  const ChangeRow* row = Row(index);
  if (row == nullptr) return;
  const bool old = draw.iSubItem == kBeforeColumn;
  const std::u16string& text = old ? row->before : row->after;

  HGDIOBJ oldFont = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int top = cell.top + (cell.bottom - cell.top - metrics.tmHeight) / 2;
  RECT clip{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
  const std::size_t shown = UnitsThatFit(dc, text, clip.right - clip.left);
  SetBkMode(dc, TRANSPARENT);
  HBRUSH mark = CreateSolidBrush(kListMarkColour);
  HBRUSH emptyMark = CreateSolidBrush(kListEmptyMarkColour);
  int x = clip.left;
  for (const TextRun& run : RunsOf(shown, row->parts, old)) {
    const wchar_t* start = Wide(text) + run.start;
    const int width = TextWidth(dc, start, run.length);
    if (run.marked) {
      const LONG right = std::min<LONG>(x + std::max(width, kEmptyMarkWidth), clip.right);
      RECT back{x, cell.top + 1, right, cell.bottom - 1};
      FillRect(dc, &back, width > 0 ? mark : emptyMark);
    }
    // Dark text on the marker stays legible on a selected row too.
    SetTextColor(dc, run.marked ? GetSysColor(COLOR_WINDOWTEXT) : colours.text);
    ExtTextOutW(dc, x, top, ETO_CLIPPED, &clip, start, static_cast<UINT>(run.length), nullptr);
    x += width;
  }
  if (shown < text.size()) {
    SetTextColor(dc, colours.text);
    ExtTextOutW(dc, x, top, ETO_CLIPPED, &clip, kEllipsis, static_cast<UINT>(std::size(kEllipsis) - 1), nullptr);
  }
  DeleteObject(mark);
  DeleteObject(emptyMark);
  SelectObject(dc, oldFont);
}

}  // namespace q418::win

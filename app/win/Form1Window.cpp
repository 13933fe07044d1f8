#include "Form1Window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "MyFunc.h"
#include "Platform.h"
#include "Screens.h"

namespace q418::win {

namespace {

constexpr wchar_t kFormClass[] = L"q418Form1";
constexpr wchar_t kPanelClass[] = L"q418Panel";
constexpr COLORREF kMoneyGreen = RGB(layout::kColour.red, layout::kColour.green, layout::kColour.blue);
constexpr UINT kMsgFinish = WM_APP + 1;
// The count before OK: the pause after the last change is a timer; the
// slices after it come one per message, posted while no input or paint
// waits, else on a timer, which the queue hands out only after them.
constexpr UINT kMsgCountSlice = WM_APP + 2;
// Down or Up in a text box's edit field: wParam is the box's identifier,
// lParam 1 for Down.
constexpr UINT kMsgHistoryStep = WM_APP + 3;
// The drop-down's list shows this many entries before it scrolls.
constexpr int kDropDownItems = 8;
constexpr UINT_PTR kCountPauseTimer = 1;
constexpr UINT_PTR kCountNextTimer = 2;
// Set on an edit box while the last character typed into it was the first
// half of a surrogate pair, whose second half comes as the next character.
constexpr wchar_t kHalfPairTyped[] = L"q418HalfPairTyped";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
// While the list is open the window has a sizing border.
constexpr DWORD kOpenFormStyle = kFormStyle | WS_THICKFRAME;

using layout::Kind;

const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

HCURSOR WaitCursor() { return LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)); }  // IDC_WAIT

struct WindowClassStyle {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

WindowClassStyle StyleOf(Kind kind) {
  constexpr DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case Kind::Panel:
      return {kPanelClass, child | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
    case Kind::Label:
      return {WC_STATICW, child | SS_LEFT | SS_NOPREFIX, 0};
    case Kind::CentredLabel:
      return {WC_STATICW, child | SS_CENTER | SS_NOPREFIX | SS_ENDELLIPSIS, 0};
    case Kind::HistoryEdit:
      return {WC_COMBOBOXW, child | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0};
    case Kind::Edit:
      return {WC_EDITW, child | WS_TABSTOP | WS_GROUP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::CheckBox:
      return {WC_BUTTONW, child | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0};
    case Kind::DefaultButton:
      return {WC_BUTTONW, child | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0};
    case Kind::Button:
      return {WC_BUTTONW, child | WS_TABSTOP | BS_PUSHBUTTON, 0};
  }
  return {WC_STATICW, child, 0};
}

HBRUSH MoneyGreenBrush() {
  static const HBRUSH brush = CreateSolidBrush(kMoneyGreen);  // lives as long as the process
  return brush;
}

std::u16string ToU16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

std::wstring ToWide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClipboardText(HWND owner) {
  std::wstring text;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text.assign(p, wcsnlen(p, GlobalSize(data) / sizeof(wchar_t)));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

bool IsComboBox(HWND hwnd) {
  wchar_t name[16] = {};
  return hwnd != nullptr && GetClassNameW(hwnd, name, 16) > 0 && _wcsicmp(name, WC_COMBOBOXW) == 0;
}

// The edit field of a drop-down (the window that has the focus and takes
// the keys), or control itself when it is not a drop-down.
HWND EditFieldOf(HWND control) {
  if (!IsComboBox(control)) return control;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return GetComboBoxInfo(control, &info) && info.hwndItem != nullptr ? info.hwndItem : control;
}

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

struct Selection {
  std::size_t start = 0;
  std::size_t end = 0;
};

Selection SelectionOf(HWND edit) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

std::size_t LimitOf(HWND edit) { return static_cast<std::size_t>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)); }

// Code units the box still takes in place of its selection (none when a
// longer text was set by the program).
std::size_t RoomLeft(HWND edit) {
  const Selection sel = SelectionOf(edit);
  const std::size_t kept = static_cast<std::size_t>(GetWindowTextLengthW(edit)) - (sel.end - sel.start);
  const std::size_t limit = LimitOf(edit);
  return limit > kept ? limit - kept : 0;
}

wchar_t UnitBeforeSelection(HWND edit) {
  const std::size_t start = SelectionOf(edit).start;
  const std::wstring text = WindowText(edit);
  return start > 0 && start <= text.size() ? text[start - 1] : L'\0';
}

// Whether a typed code unit would leave half a surrogate pair: a first half
// without room for the second, or a second half whose first half was
// refused. The box's limit counts code units, so it would split a pair.
bool SplitsPair(HWND edit, wchar_t unit) {
  if (IsHighSurrogate(unit)) return RoomLeft(edit) < 2;
  return IsLowSurrogate(unit) && !IsHighSurrogate(UnitBeforeSelection(edit));
}

// Pasting goes through EM_REPLACESEL after the line breaks are gone, cut to
// the box's limit without splitting a pair; Ctrl+Enter's LF is dropped.
LRESULT CALLBACK SingleLineEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_PASTE) {
    if (GetWindowLongW(hwnd, GWL_STYLE) & ES_READONLY) return 0;
    const std::wstring text = CutToFit(WithoutLineBreaks(ClipboardText(hwnd)), RoomLeft(hwnd));
    SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    return 0;
  }
  if (msg == WM_CHAR && (wp == L'\r' || wp == L'\n')) return 0;
  // With a drop-down's list open, Enter and Escape close the list (Enter
  // keeping the entry chosen) rather than pressing OK or Cancel.
  if (msg == WM_GETDLGCODE || msg == WM_KEYDOWN) {
    HWND combo = GetParent(hwnd);
    const bool dropped = IsComboBox(combo) && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
    const auto* key = msg == WM_GETDLGCODE ? reinterpret_cast<const MSG*>(lp) : nullptr;
    const WPARAM vk = msg == WM_KEYDOWN ? wp : key != nullptr && key->message == WM_KEYDOWN ? key->wParam : 0;
    if (dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
      if (msg == WM_GETDLGCODE) return DefSubclassProc(hwnd, msg, wp, lp) | DLGC_WANTMESSAGE;
      SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
      return 0;
    }
  }
  // Alt+Down and Alt+Up open and close a drop-down's list in the edit
  // field's own handler, which keeps the key from the default handling.
  // Under Wine that default handling is what notes that a key other than
  // Alt was pressed with Alt; without it, letting go of Alt opened the
  // window menu of a window that Wine does not leave to a window manager
  // (its X11 setting "Managed" off), and the menu took the keys meant for
  // the open list, Enter among them. The key goes on to the default
  // handling as well, which does nothing else with an arrow key.
  if (msg == WM_SYSKEYDOWN && (wp == VK_DOWN || wp == VK_UP) && IsComboBox(GetParent(hwnd))) {
    const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
    DefWindowProcW(hwnd, msg, wp, lp);
    return result;
  }
  // Down and Up in a drop-down's edit field, the list closed, step through
  // the history in the form's logic rather than the combo box's own way
  // (the entry after the one last chosen). Alt+Down still opens the list.
  if (msg == WM_KEYDOWN && (wp == VK_DOWN || wp == VK_UP) && GetKeyState(VK_MENU) >= 0) {
    HWND combo = GetParent(hwnd);
    if (IsComboBox(combo) && !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
      SendMessageW(GetAncestor(hwnd, GA_ROOT), kMsgHistoryStep, static_cast<WPARAM>(GetDlgCtrlID(combo)),
                   wp == VK_DOWN ? 1 : 0);
      return 0;
    }
  }
  if (msg == WM_CHAR || msg == WM_IME_CHAR) {
    const auto unit = static_cast<wchar_t>(wp);
    if (SplitsPair(hwnd, unit)) return 0;
    if (IsHighSurrogate(unit))
      SetPropW(hwnd, kHalfPairTyped, reinterpret_cast<HANDLE>(1));
    else
      RemovePropW(hwnd, kHalfPairTyped);
  }
  if (msg == WM_NCDESTROY) RemovePropW(hwnd, kHalfPairTyped);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// Line breaks and lone surrogates that reached the box another way (a
// context menu's paste, an input method, the box cutting a text at its
// limit, Backspace or a selection that took half a pair) are removed,
// keeping the caret where it was. The first half of a pair that was just
// typed stays: its second half is the next character to come.
void KeepOneLine(HWND edit) {
  const std::wstring text = WindowText(edit);
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.data()), text.size());
  const std::size_t caret = std::min(SelectionOf(edit).end, text.size());
  const bool halfTyped = GetPropW(edit, kHalfPairTyped) != nullptr;
  std::wstring kept;
  std::size_t caretInKept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool awaited = halfTyped && i + 1 == caret && IsHighSurrogate(text[i]);
    if (!awaited && !KeptOnOneLine(units, i)) continue;
    kept.push_back(text[i]);
    if (i < caret) ++caretInKept;
  }
  if (kept.size() == text.size()) return;
  SetWindowTextW(edit, kept.c_str());
  SendMessageW(edit, EM_SETSEL, caretInKept, static_cast<LPARAM>(caretInKept));
}

// Panels paint money green with a raised edge and pass commands on to the
// form, so that the form sees every click and edit notification.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      return SendMessageW(GetParent(hwnd), msg, wp, lp);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetBkColor(dc, kMoneyGreen);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(MoneyGreenBrush());
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
  static const bool registered = [instance, formProc] {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    form.hbrBackground = MoneyGreenBrush();
    form.lpszClassName = kFormClass;

    WNDCLASSEXW panel = form;
    panel.lpfnWndProc = PanelProc;
    panel.hIcon = nullptr;
    panel.hIconSm = nullptr;
    panel.lpszClassName = kPanelClass;
    return RegisterClassExW(&form) != 0 && RegisterClassExW(&panel) != 0;
  }();
  return registered;
}

}  // namespace

void DropQueuedInput() {
  // Keys, then the mouse in the client area and in the frame (the close box).
  constexpr std::pair<UINT, UINT> kRanges[] = {
      {WM_KEYFIRST, WM_KEYLAST}, {WM_MOUSEFIRST, WM_MOUSELAST}, {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
  MSG msg;
  for (const auto& [first, last] : kRanges) {
    while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
    }
  }
}

std::wstring WithoutLineBreaks(std::wstring text) {
  std::erase_if(text, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
  return text;
}

std::wstring CutToFit(std::wstring text, std::size_t room) {
  if (text.size() <= room) return text;
  if (room > 0 && IsHighSurrogate(text[room - 1]) && IsLowSurrogate(text[room])) --room;
  text.resize(room);
  return text;
}

Form1Window::Form1Window() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterClasses(instance, FormProc)) return;

  RECT outer{0, 0, layout::kClientWidth, layout::kClientHeight};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  hwnd_ = CreateWindowExW(kFormExStyle, kFormClass, Wide(layout::kTitle), kFormStyle, 50, 50, outer.right - outer.left,
                          outer.bottom - outer.top, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return;
  // A negative height is the characters' height without internal leading.
  font_ = CreateFontW(-layout::kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      Wide(layout::kFontFamily));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  CreateControls();
}

Form1Window::~Form1Window() {
  if (hwnd_ != nullptr) {
    finished_ = true;  // destroyed without closing: no close event
    DestroyWindow(hwnd_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void Form1Window::CreateControls() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const layout::Control& c : layout::kControls) {
    const WindowClassStyle s = StyleOf(c.kind);
    HWND parent = c.parent == layout::Form1 ? hwnd_ : Control(c.parent);
    HWND control = CreateWindowExW(s.exStyle, s.className, Wide(c.caption), s.style, c.left, c.top, c.width,
                                   c.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdOf(c.name))),
                                   instance, nullptr);
    if (control == nullptr) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (c.kind == Kind::HistoryEdit) MakeDropDown(control, c.height);
    if (c.kind == Kind::Edit || c.kind == Kind::HistoryEdit) {
      HWND edit = EditFieldOf(control);
      SendMessageW(edit, EM_LIMITTEXT, layout::kEditLimit, 0);
      SetWindowSubclass(edit, SingleLineEditProc, 0, 0);
    }
  }
  if (!listView_.Create(hwnd_, kListId, font_)) return;
  // The tab order follows the order of the windows: the list comes right
  // after the panel that holds the control it follows.
  static_assert(layout::ControlOf(layout::kListTabAfter).parent == layout::Panel1 &&
                layout::IndexOf(layout::kListTabAfter) + 1 == layout::IndexOf(layout::LabelM));
  SetWindowPos(listView_.Handle(), Control(layout::Panel1), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  listView_.SetSource(
      [this](std::size_t row) { return events_.listRow ? events_.listRow(row) : ChangeRow{}; },
      [this](std::size_t row) {
        if (inputEnabled_ && !closeRequested_ && !finished_ && events_.toggleRow) events_.toggleRow(row);
      });
}

// A combo box's height is that of its edit field with the list dropped:
// the field gets the layout's height, the list room for kDropDownItems.
void Form1Window::MakeDropDown(HWND combo, int fieldHeight) {
  RECT r{};
  GetWindowRect(combo, &r);
  const int listItem = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, fieldHeight + kDropDownItems * listItem + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The field's height follows the height set for it by a margin of the
  // system's own (not the same on every system): set, measured, set again.
  auto height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int tries = 0; tries < 3; ++tries) {
    GetWindowRect(combo, &r);
    if (r.bottom - r.top == fieldHeight) return;
    height += fieldHeight - (r.bottom - r.top);
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  }
}

HWND Form1Window::Control(layout::ControlName name) const {
  if (hwnd_ == nullptr) return nullptr;
  if (name == layout::Form1) return hwnd_;
  const layout::ControlName parentName = layout::ControlOf(name).parent;
  HWND parent = parentName == layout::Form1 ? hwnd_ : GetDlgItem(hwnd_, IdOf(parentName));
  return parent == nullptr ? nullptr : GetDlgItem(parent, IdOf(name));
}

void Form1Window::Show(int showCommand) {
  if (hwnd_ == nullptr) return;
  showCommand_ = showCommand;
  if (events_.show) events_.show();
  ShowNow();
  FocusControl(Control(layout::Edit1));
  SendMessageW(EditFieldOf(Control(layout::Edit1)), EM_SETSEL, 0, -1);
}

// As in a dialog, a focused push button becomes the default button, and
// OK is the default again when the focus leaves the buttons.
void Form1Window::FocusControl(HWND target) {
  if (target == nullptr) return;
  SetFocus(target);
  HWND ok = Control(layout::Button1);
  HWND cancel = Control(layout::Button2);
  HWND defaultButton = target == cancel ? cancel : ok;
  for (HWND button : {ok, cancel}) {
    SendMessageW(button, BM_SETSTYLE, button == defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

int Form1Window::RunMessageLoop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (hwnd_ != nullptr && IsDialogMessageW(hwnd_, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK Form1Window::FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Form1Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->HandleFormMessage(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Form1Window::HandleFormMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = hwnd_;
  switch (msg) {
    case DM_GETDEFID:  // asked by the dialog manager for Enter
      return MAKELRESULT(IdOf(layout::Button1), DC_HASDEFID);
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (listView_.OnNotify(*reinterpret_cast<const NMHDR*>(lp), result)) return result;
      return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_SIZE:
      // Only the open dialog may be resized; the closed one has its layout.
      if (listOpen_ && wp != SIZE_MINIMIZED) {
        openClient_ = SIZE{LOWORD(lp), HIWORD(lp)};
        LayOut(openClient_.cx, openClient_.cy);
      }
      return 0;
    case WM_GETMINMAXINFO:
      SetMinimumSize(*reinterpret_cast<MINMAXINFO*>(lp));
      return 0;
    case WM_NEXTDLGCTL: {  // a control by handle, or the next or previous tab stop
      HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, FocusedControl(), wp != 0);
      if (!LOWORD(lp) && target != nullptr &&
          (SendMessageW(EditFieldOf(target), WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
        SendMessageW(EditFieldOf(target), EM_SETSEL, 0, -1);
      }
      FocusControl(target);
      return 0;
    }
    case WM_ACTIVATE:
      // Give the focus back to the control that had it, as a dialog does.
      if (LOWORD(wp) == WA_INACTIVE) {
        focusBeforeDeactivation_ = GetFocus();
      } else if (HIWORD(wp) == 0) {
        HWND target = focusBeforeDeactivation_;
        if (target == nullptr || !IsChild(hwnd, target)) target = Control(layout::Edit1);
        FocusControl(target);
      }
      return 0;
    case WM_SETCURSOR:  // a control passes it to its parent first, so the form answers for all
      if (!busy_) return DefWindowProcW(hwnd, msg, wp, lp);
      SetCursor(WaitCursor());
      return TRUE;
    case WM_CLOSE:  // close box, Alt+F4, the system menu
      Finish();
      return 0;
    case WM_QUERYENDSESSION:  // nothing to ask the user: logging off may go on
      return TRUE;
    case WM_ENDSESSION:
      if (wp) EndSession();
      return 0;
    case kMsgFinish:
      Finish();
      return 0;
    case kMsgHistoryStep:
      StepHistory(static_cast<int>(wp), lp != 0);
      return 0;
    case kMsgCountSlice:
      if (wp == countRound_) CountOneSlice();
      return 0;
    case WM_TIMER:
      if (wp != kCountPauseTimer && wp != kCountNextTimer) return DefWindowProcW(hwnd, msg, wp, lp);
      KillTimer(hwnd, wp);
      CountOneSlice();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return DefWindowProcW(hwnd, msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void Form1Window::OnCommand(int id, int code) {
  if (closeRequested_ || finished_) return;
  const bool ok = id == IdOf(layout::Button1);
  if ((ok || id == IdOf(layout::Button2)) && code == BN_CLICKED) {
    const auto& handler = ok ? events_.ok : events_.cancel;
    if (handler) handler();
    return;
  }
  if (id == IdOf(layout::Button4) && code == BN_CLICKED) {
    // The texts are set as the program sets them, which the combo boxes do
    // not report: the count is asked for here.
    if (events_.swapButton) events_.swapButton();
    InputChanged();
    return;
  }
  // Any other way text arrives (a context menu's paste, for one) is
  // cleaned here. An entry chosen from the list is the box's text once the
  // choice is reported (CBN_SELCHANGE), before the count reads it.
  const bool edit1 = id == IdOf(layout::Edit1);
  if (edit1 || id == IdOf(layout::Edit2)) {
    if (code == CBN_EDITCHANGE) KeepOneLine(EditFieldOf(Control(edit1 ? layout::Edit1 : layout::Edit2)));
    if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) InputChanged();
    return;
  }
  if (id == IdOf(layout::Button3) && code == BN_CLICKED) {
    if (events_.listButton) events_.listButton();
    return;
  }
  const bool tick = id == IdOf(layout::CheckBox1) || id == IdOf(layout::CheckBox2) || id == IdOf(layout::CheckBox3);
  if (tick && code == BN_CLICKED) InputChanged();
}

void Form1Window::StepHistory(int id, bool down) {
  if (!inputEnabled_ || closeRequested_ || finished_ || !events_.historyStep) return;
  const bool edit1 = id == IdOf(layout::Edit1);
  if (!edit1 && id != IdOf(layout::Edit2)) return;
  events_.historyStep(edit1 ? TextBox::Edit1 : TextBox::Edit2, down);
  // As a drop-down shows an entry: the text selected whole.
  SendMessageW(EditFieldOf(Control(edit1 ? layout::Edit1 : layout::Edit2)), EM_SETSEL, 0, -1);
  InputChanged();
}

// The control that has the focus: a drop-down for its edit field.
HWND Form1Window::FocusedControl() const {
  HWND focus = GetFocus();
  HWND parent = focus != nullptr ? GetParent(focus) : nullptr;
  return IsComboBox(parent) ? parent : focus;
}

void Form1Window::InputChanged() {
  if (events_.inputChanged) events_.inputChanged();
  RestartCountPause();
}

void Form1Window::RestartCountPause() {
  StopCount();
  if (hwnd_ != nullptr) SetTimer(hwnd_, kCountPauseTimer, kCountPauseMs, nullptr);
}

// Not while the document is being read (turning the input on again
// restarts the pause), nor once the window closes.
void Form1Window::CountOneSlice() {
  if (!inputEnabled_ || closeRequested_ || finished_ || hwnd_ == nullptr || !events_.countSlice) return;
  if (!events_.countSlice()) return;
  if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0)
    SetTimer(hwnd_, kCountNextTimer, USER_TIMER_MINIMUM, nullptr);
  else
    PostMessageW(hwnd_, kMsgCountSlice, countRound_, 0);
}

void Form1Window::StopCount() {
  ++countRound_;
  if (hwnd_ == nullptr) return;
  KillTimer(hwnd_, kCountPauseTimer);
  KillTimer(hwnd_, kCountNextTimer);
}

// Once WM_ENDSESSION returns, the system may end the process at any moment:
// the window closes right away, as Cancel, even when OK has just asked to
// close (a long rewrite must not race the end of the process).
void Form1Window::EndSession() {
  if (finished_ || hwnd_ == nullptr) return;
  if (events_.cancel) events_.cancel();
  Finish();
}

// The close event needs the window (position, texts) and runs once; the
// message loop ends when the window is gone.
void Form1Window::Finish() {
  if (finished_ || hwnd_ == nullptr) return;
  finished_ = true;
  StopCount();
  if (events_.close) events_.close();
  DestroyWindow(hwnd_);
}

std::u16string Form1Window::Edit1Text() const { return ToU16(WindowText(Control(layout::Edit1))); }

void Form1Window::SetEdit1Text(const std::u16string& s) { SetWindowTextW(Control(layout::Edit1), ToWide(s).c_str()); }

std::u16string Form1Window::Edit2Text() const { return ToU16(WindowText(Control(layout::Edit2))); }

void Form1Window::SetEdit2Text(const std::u16string& s) { SetWindowTextW(Control(layout::Edit2), ToWide(s).c_str()); }

bool Form1Window::CheckBox1Checked() const {
  return SendMessageW(Control(layout::CheckBox1), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form1Window::SetCheckBox1Checked(bool on) {
  SendMessageW(Control(layout::CheckBox1), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Form1Window::CheckBox2Checked() const {
  return SendMessageW(Control(layout::CheckBox2), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form1Window::SetCheckBox2Checked(bool on) {
  SendMessageW(Control(layout::CheckBox2), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Form1Window::CheckBox3Checked() const {
  return SendMessageW(Control(layout::CheckBox3), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form1Window::SetCheckBox3Checked(bool on) {
  SendMessageW(Control(layout::CheckBox3), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A minimized window reports a parking position; the position to keep is
// the one it has when restored.
POINT Form1Window::NormalTopLeft() const {
  RECT r{};
  if (!IsIconic(hwnd_)) {
    GetWindowRect(hwnd_, &r);
    return POINT{r.left, r.top};
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(hwnd_, &placement);
  // The normal position is in work-area coordinates of its screen.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &info);
  return POINT{placement.rcNormalPosition.left + info.rcWork.left - info.rcMonitor.left,
               placement.rcNormalPosition.top + info.rcWork.top - info.rcMonitor.top};
}

int Form1Window::WindowLeft() const { return hwnd_ != nullptr ? NormalTopLeft().x : 0; }

int Form1Window::WindowTop() const { return hwnd_ != nullptr ? NormalTopLeft().y : 0; }

void Form1Window::SetWindowPosition(int left, int top) {
  if (hwnd_ == nullptr) return;
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  const PixelPoint p = VisiblePosition(PixelPoint{left, top}, outer.right - outer.left, outer.bottom - outer.top);
  SetWindowPos(hwnd_, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1Window::SetLabelMCaption(const std::u16string& s) { SetWindowTextW(Control(layout::LabelM), ToWide(s).c_str()); }

void Form1Window::BeepAndFocusEdit1(unsigned beep) {
  MessageBeep(beep);
  FocusControl(Control(layout::Edit1));
}

// The work runs inside a message handler, so no message moves the cursor
// back until it is done; should one come, WM_SETCURSOR keeps the wait cursor.
void Form1Window::SetBusy(bool on) {
  if (on == busy_) return;
  busy_ = on;
  if (on)
    cursorBeforeBusy_ = SetCursor(WaitCursor());
  else
    SetCursor(cursorBeforeBusy_);
}

// The window and every control are painted before this returns: the work
// that follows keeps the message loop from running, so nothing else would
// paint them.
void Form1Window::ShowNow() {
  if (shownNow_ || hwnd_ == nullptr) return;
  shownNow_ = true;
  ShowWindow(hwnd_, showCommand_);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  GdiFlush();
  KeepBusyCursor();
}

// Wine's X11 driver gives a window the thread's cursor only once the
// thread has handled the pointer's arrival over it, which it does when the
// thread asks about its queue; without that the pointer over the window is
// an empty image for the whole read. GetQueueStatus lets it handle what
// the X server sent without taking or dispatching any message, so no input
// and no handler runs before the work is done. Asked as the window shows
// and after each piece of a long read, a pointer over the window, or one
// that comes over it later, gets the wait cursor within a piece's time.
// Windows shows the cursor SetCursor set at once; the call costs it little.
void Form1Window::KeepBusyCursor() {
  if (busy_) GetQueueStatus(QS_MOUSEMOVE);
}

// The work that input must wait for runs before the message loop, or
// inside one of its handlers, so no input reaches a control meanwhile:
// it waits in the queue, and is dropped once the work is done. Then the
// count the work left waiting starts.
void Form1Window::SetInputEnabled(bool on) {
  inputEnabled_ = on;
  if (!on) {
    StopCount();
    return;
  }
  DropQueuedInput();
  if (!closeRequested_ && !finished_) RestartCountPause();
}

void Form1Window::ShowError(const std::u16string& message) {
  DropQueuedInput();
  MessageBoxW(hwnd_, Wide(message.c_str()), Wide(layout::kTitle), MB_OK | MB_ICONERROR);
}

// Closing waits for the handler that asked for it to return.
void Form1Window::CloseForm() {
  if (closeRequested_ || hwnd_ == nullptr) return;
  closeRequested_ = true;
  StopCount();
  PostMessageW(hwnd_, kMsgFinish, 0, 0);
}

std::u16string Form1Window::ExecutablePath() const { return platform::ExecutablePath(); }

// Opening grows the window downward to the open size and gives it a
// sizing border; closing gives back the closed dialog. The focus never
// stays on the hidden list: it goes to the button that opens it again.
void Form1Window::SetListOpen(bool open, bool focus) {
  HWND list = listView_.Handle();
  if (hwnd_ == nullptr || list == nullptr) return;
  if (open != listOpen_) {
    HWND focused = GetFocus();
    if (!open && (focused == list || IsChild(list, focused))) FocusControl(Control(layout::Button3));
    listOpen_ = open;
    FitWindowToList();
    ShowWindow(list, open ? SW_SHOWNA : SW_HIDE);
  }
  if (open && focus) {
    FocusControl(list);
    listView_.FocusFirstRow();
  }
}

void Form1Window::SetListRows(std::size_t rows) { listView_.SetRows(rows); }

void Form1Window::SetListOpenSize(int width, int height) {
  openClient_ = SIZE{std::max(width, layout::kMinOpenClientWidth), std::max(height, layout::kMinOpenClientHeight)};
  if (listOpen_) FitWindowToList();
}

// The window's frame and size for the list's state, kept on the screen by
// the placement rule; an open size larger than the screen's work area is
// cut to it.
void Form1Window::FitWindowToList() {
  const DWORD style = listOpen_ ? kOpenFormStyle : kFormStyle;
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>((GetWindowLongW(hwnd_, GWL_STYLE) & ~WS_THICKFRAME) |
                                                     (style & WS_THICKFRAME)));
  const SIZE client = listOpen_ ? openClient_ : SIZE{layout::kClientWidth, layout::kClientHeight};
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&outer, style, FALSE, kFormExStyle);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  RECT now{};
  GetWindowRect(hwnd_, &now);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (listOpen_ && GetMonitorInfoW(MonitorFromRect(&now, MONITOR_DEFAULTTONEAREST), &info)) {
    width = std::min<int>(width, info.rcWork.right - info.rcWork.left);
    height = std::min<int>(height, info.rcWork.bottom - info.rcWork.top);
  }
  const PixelPoint at = VisiblePosition(PixelPoint{now.left, now.top}, width, height);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!listOpen_) LayOut(layout::kClientWidth, layout::kClientHeight);
}

// Both panels span the client width and Panel2 follows the bottom edge;
// the list, while open, takes what is between them.
void Form1Window::LayOut(int width, int height) {
  const layout::Control& top = layout::ControlOf(layout::Panel1);
  const layout::Rect panel1{top.left, top.top, listOpen_ ? width : top.width, top.height};
  const layout::Rect panel2 = layout::Panel2Rect(width, height);
  const layout::Rect list = layout::ListRect(width, height);
  const std::pair<HWND, layout::Rect> places[] = {{Control(layout::Panel1), panel1},
                                                  {Control(layout::LabelM), layout::LabelMRect(panel1.width)},
                                                  {Control(layout::Panel2), panel2},
                                                  {listView_.Handle(), list}};
  for (const auto& [window, r] : places) {
    if (window == listView_.Handle() && !listOpen_) continue;
    SetWindowPos(window, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A panel draws its edge around its whole client area; the message
    // line centres its text anew in its new width.
    if (window != listView_.Handle()) InvalidateRect(window, nullptr, TRUE);
  }
  if (listOpen_) listView_.FitColumns(list.width);
}

void Form1Window::SetMinimumSize(MINMAXINFO& info) const {
  if (!listOpen_) return;
  RECT outer{0, 0, layout::kMinOpenClientWidth, layout::kMinOpenClientHeight};
  AdjustWindowRectEx(&outer, kOpenFormStyle, FALSE, kFormExStyle);
  info.ptMinTrackSize = POINT{outer.right - outer.left, outer.bottom - outer.top};
}

void Form1Window::SetEdit1History(const std::vector<std::u16string>& entries) {
  SetEntries(Control(layout::Edit1), entries);
}

void Form1Window::SetEdit2History(const std::vector<std::u16string>& entries) {
  SetEntries(Control(layout::Edit2), entries);
}

// The list's entries change; the box's text stays.
void Form1Window::SetEntries(HWND combo, const std::vector<std::u16string>& entries) {
  const std::wstring text = WindowText(combo);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& entry : entries)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(entry).c_str()));
  SetWindowTextW(combo, text.c_str());
}

}  // namespace q418::win

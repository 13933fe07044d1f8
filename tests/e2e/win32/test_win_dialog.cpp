// The real Win32 dialog, created in this process on a display: the place,
// size, class, caption and font of every control, the limits and the line
// filter of the edit boxes, the keyboard through the dialog manager, the
// events, and the placement on the screen.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Form1Window.h"
#include "Messages.h"

namespace q418::win {
namespace {

using enum layout::ControlName;

struct Recorder {
  std::vector<std::string> events;
  Form1Events Events() {
    return {[this] { events.push_back("show"); }, [this] { events.push_back("ok"); },
            [this] { events.push_back("cancel"); }, [this] { events.push_back("close"); }};
  }
};

void PumpMessages(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return;
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Created()) << "no window: is there a display?";
    window_.SetEvents(recorder_.Events());
  }
  HWND Form() const { return window_.Handle(); }
  HWND Item(layout::ControlName name) const { return window_.Control(name); }
  // The window that takes a control's keys and has its focus: a drop-down's
  // edit field, else the control itself.
  HWND Field(layout::ControlName name) const {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(Item(name), &info) && info.hwndItem != nullptr ? info.hwndItem : Item(name);
  }
  // The way a dialog moves its focus, so the default button follows.
  void Focus(layout::ControlName name) {
    SendMessageW(Form(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(name)), TRUE);
  }
  // A key as the message loop hands it out: to the dialog manager first.
  void Press(UINT message, WPARAM key) {
    constexpr LPARAM kAltDown = 1 << 29;
    const bool alt = message == WM_SYSCHAR || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
    MSG msg{GetFocus(), message, key, alt ? kAltDown | 1 : 1, 0, {}};
    if (!IsDialogMessageW(Form(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    PumpMessages(Form());
  }

  Form1Window window_;
  Recorder recorder_;
};

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Narrow(const std::wstring& s) {
  std::string out(s.size() * 4 + 1, '\0');
  out.resize(static_cast<std::size_t>(
      WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), static_cast<int>(out.size()),
                          nullptr, nullptr)));
  return out;
}

// The window class each kind of control is made of.
const wchar_t* ClassOfKind(layout::Kind kind) {
  switch (kind) {
    case layout::Kind::Panel:
      return L"q418Panel";
    case layout::Kind::Label:
    case layout::Kind::CentredLabel:
      return L"Static";
    case layout::Kind::Edit:
      return L"Edit";
    case layout::Kind::HistoryEdit:
      return L"ComboBox";
    default:
      return L"Button";
  }
}

const wchar_t* Wide(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }

TEST_F(DialogTest, FormIsAFixedWindowWithTheTitleAndClientSize) {
  RECT client{};
  GetClientRect(Form(), &client);
  EXPECT_EQ(client.right, layout::kClientWidth);
  EXPECT_EQ(client.bottom, layout::kClientHeight);
  EXPECT_EQ(TextOf(Form()), Wide(layout::kTitle));
  const LONG style = GetWindowLongW(Form(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(GetWindowLongW(Form(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
}

TEST_F(DialogTest, EveryControlSitsWhereTheLayoutPutsIt) {
  for (const layout::Control& e : layout::kControls) {
    SCOPED_TRACE(e.objectName);
    HWND control = Item(e.name);
    ASSERT_NE(control, nullptr);
    HWND parent = Item(e.parent);
    EXPECT_EQ(GetParent(control), parent);
    EXPECT_EQ(GetDlgCtrlID(control), IdOf(e.name));
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, e.left);
    EXPECT_EQ(r.top, e.top);
    EXPECT_EQ(r.right - r.left, e.width);
    EXPECT_EQ(r.bottom - r.top, e.height);
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), ClassOfKind(e.kind)), 0) << Narrow(ClassOf(control));
    EXPECT_EQ(TextOf(control), Wide(e.caption));
  }
}

TEST_F(DialogTest, EveryControlUsesTheLayoutsFont) {
  for (const layout::Control& e : layout::kControls) {
    if (e.kind == layout::Kind::Panel) continue;  // panels draw no text
    SCOPED_TRACE(e.objectName);
    auto font = reinterpret_cast<HFONT>(SendMessageW(Item(e.name), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -layout::kFontPixels);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_EQ(std::wstring(lf.lfFaceName), Wide(layout::kFontFamily));
  }
}

TEST_F(DialogTest, KindsOfButtonsAndLabels) {
  auto buttonType = [this](layout::ControlName name) { return GetWindowLongW(Item(name), GWL_STYLE) & BS_TYPEMASK; };
  EXPECT_EQ(buttonType(Button1), BS_DEFPUSHBUTTON);
  EXPECT_EQ(buttonType(Button2), BS_PUSHBUTTON);
  EXPECT_EQ(buttonType(CheckBox1), BS_AUTOCHECKBOX);
  EXPECT_EQ(buttonType(CheckBox2), BS_AUTOCHECKBOX);
  EXPECT_EQ(buttonType(CheckBox3), BS_AUTOCHECKBOX);
  Focus(Button2);  // a focused button is the default while it has the focus
  EXPECT_EQ(buttonType(Button1), BS_PUSHBUTTON);
  EXPECT_EQ(buttonType(Button2), BS_DEFPUSHBUTTON);
  Focus(Edit2);
  EXPECT_EQ(buttonType(Button1), BS_DEFPUSHBUTTON);
  EXPECT_EQ(buttonType(Button2), BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(Item(LabelM), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  EXPECT_TRUE(GetWindowLongW(Item(LabelM), GWL_STYLE) & SS_ENDELLIPSIS);  // a long message is cut visibly
  EXPECT_EQ(LOWORD(SendMessageW(Form(), DM_GETDEFID, 0, 0)), IDOK);
  EXPECT_EQ(GetDlgCtrlID(Item(Button1)), IDOK);
  EXPECT_EQ(GetDlgCtrlID(Item(Button2)), IDCANCEL);
  EXPECT_EQ(GetWindowLongW(Field(Edit1), GWL_STYLE) & ES_MULTILINE, 0);
}

TEST_F(DialogTest, PanelsAndTheirTextsAreMoneyGreen) {
  const COLORREF colour = RGB(layout::kColour.red, layout::kColour.green, layout::kColour.blue);
  for (layout::ControlName name : {Label1, Label2, LabelM, CheckBox1, CheckBox2, CheckBox3}) {
    const char* id = layout::ControlOf(name).objectName;
    HWND control = Item(name);
    HDC dc = GetDC(control);
    const UINT msg = layout::ControlOf(name).kind == layout::Kind::CheckBox ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(control), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    const COLORREF background = GetBkColor(dc);
    ReleaseDC(control, dc);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb)) << id;
    EXPECT_EQ(lb.lbColor, colour) << id;
    EXPECT_EQ(background, colour) << id;
  }
}

TEST_F(DialogTest, TabOrderRunsThroughBothPanels) {
  const layout::ControlName order[] = {Edit1,   Edit2,   Button4, CheckBox1, CheckBox2,
                                       CheckBox3, Button1, Button2, Button3,   Edit1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(Form(), Item(order[i]), FALSE), Item(order[i + 1]))
        << "after " << layout::ControlOf(order[i]).objectName;
    EXPECT_EQ(GetNextDlgTabItem(Form(), Item(order[i + 1]), TRUE), Item(order[i]))
        << "before " << layout::ControlOf(order[i + 1]).objectName;
  }
}

// Every control wholly inside its parent's client area, and no two with
// the same parent overlapping.
TEST_F(DialogTest, ControlsStayInsideTheirPanelsWithoutOverlapping) {
  auto placeOf = [this](layout::ControlName name) {
    RECT r{};
    GetWindowRect(Item(name), &r);
    MapWindowPoints(nullptr, GetParent(Item(name)), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  for (const layout::Control& a : layout::kControls) {
    SCOPED_TRACE(a.objectName);
    RECT client{};
    GetClientRect(Item(a.parent), &client);
    const RECT r = placeOf(a.name);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom);
    for (const layout::Control& b : layout::kControls) {
      if (b.name <= a.name || b.parent != a.parent) continue;
      RECT both{};
      const RECT other = placeOf(b.name);
      EXPECT_FALSE(IntersectRect(&both, &r, &other)) << "overlaps " << b.objectName;
    }
  }
}

// Keeps the messages flowing for ms milliseconds, timers included, and
// then stops, even while a count goes on.
void PumpFor(HWND dialog, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  MSG msg;
  while (GetTickCount64() < end) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) return;
    if (dialog != nullptr && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A count of slices slices, recorded.
struct CountRecorder {
  int changes = 0;
  int slices = 0;
  int slicesToGo = 0;
  Form1Events Events(Recorder& recorder) {
    Form1Events events = recorder.Events();
    events.inputChanged = [this] { ++changes; };
    events.countSlice = [this] {
      ++slices;
      return --slicesToGo > 0;
    };
    return events;
  }
};

// Every change of a text or a tick tells the logic; the slices come once
// the pause after the last change is over, one after another until the
// count is done; none while the input is off, none after the close.
TEST_F(DialogTest, CountWaitsForThePauseThenRunsSliceBySlice) {
  CountRecorder count;
  window_.SetEvents(count.Events(recorder_));
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  count.slicesToGo = 5;
  const int before = count.changes;
  for (wchar_t c : std::wstring(L"abc")) SendMessageW(Field(Edit1), WM_CHAR, c, 1);
  SendMessageW(Item(CheckBox3), BM_CLICK, 0, 0);
  SendMessageW(Field(Edit2), WM_CHAR, L'z', 1);
  EXPECT_EQ(count.changes - before, 5);
  PumpFor(Form(), kCountPauseMs / 2);
  EXPECT_EQ(count.slices, 0);
  PumpFor(Form(), kCountPauseMs + 300);
  EXPECT_EQ(count.slices, 5);
  EXPECT_TRUE(window_.CheckBox3Checked());

  count.slices = 0;
  count.slicesToGo = 1000000;
  window_.SetInputEnabled(false);
  window_.SetEdit1Text(u"read");
  PumpFor(Form(), kCountPauseMs * 2);
  EXPECT_EQ(count.slices, 0);
  window_.SetInputEnabled(true);
  PumpFor(Form(), kCountPauseMs + 300);
  EXPECT_GT(count.slices, 3);
  window_.CloseForm();
  const int atClose = count.slices;
  PumpFor(Form(), 100);
  EXPECT_EQ(count.slices, atClose);
}

TEST_F(DialogTest, ShowRaisesShowThenFocusesEdit1) {
  window_.SetEdit1Text(u"abc");
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"show"});
  EXPECT_TRUE(IsWindowVisible(Form()));
  EXPECT_EQ(GetFocus(), Field(Edit1));
}

// FormShow shows the window itself before it reads: the window is on the
// screen then, and a key typed while it reads is dropped once it is done.
TEST_F(DialogTest, ShownFromTheShowEventInputDroppedAfterTheRead) {
  bool visibleWhileReading = false;
  Form1Events events = recorder_.Events();
  events.show = [&] {
    window_.SetInputEnabled(false);
    window_.ShowNow();
    visibleWhileReading = IsWindowVisible(Form()) != FALSE;
    PostMessageW(Field(Edit1), WM_CHAR, L'x', 1);  // typed during the read
    PostMessageW(Item(Button1), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(Item(Button1), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    window_.SetInputEnabled(true);
  };
  window_.SetEvents(events);
  window_.SetEdit1Text(u"abc");
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  EXPECT_TRUE(visibleWhileReading);
  EXPECT_EQ(window_.Edit1Text(), u"abc");
  EXPECT_TRUE(recorder_.events.empty()) << recorder_.events[0];  // no OK from the click
  EXPECT_EQ(GetFocus(), Field(Edit1));
}

// Keys and mouse buttons queued for the thread go; other messages stay.
TEST_F(DialogTest, DropQueuedInputTakesKeysAndClicksOnly) {
  PumpMessages(Form());
  constexpr UINT kOther = WM_APP + 7;
  PostMessageW(Field(Edit1), WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(Field(Edit1), WM_CHAR, L' ', 1);
  PostMessageW(Field(Edit1), WM_KEYUP, VK_SPACE, 0xC0000001);
  PostMessageW(Field(Edit1), WM_SYSKEYDOWN, 'Y', 0x20000001);
  PostMessageW(Item(Button1), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(Item(Button1), WM_RBUTTONUP, 0, 0);
  PostMessageW(Form(), WM_NCLBUTTONDOWN, HTCLOSE, 0);
  PostMessageW(Form(), kOther, 0, 0);
  DropQueuedInput();
  MSG msg;
  std::vector<UINT> left;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.message);
  EXPECT_EQ(std::count(left.begin(), left.end(), kOther), 1);
  for (UINT m : left) {
    EXPECT_FALSE(m >= WM_KEYFIRST && m <= WM_KEYLAST) << std::hex << m;
    EXPECT_FALSE(m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST) << std::hex << m;
    EXPECT_FALSE(m >= WM_NCLBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK) << std::hex << m;
  }
}

TEST_F(DialogTest, ViewReadsBackWhatItSets) {
  const std::u16string japanese = u"置換前𠮷ｱ";
  window_.SetEdit1Text(japanese);
  window_.SetEdit2Text(u"");
  window_.SetCheckBox1Checked(true);
  window_.SetCheckBox2Checked(false);
  window_.SetCheckBox3Checked(true);
  EXPECT_EQ(window_.Edit1Text(), japanese);
  EXPECT_EQ(window_.Edit2Text(), u"");
  EXPECT_TRUE(window_.CheckBox1Checked());
  EXPECT_FALSE(window_.CheckBox2Checked());
  EXPECT_TRUE(window_.CheckBox3Checked());
  EXPECT_EQ(SendMessageW(Item(CheckBox3), BM_GETCHECK, 0, 0), BST_CHECKED);
  window_.SetCheckBox3Checked(false);
  EXPECT_FALSE(window_.CheckBox3Checked());
  window_.SetLabelMCaption(u"");
  EXPECT_EQ(TextOf(Item(LabelM)), L"");
  const std::u16string exe = window_.ExecutablePath();
  EXPECT_NE(exe.find(u"test_win_dialog.exe"), std::u16string::npos);
}

TEST_F(DialogTest, BusyShowsTheWaitCursorUntilItEnds) {
  const HCURSOR wait = LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
  const HCURSOR arrow = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  SetCursor(arrow);
  window_.SetBusy(true);
  EXPECT_EQ(GetCursor(), wait);
  // Moving the mouse over a control asks the form, which keeps the wait cursor.
  SendMessageW(Field(Edit1), WM_SETCURSOR, reinterpret_cast<WPARAM>(Field(Edit1)), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), wait);
  window_.SetBusy(true);  // still one level: one SetBusy(false) ends it
  window_.SetBusy(false);
  EXPECT_EQ(GetCursor(), arrow);
}

// EM_LIMITTEXT limits typing and pasting; a text set by the program is kept whole.
TEST_F(DialogTest, EditBoxesTakeAtMost255FromTheUserButShowLongerSettings) {
  for (layout::ControlName edit : {Edit1, Edit2}) {
    EXPECT_EQ(SendMessageW(Field(edit), EM_GETLIMITTEXT, 0, 0), layout::kEditLimit);
  }
  const std::u16string long300(300, u'x');
  window_.SetEdit1Text(long300);
  EXPECT_EQ(window_.Edit1Text(), long300);

  window_.SetEdit2Text(u"");
  SetFocus(Field(Edit2));
  for (int i = 0; i < 300; ++i) SendMessageW(Field(Edit2), WM_CHAR, L'a', 0);
  EXPECT_EQ(window_.Edit2Text().size(), 255u);
}

bool PutOnClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* p = static_cast<wchar_t*>(GlobalLock(mem));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
  GlobalUnlock(mem);
  const bool ok = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  CloseClipboard();
  return ok;
}

TEST_F(DialogTest, PastingKeepsOneLineAndTheLimit) {
  struct Case {
    const char* what;
    std::wstring before;
    int selStart, selEnd;
    std::wstring clipboard;
    std::wstring after;
  };
  const Case cases[] = {
      {"CR LF, lone LF and lone CR go", L"", 0, 0, L"ab\r\ncd\nef\rg", L"abcdefg"},
      {"a copied line loses its break", L"", 0, 0, L"abc\r\n", L"abc"},
      {"replaces the selection", L"12345", 1, 4, L"x\r\ny", L"1xy5"},
      {"cut at the limit after the breaks are gone", L"", 0, 0,
       std::wstring(254, L'z') + L"\r\n" + L"qr", std::wstring(254, L'z') + L"q"},
  };
  for (const Case& c : cases) {
    SetWindowTextW(Field(Edit1), c.before.c_str());
    SendMessageW(Field(Edit1), EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    ASSERT_TRUE(PutOnClipboard(Form(), c.clipboard)) << c.what;
    SendMessageW(Field(Edit1), WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(Field(Edit1)), c.after) << c.what;
  }
  // Ctrl+Enter's line feed is not a character of the box either.
  SetWindowTextW(Field(Edit2), L"ab");
  SendMessageW(Field(Edit2), EM_SETSEL, 2, 2);
  SendMessageW(Field(Edit2), WM_CHAR, L'\n', 0);
  SendMessageW(Field(Edit2), WM_CHAR, L'\r', 0);
  EXPECT_EQ(TextOf(Field(Edit2)), L"ab");
}

// The box's limit counts UTF-16 code units; a character of two (a surrogate
// pair) goes in whole or not at all, however it arrives. Half a pair that
// editing leaves (Backspace or a selection by code unit, as Wine's box
// does, or a half inserted another way) goes at once, with the caret where
// it was; typing a pair unit by unit still works.
TEST_F(DialogTest, NoHalfOfASurrogatePairStays) {
  enum class How { Type, Paste, OtherWay };  // OtherWay: EM_REPLACESEL, as a context menu's paste
  struct Case {
    const char* what;
    std::wstring before;
    int selStart, selEnd;
    How how;
    std::wstring input;
    std::wstring after;
    int caret = -1;  // where the caret ends, when the case says
  };
  const std::wstring pair = L"\U00020BB7";  // 𠮷
  const std::wstring high = pair.substr(0, 1), low = pair.substr(1);
  const std::wstring x253(253, L'x'), x254(254, L'x'), x255(255, L'x');
  const Case cases[] = {
      {"Backspace after the pair", L"a" + pair + L"b", 3, 3, How::Type, L"\b", L"ab", 1},
      {"a letter typed over the second half", L"a" + pair + L"b", 2, 3, How::Type, L"z", L"azb", 2},
      {"a letter typed over the first half", L"a" + pair + L"b", 1, 2, How::Type, L"z", L"azb", 2},
      {"the first half typed, then a letter", L"ab", 1, 1, How::Type, high + L"z", L"azb", 2},
      {"the pair typed unit by unit", L"ab", 1, 1, How::Type, pair, L"a" + pair + L"b", 3},
      {"a second half inserted alone", L"ab", 2, 2, How::OtherWay, low, L"ab", 2},
      {"a first half inserted at the start", L"ab", 0, 0, How::OtherWay, high, L"ab", 0},
      {"a pair inserted whole", L"ab", 1, 1, How::OtherWay, pair, L"a" + pair + L"b", 3},
      {"typed with room for one", x254, 254, 254, How::Type, pair, x254},
      {"typed with room for two", x253, 253, 253, How::Type, pair, x253 + pair},
      {"typed over a selection of one at the limit", x255, 100, 101, How::Type, pair, x255},
      {"typed over a selection of two at the limit", x255, 100, 102, How::Type, pair,
       std::wstring(100, L'x') + pair + std::wstring(153, L'x')},
      {"pasted with room for one", x254, 254, 254, How::Paste, pair, x254},
      {"pasted, cut before the pair", std::wstring(252, L'x'), 0, 0, How::Paste, L"ab" + pair + L"c",
       L"ab" + std::wstring(252, L'x')},
      {"pasted with room for two", x253, 0, 0, How::Paste, pair + L"yz", pair + x253},
      {"other way with room for one", x254, 254, 254, How::OtherWay, pair, x254},
      {"other way, cut inside the text", x253, 253, 253, How::OtherWay, L"a" + pair + L"b", x253 + L"a"},
  };
  HWND edit = Field(Edit1);
  for (const Case& c : cases) {
    SetWindowTextW(edit, c.before.c_str());
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    switch (c.how) {
      case How::Type:
        for (wchar_t unit : c.input) SendMessageW(edit, WM_CHAR, unit, 1);
        break;
      case How::Paste:
        ASSERT_TRUE(PutOnClipboard(Form(), c.input)) << c.what;
        SendMessageW(edit, WM_PASTE, 0, 0);
        break;
      case How::OtherWay:
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.input.c_str()));
        break;
    }
    EXPECT_EQ(TextOf(edit), c.after) << c.what;
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (c.caret >= 0) {
      EXPECT_EQ(end, static_cast<DWORD>(c.caret)) << c.what;
    }
  }
  // A text set by the program keeps its length, a pair at the limit too.
  const std::u16string loaded = std::u16string(254, u'x') + u"\U00020BB7";
  window_.SetEdit1Text(loaded);
  EXPECT_EQ(window_.Edit1Text(), loaded);
}

TEST(CutToFit, KeepsPairsWhole) {
  const std::wstring pair = L"\U00020BB7";
  struct Case {
    std::wstring text;
    std::size_t room;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"abc", 5, L"abc"},          {L"abc", 2, L"ab"},       {L"abc", 0, L""},
      {L"a" + pair, 2, L"a"},       {L"a" + pair, 3, L"a" + pair}, {pair, 1, L""},
      {pair + L"b", 2, pair},       {L"", 0, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutToFit(c.text, c.room), c.expected) << c.room;
}

TEST(WithoutLineBreaks, RemovesOnlyBreaks) {
  EXPECT_EQ(WithoutLineBreaks(L"\r\na b\tc\r"), L"a b\tc");
  EXPECT_EQ(WithoutLineBreaks(L""), L"");
}

// Keys as the dialog manager receives them from the message loop.
TEST_F(DialogTest, KeysReachTheirButtons) {
  struct Case {
    const char* what;
    layout::ControlName focus;
    UINT message;
    WPARAM key;
    const char* event;  // nullptr: none
  };
  constexpr LPARAM kAltDown = 1 << 29;
  const Case cases[] = {
      {"Enter in Edit1", Edit1, WM_KEYDOWN, VK_RETURN, "ok"},
      {"Enter in Edit2", Edit2, WM_KEYDOWN, VK_RETURN, "ok"},
      {"Enter on a check box", CheckBox2, WM_KEYDOWN, VK_RETURN, "ok"},
      {"Enter on Cancel clicks Cancel", Button2, WM_KEYDOWN, VK_RETURN, "cancel"},
      {"Escape in Edit1", Edit1, WM_KEYDOWN, VK_ESCAPE, "cancel"},
      {"Escape in Edit2", Edit2, WM_KEYDOWN, VK_ESCAPE, "cancel"},
      {"Escape on OK", Button1, WM_KEYDOWN, VK_ESCAPE, "cancel"},
      {"Alt+Y", Edit2, WM_SYSCHAR, L'y', "ok"},
      {"Alt+N", Edit1, WM_SYSCHAR, L'n', "cancel"},
      {"Alt+Y upper case", CheckBox1, WM_SYSCHAR, L'Y', "ok"},
  };
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  for (const Case& c : cases) {
    recorder_.events.clear();
    Focus(c.focus);
    MSG msg{GetFocus(), c.message, c.key, c.message == WM_SYSCHAR ? kAltDown | 1 : 1, 0, {}};
    if (!IsDialogMessageW(Form(), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    PumpMessages(Form());
    const std::vector<std::string> expected = c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{};
    EXPECT_EQ(recorder_.events, expected) << c.what;
  }
}

TEST_F(DialogTest, ButtonClicksPassThroughTheirPanel) {
  SendMessageW(Item(Button1), BM_CLICK, 0, 0);
  SendMessageW(Item(Button2), BM_CLICK, 0, 0);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(DialogTest, CloseFormClosesOnceAfterTheHandlerReturns) {
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  recorder_.events.clear();
  window_.CloseForm();
  EXPECT_TRUE(recorder_.events.empty());  // not yet: the caller's handler is still running
  window_.CloseForm();
  SendMessageW(Item(Button1), BM_CLICK, 0, 0);  // ignored once closing
  PumpMessages(Form());
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"close"});
  EXPECT_FALSE(window_.Created());
}

TEST_F(DialogTest, CloseBoxClosesLikeCancelWithoutCancel) {
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  recorder_.events.clear();
  HWND form = Form();
  SendMessageW(form, WM_CLOSE, 0, 0);
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"close"});
  EXPECT_FALSE(IsWindow(form));
}

// What a message box shown from the close event looked like, seen from a
// timer inside its modal loop.
struct ErrorBoxSeen {
  HWND form = nullptr;
  HWND box = nullptr;
  HWND owner = nullptr;
  bool formShownAndDisabled = false;
  bool focusInBox = false;
  std::wstring text;
  int ticks = 0;
};
ErrorBoxSeen g_errorBox;

BOOL CALLBACK FindMessageBox(HWND hwnd, LPARAM found) {
  if (IsWindowVisible(hwnd) && ClassOf(hwnd) == L"#32770") {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Looks at the box, then presses Return where the focus is, as a user would.
void CALLBACK LookAtErrorBox(HWND, UINT, UINT_PTR timer, DWORD) {
  ErrorBoxSeen& seen = g_errorBox;
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr) {
    if (++seen.ticks > 100) KillTimer(nullptr, timer);  // never came: give up
    return;
  }
  KillTimer(nullptr, timer);
  seen.box = box;
  seen.owner = GetWindow(box, GW_OWNER);
  seen.formShownAndDisabled = IsWindow(seen.form) && IsWindowVisible(seen.form) && !IsWindowEnabled(seen.form);
  HWND focus = GetFocus();
  seen.focusInBox = focus != nullptr && (focus == box || IsChild(box, focus));
  seen.text = TextOf(GetDlgItem(box, 0xFFFF));  // the message's static control
  PostMessageW(focus != nullptr ? focus : box, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(focus != nullptr ? focus : box, WM_KEYUP, VK_RETURN, 0xC0000001);
}

// When OK could not do its job the form's logic tells the user from the
// close event: the window is still whole then, the box is owned by it and
// modal, Return dismisses it, and only then does the window go.
TEST_F(DialogTest, ErrorShownFromTheCloseEventIsOwnedModalAndDismissedByReturn) {
  Form1Events events = recorder_.Events();
  events.close = [this] {
    recorder_.events.push_back("close");
    window_.ShowError(u"ファイルを書き込めませんでした。");
    recorder_.events.push_back("error dismissed");
  };
  window_.SetEvents(events);
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  recorder_.events.clear();
  g_errorBox = ErrorBoxSeen{};
  g_errorBox.form = Form();
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, LookAtErrorBox);
  ASSERT_NE(timer, 0u);
  window_.CloseForm();
  PumpMessages(Form());
  KillTimer(nullptr, timer);
  ASSERT_NE(g_errorBox.box, nullptr) << "no message box";
  EXPECT_EQ(g_errorBox.owner, g_errorBox.form);
  EXPECT_TRUE(g_errorBox.formShownAndDisabled);
  EXPECT_TRUE(g_errorBox.focusInBox);
  EXPECT_EQ(g_errorBox.text, L"ファイルを書き込めませんでした。");
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"close", "error dismissed"}));
  EXPECT_FALSE(IsWindow(g_errorBox.box));
  EXPECT_FALSE(IsWindow(g_errorBox.form));
}

// Logging off or shutting down closes as Cancel before WM_ENDSESSION returns,
// even after OK has asked to close; a session end called off changes nothing.
TEST_F(DialogTest, EndOfSessionClosesAsCancel) {
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  recorder_.events.clear();
  HWND form = Form();
  EXPECT_EQ(SendMessageW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageW(form, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(recorder_.events.empty());
  ASSERT_TRUE(IsWindow(form));
  window_.CloseForm();  // as OK does
  SendMessageW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"cancel", "close"}));
  EXPECT_FALSE(IsWindow(form));
  PumpMessages(nullptr);  // the close OK asked for finds no window
  EXPECT_EQ(recorder_.events.size(), 2u);
}

// A position at which the work area shows the whole window is kept; any
// other, a sliver on the screen included, moves the window wholly onto it.
TEST_F(DialogTest, PositionIsKeptWhenTheWholeWindowShowsOtherwiseMovedOnScreen) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{};
  GetWindowRect(Form(), &outer);
  const int w = outer.right - outer.left;
  const int h = outer.bottom - outer.top;
  const int left = work.left, top = work.top, right = work.right - w, bottom = work.bottom - h;
  struct Case {
    const char* what;
    int left, top;
    int expectedLeft, expectedTop;
  };
  const Case cases[] = {
      {"default", 50, 50, 50, 50},
      {"work area's corner", left, top, left, top},
      {"touching the right and bottom edges", right, bottom, right, bottom},
      {"a sliver at the right", work.right - 1, 10, right, 10},
      {"a sliver at the bottom", 10, work.bottom - 1, 10, bottom},
      {"a sliver at the left", work.left - w + 1, 10, left, 10},
      {"a corner at the bottom right", work.right - 10, work.bottom - 10, right, bottom},
      {"the title bar just above the top", 100, top - 1, 100, top},
      {"far outside", 30000, 30000, right, bottom},
      {"far outside, negative", -30000, -30000, left, top},
  };
  for (const Case& c : cases) {
    window_.SetWindowPosition(c.left, c.top);
    EXPECT_EQ(window_.WindowLeft(), c.expectedLeft) << c.what;
    EXPECT_EQ(window_.WindowTop(), c.expectedTop) << c.what;
  }
}

TEST_F(DialogTest, MinimizedWindowReportsItsRestoredPosition) {
  window_.SetWindowPosition(120, 90);
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  ShowWindow(Form(), SW_MINIMIZE);
  PumpMessages(Form());
  EXPECT_EQ(window_.WindowLeft(), 120);
  EXPECT_EQ(window_.WindowTop(), 90);
}

// --- the list before OK -----------------------------------------------------

RECT PlaceIn(HWND window, HWND parent) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT RectOf(const layout::Rect& r) { return RECT{r.left, r.top, r.left + r.width, r.top + r.height}; }

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return SIZE{r.right, r.bottom};
}

// Rows for the list as the form's logic would give them, with a record of
// what the view asked for.
struct ListLogic {
  std::vector<ChangeRow> rows;
  std::vector<std::size_t> asked;
  std::vector<std::size_t> toggled;
  int listButton = 0;
  ChangeRow Row(std::size_t row) {
    asked.push_back(row);
    if (row < rows.size()) return rows[row];
    ChangeRow r;
    r.before = u"text " + std::u16string(1, static_cast<char16_t>(u'0' + row % 10));
    r.after = r.before;
    return r;
  }
  Form1Events Events(Recorder& recorder) {
    Form1Events events = recorder.Events();
    events.listButton = [this] { ++listButton; };
    events.listRow = [this](std::size_t row) { return Row(row); };
    events.toggleRow = [this](std::size_t row) {
      toggled.push_back(row);
      if (row < rows.size()) rows[row].ticked = !rows[row].ticked;
    };
    return events;
  }
};

ChangeRow RowOf(std::u16string before, std::u16string after, std::vector<ReplacedPart> parts, unsigned notes = 0) {
  ChangeRow r;
  r.before = std::move(before);
  r.after = std::move(after);
  r.parts = std::move(parts);
  r.notes = notes;
  return r;
}

class ListTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    logic_.rows = {RowOf(u"1F平面図", u"階平面図", {{0, 2, 0, 1}}),
                   RowOf(u"11F", u"1階", {{1, 2, 1, 1}}, kNoteWidth),
                   RowOf(u"B1F", u"", {{0, 3, 0, 0}}, kNoteEmpty)};
    window_.SetEvents(logic_.Events(recorder_));
    window_.SetWindowPosition(60, 40);
  }
  HWND List() const { return window_.List(); }
  void FocusList() { SendMessageW(Form(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List()), TRUE); }
  void Open(bool focus = false) {
    window_.Show(SW_SHOWNORMAL);
    PumpMessages(Form());
    window_.SetListRows(logic_.rows.size());
    window_.SetListOpen(true, focus);
    PumpMessages(Form());
  }
  std::wstring Cell(int row, int column) {
    wchar_t text[300] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  bool Ticked(int row) const { return (ListView_GetItemState(List(), row, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  int FocusedRow() const { return ListView_GetNextItem(List(), -1, LVNI_FOCUSED); }

  ListLogic logic_;
};

// Opening grows the window downward by the list's height with the list
// between the panels and a sizing border; the open window takes a new size
// (the list the extra width and height) down to the minimum; closing gives
// back the closed dialog exactly, and opening again the size it had.
TEST_F(ListTest, OpeningGrowsTheWindowDownwardAndClosingGivesBackTheClosedDialog) {
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  RECT closedOuter{};
  GetWindowRect(Form(), &closedOuter);
  EXPECT_FALSE(IsWindowVisible(List()));
  EXPECT_FALSE(window_.ListOpen());

  window_.SetListOpen(true, false);
  EXPECT_TRUE(window_.ListOpen());
  EXPECT_TRUE(IsWindowVisible(List()));
  EXPECT_TRUE(GetWindowLongW(Form(), GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(GetWindowLongW(Form(), GWL_STYLE) & WS_MAXIMIZEBOX, 0);
  SIZE client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kOpenClientWidth);
  EXPECT_EQ(client.cy, layout::kOpenClientHeight);
  RECT outer{};
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, closedOuter.left);
  EXPECT_EQ(outer.top, closedOuter.top);
  const struct {
    HWND window;
    layout::Rect place;
  } open[] = {{List(), layout::ListRect(client.cx, client.cy)},
              {Item(Panel2), layout::Panel2Rect(client.cx, client.cy)}};
  for (const auto& [window, place] : open) {
    const RECT r = PlaceIn(window, Form()), expected = RectOf(place);
    EXPECT_TRUE(EqualRect(&r, &expected)) << r.left << "," << r.top << " " << r.right << "x" << r.bottom;
  }

  SetWindowPos(Form(), nullptr, 0, 0, outer.right - outer.left + 150, outer.bottom - outer.top + 100,
               SWP_NOMOVE | SWP_NOZORDER);
  client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kOpenClientWidth + 150);
  EXPECT_EQ(client.cy, layout::kOpenClientHeight + 100);
  EXPECT_EQ(window_.ListOpenWidth(), client.cx);
  EXPECT_EQ(window_.ListOpenHeight(), client.cy);
  const RECT list = PlaceIn(List(), Form()), panel1 = PlaceIn(Item(Panel1), Form()),
             panel2 = PlaceIn(Item(Panel2), Form());
  EXPECT_EQ(list.right - list.left, client.cx);
  EXPECT_EQ(list.bottom - list.top, layout::kListHeight + 100);
  // The two text columns share the extra width.
  EXPECT_EQ(ListView_GetColumnWidth(List(), 1), layout::kListColumns[1].width + 75);
  EXPECT_EQ(ListView_GetColumnWidth(List(), 2), layout::kListColumns[2].width + 75);
  EXPECT_EQ(ListView_GetColumnWidth(List(), 3), layout::kListColumns[3].width);
  EXPECT_EQ(panel1.right, client.cx);
  EXPECT_EQ(panel2.right, client.cx);
  // The message line spans the wider panel, so a long message shows whole.
  const RECT labelM = PlaceIn(Item(LabelM), Item(Panel1)), labelMExpected = RectOf(layout::LabelMRect(client.cx));
  EXPECT_TRUE(EqualRect(&labelM, &labelMExpected)) << labelM.left << " " << labelM.right;
  EXPECT_EQ(panel2.bottom, client.cy);
  RECT both{};
  EXPECT_FALSE(IntersectRect(&both, &list, &panel1));
  EXPECT_FALSE(IntersectRect(&both, &list, &panel2));
  // The controls in the panels keep their places.
  for (layout::ControlName name : {Edit1, LabelM, Button1, Button3}) {
    const layout::Control& c = layout::ControlOf(name);
    const RECT r = PlaceIn(Item(name), Item(c.parent));
    EXPECT_EQ(r.left, c.left) << c.objectName;
    EXPECT_EQ(r.top, c.top) << c.objectName;
  }

  MINMAXINFO limits{};
  SendMessageW(Form(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  SetWindowPos(Form(), nullptr, 0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y, SWP_NOMOVE | SWP_NOZORDER);
  client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kMinOpenClientWidth);
  EXPECT_EQ(client.cy, layout::kMinOpenClientHeight);
  SetWindowPos(Form(), nullptr, 0, 0, limits.ptMinTrackSize.x + 40, limits.ptMinTrackSize.y + 30,
               SWP_NOMOVE | SWP_NOZORDER);

  window_.SetListOpen(false, false);
  EXPECT_FALSE(IsWindowVisible(List()));
  EXPECT_EQ(GetWindowLongW(Form(), GWL_STYLE) & WS_THICKFRAME, 0);
  GetWindowRect(Form(), &outer);
  EXPECT_TRUE(EqualRect(&outer, &closedOuter));
  client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kClientWidth);
  EXPECT_EQ(client.cy, layout::kClientHeight);
  for (const layout::Control& c : layout::kControls) {
    const RECT r = PlaceIn(Item(c.name), Item(c.parent));
    EXPECT_EQ(r.left, c.left) << c.objectName;
    EXPECT_EQ(r.top, c.top) << c.objectName;
    EXPECT_EQ(r.right - r.left, c.width) << c.objectName;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.objectName;
  }
  EXPECT_EQ(window_.ListOpenWidth(), layout::kMinOpenClientWidth + 40);
  EXPECT_EQ(window_.ListOpenHeight(), layout::kMinOpenClientHeight + 30);

  window_.SetListOpen(true, false);
  client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kMinOpenClientWidth + 40);
  EXPECT_EQ(client.cy, layout::kMinOpenClientHeight + 30);
  window_.SetListOpenSize(10, 10);  // below the minimum
  client = ClientSize(Form());
  EXPECT_EQ(client.cx, layout::kMinOpenClientWidth);
  EXPECT_EQ(client.cy, layout::kMinOpenClientHeight);
}

// The open window stays wholly on the screen: near the bottom it moves up,
// and an open size larger than the work area is cut to it.
TEST_F(ListTest, OpenWindowStaysOnTheScreen) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  window_.SetWindowPosition(100, work.bottom - 260);
  window_.SetListOpenSize(400, 500);
  Open();
  RECT outer{};
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.bottom, work.bottom);
  EXPECT_EQ(ClientSize(Form()).cy, 500);

  window_.SetListOpenSize(100000, 100000);
  GetWindowRect(Form(), &outer);
  EXPECT_EQ(outer.left, work.left);
  EXPECT_EQ(outer.top, work.top);
  EXPECT_EQ(outer.right, work.right);
  EXPECT_EQ(outer.bottom, work.bottom);
}

// A virtual report view with the layout's columns; each cell's text and
// tick come from the logic when the view asks for them.
TEST_F(ListTest, ColumnsAndCellsComeFromTheLogic) {
  Open();
  EXPECT_EQ(_wcsicmp(ClassOf(List()).c_str(), WC_LISTVIEWW), 0);
  const LONG style = GetWindowLongW(List(), GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(style & LVS_OWNERDATA);
  EXPECT_TRUE(style & WS_TABSTOP);
  HWND header = ListView_GetHeader(List());
  ASSERT_EQ(Header_GetItemCount(header), static_cast<int>(std::size(layout::kListColumns)));
  for (int i = 0; i < static_cast<int>(std::size(layout::kListColumns)); ++i) {
    wchar_t caption[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = caption;
    column.cchTextMax = static_cast<int>(std::size(caption));
    ASSERT_TRUE(SendMessageW(List(), LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(caption), Wide(layout::kListColumns[i].caption)) << i;
    EXPECT_EQ(column.cx, layout::kListColumns[i].width) << i;
  }
  EXPECT_EQ(ListView_GetItemCount(List()), 3);
  EXPECT_EQ(Cell(0, 1), L"1F平面図");
  EXPECT_EQ(Cell(0, 2), L"階平面図");
  EXPECT_EQ(Cell(0, 3), L"");
  EXPECT_EQ(Cell(1, 3), Wide(RowNoteText(kNoteWidth).c_str()));
  EXPECT_EQ(Cell(2, 2), L"");
  EXPECT_EQ(Cell(2, 3), Wide(RowNoteText(kNoteEmpty).c_str()));
  logic_.rows[1].ticked = false;
  window_.SetListRows(3);  // a new list: every row may have changed
  EXPECT_TRUE(Ticked(0));
  EXPECT_FALSE(Ticked(1));
  EXPECT_EQ(ListView_GetImageList(List(), LVSIL_STATE) != nullptr, true);
}

// Rows are made only for what is on the screen, on a list of a million.
TEST_F(ListTest, OnlyTheRowsOnTheScreenAreAskedFor) {
  Open();
  logic_.rows.clear();
  logic_.asked.clear();
  window_.SetListRows(1000000);
  UpdateWindow(List());
  PumpMessages(Form());
  EXPECT_EQ(ListView_GetItemCount(List()), 1000000);
  ASSERT_FALSE(logic_.asked.empty());
  EXPECT_LT(*std::max_element(logic_.asked.begin(), logic_.asked.end()), 100u);
  EXPECT_LT(logic_.asked.size(), 1000u);
  ListView_EnsureVisible(List(), 999999, FALSE);
  UpdateWindow(List());
  EXPECT_EQ(Cell(999999, 1), L"text 9");
}

// Each replaced part is marked in both text columns, and only there.
TEST_F(ListTest, ReplacedPartsAreMarkedInBothColumns) {
  // The third row's texts are cut to fit their cells, before the parts.
  const std::u16string longA(60, u'A');
  logic_.rows = {RowOf(u"AAXX", u"AAYY", {{2, 2, 2, 2}}), RowOf(u"AAXX", u"AAYY", {}),
                 RowOf(longA + u"XX", longA, {{60, 2, 60, 0}})};
  Open();
  window_.SetListRows(3);
  ListView_SetItemState(List(), 0, 0, LVIS_SELECTED);  // unselected: the rows' own colours
  RedrawWindow(List(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Marked pixels in row's cell, from its left edge to width pixels on (0:
  // to its right edge).
  auto markedPixels = [this](int row, int column, int width = 0) {
    RECT cell{};
    ListView_GetSubItemRect(List(), row, column, LVIR_BOUNDS, &cell);
    if (width > 0) cell.right = cell.left + width;
    HDC dc = GetDC(List());
    int marked = 0;
    for (int x = cell.left; x < cell.right; ++x) {
      for (int y = cell.top; y < cell.bottom; ++y) {
        const COLORREF pixel = GetPixel(dc, x, y);
        marked += pixel == kListMarkColour || pixel == kListEmptyMarkColour;
      }
    }
    ReleaseDC(List(), dc);
    return marked;
  };
  for (int column : {1, 2}) {
    EXPECT_GT(markedPixels(0, column), 5) << column;
    EXPECT_EQ(markedPixels(0, column, 16), 0) << column << ": the unreplaced AA is marked";
    EXPECT_EQ(markedPixels(1, column), 0) << column;
    EXPECT_EQ(markedPixels(2, column), 0) << column << ": a part cut off is marked";
  }
}

TEST(RunsOf, MarksThePartsOfEachColumn) {
  using Runs = std::vector<TextRun>;
  struct Case {
    const char* what;
    std::size_t length;
    std::vector<ReplacedPart> parts;
    bool old;
    Runs expected;
  };
  const Case cases[] = {
      {"one part inside, old", 6, {{2, 2, 2, 3}}, true, Runs{{0, 2, false}, {2, 2, true}, {4, 2, false}}},
      {"one part inside, new", 7, {{2, 2, 2, 3}}, false, Runs{{0, 2, false}, {2, 3, true}, {5, 2, false}}},
      {"the whole text", 3, {{0, 3, 0, 1}}, true, Runs{{0, 3, true}}},
      {"replaced by nothing", 0, {{0, 3, 0, 0}}, false, Runs{{0, 0, true}}},
      {"replaced by nothing inside", 4, {{1, 1, 1, 0}}, false, Runs{{0, 1, false}, {1, 0, true}, {1, 3, false}}},
      {"two parts, touching", 4, {{0, 2, 0, 2}, {2, 2, 2, 2}}, true, Runs{{0, 2, true}, {2, 2, true}}},
      {"two parts, apart", 5, {{0, 1, 0, 1}, {3, 1, 3, 1}}, true,
       Runs{{0, 1, true}, {1, 2, false}, {3, 1, true}, {4, 1, false}}},
      {"a part past the end is clipped", 3, {{2, 5, 2, 5}}, true, Runs{{0, 2, false}, {2, 1, true}}},
      {"parts past the end are left out", 2, {{0, 1, 0, 1}, {2, 1, 2, 1}, {3, 0, 3, 0}}, true,
       Runs{{0, 1, true}, {1, 1, false}}},
      {"replaced by nothing at the end", 2, {{2, 1, 2, 0}}, false, Runs{{0, 2, false}, {2, 0, true}}},
      {"no parts", 2, {}, true, Runs{{0, 2, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(RunsOf(c.length, c.parts, c.old), c.expected) << c.what;
}

// Alt+L asks the logic; opening with the focus puts it on the first row;
// Up and Down move, Space toggles the focused row, Enter is OK and Escape
// Cancel; closing takes the focus off the hidden list.
TEST_F(ListTest, KeysOpenMoveAndToggle) {
  window_.Show(SW_SHOWNORMAL);
  PumpMessages(Form());
  recorder_.events.clear();
  Focus(Edit2);
  Press(WM_SYSCHAR, L'l');
  EXPECT_EQ(logic_.listButton, 1);
  window_.SetListRows(logic_.rows.size());
  window_.SetListOpen(true, true);
  EXPECT_EQ(GetFocus(), List());
  EXPECT_EQ(FocusedRow(), 0);
  Press(WM_KEYDOWN, VK_DOWN);
  Press(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(FocusedRow(), 2);
  Press(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(FocusedRow(), 1);
  EXPECT_TRUE(Ticked(1));
  Press(WM_KEYDOWN, VK_SPACE);
  EXPECT_FALSE(Ticked(1));
  Press(WM_CHAR, L' ');
  EXPECT_EQ(logic_.toggled, std::vector<std::size_t>{1});
  EXPECT_TRUE(Ticked(0));
  EXPECT_EQ(FocusedRow(), 1);  // the space is no search by typing
  Press(WM_SYSCHAR, L'L');
  EXPECT_EQ(logic_.listButton, 2);
  EXPECT_TRUE(recorder_.events.empty()) << recorder_.events[0];
  for (const auto& [key, event] : {std::pair{VK_RETURN, "ok"}, std::pair{VK_ESCAPE, "cancel"}}) {
    recorder_.events.clear();
    FocusList();
    Press(WM_KEYDOWN, key);
    EXPECT_EQ(recorder_.events, std::vector<std::string>{event});
  }
  FocusList();
  window_.SetListOpen(false, false);
  EXPECT_EQ(GetFocus(), Item(Button3));
}

// The list comes after the check boxes in the tab order while it shows.
TEST_F(ListTest, TabReachesTheListAfterTheCheckBoxes) {
  Open();
  const HWND order[] = {Item(CheckBox3), List(), Item(Button1)};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(Form(), order[i], FALSE), order[i + 1]) << i;
    EXPECT_EQ(GetNextDlgTabItem(Form(), order[i + 1], TRUE), order[i]) << i;
  }
  Focus(CheckBox3);
  Press(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), List());
  window_.SetListOpen(false, false);
  EXPECT_EQ(GetNextDlgTabItem(Form(), Item(CheckBox3), FALSE), Item(Button1));
}

// A click on a row's tick toggles it; a click on its text selects the row
// and leaves the tick alone.
TEST_F(ListTest, ClickOnTheTickTogglesIt) {
  Open();
  RECT bounds{};
  ListView_GetItemRect(List(), 2, &bounds, LVIR_BOUNDS);
  POINT tick{-1, -1};
  for (int x = bounds.left; x < bounds.left + 40 && tick.x < 0; ++x) {
    LVHITTESTINFO hit{};
    hit.pt = POINT{x, (bounds.top + bounds.bottom) / 2};
    if (ListView_SubItemHitTest(List(), &hit) == 2 && (hit.flags & LVHT_ONITEMSTATEICON)) tick = hit.pt;
  }
  ASSERT_GE(tick.x, 0) << "no tick found on row 2";
  auto click = [this](POINT p) {
    SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(List(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpMessages(Form());
  };
  click(tick);
  EXPECT_EQ(logic_.toggled, std::vector<std::size_t>{2});
  EXPECT_FALSE(Ticked(2));
  RECT text{};
  ListView_GetSubItemRect(List(), 1, 1, LVIR_BOUNDS, &text);
  click(POINT{(text.left + text.right) / 2, (text.top + text.bottom) / 2});
  EXPECT_EQ(logic_.toggled, std::vector<std::size_t>{2});
  EXPECT_EQ(FocusedRow(), 1);
}

// The texts used before: each box a drop-down of its history; Down and Up
// in it go to the logic, which sets the text (selected whole); Alt+Down
// opens the list, where Down chooses an entry and Enter only closes it;
// Alt+W is the swap button.
class HistoryTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Form1Events events = recorder_.Events();
    events.inputChanged = [this] { ++changes; };
    events.historyStep = [this](TextBox box, bool down) {
      steps.push_back(std::string(box == TextBox::Edit1 ? "Edit1 " : "Edit2 ") + (down ? "Down" : "Up"));
      const std::u16string text = down ? u"older" : u"newer";
      if (box == TextBox::Edit1)
        window_.SetEdit1Text(text);
      else
        window_.SetEdit2Text(text);
    };
    events.swapButton = [this] { ++swaps; };
    window_.SetEvents(events);
    window_.SetEdit1Text(u"1F");
    window_.SetEdit2Text(u"X");
    window_.SetEdit1History({u"1F", u"B1F", u"2F"});
    window_.SetEdit2History({u"X"});
    window_.Show(SW_SHOWNORMAL);
    PumpMessages(Form());
  }
  bool Dropped(layout::ControlName name) const { return SendMessageW(Item(name), CB_GETDROPPEDSTATE, 0, 0) != 0; }
  // Alt held down over an arrow key, as the keyboard sends it: Alt's own
  // key, the arrow, then Alt let go.
  void PressWithAlt(WPARAM key) {
    Press(WM_SYSKEYDOWN, VK_MENU);
    Press(WM_SYSKEYDOWN, key);
    Press(WM_SYSKEYUP, VK_MENU);
  }
  std::wstring Entry(layout::ControlName name, int i) const {
    wchar_t text[300] = {};
    SendMessageW(Item(name), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  bool AllSelected(layout::ControlName name) const {
    DWORD start = 0, end = 0;
    SendMessageW(Field(name), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == 0 && end == static_cast<DWORD>(GetWindowTextLengthW(Field(name)));
  }

  int changes = 0;
  int swaps = 0;
  std::vector<std::string> steps;
};

TEST_F(HistoryTest, TheDropDownsHoldTheHistoriesAndKeepTheirTexts) {
  EXPECT_EQ(_wcsicmp(ClassOf(Item(Edit1)).c_str(), WC_COMBOBOXW), 0);
  EXPECT_EQ(GetWindowLongW(Item(Edit1), GWL_STYLE) & CBS_DROPDOWNLIST, CBS_DROPDOWN);
  EXPECT_EQ(SendMessageW(Item(Edit1), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(Entry(Edit1, 0), L"1F");
  EXPECT_EQ(Entry(Edit1, 2), L"2F");
  EXPECT_EQ(SendMessageW(Item(Edit2), CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(TextOf(Item(Edit1)), L"1F");
  EXPECT_EQ(TextOf(Item(Edit2)), L"X");
  window_.SetEdit2Text(u"kept");
  window_.SetEdit2History({u"a", u"b"});
  EXPECT_EQ(TextOf(Item(Edit2)), L"kept") << "new entries leave the text";
  EXPECT_EQ(GetFocus(), Field(Edit1));
  EXPECT_TRUE(AllSelected(Edit1)) << "the first text selected at the start";
  // The list when dropped lies below the box, on the screen.
  SendMessageW(Item(Edit1), CB_SHOWDROPDOWN, TRUE, 0);
  RECT box{}, dropped{};
  GetWindowRect(Item(Edit1), &box);
  SendMessageW(Item(Edit1), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(box.bottom - box.top, layout::ControlOf(Edit1).height);
  EXPECT_GE(dropped.bottom - box.bottom, 3 * static_cast<int>(SendMessageW(Item(Edit1), CB_GETITEMHEIGHT, 0, 0)));
  SendMessageW(Item(Edit1), CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(HistoryTest, DownAndUpGoToTheLogic) {
  const int before = changes;
  Press(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(TextOf(Item(Edit1)), L"older");
  EXPECT_TRUE(AllSelected(Edit1));
  EXPECT_GT(changes, before) << "the count follows";
  Press(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(TextOf(Item(Edit1)), L"newer");
  Focus(Edit2);
  Press(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(TextOf(Item(Edit2)), L"older");
  EXPECT_EQ(steps, (std::vector<std::string>{"Edit1 Down", "Edit1 Up", "Edit2 Down"}));
  EXPECT_FALSE(Dropped(Edit1));
  EXPECT_FALSE(Dropped(Edit2));
  EXPECT_TRUE(recorder_.events == std::vector<std::string>{"show"});
}

TEST_F(HistoryTest, AltDownOpensTheListWhereAChoiceCountsAsTyped) {
  Press(WM_SYSKEYDOWN, VK_DOWN);
  EXPECT_TRUE(Dropped(Edit1));
  EXPECT_EQ(TextOf(Item(Edit1)), L"1F");
  const int before = changes;
  Press(WM_KEYDOWN, VK_DOWN);
  EXPECT_TRUE(steps.empty()) << "in the open list Down chooses";
  EXPECT_NE(TextOf(Item(Edit1)), L"1F");
  EXPECT_GT(changes, before);
  Press(WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(Dropped(Edit1));
  EXPECT_TRUE(recorder_.events == std::vector<std::string>{"show"}) << "Enter closed the list only";
  Press(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(recorder_.events == (std::vector<std::string>{"show", "ok"}));
}

// The window menu that letting go of Alt alone opens is counted, and kept
// closed: its loop would wait for keys of its own.
int windowMenus = 0;

LRESULT CALLBACK CountWindowMenus(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_KEYMENU) {
    ++windowMenus;
    return 0;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

TEST_F(HistoryTest, AltWithAnArrowOpensOrClosesTheListAndNotTheWindowMenu) {
  windowMenus = 0;
  ASSERT_TRUE(SetWindowSubclass(Form(), CountWindowMenus, 0, 0));
  PressWithAlt(VK_DOWN);
  EXPECT_TRUE(Dropped(Edit1));
  PressWithAlt(VK_UP);
  EXPECT_FALSE(Dropped(Edit1));
  PressWithAlt(VK_DOWN);
  EXPECT_EQ(windowMenus, 0) << "letting go of Alt opened the window menu";
  Press(WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(Dropped(Edit1));
  EXPECT_TRUE(recorder_.events == std::vector<std::string>{"show"}) << "Enter closed the list only";
  Press(WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(recorder_.events == (std::vector<std::string>{"show", "ok"}));
  // Alt alone still opens it.
  Press(WM_SYSKEYDOWN, VK_MENU);
  Press(WM_SYSKEYUP, VK_MENU);
  EXPECT_EQ(windowMenus, 1);
  RemoveWindowSubclass(Form(), CountWindowMenus, 0);
}

TEST_F(HistoryTest, AltWIsTheSwapButton) {
  const int before = changes;
  Press(WM_SYSCHAR, L'w');
  EXPECT_EQ(swaps, 1);
  EXPECT_GT(changes, before) << "the count follows";
  EXPECT_EQ(TextOf(Item(Button4)), Wide(layout::ControlOf(Button4).caption));
}

}  // namespace
}  // namespace q418::win

// The dialog as designed, in one place for both front ends: its title, size,
// colour and font, the edit boxes' limit, and every control with its parent,
// kind, place and caption. Pixels at 96 DPI; a control's place is relative
// to its parent's client area. A front end maps each kind onto its toolkit
// and takes everything else from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "TextLimit.h"

namespace q418::layout {

// The form and its controls, by the names of the design.
enum class ControlName : std::uint8_t {
  Form1,
  Panel1,
  Label1,
  Edit1,
  Label2,
  Edit2,
  Button4,
  CheckBox1,
  CheckBox2,
  CheckBox3,
  LabelM,
  Panel2,
  Button1,
  Button2,
  Button3,
};

enum class Kind : std::uint8_t {
  Panel,          // a raised panel in the form's colour that holds controls
  Label,          // text, left-aligned
  CentredLabel,   // text, centred; a text too long for it ends in an ellipsis (…), whole in its tooltip
  Edit,           // one line of text, at most kEditLimit code units typed or pasted
  // An Edit that is also a drop-down of the texts used before in it
  // (FormView::SetEdit1History); the height is that of its edit field.
  HistoryEdit,
  CheckBox,
  DefaultButton,  // the button that Enter presses
  Button,
};

struct Control {
  ControlName name;
  const char* objectName;  // the name as text, for the toolkits and for tests
  ControlName parent;      // Form1 or a panel
  Kind kind;
  int left, top, width, height;
  const char16_t* caption;  // "&" marks the access key
};

inline constexpr char16_t kTitle[] = u"q418 - 文字置換";
inline constexpr char kFormObjectName[] = "Form1";
inline constexpr int kClientWidth = 311;
inline constexpr int kClientHeight = 231;

struct Rgb {
  std::uint8_t red, green, blue;
};
// Money green: the form, the panels and the texts on them.
inline constexpr Rgb kColour{192, 220, 192};

inline constexpr char16_t kFontFamily[] = u"Tahoma";
inline constexpr int kFontPixels = 13;  // the characters' height, without internal leading

// Code units the user may type or paste into an edit box. A longer text that
// the program sets (from the settings file) is kept whole.
inline constexpr int kEditLimit = static_cast<int>(kMaxTextUnits);

using enum ControlName;
using enum Kind;

// In creation order, which is also the tab order of the controls that take
// the focus (edits, check boxes, buttons); in the order of ControlName.
inline constexpr Control kControls[] = {
    {Panel1, "Panel1", Form1, Panel, 0, 0, 311, 190, u""},
    {Label1, "Label1", Panel1, Label, 8, 8, 87, 16, u"置換前の文字"},
    {Edit1, "Edit1", Panel1, HistoryEdit, 24, 24, 281, 21, u""},
    {Label2, "Label2", Panel1, Label, 8, 56, 87, 16, u"置換後の文字"},
    {Edit2, "Edit2", Panel1, HistoryEdit, 24, 72, 281, 21, u""},
    // Swaps the two texts; beside Label2, right-aligned with the boxes. In
    // the tab order after Edit2, so that Tab goes from one box to the other.
    {Button4, "Button4", Panel1, Button, 241, 49, 64, 22, u"入替 (&W)"},
    {CheckBox1, "CheckBox1", Panel1, CheckBox, 8, 104, 145, 17, u"文字の一部が合致"},
    {CheckBox2, "CheckBox2", Panel1, CheckBox, 8, 128, 201, 17, u"大文字・小文字を区別しない"},
    {CheckBox3, "CheckBox3", Panel1, CheckBox, 8, 152, 201, 17, u"全角・半角を区別しない"},
    {LabelM, "LabelM", Panel1, CentredLabel, 1, 173, 309, 16, u"LabelM"},
    {Panel2, "Panel2", Form1, Panel, 0, 190, 311, 41, u""},
    {Button1, "Button1", Panel2, DefaultButton, 4, 4, 85, 35, u"ＯＫ (&Y)"},
    {Button2, "Button2", Panel2, Button, 100, 4, 130, 35, u"キャンセル (&N)"},
    {Button3, "Button3", Panel2, Button, 234, 4, 73, 35, u"一覧 (&L)"},
};

inline constexpr std::size_t kControlCount = std::size(kControls);

// Where a control stands in kControls.
constexpr std::size_t IndexOf(ControlName name) { return static_cast<std::size_t>(name) - 1; }

constexpr const Control& ControlOf(ControlName name) { return kControls[IndexOf(name)]; }

constexpr bool TakesFocus(Kind kind) { return kind != Panel && kind != Label && kind != CentredLabel; }

constexpr bool InNameOrder() {
  for (std::size_t i = 0; i < kControlCount; ++i)
    if (IndexOf(kControls[i].name) != i) return false;
  return true;
}
static_assert(InNameOrder(), "kControls lists the controls in the order of ControlName");

// The list before OK, which Button3 opens and closes. It is not among
// kControls: the closed dialog is the one above. Opening it grows the
// window downward by kListHeight: the list stands below Panel1 (and so
// below the message line), Panel2 moves down with the bottom edge. Both
// panels span the client width; the controls in them keep their places.
// While open, the window may be resized, no smaller than the minimum
// below; the list takes the extra width and height. In the tab order the
// list comes after kListTabAfter.
inline constexpr char kListObjectName[] = "ListView1";
inline constexpr int kListHeight = 200;
inline constexpr ControlName kListTabAfter = CheckBox3;
inline constexpr int kOpenClientWidth = kClientWidth;
inline constexpr int kOpenClientHeight = kClientHeight + kListHeight;
inline constexpr int kMinOpenClientWidth = kClientWidth;
inline constexpr int kMinOpenClientHeight = kClientHeight + 60;

struct Rect {
  int left, top, width, height;
  bool operator==(const Rect&) const = default;
};

// The list's place in a client area of the given size, while open.
constexpr Rect ListRect(int clientWidth, int clientHeight) {
  const int top = ControlOf(Panel1).height;
  return {0, top, clientWidth, clientHeight - top - ControlOf(Panel2).height};
}
// The message line's place in Panel1 for a client area of the given width:
// as designed when closed, as wide as the panel when open, so that a wider
// window shows a longer message whole.
constexpr Rect LabelMRect(int clientWidth) {
  const Control& m = ControlOf(LabelM);
  return {m.left, m.top, clientWidth - (ControlOf(Panel1).width - m.width), m.height};
}
static_assert(LabelMRect(kClientWidth) == Rect{1, 173, 309, 16});
// Panel2's place in a client area of the given size (closed or open).
constexpr Rect Panel2Rect(int clientWidth, int clientHeight) {
  const int height = ControlOf(Panel2).height;
  return {0, clientHeight - height, clientWidth, height};
}
static_assert(ListRect(kOpenClientWidth, kOpenClientHeight) == Rect{0, 190, 311, kListHeight});
static_assert(Panel2Rect(kClientWidth, kClientHeight) == Rect{0, 190, 311, 41});

// The list's columns, left to right: the tick, the text as it is, the text
// as OK would leave it, the note. Their widths leave room for the list's
// frame and its vertical scroll bar within kOpenClientWidth; the note's
// holds the longest single note (「大文字・小文字」) with the cell's margins.
struct ListColumn {
  const char16_t* caption;
  int width;
};
inline constexpr ListColumn kListColumns[] = {
    {u"", 20},
    {u"置換前", 84},
    {u"置換後", 84},
    {u"注意", 98},
};

}  // namespace q418::layout

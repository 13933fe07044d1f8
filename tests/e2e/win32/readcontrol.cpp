// Prints the text of one control of the running dialog, in UTF-8, as the
// user sees it: finds the visible window with the dialog's title and asks
// the control by its identifier. Usage: q418-readcontrol NAME (as in
// FormLayout.h, e.g. LabelM). Exit status 1 when there is no such window or
// control. For the list (ListView1) it prints its state instead: "hidden",
// or the number of rows, the focused row (-1: none) and a 1 or 0 per row
// for its tick, e.g. "3 1 101".
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Form1Window.h"

namespace {

const q418::layout::Control* ControlNamed(const char* name) {
  for (const q418::layout::Control& c : q418::layout::kControls)
    if (std::strcmp(c.objectName, name) == 0) return &c;
  return nullptr;
}

HWND ControlWindow(HWND form, q418::layout::ControlName name) {
  const q418::layout::ControlName parent = q418::layout::ControlOf(name).parent;
  HWND holder = parent == q418::layout::Form1 ? form : ControlWindow(form, parent);
  return holder == nullptr ? nullptr : GetDlgItem(holder, q418::win::IdOf(name));
}

// The window belongs to another process: WM_GETTEXT is carried over to it.
std::wstring TextOf(HWND hwnd) {
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                           &copied))
    return {};
  return std::wstring(text, copied);
}

// The view answers these from its own process: none of them passes a
// pointer.
std::string ListState(HWND list) {
  if (!IsWindowVisible(list)) return "hidden";
  const int rows = ListView_GetItemCount(list);
  std::string state = std::to_string(rows) + " " + std::to_string(ListView_GetNextItem(list, -1, LVNI_FOCUSED)) + " ";
  for (int i = 0; i < rows; ++i) state += (ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK) >> 12) == 2 ? '1' : '0';
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  HWND form = FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(q418::layout::kTitle));
  if (argc == 2 && std::strcmp(argv[1], q418::layout::kListObjectName) == 0) {
    HWND list = form == nullptr ? nullptr : GetDlgItem(form, q418::win::kListId);
    if (list == nullptr) return 1;
    std::fputs(ListState(list).c_str(), stdout);
    return 0;
  }
  const q418::layout::Control* control = argc == 2 ? ControlNamed(argv[1]) : nullptr;
  if (control == nullptr) {
    std::fputs("usage: q418-readcontrol NAME\n", stderr);
    return 2;
  }
  HWND hwnd = form == nullptr ? nullptr : ControlWindow(form, control->name);
  if (hwnd == nullptr) return 1;
  const std::wstring text = TextOf(hwnd);
  std::string utf8(text.size() * 4, '\0');
  utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                           utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}

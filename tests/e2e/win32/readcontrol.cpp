// Prints the text of one control of the running dialog, in UTF-8, as the
// user sees it: finds the visible window with the dialog's title and asks
// the control by its identifier. Usage: q418-readcontrol NAME (as in
// FormLayout.h, e.g. LabelM). Exit status 1 when there is no such window or
// control.
#include <windows.h>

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

}  // namespace

int main(int argc, char** argv) {
  const q418::layout::Control* control = argc == 2 ? ControlNamed(argv[1]) : nullptr;
  if (control == nullptr) {
    std::fputs("usage: q418-readcontrol NAME\n", stderr);
    return 2;
  }
  HWND form = FindWindowW(nullptr, reinterpret_cast<const wchar_t*>(q418::layout::kTitle));
  HWND hwnd = form == nullptr ? nullptr : ControlWindow(form, control->name);
  if (hwnd == nullptr) return 1;
  const std::wstring text = TextOf(hwnd);
  std::string utf8(text.size() * 4, '\0');
  utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                           utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}

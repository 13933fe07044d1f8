// Types the text of a UTF-8 file into the foreground window through
// SendInput with Unicode key events: exact for any character, where X11 key
// remapping loses characters. Usage: q418-sendtext FILE
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 2 || GetForegroundWindow() == nullptr) return 2;
  std::ifstream in(__wargv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return 2;
  std::wstring text(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                           text.data(), static_cast<int>(text.size()))));
  for (wchar_t unit : text) {
    INPUT keys[2]{};
    for (INPUT& k : keys) {
      k.type = INPUT_KEYBOARD;
      k.ki.wScan = static_cast<WORD>(unit);
      k.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    if (SendInput(2, keys, sizeof(INPUT)) != 2) return 1;
    Sleep(5);
  }
  return 0;
}

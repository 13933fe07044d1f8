// Types the text of a UTF-8 file into the foreground window through
// SendInput with Unicode key events: exact for any character, where X11 key
// remapping loses characters. With --clipboard it puts the text on the
// clipboard instead. Usage: q418-sendtext [--clipboard] FILE
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadText(const wchar_t* path, std::wstring& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) return false;
  text.assign(bytes.size(), L'\0');
  text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                           text.data(), static_cast<int>(text.size()))));
  return true;
}

bool Type(const std::wstring& text) {
  if (GetForegroundWindow() == nullptr) return false;
  for (wchar_t unit : text) {
    INPUT keys[2]{};
    for (INPUT& k : keys) {
      k.type = INPUT_KEYBOARD;
      k.ki.wScan = static_cast<WORD>(unit);
      k.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    keys[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    if (SendInput(2, keys, sizeof(INPUT)) != 2) return false;
    Sleep(5);
  }
  return true;
}

bool PutOnClipboard(const std::wstring& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr) return false;
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  return ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const bool clipboard = __argc == 3 && std::wcscmp(__wargv[1], L"--clipboard") == 0;
  if (__argc != 2 && !clipboard) return 2;
  std::wstring text;
  if (!ReadText(__wargv[__argc - 1], text)) return 2;
  return (clipboard ? PutOnClipboard(text) : Type(text)) ? 0 : 1;
}

// Holds a file open the way an editor or a virus scanner may: for reading,
// sharing only reading, so that nobody can write, delete or rename over it
// meanwhile. Prints "held" once the file is open and "released" when it lets
// go, after the given seconds or, without them, when killed.
// Usage: q418-holdfile FILE [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv);  // the entry -municode links to

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: q418-holdfile FILE [SECONDS]\n", stderr);
    return 2;
  }
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "q418-holdfile: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  const double seconds = argc > 2 ? std::wcstod(argv[2], nullptr) : -1;
  Sleep(seconds < 0 ? INFINITE : static_cast<DWORD>(seconds * 1000));
  CloseHandle(file);
  std::puts("released");
  std::fflush(stdout);
  return 0;
}

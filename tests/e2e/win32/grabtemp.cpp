// Acts as a virus scanner does on the temporary files of a write: watches a
// folder and opens every "*.q418tmp" file the moment it appears, without
// sharing it, and keeps it open for a while. Prints "watching" once it
// looks; ends two seconds after the last such file went, or after SECONDS,
// and prints how often it found one and how often it got one open.
// Usage: q418-grabtemp FOLDER SECONDS
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv);  // the entry -municode links to

namespace {

constexpr ULONGLONG kHoldMs = 3000;
constexpr ULONGLONG kQuietMs = 2000;

// Tries to open each temporary file in folder; counts those seen and those
// opened, and holds the ones it got in held.
void LookOnce(const std::wstring& folder, unsigned& seen, unsigned& grabbed, HANDLE& held, ULONGLONG& heldSince) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((folder + L"\\*.q418tmp").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    ++seen;
    if (held != INVALID_HANDLE_VALUE) continue;
    HANDLE h = CreateFileW((folder + L"\\" + found.cFileName).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    ++grabbed;
    held = h;
    heldSince = GetTickCount64();
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: q418-grabtemp FOLDER SECONDS\n", stderr);
    return 2;
  }
  const std::wstring folder = argv[1];
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::wcstod(argv[2], nullptr) * 1000);
  std::puts("watching");
  std::fflush(stdout);
  unsigned seen = 0, grabbed = 0;
  HANDLE held = INVALID_HANDLE_VALUE;
  ULONGLONG heldSince = 0, lastSeen = 0;
  while (GetTickCount64() < end) {
    const unsigned before = seen;
    LookOnce(folder, seen, grabbed, held, heldSince);
    if (seen != before) lastSeen = GetTickCount64();
    if (seen > 0 && held == INVALID_HANDLE_VALUE && GetTickCount64() - lastSeen > kQuietMs) break;
    if (held != INVALID_HANDLE_VALUE && GetTickCount64() - heldSince > kHoldMs) {
      CloseHandle(held);
      held = INVALID_HANDLE_VALUE;
    }
    Sleep(0);
  }
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  std::printf("seen %u grabbed %u\n", seen, grabbed);
  std::fflush(stdout);
  return 0;
}

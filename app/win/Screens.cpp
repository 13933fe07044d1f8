#include "Screens.h"

#include <windows.h>

namespace q418::win {

namespace {

PixelRect FromRect(const RECT& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddScreen(HMONITOR monitor, HDC, LPRECT, LPARAM screens) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<Screen>*>(screens)->push_back({FromRect(info.rcMonitor), FromRect(info.rcWork)});
  }
  return TRUE;
}

}  // namespace

std::vector<Screen> SystemScreens() {
  std::vector<Screen> screens;
  EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

PixelPoint VisiblePosition(PixelPoint saved, int width, int height, int titleBarHeight) {
  return PlaceOnScreens(saved, width, height, titleBarHeight, SystemScreens());
}

}  // namespace q418::win

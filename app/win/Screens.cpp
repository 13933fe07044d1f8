/*
 * Gathers work areas by passing the address of a local vector through EnumDisplayMonitors to its
 * callback, which has finished with it before the call returns.
 */
#include "Screens.h"

#include <windows.h>

namespace q418::win {

namespace {

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor whose data cannot be read is left out, and the enumeration goes on.
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcWork;
    reinterpret_cast<std::vector<PixelRect>*>(areas)->push_back(PixelRect{r.left, r.top, r.right, r.bottom});
  }
  return TRUE;
}

}  // namespace

std::vector<PixelRect> SystemWorkAreas() {
  std::vector<PixelRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

PixelPoint VisiblePosition(PixelPoint saved, int width, int height) {
  return PlaceOnScreens(saved, width, height, SystemWorkAreas());
}

}  // namespace q418::win

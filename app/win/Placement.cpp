/*
 * Tests the title bar alone against the monitors and, when it meets none, shifts the whole window
 * into the nearest work area, treating left-right and top-bottom as two independent spans.
 */
#include "Placement.h"

#include <windows.h>

namespace q418::win {

namespace {

// A span at least as long as the area starts at areaLow, even if it also passes areaHigh. In an
// area from 0 to 1000, a span from 900 to 1200 moves to 700.
int MoveSpanInto(int low, int high, int areaLow, int areaHigh) {
  if (high - low >= areaHigh - areaLow || low < areaLow) return areaLow;
  if (high > areaHigh) return areaHigh - (high - low);
  return low;
}

RECT ToRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

PixelRect FromRect(const RECT& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

PixelPoint MoveIntoWorkArea(const PixelRect& window, const PixelRect& workArea) {
  return PixelPoint{MoveSpanInto(window.left, window.right, workArea.left, workArea.right),
                    MoveSpanInto(window.top, window.bottom, workArea.top, workArea.bottom)};
}

PixelPoint VisiblePosition(PixelPoint saved, int width, int height, int titleBarHeight) {
  const PixelRect window{saved.x, saved.y, saved.x + width, saved.y + height};
  // Screens never overlap, so a title bar that meets a screen shows there.
  const RECT titleBar = ToRect(PixelRect{window.left, window.top, window.right,
                                         window.top + titleBarHeight});
  if (MonitorFromRect(&titleBar, MONITOR_DEFAULTTONULL) != nullptr) return saved;

  const RECT outer = ToRect(window);
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the structure's size is filled in first.
  info.cbSize = sizeof info;
  HMONITOR nearest = MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST);
  if (nearest == nullptr || !GetMonitorInfoW(nearest, &info)) return saved;
  return MoveIntoWorkArea(window, FromRect(info.rcWork));
}

}  // namespace q418::win

// The placement on the system's screens: wherever the position was saved,
// the whole window ends up in the work area of one of them.
#include <gtest/gtest.h>

#include <climits>

#include <windows.h>

#include "Screens.h"

namespace q418::win {
namespace {

constexpr int kWidth = 317;
constexpr int kHeight = 232;

bool WithinAWorkArea(const RECT& r) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) return false;
  const RECT& w = info.rcWork;
  return r.left >= w.left && r.top >= w.top && r.right <= w.right && r.bottom <= w.bottom;
}

TEST(VisiblePosition, WhollyOnAWorkAreaFromAnywhere) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const PixelPoint saved[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX},
                              {INT_MAX, 50},      {50, INT_MIN},      {work.right - 1, 10},
                              {10, work.bottom - 1}, {work.left - kWidth + 1, 10}, {work.right - 10, work.bottom - 10}};
  for (const PixelPoint s : saved) {
    const PixelPoint p = VisiblePosition(s, kWidth, kHeight);
    EXPECT_TRUE(WithinAWorkArea(RECT{p.x, p.y, p.x + kWidth, p.y + kHeight})) << s.x << "," << s.y;
  }
}

}  // namespace
}  // namespace q418::win

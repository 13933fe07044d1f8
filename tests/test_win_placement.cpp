// The placement on the system's screens: wherever the position was saved,
// the title bar ends up on one of them.
#include <gtest/gtest.h>

#include <climits>

#include <windows.h>

#include "Screens.h"

namespace q418::win {
namespace {

constexpr int kWidth = 317;
constexpr int kHeight = 232;
constexpr int kTitleBar = 30;

TEST(VisiblePosition, AtTheLimitsOfIntOnTheSystemsScreens) {
  const PixelPoint limits[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX},
                               {INT_MAX, 50}, {50, INT_MIN}};
  for (const PixelPoint saved : limits) {
    const PixelPoint p = VisiblePosition(saved, kWidth, kHeight, kTitleBar);
    const RECT titleBar{p.x, p.y, p.x + kWidth, p.y + kTitleBar};
    EXPECT_NE(MonitorFromRect(&titleBar, MONITOR_DEFAULTTONULL), nullptr) << saved.x << "," << saved.y;
  }
}

}  // namespace
}  // namespace q418::win

// Moving a window whose title bar would be on no screen onto a work area,
// for saved positions anywhere in the range of int.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include <windows.h>

#include "Placement.h"

namespace q418::win {
namespace {

struct MoveCase {
  const char* what;
  PixelRect window;
  PixelPoint expected;
};

TEST(MoveIntoWorkArea, SmallestMoveOntoTheArea) {
  const PixelRect area{0, 0, 1280, 770};  // a taskbar below
  const MoveCase cases[] = {
      {"inside stays", {50, 50, 367, 282}, {50, 50}},
      {"touching every edge stays", {0, 0, 1280, 770}, {0, 0}},
      {"far right and below: onto the corner", {5000, 5000, 5317, 5232}, {1280 - 317, 770 - 232}},
      {"far left and above", {-5000, -900, -4683, -668}, {0, 0}},
      {"only one axis moves", {-400, 300, -83, 532}, {0, 300}},
      {"one pixel over the bottom", {10, 539, 327, 771}, {10, 538}},
      {"larger than the area: left and top edges on the area", {-10, -10, 1400, 900}, {0, 0}},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(MoveIntoWorkArea(c.window, area), c.expected) << c.what;
}

TEST(MoveIntoWorkArea, AreaOfASecondScreen) {
  const PixelRect area{-1920, 40, 0, 1080};  // left of the primary, taskbar on top
  EXPECT_EQ(MoveIntoWorkArea({-3000, 0, -2683, 232}, area), (PixelPoint{-1920, 40}));
  EXPECT_EQ(MoveIntoWorkArea({-100, 2000, 217, 2232}, area), (PixelPoint{-317, 1080 - 232}));
}

TEST(MoveIntoWorkArea, WindowEdgesBeyondInt) {
  const PixelRect area{0, 0, 1280, 770};
  EXPECT_EQ(MoveIntoWorkArea({INT_MAX, INT_MAX, std::int64_t{INT_MAX} + 317, std::int64_t{INT_MAX} + 232}, area),
            (PixelPoint{1280 - 317, 770 - 232}));
  EXPECT_EQ(MoveIntoWorkArea({INT_MIN, INT_MIN, std::int64_t{INT_MIN} + 317, std::int64_t{INT_MIN} + 232}, area),
            (PixelPoint{0, 0}));
}

// A 317 x 232 window with a 30-pixel title bar (frame included).
constexpr int kWidth = 317;
constexpr int kHeight = 232;
constexpr int kTitleBar = 30;

struct PlaceCase {
  const char* what;
  PixelPoint saved;
  PixelPoint expected;
};

TEST(PlaceOnScreens, OneScreenAtTheLimitsOfInt) {
  const std::vector<Screen> screens{{{0, 0, 1280, 800}, {0, 0, 1280, 770}}};
  constexpr int right = 1280 - kWidth;
  constexpr int bottom = 770 - kHeight;
  const PlaceCase cases[] = {
      {"title bar on the screen: as saved", {50, 50}, {50, 50}},
      {"title bar's last row on the screen", {50, -kTitleBar + 1}, {50, -kTitleBar + 1}},
      {"only the client area on the screen", {50, -kTitleBar}, {50, 0}},
      {"largest left", {INT_MAX, 50}, {right, 50}},
      {"smallest left", {INT_MIN, 50}, {0, 50}},
      {"largest top", {50, INT_MAX}, {50, bottom}},
      {"smallest top", {50, INT_MIN}, {50, 0}},
      {"largest both", {INT_MAX, INT_MAX}, {right, bottom}},
      {"smallest both", {INT_MIN, INT_MIN}, {0, 0}},
      {"largest left, smallest top", {INT_MAX, INT_MIN}, {right, 0}},
      {"smallest left, largest top", {INT_MIN, INT_MAX}, {0, bottom}},
      {"just inside the limit on the left", {INT_MAX - kWidth, 50}, {right, 50}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.saved, kWidth, kHeight, kTitleBar, screens), c.expected) << c.what;
  }
}

TEST(PlaceOnScreens, TheNearestOfTwoScreens) {
  // A second screen left of the primary, lower, with its taskbar on top.
  const std::vector<Screen> screens{{{0, 0, 1280, 800}, {0, 0, 1280, 770}},
                                    {{-1920, 200, 0, 1280}, {-1920, 240, 0, 1280}}};
  const PlaceCase cases[] = {
      {"on the second screen: as saved", {-1000, 500}, {-1000, 500}},
      {"far left: onto the second", {INT_MIN, 500}, {-1920, 500}},
      {"far right: onto the primary", {INT_MAX, 500}, {1280 - kWidth, 500}},
      // Far above or below, the screen that reaches highest or lowest is
      // the nearest, whichever the window was over.
      {"far above the second: onto the primary", {-1000, INT_MIN}, {0, 0}},
      {"far below the primary: onto the second", {400, INT_MAX}, {-kWidth, 1280 - kHeight}},
      {"far below the second", {-1000, INT_MAX}, {-1000, 1280 - kHeight}},
  };
  for (const PlaceCase& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.saved, kWidth, kHeight, kTitleBar, screens), c.expected) << c.what;
  }
}

TEST(PlaceOnScreens, WithoutScreensAsSaved) {
  EXPECT_EQ(PlaceOnScreens({INT_MAX, INT_MIN}, kWidth, kHeight, kTitleBar, {}), (PixelPoint{INT_MAX, INT_MIN}));
}

// The system's screens: wherever the position was saved, the title bar
// ends up on one of them.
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

// Where the dialog opens: moving a window whose title bar would be on no
// screen onto a work area, for saved positions anywhere in the range of int.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Placement.h"

namespace q418 {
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

// A screen given as its left, top, width and height.
PixelRect Area(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  return {left, top, left + width, top + height};
}

// Screens of 1920 x 1080 with a panel of 40 pixels at the bottom, and a
// window of 311 x 207 in a frame of 3 pixels with a title bar of 27.
TEST(PlaceOnScreens, BesideAndBelowTwoScreens) {
  constexpr int kFrameWidth = 317;
  constexpr int kFrameHeight = 237;
  constexpr int kTitle = 27;
  const Screen left{Area(0, 0, 1920, 1080), Area(0, 0, 1920, 1040)};
  const Screen right{Area(1920, 0, 1280, 1024), Area(1920, 30, 1280, 994)};
  const std::vector<Screen> one{left};
  const std::vector<Screen> two{left, right};
  const std::vector<Screen> small{{Area(0, 0, 200, 150), Area(0, 0, 200, 150)}};
  // A screen whose last column is the largest int.
  const std::vector<Screen> lastColumns{{Area(INT_MAX - 1919, 0, 1920, 1080), Area(INT_MAX - 1919, 0, 1920, 1080)}};
  constexpr int rightmost = 1920 - kFrameWidth;
  constexpr int lowest = 1040 - kFrameHeight;
  struct Case {
    const char* what;
    PixelPoint saved;
    const std::vector<Screen>& screens;
    PixelPoint expected;
  };
  const Case cases[] = {
      {"inside", {50, 50}, one, {50, 50}},
      {"half off the left edge", {-300, 100}, one, {-300, 100}},
      {"title bar just on the bottom row", {100, 1079}, one, {100, 1079}},
      {"just below the screen", {100, 1080}, one, {100, lowest}},
      {"title bar above the top", {100, -40}, one, {100, 0}},
      {"far right, one screen", {5000, 500}, one, {rightmost, 500}},
      {"far left up", {-5000, -5000}, one, {0, 0}},
      {"on the second screen", {2000, 900}, two, {2000, 900}},
      {"below the second screen", {2500, 1500}, two, {2500, 1024 - kFrameHeight}},
      {"gap under the second screen, nearest is the first", {1700, 1100}, two, {rightmost, lowest}},
      {"screen smaller than the window", {500, 500}, small, {0, 0}},
      // The window's far edges lie beyond the limits of int, and the
      // distances to the screens exceed 32 bits.
      {"left at int max", {INT_MAX, 50}, one, {rightmost, 50}},
      {"left at int min", {INT_MIN, 50}, one, {0, 50}},
      {"top at int max", {50, INT_MAX}, one, {50, lowest}},
      {"top at int min", {50, INT_MIN}, one, {50, 0}},
      {"both at int max", {INT_MAX, INT_MAX}, one, {rightmost, lowest}},
      {"both at int min", {INT_MIN, INT_MIN}, one, {0, 0}},
      {"int max, int min", {INT_MAX, INT_MIN}, one, {rightmost, 0}},
      {"int min, int max", {INT_MIN, INT_MAX}, one, {0, lowest}},
      {"int max, two screens: the right one", {INT_MAX, 500}, two, {1920 + 1280 - kFrameWidth, 500}},
      {"int min, two screens: the left one", {INT_MIN, INT_MAX}, two, {0, lowest}},
      {"title bar on a screen's last column at int max", {INT_MAX, 0}, lastColumns, {INT_MAX, 0}},
      {"just past that screen, back onto it", {INT_MAX, 1080}, lastColumns, {INT_MAX - 316, 1080 - kFrameHeight}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.saved, kFrameWidth, kFrameHeight, kTitle, c.screens), c.expected) << c.what;
  }
  EXPECT_EQ(PlaceOnScreens({-9000, 9000}, kFrameWidth, kFrameHeight, kTitle, {}), (PixelPoint{-9000, 9000}));
}

}  // namespace
}  // namespace q418

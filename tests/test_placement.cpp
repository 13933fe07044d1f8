// Where the dialog opens: a window that the work areas would not show whole
// moves wholly onto the nearest, for saved positions anywhere in the range
// of int.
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

// A 317 x 232 window (frame and title bar included).
constexpr int kWidth = 317;
constexpr int kHeight = 232;

struct PlaceCase {
  const char* what;
  PixelPoint saved;
  PixelPoint expected;
};

// One screen of 1280 x 800 whose work area is all of it: a window that
// would show only a sliver, or any part outside, comes wholly onto it.
TEST(PlaceOnScreens, OneScreenWhollyOrMovedOn) {
  const std::vector<PixelRect> areas{{0, 0, 1280, 800}};
  constexpr int right = 1280 - kWidth;
  constexpr int bottom = 800 - kHeight;
  const PlaceCase cases[] = {
      {"inside: as saved", {50, 50}, {50, 50}},
      {"in the top-left corner", {0, 0}, {0, 0}},
      {"touching the right and bottom edges", {right, bottom}, {right, bottom}},
      {"one pixel over the right edge", {right + 1, 50}, {right, 50}},
      {"one pixel over the bottom edge", {50, bottom + 1}, {50, bottom}},
      {"one pixel over the top edge", {50, -1}, {50, 0}},
      {"a sliver of one column at the right", {1279, 10}, {right, 10}},
      {"a sliver of one row at the bottom", {10, 799}, {10, bottom}},
      {"a sliver of one column at the left", {-316, 10}, {0, 10}},
      {"a corner of 10 x 10 at the bottom right", {1270, 790}, {right, bottom}},
      {"half off the left edge", {-150, 300}, {0, 300}},
      {"wholly outside, right and below", {5000, 5000}, {right, bottom}},
      {"largest left", {INT_MAX, 50}, {right, 50}},
      {"smallest left", {INT_MIN, 50}, {0, 50}},
      {"largest top", {50, INT_MAX}, {50, bottom}},
      {"smallest top", {50, INT_MIN}, {50, 0}},
      {"largest both", {INT_MAX, INT_MAX}, {right, bottom}},
      {"smallest both", {INT_MIN, INT_MIN}, {0, 0}},
      {"largest left, smallest top", {INT_MAX, INT_MIN}, {right, 0}},
      {"smallest left, largest top", {INT_MIN, INT_MAX}, {0, bottom}},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(PlaceOnScreens(c.saved, kWidth, kHeight, areas), c.expected) << c.what;
}

// The work area leaves out a taskbar: a window over the taskbar moves up.
TEST(PlaceOnScreens, WorkAreaNotMonitor) {
  const std::vector<PixelRect> areas{{0, 0, 1280, 770}};
  EXPECT_EQ(PlaceOnScreens({100, 800 - kHeight}, kWidth, kHeight, areas), (PixelPoint{100, 770 - kHeight}));
  EXPECT_EQ(PlaceOnScreens({100, 770 - kHeight}, kWidth, kHeight, areas), (PixelPoint{100, 770 - kHeight}));
}

// Screens of 1920 x 1080 with a panel of 40 pixels at the bottom, and of
// 1280 x 1024 to its right with a panel of 30 on top.
TEST(PlaceOnScreens, TwoScreens) {
  const std::vector<PixelRect> areas{{0, 0, 1920, 1040}, {1920, 30, 3200, 1024}};
  const PlaceCase cases[] = {
      {"over the second screen's bottom", {2000, 900}, {2000, 1024 - kHeight}},
      {"wholly on the second screen: as saved", {2000, 500}, {2000, 500}},
      {"straddling, both show their part: as saved", {1800, 100}, {1800, 100}},
      {"straddling into the second's panel: onto the second, which shows more", {1800, 10}, {1920, 30}},
      {"straddling, mostly on the first, under the second's bottom", {1700, 900}, {1920 - kWidth, 1040 - kHeight}},
      {"straddling below both: onto the second, which shows more", {1800, 900}, {1920, 1024 - kHeight}},
      {"a sliver on the second's right edge", {3199, 300}, {3200 - kWidth, 300}},
      {"below the second screen", {2500, 1500}, {2500, 1024 - kHeight}},
      {"in the gap under the second, nearer to the first", {1700, 1100}, {1920 - kWidth, 1040 - kHeight}},
      {"far left: onto the first", {INT_MIN, 500}, {0, 500}},
      {"far right: onto the second", {INT_MAX, 500}, {3200 - kWidth, 500}},
      // Far above, the screen that reaches highest is the nearest, whichever
      // the window was over.
      {"far above the second: onto the first", {2500, INT_MIN}, {1920 - kWidth, 0}},
  };
  for (const PlaceCase& c : cases) EXPECT_EQ(PlaceOnScreens(c.saved, kWidth, kHeight, areas), c.expected) << c.what;
}

// Two screens side by side with no panels: a window across the seam is
// shown whole and stays; one partly above the seam moves wholly onto the
// screen that shows more of it.
TEST(PlaceOnScreens, AcrossTheSeamOfTwoScreens) {
  const std::vector<PixelRect> areas{{-1280, 0, 0, 800}, {0, 0, 1280, 800}};
  EXPECT_EQ(PlaceOnScreens({-100, 200}, kWidth, kHeight, areas), (PixelPoint{-100, 200}));
  EXPECT_EQ(PlaceOnScreens({-200, -5}, kWidth, kHeight, areas), (PixelPoint{-kWidth, 0}));
  EXPECT_EQ(PlaceOnScreens({-100, -5}, kWidth, kHeight, areas), (PixelPoint{0, 0}));
}

TEST(PlaceOnScreens, SmallerScreenAndNoScreens) {
  const std::vector<PixelRect> small{{0, 0, 200, 150}};
  EXPECT_EQ(PlaceOnScreens({500, 500}, kWidth, kHeight, small), (PixelPoint{0, 0}));
  EXPECT_EQ(PlaceOnScreens({0, 0}, kWidth, kHeight, small), (PixelPoint{0, 0}));
  EXPECT_EQ(PlaceOnScreens({INT_MAX, INT_MIN}, kWidth, kHeight, {}), (PixelPoint{INT_MAX, INT_MIN}));
}

// A screen whose last column is the largest int.
TEST(PlaceOnScreens, ScreenAtTheEndOfInt) {
  const std::vector<PixelRect> areas{{std::int64_t{INT_MAX} - 1919, 0, std::int64_t{INT_MAX} + 1, 1080}};
  EXPECT_EQ(PlaceOnScreens({INT_MAX - kWidth + 1, 0}, kWidth, kHeight, areas), (PixelPoint{INT_MAX - kWidth + 1, 0}));
  EXPECT_EQ(PlaceOnScreens({INT_MAX, 1080}, kWidth, kHeight, areas), (PixelPoint{INT_MAX - kWidth + 1, 1080 - kHeight}));
}

}  // namespace
}  // namespace q418

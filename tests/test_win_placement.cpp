// Moving a window whose title bar would be on no screen onto a work area.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace q418::win

// Where the dialog opens, for both front ends: at the saved position
// whenever any part of its title bar would be visible on some screen (a
// window the user parked half off the screen comes back where it was),
// otherwise moved onto the work area of the nearest screen (after a change
// of monitors the saved position may lie where nobody can see the window).
// A saved position may be any int, so the window's edges and its distances
// to the screens are computed in 64 bits.
#pragma once

#include <cstdint>
#include <span>

namespace q418 {

// Right and bottom exclusive.
struct PixelRect {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;

  std::int64_t Width() const { return right - left; }
  std::int64_t Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// One monitor: its whole rectangle and the part that windows may use
// (without taskbars, panels and docks).
struct Screen {
  PixelRect monitor;
  PixelRect work;
};

// The smallest move that brings the window (its outer rectangle) inside
// the work area; a window larger than the work area keeps its left or top
// edge on the work area's left or top edge.
PixelPoint MoveIntoWorkArea(const PixelRect& window, const PixelRect& workArea);

// The top-left corner at which a window of the given outer size, with a
// title bar titleBarHeight pixels high (frame included), opens when its
// top-left corner was saved at saved, on these screens (none: as saved).
PixelPoint PlaceOnScreens(PixelPoint saved, int width, int height, int titleBarHeight,
                          std::span<const Screen> screens);

}  // namespace q418

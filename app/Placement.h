// Where the dialog opens, for both front ends: at the saved position when
// the work areas of the screens (without taskbars, panels and docks) show
// all of the window, on one screen or straddling two that together show
// it; otherwise moved wholly into the work area of the nearest screen.
// After a change of monitors, or a position saved half off the screen, the
// window would otherwise open with only a sliver of it to be seen. A saved
// position may be any int, so the window's edges and its distances to the
// screens are computed in 64 bits.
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

// The smallest move that brings the window (its outer rectangle) inside
// the work area; a window larger than the work area keeps its left or top
// edge on the work area's left or top edge.
PixelPoint MoveIntoWorkArea(const PixelRect& window, const PixelRect& workArea);

// The top-left corner at which a window of the given outer size (frame and
// title bar included) opens when it was saved at saved, on screens with
// these work areas (none: as saved). Work areas do not overlap. The nearest
// screen is the one that shows most of the window, or, when none shows any
// of it, the one closest to it.
PixelPoint PlaceOnScreens(PixelPoint saved, int width, int height, std::span<const PixelRect> workAreas);

}  // namespace q418

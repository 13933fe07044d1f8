// Where the dialog opens: at the saved position whenever any part of its
// title bar would be visible on some screen, otherwise moved onto the work
// area of the nearest screen (after a change of monitors the saved position
// may lie where nobody can see the window).
#pragma once

namespace q418::win {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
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

// The top-left corner at which a window of the given outer size, with a
// title bar titleBarHeight pixels high (frame included), opens when its
// saved top-left corner is saved. Asks the system for the screens.
PixelPoint VisiblePosition(PixelPoint saved, int width, int height, int titleBarHeight);

}  // namespace q418::win

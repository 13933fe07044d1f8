#include "Placement.h"

#include <algorithm>

namespace q418 {

namespace {

// Where a span low..high starts once moved into areaLow..areaHigh; the
// result lies inside the area, so it fits an int.
int MoveSpanInto(std::int64_t low, std::int64_t high, std::int64_t areaLow, std::int64_t areaHigh) {
  std::int64_t start = low;
  if (high - low >= areaHigh - areaLow || low < areaLow) {
    start = areaLow;
  } else if (high > areaHigh) {
    start = areaHigh - (high - low);
  }
  return static_cast<int>(start);
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Gap between two spans, 0 when they meet.
std::int64_t Gap(std::int64_t lowA, std::int64_t highA, std::int64_t lowB, std::int64_t highB) {
  return std::max<std::int64_t>({0, lowB - highA, lowA - highB});
}

// Squared distance between two rectangles, in double: the gaps may be near
// 2^32, whose squares overflow 64 bits.
double Distance2(const PixelRect& a, const PixelRect& b) {
  const auto dx = static_cast<double>(Gap(a.left, a.right, b.left, b.right));
  const auto dy = static_cast<double>(Gap(a.top, a.bottom, b.top, b.bottom));
  return dx * dx + dy * dy;
}

}  // namespace

PixelPoint MoveIntoWorkArea(const PixelRect& window, const PixelRect& workArea) {
  return PixelPoint{MoveSpanInto(window.left, window.right, workArea.left, workArea.right),
                    MoveSpanInto(window.top, window.bottom, workArea.top, workArea.bottom)};
}

PixelPoint PlaceOnScreens(PixelPoint saved, int width, int height, int titleBarHeight,
                          std::span<const Screen> screens) {
  const PixelRect window{saved.x, saved.y, std::int64_t{saved.x} + width, std::int64_t{saved.y} + height};
  const PixelRect titleBar{window.left, window.top, window.right, window.top + titleBarHeight};
  // Screens never overlap, so a title bar that meets a screen shows there.
  const auto shows = [&titleBar](const Screen& s) { return Overlap(titleBar, s.monitor); };
  if (screens.empty() || std::any_of(screens.begin(), screens.end(), shows)) return saved;
  const auto nearest = std::min_element(screens.begin(), screens.end(), [&window](const Screen& a, const Screen& b) {
    return Distance2(window, a.monitor) < Distance2(window, b.monitor);
  });
  return MoveIntoWorkArea(window, nearest->work);
}

}  // namespace q418

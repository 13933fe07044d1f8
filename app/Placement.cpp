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

// Pixels of a that b covers.
std::int64_t SharedArea(const PixelRect& a, const PixelRect& b) {
  const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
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

PixelPoint PlaceOnScreens(PixelPoint saved, int width, int height, std::span<const PixelRect> workAreas) {
  const PixelRect window{saved.x, saved.y, std::int64_t{saved.x} + width, std::int64_t{saved.y} + height};
  if (workAreas.empty()) return saved;
  // The areas do not overlap, so the pixels they show add up; the window is
  // small, so its area fits 64 bits wherever it stands.
  std::int64_t shown = 0;
  for (const PixelRect& area : workAreas) shown += SharedArea(window, area);
  if (shown >= window.Width() * window.Height()) return saved;
  const auto nearer = [&window](const PixelRect& a, const PixelRect& b) {
    const std::int64_t shownA = SharedArea(window, a), shownB = SharedArea(window, b);
    if (shownA != shownB) return shownA > shownB;
    return Distance2(window, a) < Distance2(window, b);
  };
  return MoveIntoWorkArea(window, *std::min_element(workAreas.begin(), workAreas.end(), nearer));
}

}  // namespace q418

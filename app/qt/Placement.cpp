#include "Placement.h"

#include <algorithm>
#include <limits>

namespace q418 {

namespace {

// A rectangle with 64-bit edges, right and bottom exclusive. A saved position
// may be anything an int holds; adding the window's size to it, or taking
// the distance to a screen, must not overflow.
struct Box {
  long long left;
  long long top;
  long long right;
  long long bottom;
};

Box BoxAt(QPoint topLeft, long long width, long long height) {
  return {topLeft.x(), topLeft.y(), topLeft.x() + width, topLeft.y() + height};
}

Box BoxOf(const QRect& r) { return BoxAt(r.topLeft(), r.width(), r.height()); }

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The gap between [lo1, hi1) and [lo2, hi2); 0 when they touch or overlap.
long long Gap(long long lo1, long long hi1, long long lo2, long long hi2) {
  return std::max({0LL, lo2 - hi1, lo1 - hi2});
}

// Squared distance between two boxes. The gaps can reach 2^32, so their
// squares are summed in double; only their order matters.
double Distance2(const Box& a, const Box& b) {
  const double dx = static_cast<double>(Gap(a.left, a.right, b.left, b.right));
  const double dy = static_cast<double>(Gap(a.top, a.bottom, b.top, b.bottom));
  return dx * dx + dy * dy;
}

// Moves [pos, pos + length) into [lo, lo + span); when it is longer than
// the span its start goes to lo, so the title bar and the system menu show.
// The result lies on the screen, so it fits in an int.
int Clamp(long long pos, long long length, long long lo, long long span) {
  if (length >= span) return static_cast<int>(lo);
  return static_cast<int>(std::clamp(pos, lo, lo + span - length));
}

}  // namespace

QPoint PlaceWindow(QPoint saved, QSize frame, int titleHeight, const QList<ScreenArea>& screens) {
  const Box title = BoxAt(saved, frame.width(), std::max(1, titleHeight));
  for (const ScreenArea& s : screens) {
    if (Overlap(BoxOf(s.geometry), title)) return saved;
  }
  const Box window = BoxAt(saved, frame.width(), frame.height());
  const ScreenArea* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const ScreenArea& s : screens) {
    const double d = Distance2(window, BoxOf(s.geometry));
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return saved;
  const QRect& area = nearest->available.isValid() ? nearest->available : nearest->geometry;
  return {Clamp(saved.x(), frame.width(), area.left(), area.width()),
          Clamp(saved.y(), frame.height(), area.top(), area.height())};
}

}  // namespace q418

#include "Placement.h"

#include <algorithm>
#include <limits>

namespace q418 {

namespace {

// Squared distance between two rectangles; 0 when they touch or overlap.
long long Distance2(const QRect& a, const QRect& b) {
  const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
  const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
  return dx * dx + dy * dy;
}

// Moves [pos, pos + length) into [lo, lo + span); when it is longer than
// the span its start goes to lo, so the title bar and the system menu show.
int Clamp(int pos, int length, int lo, int span) {
  if (length >= span) return lo;
  return std::clamp(pos, lo, lo + span - length);
}

}  // namespace

QPoint PlaceWindow(QPoint saved, QSize frame, int titleHeight, const QList<ScreenArea>& screens) {
  const QRect title(saved, QSize(frame.width(), std::max(1, titleHeight)));
  for (const ScreenArea& s : screens) {
    if (s.geometry.intersects(title)) return saved;
  }
  const QRect window(saved, frame);
  const ScreenArea* nearest = nullptr;
  long long best = std::numeric_limits<long long>::max();
  for (const ScreenArea& s : screens) {
    const long long d = Distance2(window, s.geometry);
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

// Where the window opens: at the saved position whenever a part of its title
// bar would be visible on some screen, so a window the user parked half off
// the screen comes back where it was; otherwise on the nearest screen's
// available area, so a change of monitors cannot hide the window.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace q418 {

struct ScreenArea {
  QRect geometry;   // the whole screen
  QRect available;  // without panels and docks
};

// frame is the outer size of the window, titleHeight the height of its title
// bar (the top frame margin). With no screens the saved position is kept.
QPoint PlaceWindow(QPoint saved, QSize frame, int titleHeight, const QList<ScreenArea>& screens);

}  // namespace q418

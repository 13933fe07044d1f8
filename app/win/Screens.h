// The screens the system has now, for the placement rule of Placement.h.
#pragma once

#include <vector>

#include "Placement.h"

namespace q418::win {

// Every monitor with its work area, in virtual-screen coordinates.
std::vector<Screen> SystemScreens();

// PlaceOnScreens on the system's screens.
PixelPoint VisiblePosition(PixelPoint saved, int width, int height, int titleBarHeight);

}  // namespace q418::win

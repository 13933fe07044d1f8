// The screens the system has now, for the placement rule of Placement.h.
#pragma once

#include <vector>

#include "Placement.h"

namespace q418::win {

// The work area (MONITORINFO.rcWork) of every monitor, in virtual-screen
// coordinates.
std::vector<PixelRect> SystemWorkAreas();

// PlaceOnScreens on the system's work areas.
PixelPoint VisiblePosition(PixelPoint saved, int width, int height);

}  // namespace q418::win

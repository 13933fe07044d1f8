// The state of the Escape key for the long write after OK: holding Escape
// down discards the output. Asked of the X server's keymap when the
// application runs on X11; on any other platform the key reads as up.
#pragma once

namespace q418 {

// Escape held down right now, on this application's X11 display. The
// program installs it with platform::SetEscapeProvider.
bool X11EscapeKeyDown();

}  // namespace q418

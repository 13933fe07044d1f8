/*
 * Reads the X server's whole keymap and picks out Escape's bit; without an X11 display or a
 * keycode for Escape the answer is false.
 */
#include "EscapeKey.h"

#include <QGuiApplication>

#if Q418_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace q418 {

bool X11EscapeKeyDown() {
#if Q418_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (display == nullptr) return false;
  const KeyCode code = XKeysymToKeycode(display, XK_Escape);
  if (code == 0) return false;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  // Keycode 9, for example, is bit 1 of byte 1.
  return (static_cast<unsigned char>(keys[code / 8]) >> (code % 8)) & 1u;
#else
  return false;
#endif
}

}  // namespace q418

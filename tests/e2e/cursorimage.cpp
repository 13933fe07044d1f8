// Prints what the X server shows as the pointer right now, for the Wine
// end-to-end test: "WIDTHxHEIGHT OPAQUE DIGEST", OPAQUE the number of pixels
// that are not wholly transparent, DIGEST a hash of the pixels (an animated
// cursor gives another one per frame). A screenshot of the root window does
// not contain the pointer; XFixes gives its image. Exit status 1 without a
// display or without the extension.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  int event = 0, error = 0;
  XFixesCursorImage* image = XFixesQueryExtension(display, &event, &error) ? XFixesGetCursorImage(display) : nullptr;
  if (image == nullptr) {
    XCloseDisplay(display);
    return 1;
  }
  std::uint64_t digest = 1469598103934665603ull;
  unsigned opaque = 0;
  for (int i = 0; i < image->width * image->height; ++i) {
    const unsigned long pixel = image->pixels[i];
    if ((pixel >> 24) != 0) ++opaque;
    digest = (digest ^ (pixel & 0xFFFFFFFFul)) * 1099511628211ull;
  }
  std::printf("%dx%d %u %016llx\n", image->width, image->height, opaque, static_cast<unsigned long long>(digest));
  XFree(image);
  XCloseDisplay(display);
  return 0;
}

// What a program holds until it ends anyway: freeing a large document
// object by object costs milliseconds that the system saves by taking the
// whole address space back at once when the process ends. Builds that
// look for leaks (the sanitizers, the fuzz targets) free it as usual, so
// that they report only the leaks that are real.
#pragma once

#include <memory>

namespace q418 {

template <class T>
void LeaveToProcessEnd(std::unique_ptr<T> held) noexcept {
#if defined(Q418_FREE_AT_EXIT)
  held.reset();
#else
  static_cast<void>(held.release());
#endif
}

}  // namespace q418

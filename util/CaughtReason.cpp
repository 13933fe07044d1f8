// The reason an exception stands for, for the failure messages of the
// boundaries that catch it (reading, writing, the OK path).
#include <exception>
#include <new>
#include <stdexcept>

#include "Platform.h"

namespace q418::platform {

std::string CaughtReason() noexcept {
  // kOutOfMemory fits the string's own room: returning it allocates nothing.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::length_error&) {
    return kOutOfMemory;
  } catch (const std::exception& e) {
    try {
      return e.what();
    } catch (...) {
      return kOutOfMemory;  // not even room for the text
    }
  } catch (...) {
    return std::string();
  }
}

}  // namespace q418::platform

// Lets GoogleTest name the fields of an attribute record when a comparison
// of two fails, instead of printing its bytes.
#pragma once

#include <ostream>

#include "DazGaibu.h"

namespace q418 {

inline void PrintTo(const TDazEntAttr& a, std::ostream* os) {
  *os << "{IPNo " << a.IPNo << ", LGrp " << a.LGrp << ", Lay " << a.Lay << ", Col " << a.Col
      << ", Ltp " << a.Ltp << ", Wid " << a.Wid << ", Attr " << a.Attr << "}";
}

}  // namespace q418

// The length of a run of ASCII bytes, for the converters' fast paths: codes,
// numbers and line breaks, most of an interchange file, are ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace q418 {

// The number of bytes from p on, at most n, below 0x80; eight at a time.
inline std::size_t AsciiRun(const unsigned char* p, std::size_t n) noexcept {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & 0x8080808080808080ull) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace q418

#include "MyFunc.h"

namespace q418 {

std::int32_t MakeRGB(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  // 32-bit arithmetic without masking: a green above 255 spills into blue.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(g) * 256u +
                                   static_cast<std::uint32_t>(b) * 65536u);
}

}  // namespace q418

// How the whole-tool fuzz target reads its input, shared with the tests
// that run its seed files: an options byte (bit 0 partial, bit 1 ignore
// case, bit 2 two pairs, bit 3 ignore width), then for each pair the search text and the
// replacement (a length byte, then two bytes per UTF-16 unit), then the
// interchange file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Replace.h"

namespace q418::fuzz {

struct ToolInput {
  ReplaceOptions options;
  std::vector<ReplacePair> pairs;
  std::string file;  // the interchange file's bytes
};

// Takes a text of up to most UTF-16 units from the front of the input: a
// length byte, then two bytes per unit. Short texts match more often, so
// the whole-tool target keeps them to 7 units.
inline std::u16string TakeText(const std::uint8_t*& data, std::size_t& size, std::size_t most = 7) {
  std::u16string text;
  if (size == 0) return text;
  std::size_t n = data[0] % (most + 1);
  ++data;
  --size;
  while (n-- > 0 && size >= 2) {
    text.push_back(static_cast<char16_t>(data[0] | (data[1] << 8)));
    data += 2;
    size -= 2;
  }
  return text;
}

// The input's parts; size must be at least 1.
inline ToolInput DecodeToolInput(const std::uint8_t* data, std::size_t size) {
  ToolInput in;
  in.options.partial = (data[0] & 1) != 0;
  in.options.ignoreCase = (data[0] & 2) != 0;
  const bool twoPairs = (data[0] & 4) != 0;  // as q418-cli's pairs file gives them
  in.options.ignoreWidth = (data[0] & 8) != 0;
  ++data;
  --size;
  for (int k = twoPairs ? 2 : 1; k > 0; --k) {
    std::u16string find = TakeText(data, size);
    std::u16string replace = TakeText(data, size);
    in.pairs.push_back({std::move(find), std::move(replace)});
  }
  in.file.assign(reinterpret_cast<const char*>(data), size);
  return in;
}

}  // namespace q418::fuzz

// Helpers for the tests of the writing side: the queued lines as UTF-8 (so
// expectations read as plain literals); ScratchDir.h brings the scratch folder.
#pragma once

#include <string>
#include <vector>

#include "DazGaibu.h"
#include "Platform.h"
#include "ScratchDir.h"

namespace q418::test {

inline std::vector<std::string> Queued(const TJGdata& d) {
  std::vector<std::string> lines;
  for (int i = 0; i < d.t_MemN; ++i)
    lines.push_back(platform::ToUtf8(d.t_Mem[static_cast<std::size_t>(i)]));
  return lines;
}

// The lines queued from position `from` on.
inline std::vector<std::string> QueuedFrom(const TJGdata& d, int from) {
  std::vector<std::string> all = Queued(d);
  return std::vector<std::string>(all.begin() + from, all.end());
}

inline std::u16string U16(const std::string& utf8) { return platform::FromUtf8(utf8); }

}  // namespace q418::test

// Growth rule shared by every table that keeps a count beside its array:
// the array grows in chunks of 1000 entries, at the appends that raise the
// count to 1, 1001, 2001, ..., so a large read costs one reallocation per
// thousand entities and the array length is always a multiple of 1000.
#pragma once

#include <cstddef>
#include <vector>

namespace q418::detail {

// Raises count by one and returns the new entry, zeroed. The length rule is
// "count + 999 when count % 1000 == 1"; rounding the count up to the next
// multiple of 1000 gives the same length and also stays in bounds for an
// array that someone shortened behind the count's back.
template <class T>
T& AppendCounted(std::vector<T>& table, int& count) {
  ++count;
  const auto n = static_cast<std::size_t>(count);
  if (count % 1000 == 1 || n > table.size()) {
    table.resize((n + 999) / 1000 * 1000);
  }
  return table[n - 1];
}

// Empties a container and gives its memory back (clear() alone keeps it).
template <class C>
void Release(C& c) {
  c = C{};
}

}  // namespace q418::detail

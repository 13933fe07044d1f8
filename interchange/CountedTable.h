// Growth rule shared by every table that keeps a count beside its array:
// the array grows in chunks of 1000 entries, at the appends that raise the
// count to 1, 1001, 2001, ..., so a large read costs one reallocation per
// thousand entities and the array length is always a multiple of 1000.
#pragma once

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform.h"

namespace q418 {

namespace detail {

// The allocator of the tables of records made of numbers alone, whose
// zeroed entry is all zero bytes. Their memory comes from the system's
// cleared pages (platform::AllocateZeroed), so the zeroed entries a table
// grows by are left as they are: a chunk of 1000 entries costs no writes,
// and its pages no memory until an entry on them is filled, where a small
// file fills a few entries of each table. An entry given back (a table
// made shorter, or moved) is zeroed again, so that every entry past a
// table's end stays zero whatever is done to it.
template <class T>
struct ZeroedAllocator {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* p = platform::AllocateZeroed(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { platform::FreeZeroed(p, n * sizeof(T)); }

  // A zeroed entry: its bytes are zero already.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void destroy(U* p) noexcept {
    std::memset(static_cast<void*>(p), 0, sizeof(U));
  }

  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace detail

// A counted table of records made of numbers alone.
template <class T>
using RecordTable = std::vector<T, detail::ZeroedAllocator<T>>;

}  // namespace q418

namespace q418::detail {

// Room for the count a table will likely reach: while a file is read, the
// count so far scaled by the share of the file read so far. Reserving that
// once replaces the doublings, each of which copies the whole table and
// holds it twice for a moment; the pages reserved but never filled cost no
// memory. Only the capacity changes, never the length.
template <class T, class A>
void ReserveProjected(std::vector<T, A>& table, std::size_t n, std::size_t done, std::size_t total) {
  // Below a thousand entries the projection is noise.
  if (n <= 1000 || done == 0 || total <= done) return;
  const double projected = static_cast<double>(n) * (static_cast<double>(total) / static_cast<double>(done)) * 1.1;
  if (projected >= static_cast<double>(table.max_size())) return;
  const std::size_t want = (static_cast<std::size_t>(projected) + 999) / 1000 * 1000;
  if (want <= 2 * table.capacity()) return;  // plain doubling does as well
  try {
    table.reserve(want);
    // A table this large is filled front to back and soon: large pages
    // save most of the page faults of first touching it.
    platform::AdviseLargeBuffer(table.data(), table.capacity() * sizeof(T));
  } catch (const std::bad_alloc&) {
    // Too optimistic for this machine: grow step by step as before.
  }
}

// Raises count by one and returns the new entry, zeroed. The length rule is
// "count + 999 when count % 1000 == 1"; rounding the count up to the next
// multiple of 1000 gives the same length and also stays in bounds for an
// array that someone shortened behind the count's back.
// done and total: the reading progress in bytes, 0 outside reading.
template <class T, class A>
T& AppendCounted(std::vector<T, A>& table, int& count, std::size_t done = 0, std::size_t total = 0) {
  ++count;
  const auto n = static_cast<std::size_t>(count);
  if (count % 1000 == 1 || n > table.size()) {
    const std::size_t length = (n + 999) / 1000 * 1000;
    if (length > table.capacity()) ReserveProjected(table, n, done, total);
    table.resize(length);
  }
  return table[n - 1];
}

// Gives back the pages of a table of records made of numbers alone that lie
// wholly past its entries: a table filled front to back may have had them
// backed ahead of its filling (huge pages, the page warmer) and keeps them
// otherwise, zeros that cost memory until the document is gone. Entries past
// the table's end stay zero, as its allocator keeps them. Other tables are
// left as they are.
template <class T, class A>
void ReleaseUnfilled(std::vector<T, A>& table) noexcept {
  if constexpr (std::is_same_v<A, ZeroedAllocator<T>>) {
    if (table.capacity() <= table.size()) return;
    platform::ReleaseZeroedPages(table.data() + table.size(), (table.capacity() - table.size()) * sizeof(T));
  }
}

// Empties a container and gives its memory back (clear() alone keeps it).
template <class C>
void Release(C& c) {
  c = C{};
}

}  // namespace q418::detail

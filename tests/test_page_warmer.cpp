// Preparing pages ahead of the filling never changes what a table holds:
// not while it is filled, not when it moves to a larger block (the warmer
// may still be at the old one as it is given back), and not where the
// pages were written already.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PageWarmer.h"
#include "Platform.h"

using namespace q418;

namespace {

// Fills table with 0, 1, 2, ... in steps of a thousand entries, telling
// the warmer after each step, as the document's tables grow.
void Fill(PageWarmer& warmer, std::vector<std::uint32_t>& table, std::size_t upTo) {
  while (table.size() < upTo) {
    const std::size_t from = table.size();
    table.resize(from + 1000);
    for (std::size_t k = from; k < table.size(); ++k) table[k] = static_cast<std::uint32_t>(k);
    warmer.Filled(&table, table.data(), table.size() * sizeof(std::uint32_t),
                  table.capacity() * sizeof(std::uint32_t));
  }
}

bool Counts(const std::vector<std::uint32_t>& table) {
  for (std::size_t k = 0; k < table.size(); ++k)
    if (table[k] != k) return false;
  return true;
}

}  // namespace

TEST(PageWarmer, TablesKeepWhatTheyHold) {
  constexpr std::size_t kEntries = PageWarmer::kFrom / sizeof(std::uint32_t);
  std::vector<std::uint32_t> table, small;
  {
    PageWarmer warmer;
    table.reserve(kEntries);
    platform::AdviseLargeBuffer(table.data(), table.capacity() * sizeof(std::uint32_t));
    Fill(warmer, table, kEntries / 2);
    // A move to a block twice the size, the old one given back at once.
    std::vector<std::uint32_t> larger;
    larger.reserve(2 * kEntries);
    larger = table;
    table.swap(larger);
    std::vector<std::uint32_t>().swap(larger);
    Fill(warmer, table, kEntries + 5000);
    // Too small to be worth it: left alone.
    Fill(warmer, small, 3000);
  }
  EXPECT_TRUE(Counts(table));
  EXPECT_TRUE(Counts(small));
  // Pages written already, and a range that starts and ends inside pages.
  platform::PopulatePages(reinterpret_cast<char*>(table.data()) + 3, table.size() * sizeof(std::uint32_t) - 7);
  EXPECT_TRUE(Counts(table));
}

// Preparing pages ahead of the filling never changes what a table holds:
// not while it is filled, not when it moves to a larger block (the warmer
// may still be at the old one as it is given back), and not where the
// pages were written already.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "CountedTable.h"
#include "PageWarmer.h"
#include "Platform.h"
#include "PlatformDetail.h"
#include "ThreadPolicy.h"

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

namespace {

struct Entry {
  double x;
  std::uint32_t k;
};

std::size_t PageSize() {
#if defined(__linux__)
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
  return 4096;
#endif
}

// The pages of [p, p + n) the system holds memory for, or -1 where it
// cannot say.
long ResidentPages(const void* p, std::size_t n) {
#if defined(__linux__)
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + n + page - 1) & ~(page - 1);
  std::vector<unsigned char> in((end - begin) / page);
  if (mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return -1;
  long count = 0;
  for (const unsigned char c : in) count += c & 1;
  return count;
#else
  (void)p;
  (void)n;
  return -1;
#endif
}

}  // namespace

// The room past a table's entries that was backed ahead of its filling goes
// back to the system, and the table reads as before: its entries as they
// were, every entry past them zero (as a later append expects).
TEST(PageWarmer, RoomPastTheEntriesGoesBackAndReadsZero) {
  RecordTable<Entry> table;
  table.reserve(200000);  // about 3 MiB
  table.resize(12345);    // ends inside a page
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = {static_cast<double>(i) / 3, static_cast<std::uint32_t>(i)};
  const std::size_t bytes = table.capacity() * sizeof(Entry);
  platform::PopulatePages(table.data(), bytes);
  const long before = ResidentPages(table.data(), bytes);

  detail::ReleaseUnfilled(table);

  const long after = ResidentPages(table.data(), bytes);
  const std::size_t filled = table.size();
  for (std::size_t i = 0; i < filled; ++i) {
    ASSERT_EQ(table[i].k, i) << i;
    ASSERT_EQ(table[i].x, static_cast<double>(i) / 3) << i;
  }
  table.resize(table.capacity());
  for (std::size_t i = filled; i < table.size(); ++i) ASSERT_TRUE(table[i].x == 0 && table[i].k == 0) << i;
#if defined(__linux__) && !Q418_ADDRESS_SANITIZER
  if (before >= 0 && platform::CanPopulatePages()) {
    const auto page = static_cast<long>(sysconf(_SC_PAGESIZE));
    // What stays: the pages that hold entries, one of them shared with the room.
    EXPECT_LE(after, static_cast<long>(filled * sizeof(Entry)) / page + 2) << "before " << before;
  }
#else
  (void)before;
  (void)after;
#endif
}

// Near the end of a read a table's room reaches past what it will hold:
// the pages past that are left alone, so that the read does not end with
// prepared pages nobody fills. The rest of the lead is prepared as usual.
TEST(PageWarmer, PreparesNoPagePastWhatTheTableWillHold) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  RecordTable<std::uint32_t> table;
  table.reserve(PageWarmer::kFrom / sizeof(std::uint32_t) * 2);
  const std::size_t room = table.capacity() * sizeof(std::uint32_t);
  table.resize(2 * kMiB / sizeof(std::uint32_t));
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint32_t>(i);
  auto* const bytes = reinterpret_cast<char*>(table.data());
  PageWarmer warmer;
  warmer.Filled(&table, table.data(), 2 * kMiB, room, 3 * kMiB);
  warmer.AwaitPrepared();
  if (!kThreads || !platform::CanPopulatePages() || ResidentPages(bytes, room) < 0)
    GTEST_SKIP() << "no thread prepares pages here";
  EXPECT_EQ(static_cast<std::size_t>(ResidentPages(bytes + 2 * kMiB, kMiB)), kMiB / PageSize()) << "the lead up to what it will hold";
  // Past that, a huge page's worth of slack for systems that back memory
  // with them unasked.
  EXPECT_EQ(ResidentPages(bytes + 5 * kMiB, room - 5 * kMiB), 0) << "pages past what it will hold";
  EXPECT_TRUE(Counts(std::vector<std::uint32_t>(table.begin(), table.end())));
}

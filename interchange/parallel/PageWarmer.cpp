#include "PageWarmer.h"

#include <algorithm>
#include <exception>

#include "Platform.h"
#include "ThreadCensus.h"
#include "ThreadPolicy.h"

namespace q418 {

PageWarmer::PageWarmer(bool start) {
  if (!start || !kThreads || !platform::CanPopulatePages()) return;
  try {
    thread_ = ThreadCensus::Start(&PageWarmer::Run, this);
  } catch (const std::exception&) {
    // No thread: the pages are cleared at their first write, as without this.
  }
}

PageWarmer::~PageWarmer() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PageWarmer::Filled(const void* table, void* data, std::size_t filled, std::size_t room) {
  if (!thread_.joinable() || room < kFrom) return;
  auto* const bytes = static_cast<char*>(data);
  bool wake = true;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(tables_.begin(), tables_.end(), [table](const Table& t) { return t.table == table; });
    if (it == tables_.end()) {
      tables_.push_back({table, bytes, filled, room, filled});
    } else if (it->data != bytes || it->room != room) {
      *it = {table, bytes, filled, room, filled};
    } else {
      it->filled = filled;
      // Waking the thread costs the system's wake-up, which after every
      // piece would cost the filling thread more than the pages: it is
      // woken once the pages prepared ahead are down to a step's worth.
      wake = it->warmed < std::min(room, filled + kAhead - kStep);
    }
  }
  if (wake) work_.notify_one();
}

bool PageWarmer::NextStep(char*& begin, std::size_t& size) {
  for (Table& t : tables_) {
    const std::size_t from = std::max(t.warmed, t.filled);
    const std::size_t to = std::min({t.room, t.filled + kAhead, from + kStep});
    if (to <= from) continue;
    begin = t.data + from;
    size = to - from;
    t.warmed = to;
    return true;
  }
  return false;
}

void PageWarmer::Run() {
  for (;;) {
    char* begin = nullptr;
    std::size_t size = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stop_ || NextStep(begin, size); });
      if (stop_) return;
    }
    // A table that moved meanwhile leaves its old pages here: those given
    // back to the system are passed over, the others kept as they are.
    platform::PopulatePages(begin, size);
  }
}

}  // namespace q418

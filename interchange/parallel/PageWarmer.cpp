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

void PageWarmer::Filled(const void* table, void* data, std::size_t filled, std::size_t room, std::size_t needed) {
  if (!thread_.joinable() || room < kFrom) return;
  auto* const bytes = static_cast<char*>(data);
  bool wake = true;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(tables_.begin(), tables_.end(), [table](const Table& t) { return t.table == table; });
    if (it == tables_.end()) {
      tables_.push_back({table, bytes, filled, room, filled, needed});
    } else if (it->data != bytes || it->room != room) {
      *it = {table, bytes, filled, room, filled, needed};
    } else {
      it->filled = filled;
      it->needed = needed;
      // Waking the thread costs the system's wake-up, which after every
      // piece would cost the filling thread more than the pages: it is
      // woken once half a step or more is to be prepared.
      wake = Target(*it) >= std::max(it->warmed, it->filled) + kStep / 2;
    }
  }
  if (wake) work_.notify_one();
}

std::size_t PageWarmer::Target(const Table& t) { return std::min({t.room, t.needed, t.filled + kAhead}); }

bool PageWarmer::NextStep(char*& begin, std::size_t& size) {
  for (Table& t : tables_) {
    const std::size_t from = std::max(t.warmed, t.filled);
    const std::size_t to = std::min(Target(t), from + kStep);
    if (to <= from) continue;
    begin = t.data + from;
    size = to - from;
    t.warmed = to;
    return true;
  }
  return false;
}

bool PageWarmer::Pending() const {
  return std::any_of(tables_.begin(), tables_.end(),
                     [](const Table& t) { return Target(t) > std::max(t.warmed, t.filled); });
}

void PageWarmer::AwaitPrepared() {
  if (!thread_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // Steps too small to wake the thread for are taken now too.
  work_.notify_one();
  prepared_.wait(lock, [&] { return !busy_ && !Pending(); });
}

void PageWarmer::Run() {
  for (;;) {
    char* begin = nullptr;
    std::size_t size = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      busy_ = false;
      prepared_.notify_all();
      work_.wait(lock, [&] { return stop_ || NextStep(begin, size); });
      if (stop_) return;
      busy_ = true;
    }
    // A table that moved meanwhile leaves its old pages here: those given
    // back to the system are passed over, the others kept as they are.
    platform::PopulatePages(begin, size);
  }
}

}  // namespace q418

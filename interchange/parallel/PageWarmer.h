// Prepares the pages of the document's large tables on a thread of its own
// while the reading thread fills them front to back. The system clears
// every page before its first write; on a large file that clearing is a
// fifth of the reading thread's time, and this way it happens on another
// processor a little ahead of the filling. Only the pages a short way past
// what is filled are prepared, so the tables take no more memory than
// they would: the room a table reserves beyond that stays untouched.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace q418 {

class PageWarmer {
 public:
  // How far past the filled part pages are prepared, in steps of a huge
  // page; tables below kFrom bytes of room are left alone.
  static constexpr std::size_t kAhead = std::size_t{4} << 20;
  static constexpr std::size_t kStep = std::size_t{2} << 20;
  static constexpr std::size_t kFrom = std::size_t{16} << 20;

  // Starts the thread if start and the system can prepare pages (without
  // one, the warmer does nothing).
  explicit PageWarmer(bool start = true);
  // Stops after the step in progress.
  ~PageWarmer();
  PageWarmer(const PageWarmer&) = delete;
  PageWarmer& operator=(const PageWarmer&) = delete;

  // Table `table` (any address that names it) now has its room at
  // [data, data + room) and is filled up to data + filled; it will likely
  // be filled up to data + needed (room for none known), and no page past
  // that is prepared, so that the end of a read leaves few prepared pages
  // unfilled. A table that moved starts over at its new place.
  void Filled(const void* table, void* data, std::size_t filled, std::size_t room,
              std::size_t needed = SIZE_MAX);
  // Waits until every page asked for so far is prepared (for tests).
  void AwaitPrepared();

 private:
  struct Table {
    const void* table;
    char* data;
    std::size_t filled, room, warmed, needed;
  };
  void Run();
  // How far the pages of t are to be prepared.
  static std::size_t Target(const Table& t);
  bool NextStep(char*& begin, std::size_t& size);

  // Whether a step remains to be taken (under mutex_).
  bool Pending() const;

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable prepared_;  // a step was taken (AwaitPrepared)
  bool busy_ = false;                 // a step is being taken (under mutex_)
  std::vector<Table> tables_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace q418

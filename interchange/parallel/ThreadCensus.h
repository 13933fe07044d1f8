// The threads the drivers in this folder start, counted process-wide as
// they start and end, and the failures they made up for: what tests read to
// see that a run used the threads it was given, never more at once than
// its budget, and that a failure they caused was taken over.
#pragma once

#include <functional>
#include <thread>
#include <utility>

namespace q418 {

struct ThreadCounts {
  int started = 0;   // threads started since the last Reset
  int alive = 0;     // of those, running now
  int most = 0;      // the most running at once
  int failures = 0;  // test failures of the policy (ThreadPolicy.h) that fired
  int takenOver = 0; // pieces and runs the calling thread did itself after a worker left them
};

class ThreadCensus {
 public:
  static ThreadCounts Read();
  // Zeroes the counts (alive keeps the threads still running).
  static void Reset();
  // For tests: hook runs on every thread started from now on, first thing;
  // nullptr for none.
  static void OnStart(void (*hook)());

  static void Failed();
  static void TakenOver();

  // std::thread(f, args...), counted while f runs.
  template <class F, class... Args>
  static std::thread Start(F&& f, Args&&... args) {
    return std::thread(
        [](auto&& g, auto&&... a) {
          const Alive alive;
          std::invoke(std::move(g), std::move(a)...);
        },
        std::forward<F>(f), std::forward<Args>(args)...);
  }

 private:
  struct Alive {
    Alive();
    ~Alive();
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
  };
};

}  // namespace q418

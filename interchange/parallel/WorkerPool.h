// A few threads that run the jobs handed to them, for the document's work
// that can run in parallel (reading a large file, writing a large drawing
// back). Jobs must not throw. In a build without threads it starts none and
// runs every job at once on the calling thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace q418 {

class WorkerPool {
 public:
  // Starts up to threads threads: fewer when the system gives no more, so
  // Size() may be anything from 0 up.
  explicit WorkerPool(int threads);
  // Drops the jobs not yet started and waits for those running.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return static_cast<int>(threads_.size()); }
  // Queues job for the next free thread; without threads, runs it at once.
  void Run(std::function<void()> job);
  // Runs the job queued first on the calling thread when at least queued
  // jobs wait (every worker is busy then): for a caller that would
  // otherwise wait for the workers. False when it ran none.
  bool RunQueued(std::size_t queued = 1);

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The "done" flags of the jobs of one pass (a flag for each piece of work
// they hand back) and the wait for one of them.
class DoneFlags {
 public:
  // Sets done, under the lock, and wakes the waiter.
  void Set(bool& done);
  // Clears done; only while no job has the work it stands for.
  void Clear(bool& done);
  // Waits until done is set. Meanwhile, while at least `queued` jobs wait for
  // a worker, runs them on this thread rather than idle.
  void Await(const bool& done, WorkerPool& pool, std::size_t queued);

 private:
  std::mutex mutex_;
  std::condition_variable set_;
};

}  // namespace q418

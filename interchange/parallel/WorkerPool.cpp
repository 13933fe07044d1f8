/*
 * Runs jobs from one locked queue, on the pool's threads or on a caller that would otherwise wait.
 * Work and RunQueued both take the front job and run it after releasing the lock, so a job may
 * itself queue more. DoneFlags has its own mutex, under which a finished job tells the waiting
 * thread.
 */
#include "WorkerPool.h"

#include <exception>

#include "ThreadCensus.h"
#include "ThreadPolicy.h"

namespace q418 {

WorkerPool::WorkerPool(int threads) {
  if (!kThreads) return;
  try {
    // Room is made first, because a push_back that threw while growing would destroy a joinable
    // thread, which ends the program.
    threads_.reserve(threads > 0 ? static_cast<std::size_t>(threads) : 0);
    for (int k = 0; k < threads; ++k) threads_.push_back(ThreadCensus::Start(&WorkerPool::Work, this));
  } catch (const std::exception&) {
    // No more threads (or no memory for them): the ones started do the work.
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Run(std::function<void()> job) {
  if (threads_.empty()) {
    job();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool WorkerPool::RunQueued(std::size_t queued) {
  std::function<void()> job;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The empty test matters when queued is 0, which the size test alone would let through to
    // front().
    if (jobs_.empty() || jobs_.size() < queued) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
  }
  job();
  return true;
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void DoneFlags::Set(bool& done) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done = true;
  }
  set_.notify_one();
}

void DoneFlags::Clear(bool& done) {
  const std::lock_guard<std::mutex> lock(mutex_);
  done = false;
}

void DoneFlags::Await(const bool& done, WorkerPool& pool, std::size_t queued) {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (done) return;
    lock.unlock();
    if (pool.RunQueued(queued)) continue;
    lock.lock();
    // The flag may have been set while the lock was open; wait tests it before sleeping, so that
    // wake-up is not missed.
    set_.wait(lock, [&done] { return done; });
    return;
  }
}

}  // namespace q418

// Writing a large drawing back on several threads. An entity's lines depend
// on the working state the entities before it left, so the drawing is
// followed in order without writing, and the state at the start of every
// run noted: by a job of its own, or with few workers by the calling thread
// as it hands the runs out. Following is a small part of writing, so it
// keeps well ahead.
// Workers write each run from its noted start into a buffer of its own,
// exactly the lines one thread would write, and the calling thread queues
// the runs' lines in order. A run a worker could not make (out of memory)
// the calling thread writes itself, from the state the runs before left.
//
// Only a few runs are in flight, so the memory this takes does not grow
// with the drawing (the noted states, one for each run of a few thousand
// entities, are small beside it).
#include "RunEmitter.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "LineBuffer.h"
#include "ThreadCensus.h"
#include "ThreadPolicy.h"
#include "WorkerPool.h"

namespace q418 {

namespace {

// Fourteen workers keep the one pass that copies the runs' lines busy on a
// 15-processor machine; more would mostly wait for that pass.
constexpr int kMaxEmitWorkers = 14;
// With fewer workers than this the calling thread mostly waits for them,
// so it follows the runs itself as it hands them out; with more it is the
// busiest thread, and a job of its own follows them.
constexpr int kFollowJobFrom = 4;

// One run of entities in flight: their lines, once a worker wrote them.
// Aligned to a cache line so that the workers writing neighbouring runs do
// not share one.
struct alignas(64) EntityRun {
  int first = 0, last = 0;  // entities first to last - 1
  long number = 0;          // its place among the runs, from 0
  StyleState start;         // the working state the entities before leave
  StyleState end;           // and the one these leave
  LineBuffer lines;
  bool made = false;   // false: the pass writes these entities itself
  bool ready = false;  // under the pass's DoneFlags: the worker is done with it
};

// A run's buffer as the destination of its lines.
class RunLines final : public EntityLines {
 public:
  explicit RunLines(LineBuffer& lines) : lines_(lines) {}
  void Put(std::u16string_view line) override { lines_.Store(lines_.Lines(), line); }

 private:
  LineBuffer& lines_;
};

// The working state at the start of every run, noted by the job that
// follows the drawing, for the calling thread to hand out.
class StartStates {
 public:
  explicit StartStates(std::size_t runs) : starts_(runs) {}
  // Waits for the start of run k; false when it will not be known (the
  // follower ran out of memory first).
  bool Get(std::size_t k, StyleState& start) {
    std::unique_lock<std::mutex> lock(mutex_);
    known_.wait(lock, [&] { return k < count_ || ended_; });
    if (k >= count_) return false;
    start = starts_[k];
    return true;
  }
  // Follows the runs of perRun entities of 0 to n - 1 from `at`, noting
  // the start of each (on a job of its own).
  void Follow(const RunSource& source, StyleState at, int n, int perRun, long failAt) noexcept {
    std::size_t k = 0;
    try {
      for (; k < starts_.size(); ++k) {
        if (static_cast<long>(k) == failAt) {
          ThreadCensus::Failed();
          throw std::bad_alloc();
        }
        starts_[k] = at;
        const int first = static_cast<int>(k) * perRun;
        source.WriteRun(at, nullptr, first, std::min(n, first + perRun));
        // Told in groups, so that the lock is seldom taken.
        if (k % 4 == 0) Known(k + 1, false);
      }
    } catch (...) {
      // Out of memory: the runs from k on are written by the pass itself.
    }
    Known(k, true);
  }

 private:
  void Known(std::size_t count, bool ended) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      count_ = count;
      ended_ = ended;
    }
    known_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable known_;
  std::vector<StyleState> starts_;  // entry k only once count_ > k
  std::size_t count_ = 0;           // under mutex_
  bool ended_ = false;              // under mutex_
};

// Writes run on a worker from its start.
void MakeRun(const RunSource& source, EntityRun& run, long failRun) {
  run.made = false;
  try {
    if (run.number == failRun) {
      ThreadCensus::Failed();
      throw std::bad_alloc();
    }
    run.lines.Rewind();
    RunLines out(run.lines);
    run.end = run.start;
    source.WriteRun(run.end, &out, run.first, run.last);
    run.made = true;
  } catch (...) {
    // Out of memory: run.made stays false.
  }
}

}  // namespace

bool EmitInRuns(int n, const ThreadPolicy& policy, RunSource& source, StyleState& state) {
  const int perRun = std::max(policy.emitEntities, 1);
  const int workers = std::min(policy.threads - 1, kMaxEmitWorkers);
  std::vector<EntityRun> runs(static_cast<std::size_t>(workers) + 2);
  const bool followHere = workers < kFollowJobFrom;
  StartStates starts(followHere ? 0
                                : (static_cast<std::size_t>(n) + static_cast<std::size_t>(perRun) - 1) /
                                      static_cast<std::size_t>(perRun));
  StyleState ahead = state;  // following here: the start of the next run handed out
  DoneFlags done;
  // Declared after what its jobs use, so that it is gone (its running jobs
  // finished) before they are, also when Escape ends the pass early.
  WorkerPool pool(workers);
  if (!followHere)
    pool.Run([&source, &starts, start = state, n, perRun, fail = policy.failFollow] {
      starts.Follow(source, start, n, perRun, fail);
    });
  int next = 0;  // the first entity not yet handed to a worker
  long queued = 0, sent = 0;
  for (;;) {
    while (next < n && queued - sent < static_cast<long>(runs.size())) {
      EntityRun& run = runs[static_cast<std::size_t>(queued) % runs.size()];
      run.first = next;
      run.last = next = n - next > perRun ? next + perRun : n;
      run.number = queued++;
      done.Clear(run.ready);  // no worker has this run now
      bool known = followHere;
      if (followHere) {
        run.start = ahead;
        source.WriteRun(ahead, nullptr, run.first, run.last);
      } else {
        known = starts.Get(static_cast<std::size_t>(run.number), run.start);
      }
      if (known) {
        pool.Run([&source, &run, &done, fail = policy.failRun] {
          MakeRun(source, run, fail);
          done.Set(run.ready);
        });
      } else {
        run.made = false;
        done.Set(run.ready);
      }
    }
    if (sent == queued) return false;
    EntityRun& run = runs[static_cast<std::size_t>(sent) % runs.size()];
    done.Await(run.ready, pool, 2);
    if (!run.made) {
      ThreadCensus::TakenOver();
      if (source.WriteInOrder(state, run.first, run.last)) return true;
      ++sent;
      continue;
    }
    // Holding Escape down throws the output away, as on one thread, with
    // the working state the entities before it left.
    for (int i = (run.first + 99) / 100 * 100; i < run.last; i += 100) {
      if (!source.Escaped()) continue;
      source.WriteRun(state, nullptr, run.first, i);
      return true;
    }
    source.Append(run.lines);
    state = run.end;
    ++sent;
  }
}

}  // namespace q418

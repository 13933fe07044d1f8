// Re-emitting a large drawing on several threads. An entity's lines are its
// style, the attribute commands it needs (which depend on the working
// state the entities before it left), and its body, its attribute bits and
// geometry (which depend on its record alone). Formatting the bodies'
// numbers is most of the work, so workers make the bodies of runs of
// entities ahead, each run in a buffer of its own, and the calling thread
// goes through the entities in order, sends each one's style as it would
// and copies its body's lines from the run's buffer. The lines are the
// same as on one thread.
//
// Only a few runs are in flight, so the memory this takes does not grow
// with the drawing.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "DazGaibu.h"
#include "EntityLines.h"
#include "MyFunc.h"
#include "WorkerPool.h"

namespace q418 {

namespace {

// Formatting on more threads than this outruns the pass that copies the
// lines.
constexpr int kMaxEmitWorkers = 8;

// One run of entities in flight: their bodies' lines, once a worker made them.
struct BodyRun {
  int first = 0, last = 0;  // entities first to last - 1
  LineBuffer lines;
  // ends[k]: the lines of the bodies of entities first to first + k.
  std::vector<std::uint32_t> ends;
  bool made = false;  // false: the pass writes these bodies itself
  bool ready = false;  // under the pass's DoneFlags: the worker is done with it
};

// A run's buffer as the destination of the Write functions.
class RunLines final : public EntityLines {
 public:
  explicit RunLines(LineBuffer& lines) : lines_(lines) {}
  void Put(std::u16string_view line) override { lines_.Store(lines_.Lines(), line); }

 private:
  LineBuffer& lines_;
};

}  // namespace

bool TJGdata::EmitInPieces(int n, const EmitOverrides& o) {
  const int perRun = std::max(t_EmitEntities, 1);
  const int workers = std::min(ThreadN - 1, kMaxEmitWorkers);
  std::vector<BodyRun> runs(static_cast<std::size_t>(workers) + 2);
  DoneFlags done;
  const auto make = [this, &done](BodyRun& run) {
    run.made = false;
    try {
      run.lines.Rewind();
      run.ends.clear();
      RunLines out(run.lines);
      for (int i = run.first; i < run.last; ++i) {
        WriteEntityBody(EntNo[static_cast<std::size_t>(i)], out);
        run.ends.push_back(static_cast<std::uint32_t>(run.lines.Lines()));
      }
      run.made = true;
    } catch (...) {
      // Out of memory: run.made stays false.
    }
    done.Set(run.ready);
  };
  // Lines still to be copied from a run cannot outlive the runs, also when
  // something throws (running out of memory) before they are queued.
  struct PendingCopies {
    TJGdata& doc;
    ~PendingCopies() {
      doc.t_CopyCount = 0;
      doc.t_CopyFrom = nullptr;
    }
  } pending{*this};
  // Declared after what its jobs use, so that it is gone (its running jobs
  // finished) before they are, also when Escape ends the pass early.
  WorkerPool pool(workers);
  int next = 0;  // the first entity not yet handed to a worker
  std::size_t queued = 0, sent = 0;
  for (;;) {
    while (next < n && queued - sent < runs.size()) {
      BodyRun& run = runs[queued % runs.size()];
      run.first = next;
      run.last = next = n - next > perRun ? next + perRun : n;
      done.Clear(run.ready);  // no worker has this run now
      pool.Run([&run, &make] { make(run); });
      ++queued;
    }
    if (sent == queued) return false;
    BodyRun& run = runs[sent % runs.size()];
    done.Await(run.ready, pool, 2);
    for (int i = run.first; i < run.last; ++i) {
      // Holding Escape down throws the output away, as on one thread.
      if (i % 100 == 0 && EscapePressed()) {
        FlushMemCopies();
        return true;
      }
      const TDazEntNo& e = EntNo[static_cast<std::size_t>(i)];
      if (!SendEntityStyle(e, o)) continue;
      if (!run.made) {
        WriteEntityBody(e, t_Lines);
        continue;
      }
      const auto k = static_cast<std::size_t>(i - run.first);
      const std::size_t from = k == 0 ? 0 : run.ends[k - 1];
      SendMemCopies(run.lines, from, run.ends[k] - from);
    }
    // The run's buffer goes back to the workers.
    FlushMemCopies();
    ++sent;
  }
}

}  // namespace q418

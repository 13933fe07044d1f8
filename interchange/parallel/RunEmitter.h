// Writing a large drawing back on several threads (RunEmitter.cpp).
#pragma once

#include "EntityLines.h"
#include "StyleState.h"

namespace q418 {

class LineBuffer;
struct ThreadPolicy;

// What the write-back in runs needs of the document.
class RunSource {
 public:
  // Entities from to to - 1 as they are written from the working state
  // `at`, which they leave as they would: their lines to out, or only the
  // state when out is null. Reads the stored entities and nothing else of
  // the document, so any thread may call it. Throws std::bad_alloc.
  virtual void WriteRun(StyleState& at, EntityLines* out, int from, int to) const = 0;
  // On the calling thread: the same entities queued by the document's own
  // commands from `at`, which then holds the state they leave. True when
  // Escape stopped it.
  virtual bool WriteInOrder(StyleState& at, int from, int to) = 0;
  // On the calling thread: queues the lines of a run, as they are.
  virtual void Append(const LineBuffer& lines) = 0;
  // On the calling thread: whether Escape is held down.
  virtual bool Escaped() = 0;

 protected:
  ~RunSource() = default;
};

// Writes entities 0 to n - 1 from the working state `state` in runs of
// policy.emitEntities, made on up to policy.threads threads and queued in
// order through source; state then holds the state they leave. Escape is
// asked before every hundredth entity, as on one thread: when it is held
// down this stops there with true, state holding the state the entities
// before left.
bool EmitInRuns(int n, const ThreadPolicy& policy, RunSource& source, StyleState& state);

}  // namespace q418

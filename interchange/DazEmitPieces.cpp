// The document's side of writing a large drawing back on several threads
// (parallel/RunEmitter.cpp): the entities of a run written from a given
// working state, by the same attribute commands as on one thread.
#include <string>

#include "AttributeCommands.h"
#include "DazGaibu.h"
#include "EntityLines.h"
#include "EntityStyle.h"
#include "LineBuffer.h"
#include "RunEmitter.h"

namespace q418 {

namespace {

// Lines that go nowhere: for following the state alone.
class NoLines final : public EntityLines {
 public:
  void Put(std::u16string_view) override {}
};

}  // namespace

// The document as the source of the runs' lines.
class TJGdata::EmitSource final : public RunSource {
 public:
  EmitSource(TJGdata& doc, const EmitOverrides& o) : doc_(doc), o_(o) {}

  void WriteRun(StyleState& at, EntityLines* out, int from, int to) const override {
    NoLines nowhere;
    AttributeCommands st(doc_, at, out != nullptr ? *out : nowhere);
    for (int i = from; i < to; ++i) {
      const TDazEntNo& e = doc_.EntNo[static_cast<std::size_t>(i)];
      if (doc_.SendEntityStyle(st, e, o_) && out != nullptr) doc_.WriteEntityBody(e, *out);
    }
  }
  bool WriteInOrder(StyleState& at, int from, int to) override {
    doc_.Style() = at;
    const bool aborted = doc_.EmitInOrder(from, to, o_);
    at = doc_.Style();
    return aborted;
  }
  void Append(const LineBuffer& lines) override { doc_.SendMemLines(lines); }
  bool Escaped() override { return EscapePressed(); }

 private:
  TJGdata& doc_;
  const EmitOverrides& o_;
};

bool TJGdata::EmitInPieces(int n, const EmitOverrides& o) {
  EmitSource source(*this, o);
  StyleState state = Style();
  const bool aborted = EmitInRuns(n, t_Policy, source, state);
  // Only here: should the pass throw, the document keeps the state its own
  // commands left.
  Style() = state;
  return aborted;
}

}  // namespace q418

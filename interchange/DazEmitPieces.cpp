// The document's side of writing a large drawing back on several threads
// (parallel/RunEmitter.cpp): the entities of a run written from a given
// working state, by the same attribute commands as on one thread.
#include <string>

#include "DazGaibu.h"
#include "EntityLines.h"
#include "EntityStyle.h"
#include "LineBuffer.h"
#include "RunEmitter.h"
#include "StyleCommands.h"

namespace q418 {

namespace {

// Lines that go nowhere: for following the state alone.
class NoLines final : public EntityLines {
 public:
  void Put(std::u16string_view) override {}
};

}  // namespace

// The Styler of a run (EntityStyle.h): the document's attribute commands on
// a state of the run's own.
class TJGdata::RunStyler {
 public:
  RunStyler(const TJGdata& doc, StyleState& state, EntityLines& out) : doc_(doc), s_(state), out_(out) {}

  void LGrp(int v) { StyleCommands::LGrp(s_, out_, v); }
  void Lay(int v) { StyleCommands::Lay(s_, out_, v); }
  void Col(int v) { StyleCommands::Col(s_, out_, v); }
  void Ltp(int v) { StyleCommands::Ltp(s_, out_, v); }
  void Wid(int v) {
    if (doc_.WidF) StyleCommands::Wid(s_, out_, doc_.WidthValue(v));
  }
  void PCol(int v) { StyleCommands::PCol(s_, out_, v); }
  void Mbs(int v) { StyleCommands::Mbs(s_, out_, CcValue(v)); }
  void Font(const std::u16string& f) { StyleCommands::Font(s_, out_, doc_.FontValue(f)); }
  void Mjs(int mjs, double mw, double mh, double md, int col) {
    doc_.TextTypeValues(mjs, mw, mh, md, col, 0);
    StyleCommands::Mjs(s_, out_, mjs, mw, mh, md, col);
  }
  void SCol(int v) { StyleCommands::SCol(s_, out_, SolidColourValue(v)); }

 private:
  const TJGdata& doc_;
  StyleState& s_;
  EntityLines& out_;
};

// The document as the source of the runs' lines.
class TJGdata::EmitSource final : public RunSource {
 public:
  EmitSource(TJGdata& doc, const EmitOverrides& o) : doc_(doc), o_(o) {}

  void WriteRun(StyleState& at, EntityLines* out, int from, int to) const override {
    NoLines nowhere;
    RunStyler st(doc_, at, out != nullptr ? *out : nowhere);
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

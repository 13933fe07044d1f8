// Re-emitting a large drawing on several threads. Workers write whole runs
// of entities ahead, style and body, each run into a buffer of its own, and
// the calling thread queues the runs' lines in order. The lines are the
// same as on one thread.
//
// An entity's style depends on the working state the entities before it
// left, which a worker does not know. It does not need to, except for the
// first command of each kind in its run: after that command the state it
// reads is the one the run itself set. So a worker starts its run with
// every force flag set, which sends each kind's first command whatever the
// value, and notes those first sends (FirstSend); the calling thread, which
// knows the state the run really starts with, drops the first sends that
// state would have suppressed and carries the state on to the next run:
// what the run set replaces what came before, the rest stays.
//
// That holds because each attribute command leaves the state holding the
// value it was given and its force flag clear, sent or not, with two ties
// between kinds: the layer group's line forces the layer, which every
// style sends right after it; and the solid colour is in force only with
// colour 10 and its own flag clear. Its flag is cleared with the colour's
// whenever a colour line goes out, so it is clear whenever the colour's is
// (which the pass checks at its start: otherwise it stays on one thread),
// and only the solid colour's value itself is ever unknown to a worker.
//
// Only a few runs are in flight, so the memory this takes does not grow
// with the drawing.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "EntityLines.h"
#include "EntityStyle.h"
#include "LineBuffer.h"
#include "MyFunc.h"
#include "StyleCommands.h"
#include "WorkerPool.h"

namespace q418 {

namespace {

// Fourteen workers keep the one pass that copies the runs' lines busy on a
// 15-processor machine (1,000,000 entities written back in about 42 ms,
// against 48 with eight); more would mostly wait for that pass.
constexpr int kMaxEmitWorkers = 14;

// A solid colour value no command sends (they are 0 to 16777215): a run
// starts with it, so that its first solid colour is always sent.
constexpr int kNoSolidColour = -1;

// The kinds of attribute command whose first send in a run is decided by
// the state the run starts with.
enum class Slot : std::uint8_t {
  kLGrp,
  kLay,
  kCol,     // the colour, by a colour command
  kSCol,    // the colour, by a solid colour command
  kSlCol,   // the solid colour value, after the colour was sent in the run
  kLtp,
  kWid,
  kMjs,
  kMbs,
  kFont,
  kPCol,
  kSizes,   // the free text type's sizes (no first send of its own)
};

constexpr std::uint32_t Bit(Slot s) { return std::uint32_t{1} << static_cast<unsigned>(s); }

// A command a run sent only because it was the first of its kind there.
struct FirstSend {
  Slot slot;
  std::uint32_t line;  // its line's index in the run's buffer
  int value;           // the value sent (the text type for kMjs)
  int col = 0;         // kMjs: the free type's colour; kSlCol: the colour then in force
  double mw = 0, mh = 0, md = 0;       // kMjs: the free type's sizes
  const std::u16string* font = nullptr;  // kFont
};

// One run of entities in flight: their lines, once a worker wrote them.
// Aligned to a cache line so that the workers writing neighbouring runs do
// not share one.
struct alignas(64) EntityRun {
  int first = 0, last = 0;  // entities first to last - 1
  LineBuffer lines;
  std::vector<FirstSend> firsts;
  StyleState end;           // the state the run left, where `touched` says
  std::uint32_t touched = 0;  // Bit(slot) of each kind the run sent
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

// Lines that go nowhere: for following the state alone.
class NoLines final : public EntityLines {
 public:
  void Put(std::u16string_view) override {}
};

}  // namespace

// The Styler of a run (EntityStyle.h): the document's attribute commands on
// a state of the run's own. With a run to note them in, it notes the first
// send of each kind; without, it only follows the state.
class RunStyler {
 public:
  RunStyler(const TJGdata& doc, StyleState& state, EntityLines& out, EntityRun* run)
      : doc_(doc), s_(state), out_(out), run_(run) {}

  void LGrp(int v) {
    Note(Slot::kLGrp, v);
    StyleCommands::LGrp(s_, out_, v);
  }
  void Lay(int v) {
    Note(Slot::kLay, v);
    StyleCommands::Lay(s_, out_, v);
  }
  void Col(int v) {
    Note(Slot::kCol, v);
    StyleCommands::Col(s_, out_, v);
  }
  void Ltp(int v) {
    Note(Slot::kLtp, v);
    StyleCommands::Ltp(s_, out_, v);
  }
  void Wid(int v) {
    if (!doc_.WidF) return;
    v = doc_.WidthValue(v);
    Note(Slot::kWid, v);
    StyleCommands::Wid(s_, out_, v);
  }
  void PCol(int v) {
    Note(Slot::kPCol, v);
    StyleCommands::PCol(s_, out_, v);
  }
  void Mbs(int v) {
    v = TJGdata::CcValue(v);
    Note(Slot::kMbs, v);
    StyleCommands::Mbs(s_, out_, v);
  }
  void Font(const std::u16string& f) {
    const std::u16string& v = doc_.FontValue(f);
    if (FirstSend* first = Note(Slot::kFont, 0)) first->font = &v;
    StyleCommands::Font(s_, out_, v);
  }
  void Mjs(int mjs, double mw, double mh, double md, int col) {
    doc_.TextTypeValues(mjs, mw, mh, md, col, 0);
    if (FirstSend* first = Note(Slot::kMjs, mjs)) {
      first->mw = mw;
      first->mh = mh;
      first->md = md;
      first->col = col;
    }
    // Only the free type's line sets the sizes. The run's first such line,
    // when it is not the run's first text type, follows another type and
    // is sent from any state: it needs no decision.
    if (mjs == 0) Touch(Slot::kSizes);
    StyleCommands::Mjs(s_, out_, mjs, mw, mh, md, col);
  }
  void SCol(int v) {
    v = TJGdata::SolidColourValue(v);
    if (run_ != nullptr && !Touched(Slot::kCol)) {
      // The run's first colour and first solid colour at once.
      Note(Slot::kSCol, v);
      Touch(Slot::kCol);
      Touch(Slot::kSlCol);
    } else if (FirstSend* first = Note(Slot::kSlCol, v)) {
      first->col = s_.w_Col;  // what the run sent: the state in force then
    }
    StyleCommands::SCol(s_, out_, v);
  }

 private:
  bool Touched(Slot slot) const { return (run_->touched & Bit(slot)) != 0; }
  void Touch(Slot slot) {
    if (run_ != nullptr) run_->touched |= Bit(slot);
  }
  // Notes the first command of its kind in the run, before it runs: with
  // every force flag set at the run's start it is always sent, and its
  // line is the next in the run's buffer. Nothing for the later ones.
  FirstSend* Note(Slot slot, int value) {
    if (run_ == nullptr || Touched(slot)) return nullptr;
    Touch(slot);
    run_->firsts.push_back({slot, static_cast<std::uint32_t>(run_->lines.Lines()), value});
    return &run_->firsts.back();
  }

  const TJGdata& doc_;
  StyleState& s_;
  EntityLines& out_;
  EntityRun* run_;
};

namespace {

// Whether the state a run really starts with, `at`, sends the first send f.
// lgrpSent: whether it sent the run's first layer group, which comes right
// before its first layer.
bool Wanted(const FirstSend& f, const StyleState& at, bool lgrpSent) {
  switch (f.slot) {
    case Slot::kLGrp: return at.w_FlgLGrp || f.value != at.w_LGrp;
    case Slot::kLay: return lgrpSent || at.w_FlgLay || f.value != at.w_Lay;
    case Slot::kCol: return at.w_FlgCol || f.value != at.w_Col;
    case Slot::kSCol:
      return at.w_FlgCol || at.w_Col != 10 || at.w_FlgSCol || f.value != at.w_SlCol;
    case Slot::kSlCol: return f.col != 10 || f.value != at.w_SlCol;
    case Slot::kLtp: return at.w_FlgLtp || f.value != at.w_Ltp;
    case Slot::kWid: return at.w_FlgWid || f.value != at.w_Wid;
    case Slot::kMbs: return at.w_FlgMbs || f.value != at.w_Mbs;
    case Slot::kPCol: return at.w_FlgPCol || f.value != at.w_PtCol;
    case Slot::kFont: return at.w_FlgFont || *f.font != at.w_Font;
    case Slot::kMjs:
      if (at.w_FlgMjs || f.value != at.w_Mjs) return true;
      return f.value == 0 && (f.mw != at.w_MjsW || f.mh != at.w_MjsH || f.md != at.w_MjsD || f.col != at.w_MjsC);
    case Slot::kSizes: return true;
  }
  return true;
}

// The state after a run that started at `state`: what the run set, and the
// rest as it was.
void CarryState(StyleState& state, const EntityRun& run) {
  const StyleState& e = run.end;
  const auto set = [&run](Slot s) { return (run.touched & Bit(s)) != 0; };
  const auto take = [&](Slot s, auto StyleState::*value, bool StyleState::*flag) {
    if (!set(s)) return;
    state.*value = e.*value;
    state.*flag = e.*flag;
  };
  take(Slot::kLGrp, &StyleState::w_LGrp, &StyleState::w_FlgLGrp);
  take(Slot::kLay, &StyleState::w_Lay, &StyleState::w_FlgLay);
  take(Slot::kCol, &StyleState::w_Col, &StyleState::w_FlgCol);
  if (set(Slot::kCol)) state.w_FlgSCol = e.w_FlgSCol;
  if (set(Slot::kSlCol)) state.w_SlCol = e.w_SlCol;
  take(Slot::kLtp, &StyleState::w_Ltp, &StyleState::w_FlgLtp);
  take(Slot::kWid, &StyleState::w_Wid, &StyleState::w_FlgWid);
  take(Slot::kMjs, &StyleState::w_Mjs, &StyleState::w_FlgMjs);
  if (set(Slot::kSizes)) {
    state.w_MjsW = e.w_MjsW;
    state.w_MjsH = e.w_MjsH;
    state.w_MjsD = e.w_MjsD;
    state.w_MjsC = e.w_MjsC;
  }
  take(Slot::kMbs, &StyleState::w_Mbs, &StyleState::w_FlgMbs);
  take(Slot::kFont, &StyleState::w_Font, &StyleState::w_FlgFont);
  take(Slot::kPCol, &StyleState::w_PtCol, &StyleState::w_FlgPCol);
}

}  // namespace

bool TJGdata::EmitInPieces(int n, const EmitOverrides& o) {
  // A solid colour flag set while the colour's is clear (a state only a
  // caller's own commands leave) would make the solid colour's sends
  // depend on more than a run can see: then the pass runs on one thread.
  if (w_FlgSCol && !w_FlgCol) return EmitInOrder(0, n, o);
  const int perRun = std::max(t_EmitEntities, 1);
  const int workers = std::min(ThreadN - 1, kMaxEmitWorkers);
  std::vector<EntityRun> runs(static_cast<std::size_t>(workers) + 2);
  DoneFlags done;
  const auto make = [this, &done, &o](EntityRun& run) {
    run.made = false;
    try {
      run.lines.Rewind();
      run.firsts.clear();
      run.touched = 0;
      run.end = StyleState{};
      run.end.w_SlCol = kNoSolidColour;
      RunLines out(run.lines);
      RunStyler st(*this, run.end, out, &run);
      for (int i = run.first; i < run.last; ++i) {
        const TDazEntNo& e = EntNo[static_cast<std::size_t>(i)];
        if (SendEntityStyle(st, e, o)) WriteEntityBody(e, out);
      }
      run.made = true;
    } catch (...) {
      // Out of memory: run.made stays false.
    }
    done.Set(run.ready);
  };
  // The working state the next run starts with; the document's own again
  // when the pass ends, however it ends.
  StyleState state;
  state = Style();
  struct PassEnd {
    TJGdata& doc;
    StyleState& state;
    ~PassEnd() {
      doc.t_CopyCount = 0;
      doc.t_CopyFrom = nullptr;
      doc.Style() = state;
    }
  } passEnd{*this, state};
  // Declared after what its jobs use, so that it is gone (its running jobs
  // finished) before they are, also when Escape ends the pass early.
  WorkerPool pool(workers);
  int next = 0;  // the first entity not yet handed to a worker
  std::size_t queued = 0, sent = 0;
  for (;;) {
    while (next < n && queued - sent < runs.size()) {
      EntityRun& run = runs[queued % runs.size()];
      run.first = next;
      run.last = next = n - next > perRun ? next + perRun : n;
      done.Clear(run.ready);  // no worker has this run now
      pool.Run([&run, &make] { make(run); });
      ++queued;
    }
    if (sent == queued) return false;
    EntityRun& run = runs[sent % runs.size()];
    done.Await(run.ready, pool, 2);
    if (!run.made) {
      Style() = state;
      const bool aborted = EmitInOrder(run.first, run.last, o);
      state = Style();
      if (aborted) return true;
      ++sent;
      continue;
    }
    // Holding Escape down throws the output away, as on one thread, with
    // the working state the entities before it left.
    for (int i = (run.first + 99) / 100 * 100; i < run.last; i += 100) {
      if (!EscapePressed()) continue;
      NoLines nowhere;
      RunStyler follow(*this, state, nowhere, nullptr);
      for (int k = run.first; k < i; ++k) SendEntityStyle(follow, EntNo[static_cast<std::size_t>(k)], o);
      FlushMemCopies();
      return true;
    }
    // The run's lines but the first sends its real start does not want.
    std::size_t from = 0;
    bool lgrpSent = false;
    for (const FirstSend& f : run.firsts) {
      const bool wanted = Wanted(f, state, lgrpSent);
      if (f.slot == Slot::kLGrp) lgrpSent = wanted;
      if (wanted) continue;
      SendMemCopies(run.lines, from, f.line - from);
      from = std::size_t{f.line} + 1;
    }
    SendMemCopies(run.lines, from, run.lines.Lines() - from);
    CarryState(state, run);
    // The run's buffer goes back to the workers.
    FlushMemCopies();
    ++sent;
  }
}

}  // namespace q418

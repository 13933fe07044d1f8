// Reading a large file on several threads. A thread of its own reads the
// file in pieces of whole lines and hands each to a worker, which decodes
// it, splits its lines into fields and reads every field's number; the
// calling thread then hands the pieces in file order to a PieceConsumer,
// which applies the record rules to them as it would line by line. The
// rules keep state from line to line (the working attributes, polyline and
// dimension mode), so they stay on one thread; the work before them does
// not, and it is most of the reading. A consumer whose rules could start
// from a known state could take pieces on workers too: the pieces, their
// numbers and their order are all here.
//
// Only a few pieces are in flight at a time, so the memory this takes does
// not grow with the file. While they are read, a PageWarmer prepares the
// pages of the tables the consumer names after each piece.
#include "PieceReader.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "PageWarmer.h"
#include "ParsedPiece.h"
#include "Platform.h"
#include "ThreadCensus.h"
#include "ThreadPolicy.h"
#include "WorkerPool.h"

namespace q418 {

namespace {

// More workers than this only wait: the rules, on the reading thread, take
// about a third of the work and keep that many busy.
constexpr int kMaxWorkers = 7;
// The bytes in flight: a sixteenth of the file, but at least this much.
// Split, a piece takes about six times its bytes.
constexpr std::size_t kMinInFlight = std::size_t{256} << 10;
// Pieces are a sixty-fourth of the file, from this size up to the
// document's piece size, so that a file of a few megabytes still keeps
// every worker busy within the bytes in flight.
constexpr std::size_t kMinPieceBytes = std::size_t{16} << 10;

struct PieceSizes {
  std::size_t pieceBytes;
  std::size_t pieces;  // in flight at most
  int workers;
  // The threads the workers leave of the budget: one reads the file ahead,
  // the next prepares the tables' pages. Either saves less than a worker.
  bool readAhead;
  bool warmer;
};

// Pieces for every worker, one being applied and one more ready, as far as
// the bytes in flight allow; no more workers than such pieces. Of threads,
// the calling one included, no more are alive at once.
PieceSizes SizePieces(std::size_t fileBytes, std::size_t mostPieceBytes, int threads, bool readAhead) {
  PieceSizes s;
  s.pieceBytes = std::max<std::size_t>(std::min(mostPieceBytes, std::max(fileBytes / 64, kMinPieceBytes)), 1);
  const std::size_t budget = std::max(fileBytes / 16, kMinInFlight);
  const std::size_t most = static_cast<std::size_t>(std::clamp(threads - 1, 1, kMaxWorkers)) + 2;
  s.pieces = std::clamp<std::size_t>(budget / s.pieceBytes, 3, most);
  s.workers = static_cast<int>(s.pieces - 2);
  int left = threads - 1 - s.workers;
  s.readAhead = readAhead && left-- > 0;
  s.warmer = left > 0;
  return s;
}

// One piece in flight: its bytes as read, then split by a worker.
struct PieceSlot {
  std::string bytes;
  std::uint64_t offset = 0;
  long number = 0;  // its place in the file, counted from 0
  ParsedPiece parsed;
  bool ready = false;  // under Pipeline::done: parsed is done with
};

struct Pipeline {
  DoneFlags done;
  platform::TextEncoding encoding;
  bool splitAhead;
  long failPiece;
};

void Split(PieceSlot& slot, Pipeline& pipe) {
  slot.parsed.split = false;
  try {
    if (slot.number == pipe.failPiece) {
      ThreadCensus::Failed();
      throw std::bad_alloc();
    }
    if (pipe.splitAhead) ParsePiece(slot.bytes, pipe.encoding, slot.parsed);
  } catch (...) {
    // Out of memory: slot.parsed.split stays false, and the piece is split
    // as it is applied.
  }
  pipe.done.Set(slot.ready);
}

// Room for a piece of pieceBytes as the host writes them (lines of 40
// bytes, 6 fields), taken on this thread rather than on the workers: what
// a thread allocates goes back to that thread's heap when freed, while
// what this thread frees serves the rest of the run.
void Reserve(PieceSlot& slot, std::size_t pieceBytes) {
  slot.bytes.reserve(pieceBytes + pieceBytes / 8);
  slot.parsed.text.reserve(pieceBytes + pieceBytes / 8);
  slot.parsed.fields.reserve(pieceBytes / 6);
  slot.parsed.lines.reserve(pieceBytes / 32);
}

// The slots in file order: one thread reads the next pieces into the free
// ones (read hands each to the workers), the applying thread takes them in
// turn. Reading a piece (the file's bytes copied twice, and looked through
// for NUL characters) is about a sixth of the applying thread's work
// otherwise. Where no thread can be started the applying thread reads as
// many as there is room for before it applies the next.
class PieceRing {
 public:
  // read(slot) reads the next piece into slot and hands it on; false at the end.
  PieceRing(std::vector<PieceSlot>& slots, bool ownThread, std::function<bool(PieceSlot&)> read)
      : slots_(slots), read_(std::move(read)) {
    if (!ownThread || !kThreads) return;
    try {
      thread_ = ThreadCensus::Start(&PieceRing::ReadAhead, this);
    } catch (const std::system_error&) {
      // No thread: NextToApply reads.
    }
  }
  ~PieceRing() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  PieceRing(const PieceRing&) = delete;
  PieceRing& operator=(const PieceRing&) = delete;

  // The next piece to apply, once it was read; nothing after the last. What
  // reading threw is thrown here, after the pieces read before it.
  PieceSlot* NextToApply() {
    if (!thread_.joinable()) {
      while (!finished_ && readCount_ - applied_ < slots_.size()) ReadOne();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return applied_ < readCount_ || finished_; });
    if (applied_ < readCount_) return &slots_[applied_ % slots_.size()];
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return nullptr;
  }
  // The piece NextToApply gave is applied: its slot is free again.
  void Applied() {
    bool wake = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++applied_;
      wake = Free() == refillAt_;
    }
    // Waking the thread reading ahead costs the system's wake-up (in a
    // virtual machine a good part of applying a piece), so it is woken
    // once a few slots are free and then fills them all.
    if (wake) changed_.notify_all();
  }

 private:
  void ReadAhead() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || Free() >= refillAt_; });
        if (stop_) return;
      }
      for (;;) {
        if (!ReadOne()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stop_ || Free() == 0) break;
      }
    }
  }
  // Slots neither read nor being applied (under mutex_).
  std::size_t Free() const { return slots_.size() - (readCount_ - applied_); }
  // Reads the next piece into the next free slot; false at the end, or when
  // reading threw (the error is kept for NextToApply).
  bool ReadOne() {
    bool more = false;
    try {
      more = read_(slots_[readCount_ % slots_.size()]);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(mutex_);
      error_ = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (more)
        ++readCount_;
      else
        finished_ = true;
    }
    changed_.notify_all();
    return more;
  }

  std::vector<PieceSlot>& slots_;
  // The free slots at which the thread reading ahead is woken.
  std::size_t refillAt_ = std::max<std::size_t>(slots_.size() / 3, 1);
  std::function<bool(PieceSlot&)> read_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t readCount_ = 0, applied_ = 0;  // under mutex_
  bool finished_ = false, stop_ = false;      // under mutex_
  std::exception_ptr error_;                  // under mutex_
  std::thread thread_;
};

}  // namespace

void ReadInPieces(platform::TextLineReader& reader, std::size_t fileBytes, const ThreadPolicy& policy,
                  PieceConsumer& consumer) {
  const PieceSizes sizes = SizePieces(fileBytes, policy.pieceBytes, policy.threads, policy.readAhead);
  std::vector<PieceSlot> slots(sizes.pieces);
  for (PieceSlot& slot : slots) Reserve(slot, sizes.pieceBytes);
  Pipeline pipe;
  pipe.encoding = reader.Encoding();
  pipe.splitAhead = policy.splitAhead;
  pipe.failPiece = policy.failPiece;
  // The tables' pages prepared ahead of their filling, for this read only.
  PageWarmer warmer(sizes.warmer);
  // Declared after what its jobs use, so that it is gone (its running jobs
  // finished) before they are, even when applying a piece throws.
  WorkerPool pool(sizes.workers);
  // Reading the pieces from the file goes on beside the applying: on a
  // thread of its own, or on this one where none could be started.
  long numbered = 0;
  PieceRing ring(slots, sizes.readAhead, [&](PieceSlot& slot) {
    if (!reader.NextPiece(slot.bytes, slot.offset, sizes.pieceBytes)) return false;
    if (numbered == policy.failRead) {
      ThreadCensus::Failed();
      throw std::bad_alloc();
    }
    slot.number = numbered++;
    pipe.done.Clear(slot.ready);  // no worker has this slot now
    pool.Run([&slot, &pipe] { Split(slot, pipe); });
    return true;
  });
  for (;;) {
    PieceSlot* const slot = ring.NextToApply();
    if (slot == nullptr) break;
    // While pieces queue up for the workers, this thread splits the next
    // one itself: with few threads the splitting is what takes longest,
    // with many the rules are, and then the workers keep ahead of this
    // thread with no queue.
    pipe.done.Await(slot->ready, pool, 2);
    if (!slot->parsed.split) ThreadCensus::TakenOver();
    consumer.Apply(slot->parsed, slot->bytes, slot->offset, pipe.encoding);
    ring.Applied();
    consumer.NameTables(warmer);
  }
}

}  // namespace q418

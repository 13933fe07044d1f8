// Reading a large file on several threads. The calling thread reads the
// file in pieces of whole lines and hands each to a worker, which decodes
// it, splits its lines into fields and reads every field's number; the
// calling thread then applies the record rules to the pieces in file order,
// as it would apply them line by line, with the numbers looked up. The
// rules keep state from line to line (the working attributes, polyline and
// dimension mode), so they stay on one thread; the work before them does
// not, and it is most of the reading.
//
// Only a few pieces are in flight at a time, so the memory this takes does
// not grow with the file.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DazGaibu.h"
#include "FieldSplitter.h"
#include "ParsedPiece.h"
#include "Platform.h"
#include "RecordRules.h"
#include "WorkerPool.h"

namespace q418 {

namespace {

// Workers beyond this many only wait for the rules: they run on this
// thread and take about a third of the work.
constexpr int kMaxWorkers = 7;
// The bytes in flight: a sixteenth of the file, but at least this much.
// Split, a piece takes about six times its bytes.
constexpr std::size_t kMinInFlight = std::size_t{256} << 10;
// Pieces are a sixty-fourth of the file, from this size up to
// r_PieceBytes, so that a file of a few megabytes still keeps every worker
// busy within the bytes in flight.
constexpr std::size_t kMinPieceBytes = std::size_t{16} << 10;

// One piece in flight: its bytes as read, then split by a worker.
struct Slot {
  std::string bytes;
  std::uint64_t offset = 0;
  ParsedPiece parsed;
  bool ready = false;  // under Pipeline::mutex: parsed is done with
};

struct Pipeline {
  std::mutex mutex;
  std::condition_variable readied;
};

void Split(Slot& slot, platform::TextEncoding encoding, Pipeline& pipe) {
  try {
    ParsePiece(slot.bytes, encoding, slot.parsed);
  } catch (...) {
    // Out of memory: slot.parsed.split stays false, and the piece is split
    // as it is applied.
  }
  {
    const std::lock_guard<std::mutex> lock(pipe.mutex);
    slot.ready = true;
  }
  pipe.readied.notify_one();
}

}  // namespace

int TJGdata::ProcessorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 1024u));
}

void TJGdata::SetThreadCount(int n) { ThreadN = n < 1 ? 1 : n; }

void TJGdata::ReadInPieces(platform::TextLineReader& reader) {
  const platform::TextEncoding encoding = reader.Encoding();
  // Pieces for every worker, one being applied and one more ready, as far
  // as the memory for them allows; no more workers than such pieces.
  const std::size_t pieceBytes = std::max<std::size_t>(std::min(r_PieceBytes, std::max(r_Total / 64, kMinPieceBytes)), 1);
  const std::size_t budget = std::max(r_Total / 16, kMinInFlight);
  const std::size_t most = static_cast<std::size_t>(std::min(ThreadN - 1, kMaxWorkers)) + 2;
  const std::size_t pieces = std::clamp<std::size_t>(budget / pieceBytes, 3, most);
  const int workers = static_cast<int>(pieces - 2);
  std::vector<Slot> slots(pieces);
  Pipeline pipe;
  // Declared after what its jobs use, so that it is gone (its running jobs
  // finished) before they are, even when applying a piece throws.
  WorkerPool pool(workers);
  std::size_t read = 0, applied = 0;
  bool more = true;
  for (;;) {
    while (more && read - applied < slots.size()) {
      Slot& slot = slots[read % slots.size()];
      if (!reader.NextPiece(slot.bytes, slot.offset, pieceBytes)) {
        more = false;
        break;
      }
      slot.ready = false;  // no worker has this slot now
      pool.Run([&slot, encoding, &pipe] { Split(slot, encoding, pipe); });
      ++read;
    }
    if (applied == read) break;
    Slot& slot = slots[applied % slots.size()];
    // Rather than wait for the workers while pieces queue up for them,
    // split the next one here: with few threads the splitting is what
    // takes longest, with many the rules are, and the workers keep ahead
    // of this thread with no queue.
    for (;;) {
      std::unique_lock<std::mutex> lock(pipe.mutex);
      if (slot.ready) break;
      lock.unlock();
      if (pool.RunQueued(2)) continue;
      lock.lock();
      pipe.readied.wait(lock, [&slot] { return slot.ready; });
      break;
    }
    ApplyPiece(slot.parsed, slot.bytes, slot.offset, encoding);
    ++applied;
  }
}

void TJGdata::ApplyPiece(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                         platform::TextEncoding encoding) {
  if (parsed.split) {
    for (const PieceLine& line : parsed.lines) {
      r_Done = static_cast<std::size_t>(offset + line.end);
      ParseRecord(*this, ParsedLine(parsed, line));
    }
    return;
  }
  // Not split ahead: line by line, as a small file is read.
  FieldSplitter fields;
  std::u16string line;
  std::size_t pos = 0;
  while (platform::AppendPieceLine(bytes, encoding, pos, line)) {
    r_Done = static_cast<std::size_t>(offset + pos);
    fields.Split(line);
    ParseRecord(*this, fields);
    line.clear();
  }
}

}  // namespace q418

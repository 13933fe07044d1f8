// A thread whose part fails (as when memory runs out on it) leaves its work
// to the calling thread, or fails the whole job: reading still gives the
// document one thread reads, and writing back the bytes one thread writes,
// whichever piece or run fails, the first, one inside or the last (with two
// threads the calling thread follows the attribute state itself, with eight
// a job does, which can fail too). A piece lost on the thread that reads
// the file ahead fails the read: never a shorter document. Each case also
// checks that the failure it asks for fired and was taken over, so that a
// seam that no longer reaches its thread shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "DocumentCompare.h"
#include "InterchangeGen.h"
#include "Platform.h"
#include "ScratchDir.h"
#include "ThreadCensus.h"

using namespace q418;

namespace {

constexpr int kEntities = 3000;

struct Failing {
  long piece = -1;   // the piece of the read whose splitting fails
  long run = -1;     // the run of the write-back that fails
  long follow = -1;  // the run whose start the following job fails to note
  long read = -1;    // the piece the read-ahead thread fails to read
};

// Small pieces and small runs, with the parts `fail` names failing.
void Configure(TJGdata& d, int threads, const Failing& fail, bool readAhead = true) {
  d.SetThreadCount(threads);
  DocumentAccess::SetPieces(d, 0, 2048, 4096, true, readAhead);
  DocumentAccess::SetEmitPieces(d, 0, 300);
  ThreadPolicy& p = DocumentAccess::Policy(d);
  p.failPiece = fail.piece;
  p.failRun = fail.run;
  p.failFollow = fail.follow;
  p.failRead = fail.read;
}

// Reads file and writes it back; the bytes written.
std::string ReadAndWrite(const test::ScratchDir& dir, const std::string& file, int threads, const Failing& fail,
                         std::string* difference = nullptr, TJGdata* same = nullptr) {
  TJGdata d;
  Configure(d, threads, fail);
  if (!d.OpenTempFile(dir.Name16(file))) return "<not read>";
  if (difference != nullptr && same != nullptr) *difference = test::DocumentDifference(d, *same);
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  if (!d.SaveTempFile(dir.Name16("out.txt"))) return "<not written>";
  return test::ReadBytes(dir.Path("out.txt"));
}

// How many pieces the read makes of file and how many runs the write-back
// makes of entities, with the sizes above.
long Pieces(const test::ScratchDir& dir, const std::string& file) {
  platform::TextLineReader reader(4096);
  if (reader.Open(dir.Name16(file)) != platform::LoadStatus::Ok) return 0;
  std::string piece;
  std::uint64_t offset = 0;
  long n = 0;
  while (reader.NextPiece(piece, offset, 2048)) ++n;
  return n;
}
long Runs(int entities) { return (entities + 299) / 300; }

int Asked(const Failing& f) { return (f.piece >= 0) + (f.run >= 0) + (f.follow >= 0); }

class WorkerFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteBytes(dir_.Path("in.txt"), bench::GenerateInterchange(kEntities, bench::GenEncoding::Utf8WithMark, 3));
  }
  test::ScratchDir dir_;
};

}  // namespace

TEST_F(WorkerFailure, TheCallingThreadDoesTheFailedPartAsOneThreadWould) {
  TJGdata alone;
  alone.SetThreadCount(1);
  ASSERT_TRUE(alone.OpenTempFile(dir_.Name16("in.txt")));
  const std::string oneThread = ReadAndWrite(dir_, "in.txt", 1, {});
  ASSERT_GT(oneThread.size(), 1000u);
  const long lastPiece = Pieces(dir_, "in.txt") - 1, lastRun = Runs(alone.EntN) - 1;
  ASSERT_GT(lastPiece, 10);
  ASSERT_GT(lastRun, 5);
  const Failing cases[] = {{.piece = 0},  {.piece = 5},  {.piece = lastPiece},  {.run = 0},
                           {.run = 4},    {.run = lastRun},   {.piece = 3, .run = 2},
                           {.follow = 0}, {.follow = 5}, {.follow = lastRun}};
  for (int threads : {2, 8}) {
    for (const Failing& f : cases) {
      // Only eight threads give the following a job of its own.
      if (f.follow >= 0 && threads < 8) continue;
      SCOPED_TRACE(std::to_string(threads) + " threads, piece " + std::to_string(f.piece) + ", run " +
                   std::to_string(f.run) + ", follow " + std::to_string(f.follow));
      ThreadCensus::Reset();
      std::string difference;
      EXPECT_EQ(ReadAndWrite(dir_, "in.txt", threads, f, &difference, &alone), oneThread);
      EXPECT_EQ(difference, "");
      const ThreadCounts counts = ThreadCensus::Read();
      if (!kThreads) continue;  // nothing runs on a worker to fail
      EXPECT_EQ(counts.failures, Asked(f));
      EXPECT_GE(counts.takenOver, Asked(f));
    }
  }
}

TEST_F(WorkerFailure, APieceTheReadAheadLosesFailsTheRead) {
  for (bool readAhead : {true, false}) {
    for (long piece : {0L, 5L, Pieces(dir_, "in.txt") - 1}) {
      SCOPED_TRACE(std::string(readAhead ? "read ahead" : "read as applied") + ", piece " + std::to_string(piece));
      ThreadCensus::Reset();
      TJGdata d;
      // Ten threads leave one to read ahead beside the most workers a read takes.
      Configure(d, 10, {.read = piece}, readAhead);
      std::string error;
      EXPECT_FALSE(d.OpenTempFile(dir_.Name16("in.txt"), &error));
      EXPECT_EQ(error, "out of memory");
      // None of the file counts (the header's colour table stays as read, as
      // after any failed read).
      EXPECT_EQ(d.EntN, 0);
      EXPECT_EQ(d.EntLineN + d.EntTextN + d.EntCircN, 0);
      if (kThreads) {
        EXPECT_EQ(ThreadCensus::Read().failures, 1);
      }
    }
  }
}

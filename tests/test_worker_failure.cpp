// A worker whose part fails (as when memory runs out on it) leaves its work
// to the calling thread: reading still gives the document one thread reads,
// and writing back the bytes one thread writes, whichever piece or run
// fails, the first, one inside or the last (with two threads the calling
// thread follows the attribute state itself, with eight a job does).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "DocumentCompare.h"
#include "InterchangeGen.h"
#include "ScratchDir.h"

using namespace q418;

namespace {

constexpr int kEntities = 3000;

struct Failing {
  long piece;  // the piece of the read whose splitting fails, -1 for none
  long run;    // the run of the write-back that fails, -1 for none
};

// Reads file on `threads` threads in small pieces and writes it back in
// small runs, with the parts `fail` names failing; the bytes written.
std::string ReadAndWrite(const test::ScratchDir& dir, const std::string& file, int threads, Failing fail,
                         std::string* difference = nullptr, TJGdata* same = nullptr) {
  TJGdata d;
  d.SetThreadCount(threads);
  DocumentAccess::SetPieces(d, 0, 2048, 4096);
  DocumentAccess::SetEmitPieces(d, 0, 300);
  DocumentAccess::Policy(d).failPiece = fail.piece;
  DocumentAccess::Policy(d).failRun = fail.run;
  if (!d.OpenTempFile(dir.Name16(file))) return "<not read>";
  if (difference != nullptr && same != nullptr) *difference = test::DocumentDifference(d, *same);
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  if (!d.SaveTempFile(dir.Name16("out.txt"))) return "<not written>";
  return test::ReadBytes(dir.Path("out.txt"));
}

}  // namespace

TEST(WorkerFailure, TheCallingThreadDoesTheFailedPartAsOneThreadWould) {
  test::ScratchDir dir;
  test::WriteBytes(dir.Path("in.txt"), bench::GenerateInterchange(kEntities, bench::GenEncoding::Utf8WithMark, 3));
  TJGdata alone;
  alone.SetThreadCount(1);
  ASSERT_TRUE(alone.OpenTempFile(dir.Name16("in.txt")));
  const std::string oneThread = ReadAndWrite(dir, "in.txt", 1, {-1, -1});
  ASSERT_GT(oneThread.size(), 1000u);
  // The file makes about 60 pieces and 11 runs.
  const Failing cases[] = {{0, -1}, {5, -1}, {59, -1}, {-1, 0}, {-1, 4}, {-1, 10}, {3, 2}};
  for (int threads : {2, 8}) {
    for (const Failing& f : cases) {
      SCOPED_TRACE(std::to_string(threads) + " threads, piece " + std::to_string(f.piece) + ", run " +
                   std::to_string(f.run));
      std::string difference;
      EXPECT_EQ(ReadAndWrite(dir, "in.txt", threads, f, &difference, &alone), oneThread);
      EXPECT_EQ(difference, "");
    }
  }
}

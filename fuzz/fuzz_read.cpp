// Feeds arbitrary bytes to OpenTempFile through a file, as the host would,
// and checks that the document that comes out is consistent: every
// drawing-order entry names an entry in use of an existing table, and no
// count runs past its array. The file is read again on several threads in
// tiny pieces (the count and the sizes chosen by the input's hash, so that
// the seeds stay plain interchange files), and that document must be the
// one-thread document in every member, with the same result. Both are then
// written back, the one on its threads with the entities' bodies made by
// workers in short runs, and must give the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include "DazGaibu.h"
#include "DocumentCompare.h"
#include "Platform.h"
#include "DocumentAccess.h"

namespace {

// The count of the table of kind, -1 for a number that is no kind.
int TableCount(const q418::TJGdata& d, int kind) {
  int count = -1;
  q418::ForEachKind([&](auto k) {
    if (decltype(k)::kind == kind) count = d.*decltype(k)::count;
  });
  return count;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckDocument(const q418::TJGdata& d) {
  Check(d.EntN >= 0 && static_cast<std::size_t>(d.EntN) <= d.EntNo.size());
  q418::ForEachKind([&](auto k) {
    using K = decltype(k);
    Check(d.*K::count >= 0 && static_cast<std::size_t>(d.*K::count) <= (d.*K::table).size());
  });
  int total = 0;
  for (int k = 1; k <= q418::kEntKindCount; ++k) total += TableCount(d, k);
  Check(total == d.EntN);
  for (int i = 0; i < d.EntN; ++i) {
    const int count = TableCount(d, d.EntNo[i].yn);
    Check(count > 0 && d.EntNo[i].no >= 0 && d.EntNo[i].no < count);
  }
  Check(d.IPoints.size() == 100 && d.LayName.size() == 256 && d.LGrpStat.size() == 16);
}

// In TMPDIR when set, so that the test step's scratch folder takes the file
// away with it (libFuzzer ends without running exit handlers).
const std::string& TempPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/q418_fuzz_read_" +
           std::to_string(getpid()) + ".txt";
  }();
  return path;
}

// The bytes the document would save when every entity is written back.
std::string Reemitted(q418::TJGdata& d) {
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  std::string bytes;
  const q418::platform::BytePieces next = d.t_Mem.Pieces(static_cast<std::size_t>(d.t_MemN), d.WritesUtf8());
  std::string_view piece;
  while (next(piece)) bytes.append(piece);
  return bytes;
}

std::uint32_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (std::size_t k = 0; k < size; ++k) h = (h ^ data[k]) * 16777619u;
  return h;
}

// Reads the file on 2 to 8 threads in pieces of 1 to 64 bytes (or, for
// every other input, up to 4 KiB, which costs fewer hand-overs), with reads
// of 1 to 16 bytes or of the default size, and compares with d.
void CheckPiecesAgainst(q418::TJGdata& d, bool read, const std::uint8_t* data, std::size_t size) {
  const std::uint32_t h = Hash(data, size);
  q418::TJGdata pieces;
  pieces.SetThreadCount(2 + static_cast<int>(h % 7));
  const std::size_t piece = 1 + (h >> 3) % ((h >> 31) != 0 ? 64 : 4096);
  const std::size_t chunk = (h >> 16) % 17;
  q418::DocumentAccess::SetPieces(pieces, 0, piece, chunk == 0 ? std::size_t{1} << 20 : chunk);
  q418::DocumentAccess::SetEmitPieces(pieces, 0, 1 + static_cast<int>((h >> 11) % 9));
  Check(pieces.OpenTempFile(q418::platform::FromUtf8(TempPath())) == read);
  Check(q418::test::DocumentDifference(d, pieces).empty());
  Check(Reemitted(d) == Reemitted(pieces));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(TempPath().c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  q418::TJGdata d;
  d.SetThreadCount(1);
  // Only a NUL that cuts the text short makes a file unreadable, and then
  // nothing of it may be kept.
  const bool read = d.OpenTempFile(q418::platform::FromUtf8(TempPath()));
  if (!read) Check(d.EntN == 0 && size > 0 && std::memchr(data, 0, size) != nullptr);
  CheckDocument(d);
  CheckPiecesAgainst(d, read, data, size);
  return 0;
}

// How the document's work may use threads: how many, from what size on,
// in what sizes, and the switches tests use to take the other ways. One
// value the document holds; the drivers in this folder read it.
#pragma once

#include <cstddef>

namespace q418 {

struct ThreadPolicy {
  // Files of kPiecesFrom bytes or more are read on several threads, in
  // pieces of about pieceBytes, with reads of chunkBytes; below that size
  // the pieces save less than the threads cost.
  static constexpr std::size_t kPiecesFrom = std::size_t{1} << 20;
  static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  // Drawings of kEmitFrom entities or more are written back with runs of
  // kEmitEntities entities made by workers.
  static constexpr int kEmitFrom = 20000;
  static constexpr int kEmitEntities = 4096;

  // At most this many threads at once, the calling one included; 1 keeps
  // every step on the calling thread.
  int threads = 1;
  std::size_t piecesFrom = kPiecesFrom, pieceBytes = kPieceBytes, chunkBytes = kChunkBytes;
  int emitFrom = kEmitFrom, emitEntities = kEmitEntities;

  // For tests. splitAhead false: the workers leave every piece to be split
  // as it is applied, as when splitting fails. readAhead false: the thread
  // that applies the pieces also reads them, as where no thread of its own
  // can be started.
  bool splitAhead = true;
  bool readAhead = true;
  // The worker's work on piece failPiece of a read (counted from 0) and on
  // run failRun of a write-back fails as when memory runs out, so that the
  // calling thread does it itself; so does following the write-back's
  // attribute state at the start of run failFollow (on a job of its own,
  // with four workers or more). Reading piece failRead from the file fails
  // the same way, on the thread that reads ahead, and with it the read.
  // -1 for none.
  long failPiece = -1;
  long failRun = -1;
  long failFollow = -1;
  long failRead = -1;

  bool ReadsInPieces(std::size_t fileBytes) const { return threads > 1 && fileBytes >= piecesFrom; }
  bool EmitsInRuns(int entities) const { return threads > 1 && entities >= emitFrom; }
};

// Whether this build starts threads at all (the CMake option Q418_THREADS):
// without, every driver here runs its work on the calling thread.
#if defined(Q418_NO_THREADS)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

}  // namespace q418

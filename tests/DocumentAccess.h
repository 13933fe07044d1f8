// Reaches the private working attributes and steps of TJGdata for tests
// (TJGdata declares this struct its friend). Each accessor returns a
// reference, so a test can both read and preset the working state.
#pragma once

#include <cstddef>
#include <string_view>

#include "DazGaibu.h"

namespace q418 {

#define Q418_ACCESS(field) \
  static auto& field(TJGdata& d) { return d.field; }

struct DocumentAccess {
  // The attribute commands' working state (StyleState.h), by its fields.
  static StyleState& Style(TJGdata& d) { return d; }
  Q418_ACCESS(w_IPNo)
  Q418_ACCESS(w_Attr)
  Q418_ACCESS(w_CrvNo)
  Q418_ACCESS(w_CrvFl)
  Q418_ACCESS(w_DimFl)

  static void AddEntNo(TJGdata& d, int yn, int no) { d.AddEntNo(yn, no); }
  static TDazEntAttr GetCurAttr(const TJGdata& d) {
    TDazEntAttr att;
    d.GetCurAttr(att);
    return att;
  }
  static void ParseTempLine(TJGdata& d, std::u16string_view line) { d.ParseTempLine(line); }
  // The sizes of reading in pieces as the document has them.
  static constexpr std::size_t kPiecesFrom = TJGdata::kPiecesFrom;
  static constexpr std::size_t kPieceBytes = TJGdata::kPieceBytes;
  static constexpr std::size_t kChunkBytes = TJGdata::kChunkBytes;
  // Files from piecesFrom bytes on are read in pieces (with more than one
  // thread) of about pieceBytes, with reads of chunkBytes.
  // splitAhead false leaves the splitting of every piece to the thread that
  // applies it, as when the workers cannot split it; readAhead false has
  // that thread read the pieces too, as when no thread can be started.
  static void SetPieces(TJGdata& d, std::size_t piecesFrom, std::size_t pieceBytes, std::size_t chunkBytes,
                        bool splitAhead = true, bool readAhead = true) {
    d.r_PiecesFrom = piecesFrom;
    d.r_PieceBytes = pieceBytes;
    d.r_ChunkBytes = chunkBytes;
    d.r_SplitAhead = splitAhead;
    d.r_ReadAhead = readAhead;
  }
  // Drawings of emitFrom entities or more are re-emitted (with more than
  // one thread) with the bodies of runs of perRun entities made by workers.
  static constexpr int kEmitFrom = TJGdata::kEmitFrom;
  static constexpr int kEmitEntities = TJGdata::kEmitEntities;
  static void SetEmitPieces(TJGdata& d, int emitFrom, int perRun) {
    d.t_EmitFrom = emitFrom;
    d.t_EmitEntities = perRun;
  }
};

#undef Q418_ACCESS

}  // namespace q418

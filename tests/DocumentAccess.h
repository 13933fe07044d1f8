// Reaches the private working attributes and steps of TJGdata for tests
// (TJGdata declares this struct its friend). Each accessor returns a
// reference, so a test can both read and preset the working state.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "DazGaibu.h"

namespace q418 {

#define Q418_ACCESS(field) \
  static auto& field(TJGdata& d) { return d.field; }

struct DocumentAccess {
  // The attribute commands' working state (StyleState.h), by its fields.
  static StyleState& Style(TJGdata& d) { return d; }
  // The reading state (Q418_READING_STATE), by its fields.
#define Q418_ACCESS_STATE(type, field, first) Q418_ACCESS(field)
  Q418_READING_STATE(Q418_ACCESS_STATE)
#undef Q418_ACCESS_STATE
  // The document's table of distinct attribute sets.
  Q418_ACCESS(e_Attrs)
  // And of the names of its texts' fonts.
  Q418_ACCESS(e_Fonts)

  static void AddEntNo(TJGdata& d, int yn, int no) { d.AddEntNo(yn, no); }
  static TDazEntAttr GetCurAttr(const TJGdata& d) { return d.CurAttr(); }
  static void ParseTempLine(TJGdata& d, std::u16string_view line) { d.ParseTempLine(line); }
  // Queues the lines of a run made in a buffer of its own, as the threaded
  // write-back does.
  static void SendMemLines(TJGdata& d, const LineBuffer& lines) { d.SendMemLines(lines); }
  // The room the tables of plain records hold (RecordTable: pages of their
  // own, which the heap's figures leave out).
  static std::size_t RecordTableBytes(TJGdata& d) {
    std::size_t bytes = 0;
    d.ForEachTable([&bytes](auto& table) {
      using Table = std::decay_t<decltype(table)>;
      if constexpr (std::is_same_v<Table, RecordTable<typename Table::value_type>>)
        bytes += table.capacity() * sizeof(typename Table::value_type);
    });
    return bytes;
  }
  // How the document uses threads (ThreadPolicy.h), for tests that make
  // its sizes tiny or make a worker fail.
  static ThreadPolicy& Policy(TJGdata& d) { return d.t_Policy; }
  // The sizes of reading in pieces as the document has them.
  static constexpr std::size_t kPiecesFrom = ThreadPolicy::kPiecesFrom;
  static constexpr std::size_t kPieceBytes = ThreadPolicy::kPieceBytes;
  static constexpr std::size_t kChunkBytes = ThreadPolicy::kChunkBytes;
  // Files from piecesFrom bytes on are read in pieces (with more than one
  // thread) of about pieceBytes, with reads of chunkBytes.
  // splitAhead false leaves the splitting of every piece to the thread that
  // applies it, as when the workers cannot split it; readAhead false has
  // that thread read the pieces too, as when no thread can be started.
  static void SetPieces(TJGdata& d, std::size_t piecesFrom, std::size_t pieceBytes, std::size_t chunkBytes,
                        bool splitAhead = true, bool readAhead = true) {
    ThreadPolicy& p = Policy(d);
    p.piecesFrom = piecesFrom;
    p.pieceBytes = pieceBytes;
    p.chunkBytes = chunkBytes;
    p.splitAhead = splitAhead;
    p.readAhead = readAhead;
  }
  // Drawings of emitFrom entities or more are written back (with more than
  // one thread) in runs of perRun entities, style and body, made by workers.
  static constexpr int kEmitFrom = ThreadPolicy::kEmitFrom;
  static constexpr int kEmitEntities = ThreadPolicy::kEmitEntities;
  static void SetEmitPieces(TJGdata& d, int emitFrom, int perRun) {
    Policy(d).emitFrom = emitFrom;
    Policy(d).emitEntities = perRun;
  }
};

#undef Q418_ACCESS

}  // namespace q418

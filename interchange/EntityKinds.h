// The kinds of entity, listed once. Each line of Q418_ENTITY_KINDS names a
// kind's EntKind value (as TDazEntNo::yn holds it), its record type, and
// the document's table of those records with its count. From the list come
// the EntKind enumeration, the document's table and count members, the
// table of facts EntityKind<K> and ForEachKind, which walks every kind: so
// resetting the tables, comparing documents and the tests' lists cover a
// kind once it is listed here. What a kind's records mean stays with the
// functions of that kind (storing in DazStore.cpp, writing in DazEmit.cpp
// and EntityStyle.h), whose switches over EntKind list every kind, so that
// the compiler names the switch a new kind is missing from.
#pragma once

#include <type_traits>
#include <vector>

#include "CountedTable.h"

// X(kind, number, record, table, count) for every kind, in the order of
// their numbers.
#define Q418_ENTITY_KINDS(X)                          \
  X(kEntLine, 1, TDazEntLine, EntLine, EntLineN)      \
  X(kEntCircle, 2, TDazEntCircle, EntCirc, EntCircN)  \
  X(kEntArc, 3, TDazEntArc, EntArc, EntArcN)          \
  X(kEntText, 4, TDazEntText, EntText, EntTextN)      \
  X(kEntPoint, 5, TDazEntPnt, EntPnt, EntPntN)        \
  X(kEntMark, 6, TDazEntMark, EntMark, EntMarkN)      \
  X(kEntDim, 7, TDazEntDim, EntDim, EntDimN)          \
  X(kEntBlock, 8, TDazEntBlk, EntBlk, EntBlkN)        \
  X(kEntSolid2, 9, TDazEntSld2, EntSld2, EntSld2N)  /* "sl", two points */   \
  X(kEntSolid3, 10, TDazEntSld3, EntSld3, EntSld3N) /* "sl", three points */ \
  X(kEntSolid4, 11, TDazEntSld4, EntSld4, EntSld4N) /* "sl", four points */  \
  X(kEntSolidC, 12, TDazEntSldC, EntSldC, EntSldCN) /* "sc" */               \
  X(kEntSolidE, 13, TDazEntSldC, EntSldE, EntSldEN) /* "se" */               \
  X(kEntSolidO, 14, TDazEntSldD, EntSldO, EntSldON) /* "so" */               \
  X(kEntSolidG, 15, TDazEntSldD, EntSldG, EntSldGN) /* "sg" */

namespace q418 {

// The table a kind's records go in: the zeroed pages of a RecordTable for
// records made of numbers alone, a plain vector for those holding a text.
template <class Record>
using EntityTable = std::conditional_t<std::is_trivially_copyable_v<Record>, RecordTable<Record>, std::vector<Record>>;

}  // namespace q418

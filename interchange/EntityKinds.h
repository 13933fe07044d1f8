// The kinds of entity, listed once. Each line of Q418_ENTITY_KINDS names a
// kind's EntKind value (as TDazEntNo::yn holds it), its record code, its
// record type, and the document's table of those records with its count. From the list come
// the EntKind enumeration, the document's table and count members, the
// table of facts EntityKind<K> and ForEachKind, which walks every kind: so
// resetting the tables, comparing documents and the tests' lists cover a
// kind once it is listed here. What a kind's records mean stays with the
// functions of that kind (storing in DazStore.cpp, writing in DazEmit.cpp
// and EntityStyle.h), whose switches over EntKind list every kind, so that
// the compiler names the switch a new kind is missing from.
#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "CountedTable.h"

// X(kind, number, code, record, table, count) for every kind, in the
// order of their numbers. code is the record code that begins the kind's
// line, as the reader takes it and the writer writes it (with a blank
// after it). Kinds that share a code differ in their number of fields:
// circle and arc, point and mark, the solids of two to four points. A line
// has no code (its four numbers stand alone); a text's code is "c" and the
// letter of its number (kTextCodeLetters); a dimension is "msg", its line
// and then its text with the code of text number 2.
#define Q418_ENTITY_KINDS(X)                                 \
  X(kEntLine, 1, u"", TDazEntLine, EntLine, EntLineN)        \
  X(kEntCircle, 2, u"ci", TDazEntCircle, EntCirc, EntCircN)  \
  X(kEntArc, 3, u"ci", TDazEntArc, EntArc, EntArcN)          \
  X(kEntText, 4, u"c", TDazEntText, EntText, EntTextN)       \
  X(kEntPoint, 5, u"pt", TDazEntPnt, EntPnt, EntPntN)        \
  X(kEntMark, 6, u"pt", TDazEntMark, EntMark, EntMarkN)      \
  X(kEntDim, 7, u"msg", TDazEntDim, EntDim, EntDimN)         \
  X(kEntBlock, 8, u"BL", TDazEntBlk, EntBlk, EntBlkN)        \
  X(kEntSolid2, 9, u"sl", TDazEntSld2, EntSld2, EntSld2N)    \
  X(kEntSolid3, 10, u"sl", TDazEntSld3, EntSld3, EntSld3N)   \
  X(kEntSolid4, 11, u"sl", TDazEntSld4, EntSld4, EntSld4N)   \
  X(kEntSolidC, 12, u"sc", TDazEntSldC, EntSldC, EntSldCN)   \
  X(kEntSolidE, 13, u"se", TDazEntSldC, EntSldE, EntSldEN)   \
  X(kEntSolidO, 14, u"so", TDazEntSldD, EntSldO, EntSldON)   \
  X(kEntSolidG, 15, u"sg", TDazEntSldD, EntSldG, EntSldGN)

namespace q418 {

// The table a kind's records go in: the zeroed pages of a RecordTable for
// records made of numbers alone, a plain vector for those holding a text.
template <class Record>
using EntityTable = std::conditional_t<std::is_trivially_copyable_v<Record>, RecordTable<Record>, std::vector<Record>>;

// The letters after "c" in the codes of text numbers 0 to 9.
inline constexpr std::u16string_view kTextCodeLetters = u"hvsroptkz2";
// A dimension's text is a "cs" text, number 2 of the text records.
inline constexpr int kDimTextNo = 2;

}  // namespace q418

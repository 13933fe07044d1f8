// Re-emitting the stored entities: for each one the attribute lines it
// needs (through the change suppression of the attribute commands), its
// attribute bits and then the entity itself.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "AttributeCommands.h"
#include "DazGaibu.h"
#include "EntityLines.h"
#include "EntityRules.h"
#include "EntityStyle.h"
#include "MyFunc.h"

namespace q418 {

using namespace detail;

namespace {

// A line segment of a polyline that S_EntAllp holds back: its polyline
// number and its position in the drawing-order index.
struct Segment {
  int number;
  int position;
};

// Orders the segments by number in linear time, those of one number in the
// order they came; every number lies in 1 to highest.
void CountingSortByNumber(std::vector<Segment>& segments, int highest) {
  // first[k]: where the segments of number k go.
  std::vector<int> first(static_cast<std::size_t>(highest) + 2, 0);
  for (const Segment& s : segments) ++first[static_cast<std::size_t>(s.number) + 1];
  for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  std::vector<Segment> grouped(segments.size());
  for (const Segment& s : segments)
    grouped[static_cast<std::size_t>(first[static_cast<std::size_t>(s.number)]++)] = s;
  segments.swap(grouped);
}

// Groups the segments by number, keeping their order within a number, and
// says whether the numbers are dense. One grouping instead of a scan of
// the whole index per number: the counting sort while the numbers are
// dense, as a read file numbers its polylines 1, 2, 3, ...; a plain stable
// sort otherwise, where the count table would outgrow the index.
bool GroupByNumber(std::vector<Segment>& segments, int highest, int n) {
  const bool dense =
      static_cast<std::size_t>(highest) <= segments.size() + static_cast<std::size_t>(n);
  if (dense) {
    CountingSortByNumber(segments, highest);
  } else {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& l, const Segment& r) { return l.number < r.number; });
  }
  return dense;
}

}  // namespace

void TJGdata::WriteEntityBody(const TDazEntNo& e, EntityLines& out) const {
  switch (static_cast<EntKind>(e.yn)) {
    case kEntLine:
      if (const TDazEntLine* r = Entity<kEntLine>(e.no); r && WillWriteLine(r->x1, r->y1, r->x2, r->y2)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteLine(out, r->x1, r->y1, r->x2, r->y2);
      }
      break;
    case kEntCircle:
      if (const TDazEntCircle* r = Entity<kEntCircle>(e.no); r && WillWriteCircle(r->cr)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteCircle(out, r->cx, r->cy, r->cr);
      }
      break;
    case kEntArc:
      if (const TDazEntArc* r = Entity<kEntArc>(e.no); r && WillWriteArc(r->cr, r->he)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteArc(out, r->cx, r->cy, r->cr, r->sa, r->ea, r->he, r->ka);
      }
      break;
    case kEntText:
      if (const TDazEntText* r = Entity<kEntText>(e.no); r && WillWriteText(r->x2, r->y2, r->st)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteText(out, r->no, r->x1, r->y1, r->x2, r->y2, r->st);
      }
      break;
    case kEntPoint:
      if (const TDazEntPnt* r = Entity<kEntPoint>(e.no)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteTen(out, r->px, r->py);
      }
      break;
    case kEntMark:
      if (const TDazEntMark* r = Entity<kEntMark>(e.no)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteMark(out, r->px, r->py, r->bai, r->ang, r->cod);
      }
      break;
    case kEntDim:
      if (const TDazEntDim* r = Entity<kEntDim>(e.no)) {
        const TDazEntLine& l = r->lin;
        const TDazEntText& t = r->txt;
        if (!WillWriteDim(l.x1, l.y1, l.x2, l.y2, t.x2, t.y2)) break;
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteDim(out, l.x1, l.y1, l.x2, l.y2, t.x1, t.y1, t.x2, t.y2, t.st);
      }
      break;
    case kEntSolid2:
      if (const TDazEntSld2* r = Entity<kEntSolid2>(e.no); r && WillWriteSolid2(r->x1, r->y1, r->x2, r->y2)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolid2(out, r->x1, r->y1, r->x2, r->y2);
      }
      break;
    case kEntSolid3:
      if (const TDazEntSld3* r = Entity<kEntSolid3>(e.no);
          r && WillWriteSolid3(r->x1, r->y1, r->x2, r->y2, r->x3, r->y3)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolid3(out, r->x1, r->y1, r->x2, r->y2, r->x3, r->y3);
      }
      break;
    case kEntSolid4:
      if (const TDazEntSld4* r = Entity<kEntSolid4>(e.no)) {
        const double x[4] = {r->x1, r->x2, r->x3, r->x4};
        const double y[4] = {r->y1, r->y2, r->y3, r->y4};
        if (ShapeOfSolid4(x, y).kind == Solid4Shape::kNone) break;
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolid4(out, r->x1, r->y1, r->x2, r->y2, r->x3, r->y3, r->x4, r->y4);
      }
      break;
    case kEntSolidC:
      if (const TDazEntSldC* r = Entity<kEntSolidC>(e.no); r && WillWriteSolidC(r->cr, r->he, r->fl)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolidC(out, r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
      }
      break;
    case kEntSolidE:
      if (const TDazEntSldC* r = Entity<kEntSolidE>(e.no); r && WillWriteSolidD(r->cr, r->he, r->fl)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolidD(out, r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->fl);
      }
      break;
    case kEntSolidO:
      if (const TDazEntSldD* r = Entity<kEntSolidO>(e.no); r && WillWriteSolidO(r->cr, r->he, r->ri)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolidO(out, r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
      }
      break;
    case kEntSolidG:
      if (const TDazEntSldD* r = Entity<kEntSolidG>(e.no); r && WillWriteSolidO(r->cr, r->he, r->ri)) {
        WriteAttrBits(out, Attr(r->att).Attr);
        WriteSolidG(out, r->cx, r->cy, r->cr, r->he, r->ka, r->sa, r->da, r->ri);
      }
      break;
    case kEntBlock:
      break;  // block inserts are not written back
  }
}

void TJGdata::SendEntity(const TDazEntNo& e, const EmitOverrides& o) {
  AttributeCommands st = Commands();
  if (SendEntityStyle(st, e, o)) WriteEntityBody(e, t_Lines);
}

bool TJGdata::IsPolylineSegment(int p, int crvNo) const {
  if (p < 0 || p >= EntN || static_cast<std::size_t>(p) >= EntNo.size()) return false;
  const TDazEntNo& e = EntNo[static_cast<std::size_t>(p)];
  if (e.yn != kEntLine) return false;
  const TDazEntLine* r = Entity<kEntLine>(e.no);
  return r != nullptr && r->CrvNo == crvNo;
}

void TJGdata::SendEntPLine(int no, int p, int& open, const EmitOverrides& o) {
  const TDazEntLine* r = Entity<kEntLine>(no);
  if (r == nullptr) return;
  AttributeCommands st = Commands();
  SendLayer(st, Attr(r->att), o);
  SendLineStyle(st, Attr(r->att), o);
  if (r->CrvNo > 0 && r->CrvNo != open) {
    S_PLineStart();
    open = r->CrvNo;
  }
  WriteEntityBody({kEntLine, no}, t_Lines);
  // p + 1 is the next segment of the open polyline, or the block ends here.
  if (open > 0 && p < EntN - 1 && IsPolylineSegment(p + 1, open)) return;
  if (open > 0) {
    S_PLineEnd();
    open = 0;
  }
}

bool TJGdata::EmitInOrder(int from, int to, const EmitOverrides& o) {
  for (int i = from; i < to; ++i) {
    // Holding Escape down throws the output away: the host then gets "hq".
    if (i % 100 == 0 && EscapePressed()) return true;
    SendEntity(EntNo[static_cast<std::size_t>(i)], o);
  }
  return false;
}

void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  const EmitOverrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  const int n = std::min(EntN, static_cast<int>(EntNo.size()));
  // A large drawing has runs of its entities written ahead by workers; the
  // lines are the same either way.
  const bool aborted = t_Policy.EmitsInRuns(n) ? EmitInPieces(n, o) : EmitInOrder(0, n, o);
  if (aborted) StopDazGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  const EmitOverrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  if (Zusun) SendMem(u"bz");
  const int n = std::min(EntN, static_cast<int>(EntNo.size()));
  // Polyline segments are held back, in index order.
  std::vector<Segment> segments;
  int highest = 0;
  bool aborted = false;
  for (int i = 0; i < n && !aborted; ++i) {
    if (i % 100 == 0 && EscapePressed()) {
      aborted = true;
      break;
    }
    const TDazEntNo& e = EntNo[static_cast<std::size_t>(i)];
    if (e.yn != kEntLine) {
      SendEntity(e, o);
      continue;
    }
    const TDazEntLine* r = Entity<kEntLine>(e.no);
    if (r == nullptr) continue;
    if (r->CrvNo <= 0) {
      int open = 0;
      SendEntPLine(e.no, i, open, o);
    } else {
      segments.push_back({r->CrvNo, i});
      highest = std::max(highest, r->CrvNo);
    }
  }

  if (!aborted && highest > 0) {
    const bool dense = GroupByNumber(segments, highest, n);
    std::size_t k = 0;
    int number = 0;  // the last polyline number asked about
    while (!aborted) {
      // Escape is asked once per polyline number; past dense numbering only
      // for the numbers that have segments.
      const int j = dense ? number + 1 : (k < segments.size() ? segments[k].number : highest + 1);
      if (j > highest) break;
      number = j;
      if (EscapePressed()) {
        aborted = true;
        break;
      }
      int open = 0;
      while (k < segments.size() && segments[k].number == j) {
        const int p = segments[k].position;
        ++k;
        // The position before the next segment keeps the block open; one
        // past the end closes it after its last segment.
        const int at =
            k < segments.size() && segments[k].number == j ? segments[k].position - 1 : n + 1;
        SendEntPLine(EntNo[static_cast<std::size_t>(p)].no, at, open, o);
      }
    }
  }
  if (aborted) StopDazGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}

}  // namespace q418

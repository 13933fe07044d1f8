// The interchange document: the entities the host wrote into DAZ_TEMP.TXT,
// in typed tables with a drawing-order index, the working attributes that
// carry state from one record to the next, and the output line buffer from
// which the file is written back.
//
// Bad input gives the documented value and raises no exception. Reading and
// writing the file report every failure through their result, running out
// of memory included (the reason is then platform::kOutOfMemory): a file
// that cannot be read leaves the document empty, a write that fails leaves
// the old file and no temporary file. The operations that store entities or
// queue output lines throw std::bad_alloc when memory runs out, also for
// work they hand to other threads, which comes back to the calling thread;
// the document can then still be set up again (DataInit) or destroyed, but
// its output is incomplete and must not be saved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CountedTable.h"
#include "EntityKinds.h"
#include "EntityLines.h"
#include "LineBuffer.h"
#include "StyleState.h"
#include "ThreadPolicy.h"

namespace q418 {

namespace platform {
class TextLineReader;
enum class TextEncoding;
}  // namespace platform

template <class Fields>
struct RecordReader;
struct ParsedPiece;

struct TDazEntAttr {
  int IPNo = 0;
  int LGrp = 0;
  int Lay = 0;
  int Col = 0;
  int Ltp = 0;
  int Wid = 0;
  int Attr = 0;

  bool operator==(const TDazEntAttr&) const = default;
};

// An entity's attributes as the position of their values in the document's
// table of the distinct attribute sets (TJGdata::Attr): a drawing has few
// of them, so a record keeps 4 bytes instead of 28. Position 0 holds the
// all-zero set, which a zeroed record thus names.
struct TDazAttrId {
  std::uint32_t id = 0;

  bool operator==(const TDazAttrId&) const = default;
};

// A text's font as the position of its name in the document's table of the
// fonts its texts use (TJGdata::FontName): a drawing has few of them, and
// their names are mostly too long to be kept without a block of their own.
// Position 0 holds the empty name.
struct TDazFontId {
  std::uint32_t id = 0;

  bool operator==(const TDazFontId&) const = default;
};

struct TDazEntLine {
  TDazAttrId att;
  int CrvNo = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TDazEntCircle {
  TDazAttrId att;
  double cx = 0, cy = 0, cr = 0;
};

struct TDazEntArc {
  TDazAttrId att;
  double cx = 0, cy = 0, cr = 0, sa = 0, ea = 0, he = 0, ka = 0;
};

struct TDazEntText {
  TDazAttrId att;
  int no = 0;
  int cc = 0;
  int cn = 0;
  double mw = 0, mh = 0, md = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TDazFontId fo;
  std::u16string st;
};

struct TDazEntPnt {
  TDazAttrId att;
  double px = 0, py = 0;
};

struct TDazEntMark {
  TDazAttrId att;
  double px = 0, py = 0, bai = 0, ang = 0;
  int cod = 0;
};

struct TDazEntDim {
  TDazAttrId att;
  TDazEntLine lin;
  TDazEntText txt;
};

struct TDazEntBlk {
  TDazAttrId att;
  double px = 0, py = 0;
  std::u16string nam;
};

struct TDazEntSld2 {
  TDazAttrId att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TDazEntSld3 {
  TDazAttrId att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

struct TDazEntSld4 {
  TDazAttrId att;
  int Color = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
};

struct TDazEntSldC {
  TDazAttrId att;
  int Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
  int fl = 0;
};

struct TDazEntSldD {
  TDazAttrId att;
  int Color = 0;
  double cx = 0, cy = 0, cr = 0, he = 0, ka = 0, sa = 0, da = 0;
  double ri = 0;
};

// The kinds of entity, as TDazEntNo::yn holds them (EntityKinds.h).
enum EntKind : int {
#define Q418_KIND_VALUE(kind, number, code, record, table, count) kind = number,
  Q418_ENTITY_KINDS(Q418_KIND_VALUE)
#undef Q418_KIND_VALUE
};

// How many kinds there are; their numbers run from 1 to that.
#define Q418_KIND_ONE(kind, number, code, record, table, count) +1
inline constexpr int kEntKindCount = 0 Q418_ENTITY_KINDS(Q418_KIND_ONE);
#undef Q418_KIND_ONE

// The facts of kind K: its record code, its record type, its table and
// count (as members of TJGdata) and their names. Defined after TJGdata.
template <EntKind K>
struct EntityKind;

// An entry of the drawing-order index: the kind (an EntKind) and the
// position in that kind's table.
struct TDazEntNo {
  int yn = 0;
  int no = 0;
};

struct TDazIndPoint {
  bool flg = false;
  double x = 0, y = 0;
  int sta = 0;
};

struct TDazPLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TMojisyu {
  double mw = 0, mh = 0, md = 0;
  int mc = 0;
};

// The tables of the header values that hold more than one number.
using TLGrpScales = std::array<double, 16>;     // "hs": the scale of each layer group
using TMojisyuTable = std::array<TMojisyu, 11>;  // text types 1 to 10; entry 0 unused
using TRGBTable = std::array<int, 356>;          // "hrgb": the first number in entry 0

// The first values of those that take more than a literal.
inline constexpr TLGrpScales kFirstLGrpScales = [] {
  TLGrpScales scales{};
  scales.fill(1.0);
  return scales;
}();
inline constexpr TMojisyuTable kFirstMojisyu = [] {
  TMojisyuTable types{};
  for (std::size_t k = 1; k < types.size(); ++k) types[k] = TMojisyu{3.0, 3.0, 0.0, 2};
  return types;
}();

// The first values for DataInit to leave a member as it is, and to make a
// table empty and give its memory back.
struct KeptValue {};
struct ReleasedTable {};
inline constexpr KeptValue kKept{};
inline constexpr ReleasedTable kReleased{};

// The document's public members besides the entity tables (EntityKinds.h)
// and the output queue (t_Mem), listed once: X(type, name, first value).
// They are declared from the list; DataInit gives each its first value
// (evaluated there after the working attributes and the table of attribute
// sets are set up, so a value may start from them), DataFree gives back
// the memory of the tables among them, and DocumentCompare compares each.
// A table's first value assigned keeps the room the table has.
#define Q418_DOCUMENT_VALUES(X)                                                          \
  X(bool, MojiCode, false)                                                               \
  X(double, Jikukaku, 0.0)                                                               \
  X(std::u16string, ZumenFile, std::u16string())                                         \
  X(TLGrpScales, LGrpScale, kFirstLGrpScales)                                            \
  X(double, ZumenXsize, 1189.0)                                                          \
  X(double, ZumenYsize, 841.0)                                                           \
  X(TMojisyuTable, Mojisyu, kFirstMojisyu)                                               \
  /* a document set up again keeps the "hrgb" numbers it read before */                 \
  X(TRGBTable, RGB, kKept)                                                               \
  X(bool, Zusun, false)                                                                  \
  X(double, AreaX1, 0.0)                                                                 \
  X(double, AreaY1, 0.0)                                                                 \
  X(double, AreaX2, 0.0)                                                                 \
  X(double, AreaY2, 0.0)                                                                 \
  /* The document's own values are those of its first attribute records; */             \
  /* before any, those of a file without them, as the working attributes */             \
  /* start. Only the font stays empty until a font record names one. */                 \
  X(int, CurLGrp, w_LGrp)                                                                \
  X(int, CurLay, w_Lay)                                                                  \
  X(int, CurCol, w_Col)                                                                  \
  X(int, CurLtp, w_Ltp)                                                                  \
  X(int, CurWid, w_Wid)                                                                  \
  X(int, CurMjs, w_Mjs)                                                                  \
  X(double, CurMjsW, w_MjsW)                                                             \
  X(double, CurMjsH, w_MjsH)                                                             \
  X(double, CurMjsD, w_MjsD)                                                             \
  X(int, CurMjsC, w_MjsC)                                                                \
  X(std::u16string, CurFont, std::u16string())                                           \
  X(std::vector<TDazIndPoint>, IPoints, std::vector<TDazIndPoint>(100))                  \
  X(int, IPointN, 0)                                                                     \
  X(bool, WidF, false)                                                                   \
  X(std::vector<int>, LGrpStat, std::vector<int>(16))                                    \
  X(std::vector<std::u16string>, LGrpName, std::vector<std::u16string>(16))              \
  X(std::vector<int>, LayStat, std::vector<int>(256))                                    \
  X(std::vector<std::u16string>, LayName, std::vector<std::u16string>(256))              \
  /* the drawing-order index: kind and position of each entity */                       \
  X(int, EntN, 0)                                                                        \
  X(RecordTable<TDazEntNo>, EntNo, kReleased)                                            \
  /* the line of the dimension being read, which has no table entry */                  \
  X(TDazEntLine, EntSunLine, (TDazEntLine{InternAttr(TDazEntAttr{0, 0, 0, 1, 1, 0, 0}), 0, 0.0, 0.0, 1.0, 0.0})) \
  X(int, t_PLineN, 0)                                                                    \
  X(std::vector<TDazPLine>, t_PLine, kReleased)                                          \
  X(int, aCol, 0)                                                                        \
  X(int, aSCol, 0)

// The reading state that holds for one entity or one polyline, private to
// the document: X(type, name, first value), as above.
#define Q418_READING_STATE(X) \
  X(int, w_IPNo, 0)           \
  X(int, w_Attr, 0)           \
  X(int, w_CrvNo, 0)          \
  X(bool, w_CrvFl, false)     \
  X(bool, w_DimFl, false)

// The document holds the attribute commands' working state (StyleState) as
// a base: its fields are the document's w_ members of the same names.
class TJGdata : private StyleState {
 public:
  TJGdata();
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;

  // Lifecycle.
  void DataInit();
  void DataFree();
  void StopDazGaibu();
  static void CopyEntAttr(TDazEntAttr& a1, const TDazEntAttr& a2);

  // The attribute values an entity's record names.
  const TDazEntAttr& Attr(TDazAttrId a) const { return e_Attrs[a.id]; }
  // The id of the attribute values a (stored in the document's table of
  // them when they are new to it).
  TDazAttrId InternAttr(const TDazEntAttr& a) { return InternAttr(a, kAttrGiven); }
  // The name of a text's font, and the id of the name (stored in the
  // document's table of them when it is new to it).
  const std::u16string& FontName(TDazFontId f) const { return e_Fonts[f.id]; }
  TDazFontId InternFont(std::u16string_view name);

  // Reading. True when the file was read; false when it is missing or
  // could not be read, memory running out included (error then holds the
  // system's reason, if any, or platform::kOutOfMemory).
  bool OpenTempFile(const std::u16string& fn);
  bool OpenTempFile(const std::u16string& fn, std::string* error);
  // The same, through file, opened already (it stays open): what is read
  // is the file that a write to platform::WriteTarget{fn, &file} replaces.
  bool OpenTempFile(const platform::SourceFile& file, std::string* error);

  // How many threads the document's work may use at once: reading a large
  // file and writing a large drawing back. 1 does all of it on the calling
  // thread, as for small files whatever the setting; the default is
  // ProcessorCount() (1 in a build without threads). Values below 1 count
  // as 1. The document and its output are the same for every count.
  void SetThreadCount(int n);
  int ThreadCount() const { return t_Policy.threads; }
  // f is called now and then while OpenTempFile reads, on the thread that
  // reads: after each piece of a file read in pieces, after each MiB of one
  // read line by line (a window keeps its cursor with it). nullptr for
  // none, the default.
  void SetReadingTick(std::function<void()> f) { r_Tick = std::move(f); }
  // The number of processors the system reports, at least 1 (1 in a build
  // without threads).
  static int ProcessorCount();

  // Output line buffer and writing.
  void S_Init();
  void SendMem(const std::u16string& s);
  void SendMem(std::u16string&& s);
  void S_Comment(const std::u16string& s);
  void S_Area();
  // Writes the queued lines ("hq" when none) atomically. On failure the old
  // file stays byte for byte (the host then reads back its own request, as
  // after Cancel), no temporary file remains, and error says why.
  bool SaveTempFile(const std::u16string& fn, std::string* error = nullptr);
  // The same, to a target that may be the file read (see platform::WriteTarget).
  bool SaveTempFile(const platform::WriteTarget& target, std::string* error = nullptr);
  // The same write as SaveTempFile, under its other name.
  bool WriteTempFile(const std::u16string& fn, std::string* error);
  // Whether the output is written in UTF-8 with the byte-order mark: when
  // MojiCode says so (the file read was UTF-8), and for a UTF-16 file, whose
  // characters the ANSI code page could not all hold. Otherwise (a file
  // without a mark, or none read) it is written in the ANSI code page.
  bool WritesUtf8() const { return MojiCode || r_ReadUtf16; }
  // Streams the output into fn while it is queued, for a caller that saves
  // once and reads no queued line back (q418-cli): creates the temporary
  // file of the atomic write of fn now, and from then on t_Mem hands it the
  // completed lines about a megabyte at a time and forgets them, so the
  // output is never held whole. SaveTempFile(fn) then writes the rest and
  // renames the file over fn: the same bytes, and the same rules on
  // failure, as without streaming. Lines already written read as empty
  // from t_Mem. When StopDazGaibu throws away lines already written, their
  // temporary file goes at once and what is queued after is saved as
  // without streaming; a save that cannot give the bytes the queued lines
  // describe (a line already written changed, another target) fails and
  // writes nothing. False, with error saying why, when the temporary file
  // cannot be created: the document then keeps its lines as usual.
  // pieceBytes: how much text is held before it is written (tests use tiny
  // pieces).
  bool StreamTempFile(const std::u16string& fn, std::string* error = nullptr,
                      std::size_t pieceBytes = LineBuffer::kPieceBytes);
  bool StreamTempFile(const platform::WriteTarget& target, std::string* error = nullptr,
                      std::size_t pieceBytes = LineBuffer::kPieceBytes);

  // Attribute commands.
  void S_LGrp(int lgrp);
  void S_Lay(int lay);
  void S_Col(int col, int mode);
  void S_Ltp(int ltp, int mode);
  void S_Wid(int wid);
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void S_Mbs(int mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int col, int mode);
  void S_SCol(int col);
  void S_SColRGB(int r, int g, int b);
  void S_Attr(int att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int at1, int at2, int at3, int at4, int at5);

  // Entity commands.
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // Re-emitting the stored entities.
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

  // Setters of the working attributes (queue nothing).
  void A_LGrp(int lgrp);
  void A_Lay(int lay);
  void A_Col(int col, int mode);
  void A_Ltp(int ltp, int mode);
  void A_Wid(int wid);
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void A_Mbs(int mbs);
  void A_Font(const std::u16string& fnt);
  void A_PCol(int col, int mode);
  void A_SCol(int col);
  void A_SColRGB(int r, int g, int b);
  void A_Attr(int att);

  // Adders: with the working attributes, or with explicit attributes `at`.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TDazEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  void A_Mark(const TDazEntAttr& at, double ax, double ay, double abai, double aang, int acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TDazEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TDazEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const std::u16string& am);
  void A_Text(const TDazEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TDazEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                double ax4, double ay4);
  void A_Solid4(const TDazEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidC(const TDazEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidD(const TDazEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TDazEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TDazEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

 private:
  // Tests reach the working state through this friend.
  friend struct DocumentAccess;
  // The record rules of the reader (DazRead.cpp), for each source of fields.
  template <class Fields>
  friend struct RecordReader;

  // The working attributes: what the next entity read or added takes, and
  // while writing what the attribute commands sent last, with their force
  // flags (the StyleState base). ResetWorkingAttributes gives the base its
  // first values (DataInit and S_Init call it); DataInit also starts the
  // per-entity state below.
#define Q418_DOCUMENT_MEMBER(type, name, first) type name{};
  Q418_READING_STATE(Q418_DOCUMENT_MEMBER)
  StyleState& Style() { return *this; }
  const StyleState& Style() const { return *this; }
  // Reading progress in bytes while OpenTempFile runs (0 otherwise), from
  // which the tables are sized.
  std::size_t r_Done = 0, r_Total = 0;
  std::function<void()> r_Tick;  // SetReadingTick
  // The size of the file the entities were read from (0 for none), which
  // the output of their re-emission about matches: the output buffer takes
  // that much room at its first line instead of growing to it.
  std::size_t r_ReadBytes = 0;
  // The file read was UTF-16 (with its mark): see WritesUtf8.
  bool r_ReadUtf16 = false;
  void ReserveOutput();
  // How the document's work may use threads (SetThreadCount, and the
  // sizes tests make tiny); no part of the drawing, so DataInit leaves it
  // alone.
  ThreadPolicy t_Policy;

  void ResetWorkingAttributes();
  void AddEntNo(int yn, int no);
  // The working attributes as an entity stores them.
  TDazEntAttr CurAttr() const { return TDazEntAttr{w_IPNo, w_LGrp, w_Lay, w_Col, w_Ltp, w_Wid, w_Attr}; }
  void GetCurAttr(TDazAttrId& att) { att = InternAttr(CurAttr(), kAttrWorking); }
  // The distinct attribute sets of the document's entities, in the order
  // they first came up (entry 0 the all-zero set), and a hash table of
  // their ids (each slot an id + 1, 0 for none; at most half of them used)
  // that finds a set's id.
  std::vector<TDazEntAttr> e_Attrs;
  std::vector<std::uint32_t> e_AttrSlots;
  static std::size_t AttrHash(const TDazEntAttr& a);
  // The slot that holds a's id, or the empty slot where it goes.
  std::uint32_t& AttrSlot(const TDazEntAttr& a);
  void GrowAttrSlots();
  // The set each kind of storing interned last, which its next entity most
  // likely has too: points and texts change the colour of the working set,
  // and a drawing's points and texts alternate with its lines.
  enum AttrSource : std::size_t { kAttrWorking, kAttrPoint, kAttrText, kAttrGiven, kAttrSources };
  std::array<std::uint32_t, kAttrSources> e_AttrLast{};
  TDazAttrId InternAttr(const TDazEntAttr& a, AttrSource source) {
    // Most entities have the set the one before them of their kind had:
    // that is found here, without a call.
    const std::uint32_t last = e_AttrLast[source];
    return e_Attrs[last] == a ? TDazAttrId{last} : InternNewAttr(a, source);
  }
  // InternAttr for a set other than the source's last.
  TDazAttrId InternNewAttr(const TDazEntAttr& a, AttrSource source);
  void ResetAttrs();
  // The names of the fonts of the document's texts, in the order they first
  // came up (entry 0 the empty name; a deque, so that the views of the
  // index stay valid as it grows), the id of each, and the one interned last.
  std::deque<std::u16string> e_Fonts;
  std::unordered_map<std::u16string_view, std::uint32_t> e_FontIds;
  std::uint32_t e_FontLast = 0;
  void ResetFonts();
  // Stores a new entity of kind K, the one way the reader and the adders
  // both do it: its index entry (with the position the entry is about to
  // get), then a zeroed entry at the end of its table, with the working
  // attributes. The caller fills in the rest.
  template <EntKind K>
  auto& NewEntity() {
    return NewEntity<K>(InternAttr(CurAttr(), kAttrWorking));
  }
  // The same with the attributes att.
  template <EntKind K>
  auto& NewEntity(TDazAttrId att) {
    int& count = this->*EntityKind<K>::count;
    AddEntNo(K, count);
    auto& e = detail::AppendCounted(this->*EntityKind<K>::table, count, r_Done, r_Total);
    e.att = att;
    return e;
  }
  // Fills a text from the working attributes: its sizes and colour come
  // from its text type (TableTextType, else the free type in force), never
  // from the line colour.
  void TextFill(TDazEntText& t, int no, double x1, double y1, double x2, double y2,
                std::u16string_view st);
  // The entry of Mojisyu for text types 1 to 10; none for the free type 0
  // and the values out of range.
  const TMojisyu* TableTextType(int cn) const;
  // One entity of each kind stored with the working attributes, the same
  // for the reader and the adders (DazStore.cpp). The values go in as they
  // are: what to refuse or normalise is the caller's part.
  void StoreCircle(double cx, double cy, double cr);
  void StoreArc(double cx, double cy, double cr, double sa, double ea, double he, double ka);
  // The working attributes with the point colour, as points and marks store them.
  TDazAttrId PointAttr();
  void StorePoint(double px, double py);
  void StoreMark(double px, double py, double bai, double ang, int cod);
  void StoreText(int no, double x1, double y1, double x2, double y2, std::u16string_view st);
  // The dimension's line is lin, outside any polyline.
  void StoreDim(const TDazEntLine& lin, double tx1, double ty1, double tx2, double ty2,
                std::u16string_view st);
  void StoreSolid2(double x1, double y1, double x2, double y2);
  void StoreSolid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void StoreSolid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4);
  // The members the four curved solids share; the caller sets the last one.
  template <EntKind K>
  auto& StoreCurvedSolid(double cx, double cy, double cr, double he, double ka, double sa, double da) {
    auto& e = NewEntity<K>();
    e.Color = w_SlCol;
    e.cx = cx;
    e.cy = cy;
    e.cr = cr;
    e.he = he;
    e.ka = ka;
    e.sa = sa;
    e.da = da;
    return e;
  }

  // Gives back the memory of EntNo and of every entity table.
  void ReleaseEntityTables();
  // OpenTempFile's reading, which throws when memory runs out, from the
  // file that open opens the reader on; ReadGuarded catches that.
  bool LoadTempFile(const std::function<platform::LoadStatus(platform::TextLineReader&)>& open, std::string* error);
  bool ReadGuarded(const std::function<platform::LoadStatus(platform::TextLineReader&)>& open, std::string* error);
  void ParseTempLine(std::u16string_view line);
  // Reading in pieces, split ahead on worker threads and applied to the
  // document in file order on this one (DazReadPieces.cpp).
  class PieceApplier;
  void ReadInPieces(platform::TextLineReader& reader);
  void ApplyPiece(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                  platform::TextEncoding encoding);
  void ApplyPieceLines(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                       platform::TextEncoding encoding);
  // Calls f(table) for EntNo and each entity table.
  template <class F>
  void ForEachTable(F&& f) {
    f(EntNo);
#define Q418_KIND_TABLE(kind, number, code, record, table, count) f(table);
    Q418_ENTITY_KINDS(Q418_KIND_TABLE)
#undef Q418_KIND_TABLE
  }
  int ColCode(int n) const;
  int LtpCode(int n) const;
  // The values the attribute commands and the setters both store, after
  // replacing what is out of range or asks for the document's own value.
  int WidthValue(int wid) const;
  void TextTypeValues(int& mjs, double& mw, double& mh, double& md, int& col, int mode) const;
  static int CcValue(int mbs);
  const std::u16string& FontValue(const std::u16string& fnt) const;
  static int SolidColourValue(int col);
  static int SolidColourValue(int r, int g, int b);
  int ColRGB(int code) const;

  // Streaming the output (StreamTempFile): the temporary file the lines go
  // to, and the encoding they are written in.
  struct OutputStream {
    platform::AtomicFileWriter file;
    bool utf8 = false;
    std::size_t pieceBytes = LineBuffer::kPieceBytes;
  };
  std::unique_ptr<OutputStream> t_Stream;
  // The bodies of WriteTempFile and StreamTempFile, which throw when memory
  // runs out.
  bool WriteQueuedLines(const platform::WriteTarget& target, std::string* error);
  bool StartStream(const platform::WriteTarget& target, std::string* error, std::size_t pieceBytes);
  void StreamQueuedLines();
  void DropQueuedLines();
  bool SaveStreamed(const platform::WriteTarget& target, std::string* error);

  // Writing: the line being built (reused, so a line costs no allocation).
  std::u16string t_Line;
  std::u16string& BeginLine(std::u16string_view code);
  void SendLine();
  // The queue as a destination of the entity commands' lines.
  class QueuedLines final : public EntityLines {
   public:
    explicit QueuedLines(TJGdata& doc) : doc_(doc) {}
    void Put(std::u16string_view line) override;

   private:
    TJGdata& doc_;
  };
  QueuedLines t_Lines{*this};
  // Queues line s as SendMem does.
  void SendMemView(std::u16string_view s);
  // Queues the lines of from as they stand, bytes and all, in one copy.
  void SendMemLines(const LineBuffer& from);
  // Counts count lines more as SendMem counts each; the index of the first.
  std::size_t CountMemLines(std::size_t count);

  // Re-emission. An entity goes out as its style, the attribute commands it
  // needs through their change suppression (the one part that depends on
  // the working state), and then its body (EntityLines.h: its attribute
  // bits and geometry, which depend on its record alone).
  // The style goes to a Styler (EntityStyle.h): the document's own attribute
  // commands, or a worker's copy of their state (DazEmitPieces.cpp).
  struct EmitOverrides;  // the eight overrides of S_EntAll, by name (EntityStyle.h)
  template <class Styler>
  void SendLayer(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const;
  template <class Styler>
  void SendLineStyle(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const;
  template <class Styler>
  void SendPointStyle(Styler& st, const TDazEntAttr& att, const EmitOverrides& o) const;
  template <class Styler>
  void SendTextStyle(Styler& st, const TDazEntText& t, const EmitOverrides& o) const;
  template <class Styler>
  void SendSolidColour(Styler& st, const TDazEntAttr& att, int color, const EmitOverrides& o) const;
  // Sends e's style; false, sending nothing, when its index entry names no
  // record (nothing at all is written for it then).
  template <class Styler>
  bool SendEntityStyle(Styler& st, const TDazEntNo& e, const EmitOverrides& o) const;
  // Writes e's body to out, nothing when it names no record. Reads the
  // tables and nothing else, so worker threads may call it.
  void WriteEntityBody(const TDazEntNo& e, EntityLines& out) const;
  template <class Styler, class Solid>
  bool SendSolidStyle(Styler& st, const Solid* r, const EmitOverrides& o, bool width) const;
  void SendEntity(const TDazEntNo& e, const EmitOverrides& o);
  void SendEntPLine(int no, int p, int& open, const EmitOverrides& o);
  bool IsPolylineSegment(int p, int crvNo) const;
  // S_EntAll's pass over entities 0 to n - 1 with runs of them written by
  // worker threads (DazEmitPieces.cpp); true when Escape stopped it.
  bool EmitInPieces(int n, const EmitOverrides& o);
  // The same pass over entities from to to - 1 on this thread.
  bool EmitInOrder(int from, int to, const EmitOverrides& o);
  // The document as the workers' source of runs (DazEmitPieces.cpp).
  class EmitSource;
  // The attribute commands on any state and lines (AttributeCommands.h),
  // and on the document's own, as S_LGrp and the others run them.
  class AttributeCommands;
  AttributeCommands Commands();

 public:
  // The values (Q418_DOCUMENT_VALUES), each kind's count and table
  // (EntityKinds.h: the records of entries 0 to count - 1 are in use, the
  // table's length a multiple of 1000), and the output queue.
  Q418_DOCUMENT_VALUES(Q418_DOCUMENT_MEMBER)
#undef Q418_DOCUMENT_MEMBER
#define Q418_KIND_MEMBERS(kind, number, code, record, table, count) \
  int count = 0;                                             \
  EntityTable<record> table;
  Q418_ENTITY_KINDS(Q418_KIND_MEMBERS)
#undef Q418_KIND_MEMBERS
  int t_MemN = 0;
  LineBuffer t_Mem;

  // Kind K's record at position no of its table, or none when no is not
  // in use (a damaged index then skips an entity instead of reading past
  // the table).
  template <EntKind K>
  const typename EntityKind<K>::Record* Entity(int no) const {
    const auto& table = this->*EntityKind<K>::table;
    if (no < 0 || no >= this->*EntityKind<K>::count || static_cast<std::size_t>(no) >= table.size())
      return nullptr;
    return &table[static_cast<std::size_t>(no)];
  }
};

#define Q418_KIND_FACTS(K, number, codeText, record, tableMember, countMember) \
  template <>                                                               \
  struct EntityKind<K> {                                                    \
    static constexpr EntKind kind = K;                                      \
    static constexpr std::u16string_view code = codeText;                   \
    /* as the writer begins the line: the code and a blank */               \
    static constexpr std::u16string_view codeAndBlank = codeText u" ";      \
    using Record = record;                                                  \
    static constexpr auto table = &TJGdata::tableMember;                    \
    static constexpr auto count = &TJGdata::countMember;                    \
    static constexpr const char* tableName = #tableMember;                  \
    static constexpr const char* countName = #countMember;                  \
  };
Q418_ENTITY_KINDS(Q418_KIND_FACTS)
#undef Q418_KIND_FACTS

// Calls f(EntityKind<K>{}) for every kind K, in the order of their numbers.
template <class F>
constexpr void ForEachKind(F&& f) {
#define Q418_KIND_CALL(kind, number, code, record, table, count) f(EntityKind<kind>{});
  Q418_ENTITY_KINDS(Q418_KIND_CALL)
#undef Q418_KIND_CALL
}

// The kinds are numbered 1, 2, 3, ... in the order they are listed, so a
// kind's number indexes an array of kEntKindCount + 1 entries.
constexpr bool KindsNumberedInOrder() {
  int next = 1;
  bool inOrder = true;
  ForEachKind([&](auto k) { inOrder = inOrder && decltype(k)::kind == next++; });
  return inOrder;
}
static_assert(KindsNumberedInOrder());

}  // namespace q418

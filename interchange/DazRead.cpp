// Reading the interchange file: OpenTempFile splits each decoded line into
// fields and applies the first record rule whose code and field count fit.
// The rules are tried in one fixed order; since every code but "file=" must
// stand at the start of field 0, only the rules whose code begins with
// field 0's first character can take a line, and the dispatch below tries
// just those, in that same order.
//
// The rules take their fields from either source: a FieldSplitter that
// split the line just now, or a ParsedLine that a worker thread split and
// read the numbers of ahead (DazReadPieces.cpp). Both give the same texts
// and values, so one implementation of the rules serves both.
#include <cmath>
#include <string>
#include <string_view>

#include "DazGaibu.h"
#include "FieldSplitter.h"
#include "MyFunc.h"
#include "ParsedPiece.h"
#include "Platform.h"
#include "RecordRules.h"

namespace q418 {

namespace {

// How much of a file read line by line comes between two reading ticks.
constexpr std::size_t kTickBytes = std::size_t{1} << 20;

// The record code of kind K (EntityKinds.h).
template <EntKind K>
constexpr std::u16string_view kCode = EntityKind<K>::code;

double FieldReal(const FieldSplitter& f, int k) { return TextToFloat(f[k]); }
double FieldReal(const ParsedLine& f, int k) { return f.Real(k); }

}  // namespace

template <class Fields>
struct RecordReader {
  using View = std::u16string_view;

  static double Real(const Fields& f, int k) { return FieldReal(f, k); }
  static int Int(const Fields& f, int k) { return TextToInt(f[k]); }

  // Field 0 from 0-based index k to its end (empty if it is shorter).
  static View From(View s, std::size_t k) { return k < s.size() ? s.substr(k) : View(); }

  // One hexadecimal digit after a two-letter code: "$" and the character at
  // index 2, converted as an integer; anything but 0 to 15 becomes 0.
  static int HexDigitAt2(View f0) {
    char16_t buf[2] = {u'$', 0};
    View text(buf, 1);
    if (f0.size() > 2) {
      buf[1] = f0[2];
      text = View(buf, 2);
    }
    const int v = TextToInt(text);
    return v < 0 || v > 15 ? 0 : v;
  }

  // Takes "file=", "bz", the attribute bits "z1" to "z5", "msg" (a
  // dimension follows), "#" (the polyline or dimension ends) and the block
  // inserts "BL" itself, and hands the rest on by their first letter.
  static bool Parse(TJGdata& d, const Fields& f);

  // Header records: "hk", "hs", "hzs", "hcw", "hch", "hcd", "hcc", "hn",
  // "hrgb", and the index points "hp" and "hhp".
  static bool Header(TJGdata& d, const Fields& f);
  static void TextTypeRow(TJGdata& d, const Fields& f, double TMojisyu::*member);
  static void Rgb(TJGdata& d, const Fields& f);
  static void IndexPoint(TJGdata& d, const Fields& f);
  static void NextIndexPointNo(TJGdata& d, View f0);

  // Layer records: "lgn", "lyn", "lg", "ly", "lc", "lt", "lw".
  static std::u16string JoinedName(const Fields& f);
  static bool Layer(TJGdata& d, const Fields& f);
  static void LineColour(TJGdata& d, const Fields& f);

  // The records of the letters "c", "p" and "s", attributes and entities
  // alike. Text: the font "cn$", the text type "cn", "cc", the circles and
  // arcs "ci" and the texts "ch" to "c2". Point: the point colour "pn", "pl"
  // (a polyline begins) and the points and marks "pt". Solid: the solids
  // "sl", "sc", "se", "so", "sg".
  static bool Text(TJGdata& d, const Fields& f);
  static void TextType(TJGdata& d, const Fields& f);
  static void TextRecord(TJGdata& d, int no, const Fields& f);
  static bool Point(TJGdata& d, const Fields& f);
  static bool Solid(TJGdata& d, const Fields& f);
  static void SolidOfCorners(TJGdata& d, const Fields& f);

  // A line of four numbers that no record took: a line, a segment of the
  // polyline that "pl" began, or the line of the dimension that "msg" began.
  static void StoreLineSegment(TJGdata& d, const Fields& f);

  // A curved solid from fields 1 to 7; the caller sets the last member.
  template <EntKind K>
  static auto& CurvedSolid(TJGdata& d, const Fields& f) {
    return d.StoreCurvedSolid<K>(Real(f, 1), Real(f, 2), Real(f, 3), Real(f, 4), Real(f, 5), Real(f, 6), Real(f, 7));
  }

  // Attribute bits and the index-point number hold for one entity only, and
  // any entity but a line segment ends polyline and dimension mode.
  static void EntityReset(TJGdata& d) {
    d.w_Attr = 0;
    d.w_IPNo = 0;
    d.w_CrvFl = false;
    d.w_DimFl = false;
  }
};

bool TJGdata::OpenTempFile(const std::u16string& fn) { return OpenTempFile(fn, nullptr); }

bool TJGdata::OpenTempFile(const std::u16string& fn, std::string* error) {
  return ReadGuarded([&fn](platform::TextLineReader& reader) { return reader.Open(fn); }, error);
}

bool TJGdata::OpenTempFile(const platform::SourceFile& file, std::string* error) {
  return ReadGuarded([&file](platform::TextLineReader& reader) { return reader.Open(file); }, error);
}

bool TJGdata::ReadGuarded(const std::function<platform::LoadStatus(platform::TextLineReader&)>& open,
                          std::string* error) {
  try {
    return LoadTempFile(open, error);
  } catch (...) {
    // Out of memory part way, on this thread or on a worker (whose failure
    // is handed here): none of the file counts, as for a read that failed,
    // and the memory it took is given back.
    const std::string reason = platform::CaughtReason();
    r_Done = r_Total = 0;
    DataFree();
    DataInit();
    if (error != nullptr) *error = reason;
    return false;
  }
}

bool TJGdata::LoadTempFile(const std::function<platform::LoadStatus(platform::TextLineReader&)>& open,
                           std::string* error) {
  MojiCode = false;
  r_ReadUtf16 = false;
  platform::TextLineReader reader(t_Policy.chunkBytes);
  const platform::LoadStatus status = open(reader);
  if (status != platform::LoadStatus::Ok) {
    if (error != nullptr) *error = reader.Error().empty() ? std::string(platform::kNoSuchFile) : reader.Error();
    return false;
  }
  MojiCode = reader.Encoding() == platform::TextEncoding::Utf8;
  r_ReadUtf16 = reader.Encoding() == platform::TextEncoding::Utf16LE ||
                reader.Encoding() == platform::TextEncoding::Utf16BE;

  r_Total = reader.BytesTotal();
  if (t_Policy.ReadsInPieces(r_Total)) {
    ReadInPieces(reader);
  } else {
    FieldSplitter fields;
    std::u16string line;
    std::size_t nextTick = kTickBytes;
    while (reader.NextLine(line)) {
      r_Done = reader.BytesDone();
      fields.Split(line);
      RecordReader<FieldSplitter>::Parse(*this, fields);
      if (r_Tick && r_Done >= nextTick) {
        r_Tick();
        nextTick = r_Done + kTickBytes;
      }
    }
  }
  r_Done = r_Total = 0;
  if (reader.Failed()) {
    // Part of the file could not be read: none of it counts, and the
    // caller must not write over a file it did not get whole.
    DataInit();
    if (error != nullptr) *error = reader.Error();
    return false;
  }
  return true;
}

void TJGdata::ParseTempLine(std::u16string_view line) {
  FieldSplitter fields;
  fields.Split(line);
  RecordReader<FieldSplitter>::Parse(*this, fields);
}

bool ParseRecord(TJGdata& d, const FieldSplitter& fields) { return RecordReader<FieldSplitter>::Parse(d, fields); }
bool ParseRecord(TJGdata& d, const ParsedLine& fields) { return RecordReader<ParsedLine>::Parse(d, fields); }

template <class Fields>
bool RecordReader<Fields>::Parse(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  // Only a line whose one field is empty has an empty field 0: a separator
  // never ends an empty field.
  if (f0.empty()) return false;

  // An equals sign ends the splitting (the rest of the line joins its
  // field), so a field 0 that holds "file=" is the line's only field: the
  // search is left to such lines.
  if (n == 1 && f0.find(u"file=") != View::npos) {
    d.ZumenFile.assign(From(f0, 5));
    return true;
  }

  bool taken = false;
  switch (f0[0]) {
    case u'h':
      taken = Header(d, f);
      break;
    case u'b':
      if (f0 == u"bz") {
        d.Zusun = true;
        taken = true;
      }
      break;
    case u'l':
      taken = Layer(d, f);
      break;
    case u'c':
      taken = Text(d, f);
      break;
    case u'z':
      if (f0.size() == 2 && f0[1] >= u'1' && f0[1] <= u'5') {
        d.w_Attr |= 1 << (f0[1] - u'1');
        taken = true;
      }
      break;
    case u'p':
      taken = Point(d, f);
      break;
    case u'm':
      if (f0 == kCode<kEntDim>) {
        d.w_DimFl = true;
        d.w_CrvFl = false;
        taken = true;
      }
      break;
    case u'#':
      if (f0.size() == 1) {
        d.w_CrvFl = false;
        d.w_DimFl = false;
        taken = true;
      }
      break;
    case u's':
      taken = Solid(d, f);
      break;
    case u'B':
      if (f0 == kCode<kEntBlock> && n >= 4) {
        TDazEntBlk& e = d.NewEntity<kEntBlock>();
        e.px = Real(f, 1);
        e.py = Real(f, 2);
        e.nam.assign(f[3]);
        EntityReset(d);
        taken = true;
      }
      break;
    default:
      break;
  }
  if (taken) return true;

  // A line of exactly four fields that nothing else took is a line segment.
  if (n == 4) {
    StoreLineSegment(d, f);
    return true;
  }
  return false;
}

template <class Fields>
bool RecordReader<Fields>::Header(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  if (f0 == u"hk" && n >= 2) {
    d.Jikukaku = Real(f, 1);
  } else if (f0 == u"hs" && n >= 17) {
    for (int k = 0; k < 16; ++k) d.LGrpScale[k] = Real(f, k + 1);
  } else if (f0 == u"hzs" && n >= 3) {
    d.ZumenXsize = Real(f, 1);
    d.ZumenYsize = Real(f, 2);
  } else if (f0 == u"hcw" && n >= 11) {
    TextTypeRow(d, f, &TMojisyu::mw);
  } else if (f0 == u"hch" && n >= 11) {
    TextTypeRow(d, f, &TMojisyu::mh);
  } else if (f0 == u"hcd" && n >= 11) {
    TextTypeRow(d, f, &TMojisyu::md);
  } else if (f0 == u"hcc" && n >= 11) {
    for (int k = 1; k <= 10; ++k) d.Mojisyu[k].mc = Int(f, k);
  } else if (f0 == u"hn" && n >= 5) {
    d.AreaX1 = Real(f, 1);
    d.AreaY1 = Real(f, 2);
    d.AreaX2 = Real(f, 3);
    d.AreaY2 = Real(f, 4);
  } else if (f0 == u"hrgb" && n >= 9) {
    Rgb(d, f);
  } else if (f0.starts_with(u"hp") && n >= 3) {
    IndexPoint(d, f);
  } else if (f0.starts_with(u"hhp")) {
    NextIndexPointNo(d, f0);
  } else {
    return false;
  }
  return true;
}

template <class Fields>
void RecordReader<Fields>::TextTypeRow(TJGdata& d, const Fields& f, double TMojisyu::*member) {
  for (int k = 1; k <= 10; ++k) d.Mojisyu[k].*member = Real(f, k);
}

template <class Fields>
void RecordReader<Fields>::Rgb(TJGdata& d, const Fields& f) {
  // Field k fills entry k counted from 1; values past the table are dropped.
  const int last = std::min(f.Count() - 1, static_cast<int>(d.RGB.size()));
  for (int k = 1; k <= last; ++k) d.RGB[k - 1] = Int(f, k);
}

template <class Fields>
std::u16string RecordReader<Fields>::JoinedName(const Fields& f) {
  // Rebuilt from the fields: a run of blanks inside a name becomes one.
  std::u16string name(From(f[0], 3));
  for (int k = 1; k < f.Count(); ++k) {
    name += u' ';
    name += f[k];
  }
  return name;
}

template <class Fields>
bool RecordReader<Fields>::Layer(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  if (f0.starts_with(u"lgn")) {
    if (static_cast<std::size_t>(d.w_LGrp) < d.LGrpName.size()) d.LGrpName[d.w_LGrp] = JoinedName(f);
  } else if (f0.starts_with(u"lyn")) {
    const auto i = static_cast<std::size_t>(d.w_LGrp * 16 + d.w_Lay);
    if (i < d.LayName.size()) d.LayName[i] = JoinedName(f);
  } else if (f0.starts_with(u"lg")) {
    const int v = HexDigitAt2(f0);
    if (d.w_FlgLGrp) {
      d.CurLGrp = v;
      d.w_FlgLGrp = false;
    }
    d.w_LGrp = v;
    if (n >= 2 && static_cast<std::size_t>(v) < d.LGrpStat.size()) d.LGrpStat[v] = Int(f, 1);
    d.w_CrvFl = false;
  } else if (f0.starts_with(u"ly")) {
    const int v = HexDigitAt2(f0);
    if (d.w_FlgLay) {
      d.CurLay = v;
      d.w_FlgLay = false;
    }
    d.w_Lay = v;
    const auto i = static_cast<std::size_t>(d.w_LGrp * 16 + d.w_Lay);
    if (n >= 2 && i < d.LayStat.size()) d.LayStat[i] = Int(f, 1);
    d.w_CrvFl = false;
  } else if (f0.starts_with(u"lc")) {
    LineColour(d, f);
  } else if (f0.starts_with(u"lt")) {
    const int v = TextToInt(From(f0, 2));
    if (d.w_FlgLtp) {
      d.CurLtp = v;
      d.w_FlgLtp = false;
    }
    d.w_Ltp = v;
    d.w_CrvFl = false;
  } else if (f0.starts_with(u"lw")) {
    const int v = TextToInt(From(f0, 2));
    if (d.w_FlgWid) {
      d.CurWid = v;
      d.w_FlgWid = false;
    }
    d.w_Wid = v;
    d.WidF = true;
    d.w_CrvFl = false;
  } else {
    return false;
  }
  return true;
}

template <class Fields>
void RecordReader<Fields>::LineColour(TJGdata& d, const Fields& f) {
  const int v = TextToInt(From(f[0], 2));
  if (d.w_FlgCol) {
    d.CurCol = v;
    d.w_FlgCol = false;
  }
  d.w_Col = v;
  // Colour 10 is a free colour whose value follows as red + 256 green + 65536 blue.
  if (v == 10 && f.Count() >= 2) d.w_SlCol = Int(f, 1);
  d.w_CrvFl = false;
}

template <class Fields>
bool RecordReader<Fields>::Text(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  if (f0.starts_with(u"cn$")) {
    const View s = From(f0, 3);
    if (d.CurFont.empty()) d.CurFont.assign(s);
    d.w_Font.assign(s);
    d.w_CrvFl = false;
  } else if (f0.starts_with(u"cn")) {
    TextType(d, f);
  } else if (f0.starts_with(u"cc")) {
    const int v = f0.size() > 2 ? TextToInt(f0.substr(2, 1)) : 0;
    d.w_Mbs = v < 0 || v > 8 ? 0 : v;
    d.w_CrvFl = false;
  } else if (f0 == kCode<kEntCircle> && n == 4) {
    d.StoreCircle(Real(f, 1), Real(f, 2), Real(f, 3));
    EntityReset(d);
  } else if (f0 == kCode<kEntArc> && n >= 8) {
    d.StoreArc(Real(f, 1), Real(f, 2), Real(f, 3), Real(f, 4), Real(f, 5), Real(f, 6), Real(f, 7));
    EntityReset(d);
  } else if (f0.size() == 2 && n >= 6) {
    // Text codes in the order of their numbers 0 to 9.
    const std::size_t no = kTextCodeLetters.find(f0[1]);
    if (no == View::npos) return false;
    TextRecord(d, static_cast<int>(no), f);
  } else {
    return false;
  }
  return true;
}

template <class Fields>
void RecordReader<Fields>::TextType(TJGdata& d, const Fields& f) {
  const int v = TextToInt(From(f[0], 2));
  // Type 0 carries its own sizes and colour; with fewer fields it keeps those in force.
  const bool sizes = v == 0 && f.Count() >= 5;
  if (d.w_FlgMjs) {
    d.CurMjs = v;
    if (sizes) {
      d.CurMjsW = Real(f, 1);
      d.CurMjsH = Real(f, 2);
      d.CurMjsD = Real(f, 3);
      d.CurMjsC = Int(f, 4);
    }
    d.w_FlgMjs = false;
  }
  d.w_Mjs = v;
  if (sizes) {
    d.w_MjsW = Real(f, 1);
    d.w_MjsH = Real(f, 2);
    d.w_MjsD = Real(f, 3);
    d.w_MjsC = Int(f, 4);
  }
  d.w_CrvFl = false;
}

template <class Fields>
void RecordReader<Fields>::TextRecord(TJGdata& d, int no, const Fields& f) {
  // The two points in fields 1 to 4, the text in field 5.
  const double x1 = Real(f, 1), y1 = Real(f, 2), x2 = Real(f, 3), y2 = Real(f, 4);
  // In dimension mode a "cs" text closes the dimension that "msg" opened.
  if (d.w_DimFl && no == kDimTextNo)
    d.StoreDim(d.EntSunLine, x1, y1, x2, y2, f[5]);
  else
    d.StoreText(no, x1, y1, x2, y2, f[5]);
  EntityReset(d);
}

template <class Fields>
void RecordReader<Fields>::IndexPoint(TJGdata& d, const Fields& f) {
  const View f0 = f[0];
  int state = 0;
  std::size_t end = f0.size();
  // Each suffix found overrides the earlier ones; the number ends where it begins.
  constexpr View kSuffixes[] = {u"-", u"ln", u"ci", u"ch"};
  for (int s = 0; s < 4; ++s) {
    const std::size_t p = f0.find(kSuffixes[s]);
    if (p != View::npos) {
      end = p;
      state = s + 1;
    }
  }
  const int k = end > 2 ? TextToInt(f0.substr(2, end - 2)) : 0;
  if (k < 1 || k > 99 || static_cast<std::size_t>(k) >= d.IPoints.size()) return;
  TDazIndPoint& p = d.IPoints[k];
  p.flg = true;
  p.x = Real(f, 1);
  p.y = Real(f, 2);
  p.sta = state;
  ++d.IPointN;
}

template <class Fields>
void RecordReader<Fields>::NextIndexPointNo(TJGdata& d, View f0) {
  std::size_t end = f0.size();
  for (View suffix : {View(u"ln"), View(u"ci"), View(u"ch")}) {
    const std::size_t p = f0.find(suffix);
    if (p != View::npos) end = p;
  }
  d.w_IPNo = end > 3 ? TextToInt(f0.substr(3, end - 3)) : 0;
}

template <class Fields>
bool RecordReader<Fields>::Point(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  if (f0.starts_with(u"pn")) {
    d.w_PtCol = TextToInt(From(f0, 2));
    d.w_CrvFl = false;
  } else if (f0 == u"pl") {
    ++d.w_CrvNo;
    d.w_CrvFl = true;
    d.w_DimFl = false;
  } else if (f0 == kCode<kEntPoint> && n == 3) {
    d.StorePoint(Real(f, 1), Real(f, 2));
    EntityReset(d);
  } else if (f0 == kCode<kEntMark> && n >= 6) {
    d.StoreMark(Real(f, 1), Real(f, 2), Real(f, 3), Real(f, 4), Int(f, 5));
    EntityReset(d);
  } else {
    return false;
  }
  return true;
}

namespace {

struct Pt {
  double x, y;
};

// The host's solids may repeat a corner; corners this close are one.
bool Same(Pt a, Pt b) { return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12; }

}  // namespace

template <class Fields>
bool RecordReader<Fields>::Solid(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const View f0 = f[0];
  // The solids of two to four corners share their code.
  static_assert(kCode<kEntSolid2> == kCode<kEntSolid3> && kCode<kEntSolid2> == kCode<kEntSolid4>);
  if (f0 == kCode<kEntSolid2>) {
    if (n < 5 || n == 6 || n == 8) return false;
    SolidOfCorners(d, f);
  } else if (n < 9) {
    return false;
  } else if (f0 == kCode<kEntSolidC>) {
    CurvedSolid<kEntSolidC>(d, f).fl = Int(f, 8);
  } else if (f0 == kCode<kEntSolidE>) {
    CurvedSolid<kEntSolidE>(d, f).fl = Int(f, 8);
  } else if (f0 == kCode<kEntSolidO>) {
    CurvedSolid<kEntSolidO>(d, f).ri = Real(f, 8);
  } else if (f0 == kCode<kEntSolidG>) {
    CurvedSolid<kEntSolidG>(d, f).ri = Real(f, 8);
  } else {
    return false;
  }
  EntityReset(d);
  return true;
}

// "sl" with two, three or four corners (5, 7 or 9 fields): corners that
// fall together leave a solid of fewer points.
template <class Fields>
void RecordReader<Fields>::SolidOfCorners(TJGdata& d, const Fields& f) {
  const int n = f.Count();
  const Pt p1{Real(f, 1), Real(f, 2)}, p2{Real(f, 3), Real(f, 4)};
  if (n == 5) {
    d.StoreSolid2(p1.x, p1.y, p2.x, p2.y);
    return;
  }
  const Pt p3{Real(f, 5), Real(f, 6)};
  if (n == 7) {
    if (Same(p1, p2)) {
      d.StoreSolid2(p1.x, p1.y, p3.x, p3.y);
    } else if (Same(p2, p3)) {
      d.StoreSolid2(p1.x, p1.y, p2.x, p2.y);
    } else {
      d.StoreSolid3(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    }
    return;
  }
  const Pt p4{Real(f, 7), Real(f, 8)};
  if (Same(p1, p2) && Same(p1, p3)) {
    d.StoreSolid2(p1.x, p1.y, p4.x, p4.y);
  } else if (Same(p2, p3) && Same(p2, p4)) {
    d.StoreSolid2(p1.x, p1.y, p2.x, p2.y);
  } else if (Same(p1, p2) && Same(p3, p4)) {
    d.StoreSolid2(p1.x, p1.y, p3.x, p3.y);
  } else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) {
    d.StoreSolid3(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
  } else if (Same(p3, p1) || Same(p3, p2)) {
    d.StoreSolid3(p1.x, p1.y, p2.x, p2.y, p4.x, p4.y);
  } else if (Same(p2, p1)) {
    d.StoreSolid3(p1.x, p1.y, p3.x, p3.y, p4.x, p4.y);
  } else {
    d.StoreSolid4(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
  }
}

template <class Fields>
void RecordReader<Fields>::StoreLineSegment(TJGdata& d, const Fields& f) {
  TDazAttrId att;
  d.GetCurAttr(att);
  // Filled in place: a record made aside and copied in costs the copy a
  // stall, the copy's loads waiting for the stores of the fields.
  TDazEntLine& seg = d.w_DimFl ? d.EntSunLine : d.NewEntity<kEntLine>(att);
  seg.att = att;
  seg.CrvNo = d.w_CrvFl && !d.w_DimFl ? d.w_CrvNo : 0;
  seg.x1 = Real(f, 0);
  seg.y1 = Real(f, 1);
  seg.x2 = Real(f, 2);
  seg.y2 = Real(f, 3);
  // A segment keeps polyline and dimension mode, so a polyline's segments share its number.
  d.w_Attr = 0;
  d.w_IPNo = 0;
}

}  // namespace q418

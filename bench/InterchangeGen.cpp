/*
 * Builds the whole file in memory, then writes it out in one piece. A Writer carries both the
 * growing bytes and the random state through the record functions: fixed header records come
 * first, then random entity groups with an attribute change before about one in twenty. Every
 * random choice advances the same state, so the same count, encoding and seed give the same bytes.
 * Adding, removing or reordering a draw changes everything generated after it.
 */
#include "InterchangeGen.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace q418::bench {

namespace {

// The same Japanese texts as UTF-8 and as code page 932 bytes.
struct Phrase {
  std::string_view utf8;
  std::string_view cp932;
};

constexpr Phrase kPhrases[] = {
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
     "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67"},
    {"\xE5\x9B\xB3\xE9\x9D\xA2\xE5\x90\x8D\xE7\xA7\xB0", "\x90\x7D\x96\xCA\x96\xBC\x8F\xCC"},
    {"\xE5\xAF\xB8\xE6\xB3\x95\xE5\x80\xA4", "\x90\xA1\x96\x40\x92\x6C"},
    {"\xE9\x83\xA8\xE5\x93\x81\xE7\x95\xAA\xE5\x8F\xB7\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93",
     "\x95\x94\x95\x69\x94\xD4\x8D\x86\x82\x50\x82\x51\x82\x52"},
    {"\xE5\xA3\x81\xE8\x8A\xAF", "\x95\xC7\x90\x63"},
    {"\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85\x20\xEF\xBE\x83\xEF\xBD\xB7\xEF\xBD\xBD\xEF\xBE\x84",
     "\xB6\xC0\xB6\xC5\x20\xC3\xB7\xBD\xC4"},
    {"\xE8\xA8\xAD\xE8\xA8\x88\xE3\x80\x80\xE6\x8B\x85\xE5\xBD\x93", "\x90\xDD\x8C\x76\x81\x40\x92\x53\x93\x96"},
    {"\xE7\xB8\xAE\xE5\xB0\xBA\x20\x31\x2F\x31\x30\x30", "\x8F\x6B\x8E\xDA\x20\x31\x2F\x31\x30\x30"},
    {"\xE5\xB9\xB3\xE9\x9D\xA2\xE5\x9B\xB3\xEF\xBC\x88\xEF\xBC\x91\xE9\x9A\x8E\xEF\xBC\x89",
     "\x95\xBD\x96\xCA\x90\x7D\x81\x69\x82\x50\x8A\x4B\x81\x6A"},
    {"\xE5\x82\x99\xE8\x80\x83\xEF\xBC\x9A\xE5\xA4\x89\xE6\x9B\xB4\xE3\x81\x82\xE3\x82\x8A",
     "\x94\xF5\x8D\x6C\x81\x46\x95\xCF\x8D\x58\x82\xA0\x82\xE8"},
    {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\xE5\x8D\x83\xE4\xBB\xA3\xE7\x94\xB0\xE5\x8C\xBA",
     "\x93\x8C\x8B\x9E\x93\x73\x90\xE7\x91\xE3\x93\x63\x8B\xE6"},
    {"\xE9\x89\x84\xE9\xAA\xA8\xE9\x80\xA0\x20\x33\xE9\x9A\x8E\xE5\xBB\xBA",
     "\x93\x53\x8D\x9C\x91\xA2\x20\x33\x8A\x4B\x8C\x9A"},
};

constexpr Phrase kFont = {"\xEF\xBC\xAD\xEF\xBC\xB3\x20\xE6\x98\x8E\xE6\x9C\x9D",
                          "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"};

class Writer {
 public:
  // Setting the lowest bit keeps the state from being zero, where xorshift would stay forever.
  // Seeds 2 and 3 therefore give the same sequence.
  Writer(GenEncoding encoding, unsigned seed) : cp932_(encoding == GenEncoding::Cp932), state_(seed | 1u) {}

  std::string& out() { return out_; }

  std::uint32_t Next() {  // xorshift32: reproducible on every platform
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Gives 0 to n - 1; n must be positive. The remainder is taken unsigned, so large random values
  // cannot turn negative.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

  void Text(std::string_view s) { out_ += s; }
  // Draws no random number, so for one seed both encodings contain the same records and differ
  // only in the bytes of these texts and the mark.
  void Japanese(const Phrase& p) { out_ += cp932_ ? p.cp932 : p.utf8; }
  void Int(long long v) {
    // The longest long long takes 20 characters with its sign, so the conversion always fits.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  // A coordinate in a drawing of about 1189 x 841 with quarter-units and
  // sixteenths, as a CAD program's values look.
  void Coord() {
    out_ += ' ';
    Number();
  }
  void Number() {
    // Yields -100 to 1099.9375 in steps of 1/16: a draw of 1625 becomes 101.5625 - 100 = 1.5625.
    // Sixteenths are exact in binary, so to_chars prints at most four decimals.
    const double v = static_cast<double>(Below(1200 * 16)) / 16.0 - 100.0;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
  }
  void Coords(int n) {
    for (int i = 0; i < n; ++i) Coord();
  }
  // A line segment's four numbers, the first one starting the line.
  void Segment() {
    Number();
    Coords(3);
    End();
  }
  void End() { out_ += "\r\n"; }

 private:
  bool cp932_;
  std::uint32_t state_;
  std::string out_;
};

void Header(Writer& w) {
  w.Text("file=C:\\");
  w.Japanese(kPhrases[1]);
  w.Text("\\plan 1.drw");
  w.End();
  w.Text("hk 0");
  w.End();
  w.Text("hs 1 1 1 1 100 100 100 100 50 50 50 50 1 1 1 1");
  w.End();
  w.Text("hzs 1189 841");
  w.End();
  for (std::string_view code : {"hcw", "hch", "hcd"}) {
    w.Text(code);
    for (int k = 1; k <= 10; ++k) w.Text(code == "hcd" ? " 0.5" : " 3.5");
    w.End();
  }
  w.Text("hcc 1 2 3 4 5 6 7 8 9 1");
  w.End();
  w.Text("hrgb");
  for (int k = 0; k < 16; ++k) {
    w.Text(" ");
    w.Int(k * 1048576 + k * 4096 + k);
  }
  w.End();
  w.Text("hn 0 0 1189 841");
  w.End();
  w.Text("lg0");
  w.End();
  w.Text("ly0");
  w.End();
}

// Picks one of eight records with equal odds. The font record draws nothing further, while the
// others draw once more for their value.
void AttributeChange(Writer& w) {
  static constexpr const char* kHex = "0123456789ABCDEF";
  switch (w.Below(8)) {
    case 0:
      w.Text("lg");
      // The length of 1 cuts a single digit out of the string: a draw of 11 gives "B".
      w.Text(std::string_view(kHex + w.Below(16), 1));
      break;
    case 1:
      w.Text("ly");
      w.Text(std::string_view(kHex + w.Below(16), 1));
      break;
    case 2:
      w.Text("lc");
      w.Int(1 + w.Below(9));
      break;
    case 3:
      w.Text("lt");
      w.Int(1 + w.Below(9));
      break;
    case 4:
      w.Text("lw");
      w.Int(w.Below(4));
      break;
    case 5:
      w.Text("cn");
      w.Int(1 + w.Below(10));
      break;
    case 6:
      w.Text("cn\"$");
      w.Japanese(kFont);
      break;
    default:
      w.Text("z");
      w.Int(1 + w.Below(5));
      break;
  }
  w.End();
}

// The text has an opening quote but no closing one and runs to the end of the line, so it must be
// the last field. About half the texts get a number from 0 to 999 appended.
void TextRecord(Writer& w, std::string_view code) {
  w.Text(code);
  w.Coords(4);
  w.Text(" \"");
  w.Japanese(kPhrases[w.Below(static_cast<int>(std::size(kPhrases)))]);
  if (w.Below(2) == 0) {
    w.Text(" ");
    w.Int(w.Below(1000));
  }
  w.End();
}

// One record group; returns the number of entities it stores.
int Entity(Writer& w, GenStats& stats) {
  // One draw is compared with rising bounds, so each share is the distance to the bound before it,
  // and the tests must stay in this order. A draw of 66 fails the tests for 40, 50 and 64 and
  // makes a dimension, which has 5 percent.
  const int r = w.Below(100);
  if (r < 40) {  // free line segment
    w.Segment();
    return 1;
  }
  if (r < 50) {  // polyline of 3 to 6 segments
    w.Text("pl");
    w.End();
    const int n = 3 + w.Below(4);
    for (int i = 0; i < n; ++i) w.Segment();
    w.Text("#");
    w.End();
    // Each segment counts as an entity; the opening and closing lines add none.
    return n;
  }
  if (r < 64) {
    ++stats.texts;
    TextRecord(w, w.Below(4) == 0 ? "cv" : "ch");
    return 1;
  }
  if (r < 69) {  // dimension
    w.Text("msg");
    w.End();
    w.Segment();
    // This text belongs to the dimension, so it is not added to stats.texts.
    TextRecord(w, "cs");
    return 1;
  }
  if (r < 76) {
    w.Text("ci");
    w.Coords(3);
    w.End();
    return 1;
  }
  if (r < 82) {
    w.Text("ci");
    w.Coords(3);
    w.Text(" 0 90 1 0");
    w.End();
    return 1;
  }
  if (r < 87) {
    w.Text("pt");
    w.Coords(2);
    w.End();
    return 1;
  }
  if (r < 89) {
    w.Text("pt");
    w.Coords(2);
    w.Text(" 1 0 ");
    w.Int(1 + w.Below(20));
    w.End();
    return 1;
  }
  if (r < 96) {
    w.Text("sl");
    w.Coords(w.Below(3) == 0 ? 6 : 8);
    w.End();
    return 1;
  }
  if (r < 98) {
    w.Text(w.Below(2) == 0 ? "sc" : "so");
    w.Coords(3);
    w.Text(" 1 0 0 360 1");
    w.End();
    return 1;
  }
  w.Text("BL");
  w.Coords(2);
  w.Text(" \"block ");
  w.Int(w.Below(50));
  w.End();
  return 1;
}

}  // namespace

std::string GenerateInterchange(int entities, GenEncoding encoding, unsigned seed,
                                GenStats* stats) {
  Writer w(encoding, seed);
  // An estimate that avoids repeated regrowth; a longer result still works and only costs a
  // reallocation.
  w.out().reserve(static_cast<std::size_t>(entities) * 42 + 4096);
  if (encoding == GenEncoding::Utf8WithMark) w.Text("\xEF\xBB\xBF");
  Header(w);
  GenStats s;
  // Groups are never cut short, so the count can pass the target by up to five: at 999 of 1000, a
  // polyline of six segments ends at 1005.
  while (s.entities < entities) {
    if (w.Below(20) == 0) AttributeChange(w);
    s.entities += Entity(w, s);
  }
  s.bytes = static_cast<long long>(w.out().size());
  if (stats != nullptr) *stats = s;
  // out() returns a reference to a member, so without the move the whole buffer would be copied.
  // The size above has to be read before this.
  return std::move(w.out());
}

bool WriteInterchangeFile(const std::string& path, int entities, GenEncoding encoding,
                          unsigned seed, GenStats* stats) {
  // The stats are filled before the file is opened, so they are set even when this returns false.
  const std::string bytes = GenerateInterchange(entities, encoding, seed, stats);
  // Binary mode keeps the CR LF pairs and the code page bytes as generated.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands on the left so that it runs even after a short write. Its result counts because
  // buffered bytes may fail only when they are flushed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace q418::bench

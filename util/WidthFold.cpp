// Width folding from the table generated out of the Unicode Character
// Database: the same on every system, whatever its own mapping says.
#include "WidthFold.h"

#include <array>

namespace q418 {

namespace {

constexpr WidthPair kWidth[] = {
#define Q418_WIDTH(c, f) {c, f},
#define Q418_KANA_MARK(k, m, c)
#include "WidthTable.inc"
#undef Q418_WIDTH
#undef Q418_KANA_MARK
};

constexpr KanaMarkPair kKanaMark[] = {
#define Q418_WIDTH(c, f)
#define Q418_KANA_MARK(k, m, c) {k, m, c},
#include "WidthTable.inc"
#undef Q418_WIDTH
#undef Q418_KANA_MARK
};

// Nearly every character with another width lies in the block of the
// half-width and full-width forms: a direct table for it, a short search
// for the few others (the ideographic space).
constexpr char16_t kBlock = 0xFF00;

constexpr std::array<char16_t, 0x100> kBlockFold = [] {
  std::array<char16_t, 0x100> a{};
  for (unsigned i = 0; i < a.size(); ++i) a[i] = static_cast<char16_t>(kBlock + i);
  for (const WidthPair& p : kWidth)
    if (p.c >= kBlock) a[p.c - kBlock] = p.f;
  return a;
}();

// The range of the others: most text (kanji, kana) lies outside it.
constexpr char16_t kOthersFirst = [] {
  char16_t first = kBlock;
  for (const WidthPair& p : kWidth)
    if (p.c < first) first = p.c;
  return first;
}();
constexpr char16_t kOthersLast = [] {
  char16_t last = 0;
  for (const WidthPair& p : kWidth)
    if (p.c < kBlock && p.c > last) last = p.c;
  return last;
}();

// The range of the sound marks, which a kana must be followed by to compose.
constexpr char16_t kMarksFirst = [] {
  char16_t first = 0xFFFF;
  for (const KanaMarkPair& k : kKanaMark)
    if (k.mark < first) first = k.mark;
  return first;
}();
constexpr char16_t kMarksLast = [] {
  char16_t last = 0;
  for (const KanaMarkPair& k : kKanaMark)
    if (k.mark > last) last = k.mark;
  return last;
}();

// Both parts of every composition lie in the block, which keeps the test
// for one to a compare on the hot path.
static_assert([] {
  for (const KanaMarkPair& k : kKanaMark)
    if (k.kana < kBlock || k.mark < kBlock) return false;
  return true;
}());

// The kana that kana followed by mark composes to, or 0.
char16_t Composed(char16_t kana, char16_t mark) noexcept {
  if (kana < kBlock || mark < kMarksFirst || mark > kMarksLast) return 0;
  for (const KanaMarkPair& k : kKanaMark)
    if (k.kana == kana && k.mark == mark) return k.composed;
  return 0;
}

}  // namespace

char16_t FoldWidthChar(char16_t c) noexcept {
  if (c >= kBlock) return kBlockFold[c - kBlock];
  if (c < kOthersFirst || c > kOthersLast) return c;
  for (const WidthPair& p : kWidth)
    if (p.c == c) return p.f;
  return c;
}

void FoldWidth(std::u16string_view s, WidthFolded& out) {
  out.text.clear();
  out.from.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const char16_t composed = i + 1 < s.size() ? Composed(c, s[i + 1]) : 0;
    if (composed == 0) {
      if (!out.from.empty()) out.from.push_back(static_cast<std::uint32_t>(i));
      out.text.push_back(FoldWidthChar(c));
      continue;
    }
    // The first pair that becomes one unit: the positions part from here.
    if (out.from.empty())
      for (std::size_t j = 0; j < out.text.size(); ++j) out.from.push_back(static_cast<std::uint32_t>(j));
    out.from.push_back(static_cast<std::uint32_t>(i));
    out.text.push_back(composed);
    ++i;
  }
  if (!out.from.empty()) out.from.push_back(static_cast<std::uint32_t>(s.size()));
}

std::u16string FoldWidth(std::u16string_view s) {
  WidthFolded out;
  FoldWidth(s, out);
  return std::move(out.text);
}

std::vector<WidthPair> WidthTable() { return {std::begin(kWidth), std::end(kWidth)}; }

std::vector<KanaMarkPair> KanaMarkTable() { return {std::begin(kKanaMark), std::end(kKanaMark)}; }

}  // namespace q418

// The width table against the system's own width mapping (LCMapStringEx
// with LCMAP_HALFWIDTH and LCMAP_FULLWIDTH): where the system maps a
// character of the table to another width, it must be to the form the
// table folds it to. Characters the system leaves as they are (Wine maps
// fewer than Windows) are counted, not failed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "WidthFold.h"

using namespace q418;

namespace {

// s mapped by the system with flag; s itself when the system fails.
std::u16string SystemMap(DWORD flag, std::u16string s) {
  wchar_t out[16];
  const int n = LCMapStringEx(L"ja-JP", flag, reinterpret_cast<LPCWSTR>(s.data()), static_cast<int>(s.size()), out,
                              16, nullptr, nullptr, 0);
  if (n <= 0) return s;
  return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<std::size_t>(n));
}

// The half-width sound marks on their own: Wine maps them to the combining
// marks (Unicode's <narrow> mapping), Windows to the spacing marks, which is
// what the table folds them to. Either is the same mark; 0 for any other f.
char16_t CombiningMarkOf(char16_t f) {
  if (f == u'\u309B') return u'\u3099';
  if (f == u'\u309C') return u'\u309A';
  return 0;
}

// c's other width as the system has it, or c when it has none.
std::u16string OtherWidth(std::u16string s) {
  const std::u16string half = SystemMap(LCMAP_HALFWIDTH, s);
  if (half != s) return half;
  return SystemMap(LCMAP_FULLWIDTH, s);
}

TEST(WidthTableAgainstTheSystem, CharactersTheSystemMaps) {
  int mapped = 0;
  for (const WidthPair& p : WidthTable()) {
    const std::u16string c(1, p.c);
    const std::u16string other = OtherWidth(c);
    if (other == c) continue;
    ++mapped;
    if (other == std::u16string(1, CombiningMarkOf(p.f))) continue;
    EXPECT_EQ(other, std::u16string(1, p.f)) << std::hex << "U+" << int(p.c);
  }
  std::printf("the system maps %d of the table's %zu characters\n", mapped, WidthTable().size());
  // Full-width ASCII and the katakana at least: the test compares something.
  EXPECT_GE(mapped, 150) << "the system maps only " << mapped << " characters of the table";
}

TEST(WidthTableAgainstTheSystem, KanaWithMarks) {
  int mapped = 0;
  for (const KanaMarkPair& k : KanaMarkTable()) {
    const std::u16string pair = {k.kana, k.mark};
    const std::u16string full = SystemMap(LCMAP_FULLWIDTH, pair);
    if (full.size() != 1) continue;  // the system does not compose this one
    ++mapped;
    EXPECT_EQ(full, std::u16string(1, k.composed)) << std::hex << "U+" << int(k.kana);
  }
  std::printf("the system composes %d of the table's %zu kana with marks\n", mapped, KanaMarkTable().size());
  EXPECT_GE(mapped, 20);
}

}  // namespace

// The POSIX code page tables, filled block by block as codes come up, hold
// exactly what the tables built whole hold: every single byte, every pair
// and the encoding of every BMP code unit, for every code page the platform
// maps, whatever order the codes come up in and however many threads ask;
// and they know whether the code page keeps ASCII as it is. For code page
// 932 they are made from the answers of the build's iconv built in, which
// the tables built whole, asking this system's iconv, check.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PosixAnsiTables.h"

using namespace q418::platform::detail;

namespace {

constexpr unsigned kCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Collects the first few differences, so that a broken table reports where
// rather than 65,536 failures.
class Differences {
 public:
  template <class A, class B>
  void Compare(const char* what, unsigned code, const A& got, const B& want) {
    if (got == want) return;
    if (++count_ <= 10) text_ << what << " 0x" << std::hex << code << ": " << +got << " instead of " << +want << "\n";
  }
  std::string Report() const { return std::to_string(count_) + " differences\n" + text_.str(); }
  unsigned Count() const { return count_; }

 private:
  unsigned count_ = 0;
  std::ostringstream text_;
};

char16_t WholePair(const WholeAnsiTables& whole, unsigned code) {
  return whole.pairs.empty() ? kAnsiInvalid : whole.pairs[code];
}

void CompareSingles(AnsiTables& lazy, const WholeAnsiTables& whole, Differences& d) {
  for (unsigned b = 0; b < 256; ++b) d.Compare("single", b, lazy.Single(static_cast<unsigned char>(b)), whole.single[b]);
}

// Only pairs after a lead byte are ever looked up.
void ComparePair(AnsiTables& lazy, const WholeAnsiTables& whole, unsigned code, Differences& d) {
  if (whole.single[code >> 8] != kAnsiLead) return;
  d.Compare("pair", code, lazy.Pair(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)),
            WholePair(whole, code));
}

void CompareEncoding(AnsiTables& lazy, const WholeAnsiTables& whole, unsigned unit, Differences& d) {
  const AnsiCode& code = lazy.Encoding(static_cast<char16_t>(unit));
  d.Compare("encoding length of", unit, code.length, whole.encodedLength[unit]);
  d.Compare("first byte of", unit, static_cast<unsigned char>(code.bytes[0]),
            static_cast<unsigned char>(whole.encoded[unit][0]));
  d.Compare("second byte of", unit, static_cast<unsigned char>(code.bytes[1]),
            static_cast<unsigned char>(whole.encoded[unit][1]));
}

// A code page that iconv knows decodes some byte from 0x80 up to something
// else than the byte itself; without iconv both tables are the identity and
// the comparison would prove nothing.
bool IconvKnows(const WholeAnsiTables& whole) {
  for (unsigned b = 0x80; b < 256; ++b) {
    if (whole.single[b] != b) return true;
  }
  return false;
}

}  // namespace

// Encodings first, so that their check that an encoding decodes back runs
// before any pair is in the tables; pairs downwards.
TEST(AnsiTables, SameAsBuiltWholeForEveryCodePage) {
  for (unsigned codePage : kCodePages) {
    SCOPED_TRACE(codePage);
    const WholeAnsiTables whole = BuildWholeAnsiTables(codePage);
    ASSERT_TRUE(IconvKnows(whole)) << "iconv lacks code page " << codePage;
    const auto lazy = std::make_unique<AnsiTables>(codePage);
    Differences d;
    CompareSingles(*lazy, whole, d);
    for (unsigned unit = 0; unit < 0x10000; ++unit) CompareEncoding(*lazy, whole, unit, d);
    for (unsigned code = 0x10000; code-- > 0;) ComparePair(*lazy, whole, code, d);
    EXPECT_EQ(d.Count(), 0u) << d.Report();
    // The writer's ASCII shortcut holds exactly where the encodings agree.
    bool asciiSame = true;
    for (unsigned u = 0; u < 0x80; ++u)
      asciiSame = asciiSame && whole.encodedLength[u] == 1 && static_cast<unsigned char>(whole.encoded[u][0]) == u;
    EXPECT_EQ(std::make_unique<AnsiTables>(codePage)->AsciiEncodesSame(), asciiSame);
  }
}

// Code page 932, the one of the Japanese files, is built in, so that a run
// does not load iconv's converter for it; the others are asked of iconv.
TEST(AnsiTables, Cp932IsBuiltIn) {
  EXPECT_NE(BuiltInRawTable(932), nullptr);
  EXPECT_EQ(BuiltInRawTable(1252), nullptr);
}

// Threads start at different places and interleave pairs and encodings, so
// that they meet on the same blocks while those are being built.
TEST(AnsiTables, ThreadsSeeFinishedBlocksOnly) {
  for (unsigned codePage : {932u, 1252u}) {
    SCOPED_TRACE(codePage);
    const WholeAnsiTables whole = BuildWholeAnsiTables(codePage);
    const auto lazy = std::make_unique<AnsiTables>(codePage);
    constexpr unsigned kThreads = 8;
    std::vector<Differences> found(kThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (unsigned i = 0; i < 0x10000; ++i) {
          const unsigned code = (i + t * 0x2000) & 0xFFFF;
          CompareEncoding(*lazy, whole, code, found[t]);
          ComparePair(*lazy, whole, code ^ 0xFFFF, found[t]);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Differences& d : found) EXPECT_EQ(d.Count(), 0u) << d.Report();
  }
}

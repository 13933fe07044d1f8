// Reading in pieces on several threads gives the very document that reading
// line by line on one thread gives: every table, the working state, the
// result and its reason; and writing it back on those threads gives the
// bytes that one thread writes. Tests
// lower the size from which files are read in pieces and the size of the
// pieces, so that small files cut a CR LF, a UTF-16 unit, a character, a
// polyline or a dimension at every place, and the workers race over many
// pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "DocumentCompare.h"
#include "InterchangeGen.h"
#include "Platform.h"
#include "ScratchDir.h"
#include "DocumentAccess.h"
#include "ThreadCensus.h"

using namespace q418;
using q418::test::DocumentDifference;
namespace fs = std::filesystem;

namespace {

struct Reading {
  int threads;
  std::size_t pieceBytes;
  std::size_t chunkBytes;
  bool splitAhead = true;  // false: as when the workers cannot split a piece
  bool readAhead = true;   // false: as when no thread can read the pieces ahead
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << r.threads << " threads, pieces of " << r.pieceBytes << ", reads of " << r.chunkBytes
            << (r.splitAhead ? "" : ", split as applied") << (r.readAhead ? "" : ", read as applied");
}

struct Result {
  std::unique_ptr<TJGdata> doc = std::make_unique<TJGdata>();
  bool ok = false;
  std::string error;
};

constexpr std::size_t kMiB = std::size_t{1} << 20;

// With piecesFrom 0 every file is read in pieces when threads > 1, and
// written back with the entities written by workers in runs as long
// as the pieces (at most 3000 entities); otherwise with the default sizes.
Result ReadFile(const fs::path& file, const Reading& r, std::size_t piecesFrom = 0) {
  Result result;
  result.doc->SetThreadCount(r.threads);
  DocumentAccess::SetPieces(*result.doc, piecesFrom, r.pieceBytes, r.chunkBytes, r.splitAhead, r.readAhead);
  if (piecesFrom == 0)
    DocumentAccess::SetEmitPieces(*result.doc, 0, static_cast<int>(std::min<std::size_t>(r.pieceBytes, 3000)));
  result.ok = result.doc->OpenTempFile(file.u16string(), &result.error);
  return result;
}

// What the document writes back when every entity is re-emitted.
std::string Reemitted(TJGdata& d, const fs::path& out) {
  d.S_Init();
  d.SendMem(u"hd");
  d.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  if (!d.SaveTempFile(out.u16string())) return "<not written>";
  return test::ReadBytes(out);
}

class ReadInPieces : public ::testing::Test {
 protected:
  fs::path Write(const std::string& bytes) {
    const fs::path p = dir_.Path("in.txt");
    test::WriteBytes(p, bytes);
    return p;
  }

  // Reads file on one thread, then with each reading, and expects the same
  // document, result and reason every time; with output, the same bytes
  // written back too (the one-thread document is read again for each
  // comparison, as writing changes it).
  void ExpectSameDocuments(const fs::path& file, const std::vector<Reading>& readings, bool output,
                           std::size_t piecesFrom = 0) {
    Result one = ReadFile(file, {1, kMiB, kMiB});
    std::string oneOutput;
    if (output && one.ok) {
      Result again = ReadFile(file, {1, kMiB, kMiB});
      oneOutput = Reemitted(*again.doc, dir_.Path("one.txt"));
    }
    for (const Reading& r : readings) {
      SCOPED_TRACE(::testing::Message() << r);
      Result many = ReadFile(file, r, piecesFrom);
      ASSERT_EQ(many.ok, one.ok);
      ASSERT_EQ(many.error, one.error);
      ASSERT_EQ(DocumentDifference(*one.doc, *many.doc), "");
      if (output && many.ok) {
        ASSERT_EQ(Reemitted(*many.doc, dir_.Path("many.txt")), oneOutput);
      }
    }
  }

  void ExpectLargeDrawingSame(const std::vector<int>& threads);

  test::ScratchDir dir_;
};

// The full sweeps, of every reading at every variant or cut: labelled slow.
class ReadInPiecesSweep : public ReadInPieces {};

std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// bytes with each CR LF replaced by breaks.
std::string WithBreaks(std::string_view bytes, std::string_view breaks) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      out += breaks;
      ++k;
    } else {
      out += bytes[k];
    }
  }
  return out;
}

}  // namespace

TEST(ThreadCount, DefaultsToTheProcessorsAndIsAtLeastOne) {
  TJGdata d;
  EXPECT_GE(TJGdata::ProcessorCount(), 1);
  EXPECT_EQ(d.ThreadCount(), TJGdata::ProcessorCount());
  for (const auto& [set, got] : {std::pair{3, 3}, {1, 1}, {0, 1}, {-7, 1}}) {
    d.SetThreadCount(set);
    EXPECT_EQ(d.ThreadCount(), got);
  }
  d.SetThreadCount(5);
  d.DataInit();  // a setting, not part of the drawing
  EXPECT_EQ(d.ThreadCount(), 5);
}

// --threads N is a budget: reading a large drawing and writing it back
// never has more than N threads alive at once, the calling thread, the one
// that reads ahead and the one that prepares pages included; and N is what
// the run uses (writing back starts a worker for each thread but the
// calling one).
TEST(ThreadCount, NoMoreThreadsAliveThanTheCount) {
  test::ScratchDir dir;
  const std::string large = bench::GenerateInterchange(60000, bench::GenEncoding::Utf8WithMark, 9);
  ASSERT_GE(large.size(), DocumentAccess::kPiecesFrom);
  test::WriteBytes(dir.Path("in.txt"), large);
  for (int threads : {1, 2, 3, 4, 8, 15}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ThreadCensus::Reset();
    Result read = ReadFile(dir.Path("in.txt"), {threads, DocumentAccess::kPieceBytes, DocumentAccess::kChunkBytes},
                           DocumentAccess::kPiecesFrom);
    ASSERT_TRUE(read.ok);
    EXPECT_NE(Reemitted(*read.doc, dir.Path("out.txt")), "<not written>");
    const ThreadCounts counts = ThreadCensus::Read();
    EXPECT_EQ(counts.alive, 0);
    if (!kThreads || threads == 1) {
      EXPECT_EQ(counts.started, 0);
      continue;
    }
    EXPECT_LE(counts.most, threads - 1);
    EXPECT_GE(counts.started, threads - 1);
  }
}

// Generated drawings of every kind of record, in every encoding and with
// every kind of line break, each read with a few of the readings below; the
// UTF-8 one also with the default sizes, past the sizes from which files are
// read in pieces and written back in runs. ReadInPiecesSweep reads every
// drawing with every reading.
namespace {

struct DrawingVariant {
  const char* name;
  std::string bytes;
};

std::vector<DrawingVariant> DrawingVariants() {
  using bench::GenEncoding;
  const std::string utf8 = bench::GenerateInterchange(6000, GenEncoding::Utf8WithMark, 7);
  const std::u16string text = platform::FromUtf8(std::string_view(utf8).substr(3));
  return {
      {"UTF-8 with the mark", utf8},
      {"ANSI code page", bench::GenerateInterchange(6000, GenEncoding::Cp932, 8)},
      {"UTF-16 LE", Utf16(text, false)},
      {"UTF-16 BE", Utf16(text, true)},
      {"LF", WithBreaks(utf8, "\n")},
      {"lone CR", WithBreaks(utf8, "\r")},
      {"CR CR LF", WithBreaks(utf8, "\r\r\n")},
  };
}

const std::vector<Reading> kDrawingReadings = {{2, 1, kMiB},    {3, 1000, 4096},     {8, 1, 7},
                                               {10, 4096, kMiB}, {3, 64 << 10, kMiB}, {2, kMiB, 100},
                                               {3, 500, 4096, false}, {3, 700, 4096, true, false}};

// Large enough to be read in pieces and written back in runs with the
// default sizes.
void ReadInPieces::ExpectLargeDrawingSame(const std::vector<int>& threads) {
  constexpr int kLargeEntities = 60000;
  static_assert(kLargeEntities >= DocumentAccess::kEmitFrom);
  const std::string large = bench::GenerateInterchange(kLargeEntities, bench::GenEncoding::Utf8WithMark, 9);
  ASSERT_GE(large.size(), DocumentAccess::kPiecesFrom);
  std::vector<Reading> readings;
  for (int t : threads) readings.push_back({t, DocumentAccess::kPieceBytes, DocumentAccess::kChunkBytes});
  ExpectSameDocuments(Write(large), readings, true, DocumentAccess::kPiecesFrom);
}

}  // namespace

// Each variant with two readings, in turn, so that every reading meets some
// variant.
TEST_F(ReadInPieces, GeneratedDrawingsAreTheSameForEveryThreadCount) {
  const std::vector<DrawingVariant> variants = DrawingVariants();
  const std::size_t n = kDrawingReadings.size();
  for (std::size_t v = 0; v < variants.size(); ++v) {
    SCOPED_TRACE(variants[v].name);
    ExpectSameDocuments(Write(variants[v].bytes), {kDrawingReadings[v % n], kDrawingReadings[(v + variants.size()) % n]},
                        true);
  }
  ExpectLargeDrawingSame({8});
}

TEST_F(ReadInPiecesSweep, GeneratedDrawingsWithEveryReading) {
  for (const DrawingVariant& v : DrawingVariants()) {
    SCOPED_TRACE(v.name);
    ExpectSameDocuments(Write(v.bytes), kDrawingReadings, true);
  }
  ExpectLargeDrawingSame({2, 8});
}

// The fuzz targets' seeds, each as the interchange file.
TEST_F(ReadInPieces, FuzzCorporaAreTheSameForEveryThreadCount) {
  std::vector<Reading> readings;
  for (int threads : {2, 3, 8})
    for (std::size_t piece : {1u, 2u, 3u, 5u, 16u, 4096u})
      for (std::size_t chunk : {1u, 3u, 1u << 20}) readings.push_back({threads, piece, chunk});
  int files = 0;
  for (const char* corpus : {"read", "tool"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(Q418_FUZZ_CORPUS) / corpus)) {
      SCOPED_TRACE(entry.path().string());
      ExpectSameDocuments(entry.path(), readings, true);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

// Small files cut at every byte: the line breaks, the encodings, NULs that
// pad the end or cut the text short (the read then fails as it does on one
// thread, with the same reason, and keeps what DataInit keeps), and the
// state the rules carry from line to line.
namespace {

std::vector<std::string> CutCases() {
  using namespace std::string_literals;
  return {
      "ch 1 2 3 4 \"a\r\n0 0 1 1\r\n\r\n0 0 2 2",
      "pl\r0 0 1 1\r1 1 2 2\r#\r2 2 3 3\r\r",
      "pl\n0 0 1 1\n\n1 1 2 2\r\r\n3 3 4 4\r\n\r",
      "lc4\r\nmsg\r\n0 0 10 0\r\nlc6\r\ncs 1 2 3 4 \"10\r\nhhp7ci\r\nci 0 0 1\r\n",
      "\xEF\xBB\xBF" "ch 1 2 3 4 \"\xE6\x97\xA5\xE6\x9C\r\nch 1 2 3 4 \"\xE6\r\xF0\x9F\x98\x80\xFF\n",
      "cn$\x82\x6C\x82\x72\r\nch 0 0 1 1 \"\x93\x5C\x95\x5C\x81\r\nBL 1 2 \x93\x5C\r\n",
      Utf16(u"ch 0 0 1 1 \"\u65E5\r\n0 0 1 1\r\n\r\n\U0001F600\xD800\r", false),
      Utf16(u"ch 0 0 1 1 \"\u65E5\r\n0 0 1 1\n\r", true) + "x",
      "ch 1 2 3 4 a\"b c\r\nBL 1 2 x=y\r\nhp5ln 1.5 2.5\r\nlgnGround   floor\r\n   \r\n1 2 3 4 \r\n",
      "hrgb 1 2 3 4 5 6 7 8\r\nch 0 0 1 1 \"a\r\n\0\0\0"s,
      "hrgb 1 2 3 4 5 6 7 8\r\nch 0 0 1 1 \"a\r\n\0\0 0 0 1 1\r\n"s,
      "\0ch 0 0 1 1 \"a\r\n"s,
      Utf16(u"hrgb 9 9 9 9 9 9 9 9\r\n0 0 1 1\r\n"s + u'\0' + u"x", false),
      "sl 0 0 1 0 1 1 0 1\r\nsc 1 2 3 4 5 6 7 8\r\nso 1 2 3 4 5 6 7 8.5\r\npt 1 2 3 4 9\r\nhs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
      "",
      "\r\n\r\n",
  };
}

// The readings of a cut: pieces that end there, on two, three, eight and ten
// threads (the most workers, and one thread to read ahead), with reads of a
// few bytes, split as applied or read as applied.
std::vector<Reading> CutReadings(std::size_t piece) {
  return {{2, piece, 1}, {10, piece, 2}, {8, piece, kMiB}, {3, piece, 3}, {2, piece, 3, false},
          {3, piece, 2, true, false}};
}

}  // namespace

// Every cut with one of its readings, in turn.
TEST_F(ReadInPieces, EveryCutGivesTheSameDocument) {
  for (const std::string& bytes : CutCases()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    std::vector<Reading> readings;
    for (std::size_t piece = 1; piece <= bytes.size() + 1; ++piece) {
      const std::vector<Reading> all = CutReadings(piece);
      readings.push_back(all[piece % all.size()]);
    }
    ExpectSameDocuments(Write(bytes), readings, true);
  }
}

TEST_F(ReadInPiecesSweep, EveryCutWithEveryReading) {
  for (const std::string& bytes : CutCases()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    std::vector<Reading> readings;
    for (std::size_t piece = 1; piece <= bytes.size() + 1; ++piece) {
      for (const Reading& r : CutReadings(piece)) readings.push_back(r);
    }
    ExpectSameDocuments(Write(bytes), readings, true);
  }
}

// A line of more fields than a line may have, and lines longer than a piece.
TEST_F(ReadInPieces, LongLinesAreTheSame) {
  std::string many = "hrgb";
  for (int k = 0; k < 500; ++k) many.append(" ").append(std::to_string(k));
  std::string bytes = many;
  bytes.append("\r\nch 1 2 3 4 \"").append(100000, 'x').append("\r\n");
  bytes.append(3000, ' ').append("0 0 1 1\r\n").append(many);
  ExpectSameDocuments(Write(bytes), {{2, 1, 1}, {3, 100, 64}, {8, 4096, kMiB}}, true);
}

// The document's side of reading a large file on several threads
// (parallel/PieceReader.cpp): the record rules applied to the pieces in
// file order, and the tables the page warmer prepares.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "DazGaibu.h"
#include "FieldSplitter.h"
#include "PageWarmer.h"
#include "ParsedPiece.h"
#include "PieceReader.h"
#include "Platform.h"
#include "RecordRules.h"

namespace q418 {

namespace {

// What a table filled up to `filled` with done of total bytes read will
// likely hold at the end, a little more to be safe: the share of the file
// still to come, in the proportion of what came so far (the whole room
// while nothing is known yet, nothing more once the file is read).
std::size_t Needed(std::size_t filled, std::size_t done, std::size_t total) {
  if (done == 0) return SIZE_MAX;
  if (total <= done) return filled;
  const double needed = static_cast<double>(filled) * (static_cast<double>(total) / static_cast<double>(done)) * 1.02;
  return needed >= static_cast<double>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(needed);
}

}  // namespace

class TJGdata::PieceApplier final : public PieceConsumer {
 public:
  explicit PieceApplier(TJGdata& doc) : doc_(doc) {}
  void Apply(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
             platform::TextEncoding encoding) override {
    doc_.ApplyPiece(parsed, bytes, offset, encoding);
  }
  void NameTables(PageWarmer& warmer) override {
    const std::size_t done = doc_.r_Done, total = doc_.r_Total;
    doc_.ForEachTable([&warmer, done, total](auto& table) {
      using T = typename std::remove_reference_t<decltype(table)>::value_type;
      const std::size_t filled = table.size() * sizeof(T);
      warmer.Filled(&table, table.data(), filled, table.capacity() * sizeof(T), Needed(filled, done, total));
    });
  }

 private:
  TJGdata& doc_;
};

int TJGdata::ProcessorCount() {
  // Asked once: every document takes it as its default, and the system may
  // read a file to answer.
  static const int count = [] {
    if (!kThreads) return 1;
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 1024u));
  }();
  return count;
}

void TJGdata::SetThreadCount(int n) { t_Policy.threads = n < 1 ? 1 : n; }

void TJGdata::ReadInPieces(platform::TextLineReader& reader) {
  PieceApplier applier(*this);
  q418::ReadInPieces(reader, r_Total, t_Policy, applier);
  // The page warmer backs the tables a little ahead of their filling.
  ForEachTable([](auto& table) { detail::ReleaseUnfilled(table); });
}

void TJGdata::ApplyPiece(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                         platform::TextEncoding encoding) {
  ApplyPieceLines(parsed, bytes, offset, encoding);
  if (r_Tick) r_Tick();
}

void TJGdata::ApplyPieceLines(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                              platform::TextEncoding encoding) {
  if (parsed.split) {
    for (const PieceLine& line : parsed.lines) {
      r_Done = static_cast<std::size_t>(offset + line.end);
      ParseRecord(*this, ParsedLine(parsed, line));
    }
    return;
  }
  // Not split ahead: line by line, as a small file is read.
  FieldSplitter fields;
  std::u16string line;
  std::size_t pos = 0;
  while (platform::AppendPieceLine(bytes, encoding, pos, line)) {
    r_Done = static_cast<std::size_t>(offset + pos);
    fields.Split(line);
    ParseRecord(*this, fields);
    line.clear();
  }
}

}  // namespace q418

// A piece of the interchange file made ready for the record rules ahead of
// time, on a worker thread: its lines decoded, split into fields and every
// field read as a real number, so that the rules, which run in file order on
// one thread, only look those up. ParsedLine serves one line of it to the
// rules as FieldSplitter serves a line split on the spot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"

namespace q418 {

// Offsets into ParsedPiece::text and ParsedPiece::fields: 32 bits keep the
// tables small, which pieces below kMaxParsedPieceBytes allow.
struct PieceField {
  std::uint32_t start = 0, size = 0;
  double real = 0.0;  // TextToFloat of the field
};

struct PieceLine {
  std::uint32_t firstField = 0, count = 0;
  std::uint32_t end = 0;  // byte offset in the piece just past the line's break
};

struct ParsedPiece {
  // False: the piece is not split (too large, or the work failed), and its
  // lines are to be split from its bytes as they are applied.
  bool split = false;
  std::u16string text;  // the decoded lines, and each field that a quote joined
  std::vector<PieceField> fields;
  std::vector<PieceLine> lines;
};

// Larger pieces (only a line of gigabytes makes one) are not split ahead.
inline constexpr std::size_t kMaxParsedPieceBytes = 0x7FFFFFFF;

// Decodes the lines of bytes (a piece TextLineReader::NextPiece handed out),
// splits them as FieldSplitter does and reads their numbers into piece,
// reusing its buffers. Leaves piece.split false when bytes is too large for
// the tables, and while it runs, so that a throw leaves it false too.
void ParsePiece(std::string_view bytes, platform::TextEncoding encoding, ParsedPiece& piece);

// One line of a ParsedPiece, with FieldSplitter's interface and its values.
class ParsedLine {
 public:
  ParsedLine(const ParsedPiece& piece, const PieceLine& line)
      : text_(piece.text.data()), fields_(piece.fields.data() + line.firstField),
        count_(static_cast<int>(line.count)) {}

  int Count() const { return count_; }
  // Field k, or the empty text for k at or beyond the count.
  std::u16string_view operator[](int k) const {
    if (k < 0 || k >= count_) return {};
    return {text_ + fields_[k].start, fields_[k].size};
  }
  // TextToFloat(field k); 0 beyond the count, as for the empty text.
  double Real(int k) const { return k < 0 || k >= count_ ? 0.0 : fields_[k].real; }

 private:
  const char16_t* text_;
  const PieceField* fields_;
  int count_;
};

}  // namespace q418

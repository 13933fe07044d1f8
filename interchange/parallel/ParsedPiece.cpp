#include "ParsedPiece.h"

#include <functional>
#include <limits>

#include "FieldSplitter.h"
#include "MyFunc.h"

namespace q418 {

namespace {

// True when view lies inside text; FieldSplitter's views lie in the line,
// except for a field that a quote joined (in the splitter's own buffer) and
// the empty last field.
bool Inside(std::u16string_view view, std::u16string_view text) {
  const std::less<const char16_t*> before;
  return view.data() != nullptr && !before(view.data(), text.data()) &&
         !before(text.data() + text.size(), view.data() + view.size());
}

constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

}  // namespace

void ParsePiece(std::string_view bytes, platform::TextEncoding encoding, ParsedPiece& piece) {
  piece.split = false;
  piece.text.clear();
  piece.fields.clear();
  piece.lines.clear();
  if (bytes.size() > kMaxParsedPieceBytes) return;
  // A byte never decodes to more than one unit; the joined fields may
  // still make the text grow past this.
  piece.text.reserve(bytes.size());
  FieldSplitter splitter;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t lineStart = piece.text.size();
    if (!platform::AppendPieceLine(bytes, encoding, pos, piece.text)) break;
    // Every offset below the text's size, and each field's end, must fit.
    if (2 * piece.text.size() > kMaxOffset) return;
    const std::u16string_view line = std::u16string_view(piece.text).substr(lineStart);
    const int n = splitter.Split(line);
    piece.lines.push_back(
        {static_cast<std::uint32_t>(piece.fields.size()), static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(pos)});
    for (int k = 0; k < n; ++k) {
      const std::u16string_view f = splitter[k];
      PieceField field;
      field.size = static_cast<std::uint32_t>(f.size());
      field.real = TextToFloat(f);
      if (Inside(f, line)) {
        field.start = static_cast<std::uint32_t>(lineStart + static_cast<std::size_t>(f.data() - line.data()));
      } else {
        // Only the last field can be joined, so line is not needed after
        // this append moves the text.
        field.start = static_cast<std::uint32_t>(piece.text.size());
        piece.text.append(f);
      }
      piece.fields.push_back(field);
    }
  }
  if (piece.fields.size() > kMaxOffset) return;
  piece.split = true;
}

}  // namespace q418

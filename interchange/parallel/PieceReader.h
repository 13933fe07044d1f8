// Reading a large file in pieces on several threads (PieceReader.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform.h"

namespace q418 {

class PageWarmer;
struct ParsedPiece;
struct ThreadPolicy;

// Where the pieces go, on the calling thread and in file order.
class PieceConsumer {
 public:
  // The piece of the file at offset: its bytes as read, and parsed, split
  // ahead unless parsed.split is false (then the lines are to be split
  // from bytes).
  virtual void Apply(const ParsedPiece& parsed, std::string_view bytes, std::uint64_t offset,
                     platform::TextEncoding encoding) = 0;
  // After each piece: tells warmer where the tables that the pieces fill
  // now stand (PageWarmer::Filled for each).
  virtual void NameTables(PageWarmer& warmer) = 0;

 protected:
  ~PieceConsumer() = default;
};

// Reads the rest of reader's file (fileBytes in all) in pieces, split on
// up to policy.threads threads, into consumer. What reading or applying throws
// comes out here, after the pieces before it were applied.
void ReadInPieces(platform::TextLineReader& reader, std::size_t fileBytes, const ThreadPolicy& policy,
                  PieceConsumer& consumer);

}  // namespace q418

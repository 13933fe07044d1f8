// Generates interchange files of a chosen size for the benchmarks: header
// records, then a reproducible mix of entities of every kind with attribute
// changes, polylines, dimensions and Japanese texts, the way the host writes
// a large selection.
#pragma once

#include <string>

namespace q418::bench {

enum class GenEncoding {
  Utf8WithMark,  // EF BB BF, then UTF-8
  Cp932,         // no mark: the Japanese ANSI code page
};

struct GenStats {
  int entities = 0;  // stored entities the reader will find
  int texts = 0;     // of them, texts
  long long bytes = 0;
};

// The file's bytes for about `entities` stored entities (never fewer).
std::string GenerateInterchange(int entities, GenEncoding encoding, unsigned seed = 1,
                                GenStats* stats = nullptr);

// Writes GenerateInterchange(...) to path; false when the file cannot be written.
bool WriteInterchangeFile(const std::string& path, int entities, GenEncoding encoding,
                          unsigned seed = 1, GenStats* stats = nullptr);

}  // namespace q418::bench

// q418-cli's pairs file: one search text and its replacement per line, so
// that several replacements run on a drawing before a single save.
#pragma once

#include <string>
#include <vector>

#include "Replace.h"

namespace q418 {

struct PairsFile {
  enum class Status { Ok, Missing, Unreadable, Refused };
  Status status = Status::Ok;
  std::vector<ReplacePair> pairs;  // Ok: in the file's order, at least one
  int line = 0;                    // Refused: the line at fault, from 1; 0 for the whole file
  std::u16string why;              // Refused: what is wrong
  std::string error;               // Unreadable: the system's reason
};

// Reads the pairs file at path: UTF-8 with or without the byte-order mark,
// or UTF-16 with it; CR LF, LF and CR end lines. Each line is
// FIND<TAB>REPLACE, taken as it stands (blanks included); empty lines and
// lines that begin with '#' are skipped. The file is refused as a whole at
// its first line that is not such a pair: no tab, more than one, an empty
// FIND, or a NUL; also at the first byte that is not UTF-8, even in a
// skipped line, since the whole file is then in another encoding, and at
// the first lone surrogate of a UTF-16 file. A file
// without any pair is refused too, as an empty search text is.
PairsFile ReadPairsFile(const std::u16string& path);

}  // namespace q418

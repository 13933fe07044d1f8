// A row of the list before OK, as a window shows it, and the replaced
// parts the rule reports. Plain values: the front ends take them without
// the document.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace q418 {

// One replaced part of a text: the match in the old string and its
// replacement in the new one, as offsets and lengths in code units.
struct ReplacedPart {
  std::size_t oldStart = 0, oldLength = 0;
  std::size_t newStart = 0, newLength = 0;
  bool operator==(const ReplacedPart&) const = default;
};

// What a row of the list shows.
struct ChangeRow {
  std::size_t text = 0;  // the text's place among the text entities (0 = the first read)
  std::u16string before;  // as it is
  std::u16string after;   // as OK would leave it
  std::vector<ReplacedPart> parts;
  unsigned notes = 0;       // RowNote bits (Messages.h)
  std::u16string note;      // the notes as the list's last column shows them
  char32_t unwritable = 0;  // the first character of after that the file cannot hold
  bool ticked = true;       // OK replaces it (filled by the form's logic)
};

}  // namespace q418

// The list before OK: which texts OK would change, one row each in file
// order. Made in slices like the count (ChangeCount.h), by the very rule OK
// runs (TextReplacer). It holds only the texts' places, so that a list of
// a million rows costs a few megabytes; what a row shows (the old and the
// new string, the replaced parts, the notes) is worked out when it is
// asked for, that is, for the rows on the screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ChangeRow.h"
#include "DazGaibu.h"
#include "Replace.h"

namespace q418 {

// Texts looked at per slice of the count and the list before OK: a few
// milliseconds, so that the window answers between two slices even on a
// large drawing.
inline constexpr std::size_t kCountSliceTexts = 20000;

// The rows of one search text, replacement and options. It reads doc,
// which must neither change nor go while the list lives.
class ChangeList {
 public:
  ChangeList(const TJGdata& doc, std::u16string_view find, std::u16string_view replace, ReplaceOptions options);

  // Looks at up to texts more texts; true once every text is looked at.
  bool Step(std::size_t texts);
  bool Done() const noexcept { return next_ >= end_; }

  // The rows found so far.
  std::size_t Size() const noexcept { return texts_.size(); }
  // The place among the text entities of the text of row.
  std::size_t TextOf(std::size_t row) const { return texts_.at(row); }
  // The row of the text at place text, if it is listed.
  std::optional<std::size_t> RowOf(std::size_t text) const;
  // What row shows; row < Size().
  ChangeRow Row(std::size_t row);

  // The listed texts whose result holds a character the file cannot hold,
  // with the first such character, in file order: the texts for which OK
  // would refuse to write.
  struct Unwritable {
    std::size_t text;
    char32_t cp;
  };
  const std::vector<Unwritable>& UnwritableTexts() const noexcept { return unwritable_; }

 private:
  const TJGdata& doc_;
  TextReplacer replacer_;
  std::vector<std::u16string> unholdable_;  // the replacement's characters the file cannot hold
  std::u16string result_;
  std::vector<std::size_t> texts_;  // ascending
  std::vector<Unwritable> unwritable_;
  std::size_t next_ = 0;
  std::size_t end_;
};

}  // namespace q418

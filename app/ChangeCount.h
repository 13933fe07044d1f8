// The count before OK: how many texts OK would change with the texts and
// options as they stand. It runs the very rule OK runs (TextReplacer), so
// the figure is exactly the number of texts OK changes, and it never
// changes the document. The dialog takes its figure from the list before
// OK (ChangeList.h), which counts the same way and keeps the rows too; this
// count keeps nothing, the measure the list is held against.
#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>

#include "DazGaibu.h"
#include "Replace.h"

namespace q418 {

// Counts a document's changes a slice at a time, so that a window can count
// between its events. It reads doc, which must neither change nor go while
// the counter lives.
class ChangeCounter {
 public:
  ChangeCounter(const TJGdata& doc, std::u16string_view find, std::u16string_view replace,
                ReplaceOptions options);

  // Counts up to texts more texts; true once every text is counted.
  bool Step(std::size_t texts);
  bool Done() const noexcept { return next_ >= end_; }
  // The texts counted so far that OK would change.
  int Count() const noexcept { return count_; }

 private:
  const TJGdata& doc_;
  TextReplacer replacer_;
  std::u16string result_;
  std::size_t next_ = 0;
  std::size_t end_;
  int count_ = 0;
};

// The whole count at once, for a worker thread: checks stop every few
// thousand texts and gives nothing once a stop is requested, so that a
// count that the user's typing made stale is dropped early.
std::optional<int> CountChanges(const TJGdata& doc, std::u16string_view find, std::u16string_view replace,
                                ReplaceOptions options, std::stop_token stop = {});

}  // namespace q418

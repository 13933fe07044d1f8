/*
 * Runs texts in order through the replacer and counts those it reports as replaced, either slice
 * by slice or to the end.
 */
#include "ChangeCount.h"

#include <algorithm>


namespace q418 {

namespace {

// Texts between two looks at the stop token: a few milliseconds of work.
constexpr std::size_t kTextsBetweenStopChecks = 4096;

}  // namespace

ChangeCounter::ChangeCounter(const TJGdata& doc, std::u16string_view find, std::u16string_view replace,
                             ReplaceOptions options)
    : doc_(doc), replacer_(find, replace, options), end_(TextCount(doc)) {}

bool ChangeCounter::Step(std::size_t texts) {
  // Clamping to what is left before adding keeps a huge texts from wrapping; 5000 texts in slices
  // of 4096 stop at 4096, then 5000.
  const std::size_t stop = next_ + std::min(texts, end_ - next_);
  for (; next_ < stop; ++next_)
    if (replacer_.Replaces(doc_.EntText[next_].st, result_)) ++count_;
  return Done();
}

std::optional<int> CountChanges(const TJGdata& doc, std::u16string_view find, std::u16string_view replace,
                                ReplaceOptions options, std::stop_token stop) {
  ChangeCounter counter(doc, find, replace, options);
  // A stop is looked at only after an unfinished slice, so a completed count is still returned.
  while (!counter.Step(kTextsBetweenStopChecks))
    if (stop.stop_requested()) return std::nullopt;
  return counter.Count();
}

}  // namespace q418

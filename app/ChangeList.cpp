/*
 * Scans the texts in slices and keeps the places of those the replacer changes, noting results
 * with unholdable characters on the way. Row later runs the same replacer on one listed text to
 * rebuild its strings, parts and notes. That agrees with the scan only while the document stays
 * unchanged.
 */
#include "ChangeList.h"

#include <algorithm>

#include "Messages.h"
#include "OkPath.h"

namespace q418 {

ChangeList::ChangeList(const TJGdata& doc, std::u16string_view find, std::u16string_view replace,
                       ReplaceOptions options)
    : doc_(doc),
      replacer_(find, replace, options),
      unholdable_(UnholdableCharacters(doc, {{std::u16string(find), std::u16string(replace)}})),
      end_(TextCount(doc)) {}

bool ChangeList::Step(std::size_t texts) {
  const std::size_t stop = next_ + std::min(texts, end_ - next_);
  for (; next_ < stop; ++next_) {
    if (!replacer_.Replaces(doc_.EntText[next_].st, result_)) continue;
    texts_.push_back(next_);
    // Only a replacement with such a character can bring one in.
    if (unholdable_.empty()) continue;
    if (const char32_t cp = FirstHeld(result_, unholdable_); cp != 0) unwritable_.push_back({next_, cp});
  }
  return Done();
}

std::optional<std::size_t> ChangeList::RowOf(std::size_t text) const {
  // Step appends rising places, so a binary search works: in {2, 5, 9}, 5 gives row 1, while 6
  // lands on 9 and gives nothing.
  const auto at = std::lower_bound(texts_.begin(), texts_.end(), text);
  if (at == texts_.end() || *at != text) return std::nullopt;
  return static_cast<std::size_t>(at - texts_.begin());
}

ChangeRow ChangeList::Row(std::size_t row) {
  ChangeRow r;
  // A row past the end throws here, before the unchecked EntText access.
  r.text = texts_.at(row);
  r.before = doc_.EntText[r.text].st;
  ReplaceDetail detail;
  replacer_.Replaces(r.before, r.after, &detail);
  r.parts = std::move(detail.parts);
  if (!unholdable_.empty()) r.unwritable = FirstHeld(r.after, unholdable_);
  if (r.unwritable != 0) r.notes |= kNoteUnwritable;
  if (r.after.empty()) r.notes |= kNoteEmpty;
  if (detail.neededWidth) r.notes |= kNoteWidth;
  if (detail.neededCase) r.notes |= kNoteCase;
  r.note = RowNoteText(r.notes);
  return r;
}

}  // namespace q418

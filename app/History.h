// The texts used before in one of the dialog's two boxes: what its
// drop-down offers and what Down and Up step through. The form's logic
// keeps one for the search text and one for the replacement, fills them
// from the settings file and adds the boxes' texts when the dialog closes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace q418 {

// Texts a history keeps; the oldest beyond it drop off.
inline constexpr std::size_t kHistoryLimit = 20;

class History {
 public:
  // Most recent first, no text twice, none empty or longer than a box takes.
  const std::vector<std::u16string>& Entries() const noexcept { return entries_; }

  // text was used: it goes to the top, moved there when it was already in.
  // An empty text is not kept, nor one longer than kMaxTextUnits (a box
  // takes no more from the user; the file stays small).
  void Use(const std::u16string& text);

  // What the box shows after Down (down true) or Up from shown, or nothing
  // when it stays as it is. Down goes to the next older entry, from a text
  // that is not an entry to the most recent one; Up goes back to the more
  // recent one, and from the most recent to the text the first Down took
  // the box away from (so that a typed text is not lost by a stray Down).
  std::optional<std::u16string> Step(const std::u16string& shown, bool down);

  // The settings file's lines for this history: the number of entries, then
  // the entries, one a line (they never hold a line break).
  void AppendLines(std::vector<std::u16string>& lines) const;

  // Reads such lines from lines[at], moving at past them, and returns true
  // when the lines after them can be read as well. A count that is not a
  // number (or is beyond kHistoryLimit), or entries that the lines end
  // before, are damage: what can be read is kept, and the caller stops
  // there. Entries the history would not keep (empty, too long, a repeat)
  // are skipped.
  bool ReadLines(std::span<const std::u16string_view> lines, std::size_t& at);

 private:
  // Appends text as the oldest entry, when it is one the history keeps.
  void AppendOldest(std::u16string_view text);

  std::vector<std::u16string> entries_;
  std::optional<std::u16string> draft_;  // the text the first Down took the box away from
};

}  // namespace q418

/*
 * Keeps a short most-recent-first list of texts, steps through it, and writes it to and reads it
 * from lines. Adding a text and reading one back pass the same test of emptiness and length, and
 * neither lets a text in twice, so a step can find its place by searching for the shown text
 * instead of storing a cursor.
 */
#include "History.h"

#include <algorithm>
#include <cstdint>

#include "MyFunc.h"
#include "TextLimit.h"

namespace q418 {

namespace {

bool Keepable(std::u16string_view text) { return !text.empty() && text.size() <= kMaxTextUnits; }

// A count line: decimal digits only, nothing else (no sign, no blanks).
std::optional<std::size_t> CountOf(std::u16string_view line) {
  // Nine digits at most keep n within 999999999, so the sum below cannot overflow even a 32-bit
  // size_t.
  if (line.empty() || line.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (const char16_t c : line) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - u'0');
  }
  return n;
}

}  // namespace

void History::Use(const std::u16string& text) {
  if (!Keepable(text)) return;
  // Erasing first keeps the text unique: using B in A, B, C gives B, A, C.
  std::erase(entries_, text);
  entries_.insert(entries_.begin(), text);
  if (entries_.size() > kHistoryLimit) entries_.resize(kHistoryLimit);
}

std::optional<std::u16string> History::Step(const std::u16string& shown, bool down) {
  const auto found = std::find(entries_.begin(), entries_.end(), shown);
  if (found == entries_.end()) {
    if (!down || entries_.empty()) return std::nullopt;
    draft_ = shown;
    return entries_.front();
  }
  const auto index = static_cast<std::size_t>(found - entries_.begin());
  if (down) {
    if (index + 1 == entries_.size()) return std::nullopt;
    return entries_[index + 1];
  }
  if (index > 0) return entries_[index - 1];
  // Moving out of an optional leaves it engaged, so the reset is what makes a second Up here
  // return nothing.
  std::optional<std::u16string> back = std::move(draft_);
  draft_.reset();
  return back;
}

void History::AppendLines(std::vector<std::u16string>& lines) const {
  lines.push_back(IntToText(static_cast<std::int32_t>(entries_.size())));
  lines.insert(lines.end(), entries_.begin(), entries_.end());
}

bool History::ReadLines(std::span<const std::u16string_view> lines, std::size_t& at) {
  if (at >= lines.size()) return false;
  const std::optional<std::size_t> count = CountOf(lines[at]);
  ++at;
  if (!count) return false;
  // A count of 25 with 25 lines left reads 20 and returns false, since at then stands before the
  // five unread entries.
  const std::size_t wanted = std::min(*count, kHistoryLimit);
  const std::size_t there = std::min(wanted, lines.size() - at);
  for (std::size_t i = 0; i < there; ++i) AppendOldest(lines[at + i]);
  at += there;
  return there == *count;
}

void History::AppendOldest(std::u16string_view text) {
  if (!Keepable(text) || entries_.size() == kHistoryLimit) return;
  if (std::find(entries_.begin(), entries_.end(), text) != entries_.end()) return;
  entries_.emplace_back(text);
}

}  // namespace q418

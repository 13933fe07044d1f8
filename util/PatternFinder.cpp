#include "PatternFinder.h"

namespace q418 {

namespace {

// Up to this length the library's search stays: it skips to the key's first
// unit quickly and compares at most this many units per position, so it is
// linear too. Longer keys would make it text times key in the worst case
// (a text of "aaa…" and a key of "aa…ab").
constexpr std::size_t kShortKey = 16;

}  // namespace

PatternFinder::PatternFinder(std::u16string_view key) : key_(key) {
  if (key_.size() <= kShortKey) return;
  border_.assign(key_.size(), 0);
  std::uint32_t k = 0;
  for (std::size_t i = 1; i < key_.size(); ++i) {
    while (k > 0 && key_[i] != key_[k]) k = border_[k - 1];
    if (key_[i] == key_[k]) ++k;
    border_[i] = k;
  }
}

std::size_t PatternFinder::FindLong(std::u16string_view text, std::size_t from) const noexcept {
  const std::size_t m = key_.size();
  if (from > text.size() || text.size() - from < m) return std::u16string_view::npos;
  std::size_t matched = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    while (matched > 0 && text[i] != key_[matched]) matched = border_[matched - 1];
    if (text[i] == key_[matched] && ++matched == m) return i + 1 - m;
  }
  return std::u16string_view::npos;
}

}  // namespace q418

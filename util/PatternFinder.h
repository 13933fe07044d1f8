// Finding one search text in a text in time linear in both, however long
// either is and whatever they repeat.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q418 {

class PatternFinder {
 public:
  explicit PatternFinder(std::u16string_view key);

  std::u16string_view Key() const noexcept { return key_; }

  // The first position at or after from where the key occurs in text;
  // npos when it does not (always for an empty key).
  std::size_t Find(std::u16string_view text, std::size_t from = 0) const noexcept {
    if (!border_.empty()) return FindLong(text, from);
    return key_.empty() ? std::u16string_view::npos : text.find(key_, from);
  }

 private:
  std::size_t FindLong(std::u16string_view text, std::size_t from) const noexcept;

  std::u16string key_;
  // For a long key: border_[i] is the length of the longest proper prefix
  // of key_[0..i] that is also its suffix (Knuth-Morris-Pratt), so a
  // mismatch never steps back in the text. Empty for a short key.
  std::vector<std::uint32_t> border_;
};

}  // namespace q418

// Finding which of many search texts occur in a text, in one pass over it
// (an Aho-Corasick automaton): the time follows the text and the keys that
// occur, not the number of keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace q418 {

class KeyMatcher {
 public:
  // The keys, each numbered by its place in keys. Empty keys are never
  // found; a key given twice is found under its first number.
  explicit KeyMatcher(const std::vector<std::u16string>& keys);

  // Appends to found the number of every key that occurs in text, each
  // once, in no particular order. It keeps scratch storage of its own: one
  // matcher per thread.
  void FindIn(std::u16string_view text, std::vector<std::uint32_t>& found);

  // The number of the key that equals text; kNone when there is none.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t Equal(std::u16string_view text) const noexcept;

 private:
  struct Edge {
    std::uint32_t from;
    char16_t unit;
    std::uint32_t to;
  };
  struct State {
    std::uint32_t edges = 0;      // its edges: edges_[edges, next state's edges)
    std::uint32_t fail = 0;       // the longest proper suffix that is a state
    std::uint32_t key = kNone;    // the key that ends here
    std::uint32_t output = 0;     // the nearest state along fail where a key ends; 0 for none
  };

  std::uint32_t Insert(std::u16string_view key);
  void Link();
  // The state after unit from state s along the trie alone; 0 for none
  // (the root has no way into itself, so 0 is never a child).
  std::uint32_t Child(std::uint32_t s, char16_t unit) const noexcept;
  // The state after unit from state s, following the failure links.
  std::uint32_t Step(std::uint32_t s, char16_t unit) const noexcept;

  std::vector<State> states_;  // state 0 is the root; one more at the end closes the edge ranges
  std::vector<Edge> edges_;    // sorted by from, then unit
  // The root's edges by unit: most units of a text lead nowhere from the
  // root, and this answers them without a search.
  std::vector<std::uint32_t> rootChild_;
  // seen_[s] == scan_: the key ending at s (and along its outputs) has
  // been found in the current text.
  std::vector<std::uint32_t> seen_;
  std::uint32_t scan_ = 0;
};

}  // namespace q418

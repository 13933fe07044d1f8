/*
 * Builds a trie of the keys in flat arrays, then adds failure links so that a text is scanned
 * without stepping back. The constructor must number states, sort edges and set the edge ranges
 * before Link, which already walks them through Step and Child. FindIn follows failure links to
 * find keys anywhere in a text, while Equal uses the trie alone.
 */
#include "KeyMatcher.h"

#include <algorithm>
#include <unordered_map>

namespace q418 {

KeyMatcher::KeyMatcher(const std::vector<std::u16string>& keys) : states_(1), rootChild_(0x10000, 0) {
  // The trie first, its edges found through a map while it grows.
  std::unordered_map<std::uint64_t, std::uint32_t> trie;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // An empty key would end at the root, but state 0 means "none" in the output chains.
    if (keys[i].empty()) continue;
    std::uint32_t s = 0;
    for (const char16_t unit : keys[i]) {
      const auto [it, added] = trie.try_emplace(std::uint64_t{s} << 16 | unit, 0);
      if (added) {
        it->second = static_cast<std::uint32_t>(states_.size());
        edges_.push_back({s, unit, it->second});
        states_.emplace_back();
      }
      s = it->second;
    }
    if (states_[s].key == kNone) states_[s].key = static_cast<std::uint32_t>(i);
  }
  trie = {};
  // Keys sharing a prefix interleave their edges: "he" then "she" adds edges from states 0, 1, 0,
  // 3, 4. Sorting makes each state's edges one contiguous range.
  std::sort(edges_.begin(), edges_.end(),
            [](const Edge& a, const Edge& b) { return a.from != b.from ? a.from < b.from : a.unit < b.unit; });
  const auto real = static_cast<std::uint32_t>(states_.size());
  states_.emplace_back();  // closes the last state's range of edges
  std::size_t e = 0;
  for (std::uint32_t s = 0; s <= real; ++s) {
    while (e < edges_.size() && edges_[e].from < s) ++e;
    states_[s].edges = static_cast<std::uint32_t>(e);
  }
  for (std::uint32_t k = states_[0].edges; k < states_[1].edges; ++k) rootChild_[edges_[k].unit] = edges_[k].to;
  Link();
  seen_.assign(states_.size(), 0);
}

// The failure links, breadth first so that every shorter state is linked
// before the states below it need it.
void KeyMatcher::Link() {
  std::vector<std::uint32_t> queue;
  queue.reserve(states_.size());
  // The root's children keep fail 0; stepping from the root on their own unit would link them to
  // themselves.
  for (std::uint32_t k = states_[0].edges; k < states_[1].edges; ++k) queue.push_back(edges_[k].to);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::uint32_t s = queue[q];
    for (std::uint32_t k = states_[s].edges; k < states_[s + 1].edges; ++k) {
      const std::uint32_t t = edges_[k].to;
      const std::uint32_t f = Step(states_[s].fail, edges_[k].unit);
      states_[t].fail = f;
      // With keys "he" and "she", the state for "she" fails to "he", so reaching it reports both.
      states_[t].output = states_[f].key != kNone ? f : states_[f].output;
      queue.push_back(t);
    }
  }
}

std::uint32_t KeyMatcher::Child(std::uint32_t s, char16_t unit) const noexcept {
  if (s == 0) return rootChild_[unit];
  const auto first = edges_.begin() + states_[s].edges;
  const auto last = edges_.begin() + states_[s + 1].edges;
  const auto it = std::lower_bound(first, last, unit, [](const Edge& e, char16_t u) { return e.unit < u; });
  return it != last && it->unit == unit ? it->to : 0;
}

std::uint32_t KeyMatcher::Step(std::uint32_t s, char16_t unit) const noexcept {
  for (;;) {
    const std::uint32_t next = Child(s, unit);
    // Each failure link leads to a shorter state, so the loop ends at the root at the latest.
    if (next != 0 || s == 0) return next;
    s = states_[s].fail;
  }
}

void KeyMatcher::FindIn(std::u16string_view text, std::vector<std::uint32_t>& found) {
  // A new scan number makes all old marks stale without clearing them; 0 is skipped because it
  // marks unseen states.
  if (++scan_ == 0) {  // the marks wrapped round: clear them once
    std::fill(seen_.begin(), seen_.end(), 0);
    scan_ = 1;
  }
  std::uint32_t s = 0;
  for (const char16_t unit : text) {
    s = Step(s, unit);
    // A state already seen in this text had its outputs found with it.
    for (std::uint32_t t = states_[s].key != kNone ? s : states_[s].output; t != 0 && seen_[t] != scan_;
         t = states_[t].output) {
      seen_[t] = scan_;
      found.push_back(states_[t].key);
    }
  }
}

std::uint32_t KeyMatcher::Equal(std::u16string_view text) const noexcept {
  std::uint32_t s = 0;
  for (const char16_t unit : text)
    if ((s = Child(s, unit)) == 0) return kNone;
  // A text that is only a prefix of a key ends on a state whose key is still kNone.
  return states_[s].key;
}

}  // namespace q418

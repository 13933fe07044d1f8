/*
 * Runs an ordered list of replacements over one string, trying just those whose search text is
 * found in it. The constructor groups the pairs by search text as compared and hands the distinct
 * ones to the matcher; Replaces then alternates between probing the current string and applying
 * the first candidate that changes it. The buffers are members reused between calls, so two
 * threads must not share an object.
 */
#include "PairsReplacer.h"

#include <algorithm>
#include <unordered_map>

namespace q418 {

namespace {

std::vector<TextReplacer> ReplacersOf(const std::vector<ReplacePair>& pairs, ReplaceOptions options) {
  std::vector<TextReplacer> replacers;
  replacers.reserve(pairs.size());
  for (const ReplacePair& pair : pairs) replacers.emplace_back(pair.find, pair.replace, options);
  return replacers;
}

// The distinct keys of replacers, each with the pairs that have it, in
// their order.
std::vector<std::u16string> DistinctKeys(const std::vector<TextReplacer>& replacers,
                                         std::vector<std::vector<std::uint32_t>>& pairsOfKey) {
  std::vector<std::u16string> keys;
  std::unordered_map<std::u16string_view, std::uint32_t> number;
  for (std::size_t i = 0; i < replacers.size(); ++i) {
    // The map's views point into replacers, not into keys, whose strings may move as it grows.
    // Search texts a, c, a give the keys a, c and the pair lists {0, 2}, {1}.
    const auto [it, added] = number.try_emplace(replacers[i].Key(), static_cast<std::uint32_t>(keys.size()));
    if (added) {
      keys.emplace_back(replacers[i].Key());
      pairsOfKey.emplace_back();
    }
    pairsOfKey[it->second].push_back(static_cast<std::uint32_t>(i));
  }
  return keys;
}

}  // namespace

// pairsOfKey_ must stay declared before matcher_, whose initializer fills it.
PairsReplacer::PairsReplacer(const std::vector<ReplacePair>& pairs, ReplaceOptions options)
    : options_(options),
      replacers_(ReplacersOf(pairs, options)),
      matcher_(DistinctKeys(replacers_, pairsOfKey_)),
      probe_(options) {}

void PairsReplacer::FindCandidates(std::size_t first) {
  candidates_.clear();
  const auto take = [&](std::uint32_t key) {
    const std::vector<std::uint32_t>& pairs = pairsOfKey_[key];
    candidates_.insert(candidates_.end(), std::lower_bound(pairs.begin(), pairs.end(), first), pairs.end());
  };
  if (!options_.partial) {
    if (const std::uint32_t key = matcher_.Equal(probe_.Probe()); key != KeyMatcher::kNone) take(key);
    return;
  }
  found_.clear();
  matcher_.FindIn(probe_.Probe(), found_);
  for (const std::uint32_t key : found_) take(key);
  // Each key's list ascends, but several lists joined may not, and the pairs must be tried in
  // their order.
  std::sort(candidates_.begin(), candidates_.end());
}

bool PairsReplacer::Replaces(std::u16string_view st, std::u16string& result) {
  std::u16string_view text = st;
  bool changed = false;
  for (std::size_t first = 0;;) {
    probe_.Take(text);
    FindCandidates(first);
    const auto applied = std::find_if(candidates_.begin(), candidates_.end(),
                                      [&](std::uint32_t pair) { return replacers_[pair].Replaces(probe_, next_); });
    if (applied == candidates_.end()) break;
    // The probe looked at text_ or st, never at next_: the new string is
    // safe to take, and the next round probes it.
    text_.swap(next_);
    text = text_;
    changed = true;
    // Each change moves past its pair, so the loop ends. With a to b, b to c, a to x, the text a
    // becomes b, then c; the third pair finds no a.
    first = *applied + std::size_t{1};
  }
  if (!changed || text == st) return false;
  result.assign(text);
  return true;
}

}  // namespace q418

// The searches under the replacements: one key found in linear time, and
// many keys found in one pass. Both must find exactly what the library's
// own search finds, key by key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KeyMatcher.h"
#include "PatternFinder.h"

using namespace q418;

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

// Texts over a few units, so that keys occur, overlap and nearly occur
// often; 0 and 0xFFFF are the alphabet's ends.
std::u16string RandomText(std::mt19937& rng, std::size_t maxSize, std::u16string_view alphabet) {
  std::u16string s(std::uniform_int_distribution<std::size_t>(0, maxSize)(rng), u'\0');
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (char16_t& c : s) c = alphabet[pick(rng)];
  return s;
}

const std::u16string kAlphabet = std::u16string(u"aab") + char16_t{0} + char16_t{0xFFFF};

TEST(PatternFinder, FindsWhatTheLibraryFinds) {
  const std::u16string a(40, u'a');
  const struct {
    std::u16string text, key;
    std::size_t from, expected;
  } rows[] = {
      {u"abc", u"", 0, npos},  // an empty key occurs nowhere
      {u"", u"a", 0, npos},
      {u"abc", u"abc", 0, 0},
      {u"abc", u"abcd", 0, npos},
      {u"abcabc", u"abc", 1, 3},
      {u"abc", u"c", 3, npos},
      {u"abc", u"c", 7, npos},  // from beyond the end
      // Long keys, past the library's search: a match after many near ones.
      {a + u"b", a.substr(1) + u"b", 0, 1},
      {a + u"b", a + u"b", 0, 0},
      {a + a, a.substr(0, 20) + u"b", 0, npos},
      {u"x" + a + u"ab" + a, a.substr(0, 30) + u"ab" + a.substr(0, 30), 0, 11},
      {a + u"ab" + a, a + u"ab" + a, 1, npos},
  };
  for (const auto& r : rows) {
    const PatternFinder finder(r.key);
    EXPECT_EQ(finder.Find(r.text, r.from), r.expected) << "row " << (&r - rows);
  }
}

TEST(PatternFinder, RandomKeysShortAndLong) {
  std::mt19937 rng(26);
  for (int round = 0; round < 3000; ++round) {
    const std::u16string text = RandomText(rng, 80, u"aab");
    std::u16string key = RandomText(rng, 40, u"aaab");
    if (round % 2 == 0 && !text.empty()) {  // a key taken from the text occurs
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
      key = text.substr(at, std::uniform_int_distribution<std::size_t>(1, 40)(rng));
    }
    const PatternFinder finder(key);
    for (std::size_t from = 0; from <= text.size() + 1; ++from) {
      const std::size_t expected = key.empty() ? npos : std::u16string_view(text).find(key, from);
      ASSERT_EQ(finder.Find(text, from), expected) << "round " << round << " from " << from;
    }
  }
}

// Every key that occurs in text, by brute force.
std::vector<std::uint32_t> Occurring(const std::vector<std::u16string>& keys, std::u16string_view text) {
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].empty() || text.find(keys[i]) == npos) continue;
    if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), keys[i]) !=
        keys.begin() + static_cast<std::ptrdiff_t>(i))
      continue;  // a key given again is found under its first number
    found.push_back(static_cast<std::uint32_t>(i));
  }
  return found;
}

std::vector<std::uint32_t> Found(KeyMatcher& matcher, std::u16string_view text) {
  std::vector<std::uint32_t> found;
  matcher.FindIn(text, found);
  std::sort(found.begin(), found.end());
  return found;
}

std::uint32_t EqualByBruteForce(const std::vector<std::u16string>& keys, std::u16string_view text) {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!keys[i].empty() && keys[i] == text) return static_cast<std::uint32_t>(i);
  return KeyMatcher::kNone;
}

TEST(KeyMatcher, KeysInsideKeys) {
  // Keys that end inside others, share prefixes and suffixes, repeat, or
  // are empty; each is found once however often it occurs.
  const std::vector<std::u16string> keys = {u"he", u"she", u"his", u"hers", u"e", u"", u"she", u"s",
                                            u"hershe"};
  KeyMatcher matcher(keys);
  const struct {
    std::u16string text;
    std::vector<std::uint32_t> expected;
  } rows[] = {
      {u"", {}},
      {u"x", {}},
      {u"ushers", {0, 1, 3, 4, 7}},
      {u"hershe", {0, 1, 3, 4, 7, 8}},
      {u"hishe", {0, 1, 2, 4, 7}},
      {u"eeee", {4}},
      {u"h", {}},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Found(matcher, r.text), r.expected) << "row " << (&r - rows);
    EXPECT_EQ(Found(matcher, r.text), Occurring(keys, r.text)) << "row " << (&r - rows);
  }
  EXPECT_EQ(matcher.Equal(u"she"), 1u);
  EXPECT_EQ(matcher.Equal(u"sh"), KeyMatcher::kNone);
  EXPECT_EQ(matcher.Equal(u"shes"), KeyMatcher::kNone);
  EXPECT_EQ(matcher.Equal(u""), KeyMatcher::kNone);
  EXPECT_EQ(matcher.Equal(u"hershe"), 8u);
}

TEST(KeyMatcher, RandomKeysAgainstBruteForce) {
  std::mt19937 rng(418);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::u16string> keys(std::uniform_int_distribution<std::size_t>(0, 30)(rng));
    for (std::u16string& key : keys) key = RandomText(rng, 5, kAlphabet);
    KeyMatcher matcher(keys);
    for (int t = 0; t < 20; ++t) {
      std::u16string text = RandomText(rng, 30, kAlphabet);
      if (t % 4 == 0 && !keys.empty()) text = keys[static_cast<std::size_t>(t) % keys.size()];
      ASSERT_EQ(Found(matcher, text), Occurring(keys, text)) << "round " << round << " text " << t;
      ASSERT_EQ(matcher.Equal(text), EqualByBruteForce(keys, text)) << "round " << round << " text " << t;
    }
  }
}

}  // namespace

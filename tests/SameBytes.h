// Comparing two files' bytes: on a difference, where it starts and a little
// of each from there, instead of both files whole.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace q418::test {

inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at << ": "
                                       << ::testing::PrintToString(actual.substr(at, 40)) << " instead of "
                                       << ::testing::PrintToString(expected.substr(at, 40));
}

}  // namespace q418::test

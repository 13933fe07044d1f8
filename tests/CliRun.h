// q418-cli's entry run inside the test's process, with what it printed
// turned into UTF-8 so that expectations read as plain literals.
#pragma once

#include <string>
#include <vector>

#include "Cli.h"
#include "Platform.h"

namespace q418::test {

struct CliRun {
  int status;
  std::string out, err;
};

inline CliRun RunArgs(const std::vector<std::u16string>& args) {
  std::u16string out, err;
  const int status = RunCli(args, out, err);
  return {status, platform::ToUtf8(out), platform::ToUtf8(err)};
}

inline bool Contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

}  // namespace q418::test

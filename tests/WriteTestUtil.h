// Helpers for the tests of the writing side: the queued lines as UTF-8 (so
// expectations read as plain literals) and a scratch folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "Platform.h"

namespace q418::test {

inline std::vector<std::string> Queued(const TJGdata& d) {
  std::vector<std::string> lines;
  for (int i = 0; i < d.t_MemN; ++i)
    lines.push_back(platform::ToUtf8(d.t_Mem[static_cast<std::size_t>(i)]));
  return lines;
}

// The lines queued from position `from` on.
inline std::vector<std::string> QueuedFrom(const TJGdata& d, int from) {
  std::vector<std::string> all = Queued(d);
  return std::vector<std::string>(all.begin() + from, all.end());
}

inline std::u16string U16(const std::string& utf8) { return platform::FromUtf8(utf8); }

inline std::u16string PathText(const std::filesystem::path& p) { return p.u16string(); }

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// A fresh empty folder, removed again with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() /
            ("q418-" + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace q418::test

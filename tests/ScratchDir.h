// A fresh folder per test, removed afterwards, and whole-file helpers for
// comparing bytes.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#define Q418_GETPID _getpid
#else
#include <unistd.h>
#define Q418_GETPID getpid
#endif

namespace q418::test {

namespace fs = std::filesystem;

// A fresh empty folder below the system's temporary folder, removed again
// with the object. Its name is "q418-LABEL-PID-N", unique among the test
// processes that run at the same time; a test passes a non-ASCII label to
// have every file call also prove that it handles such paths.
class ScratchDir {
 public:
  explicit ScratchDir(std::u16string_view label = u"test") {
    static std::atomic<int> counter{0};
    fs::path name(u"q418-");
    name += label;
    name += "-";
    name += std::to_string(Q418_GETPID());
    name += "-";
    name += std::to_string(counter++);
    path_ = fs::temp_directory_path() / name;
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // Gives the owner its rights back first, for the tests that take them away.
  ~ScratchDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path Path(const std::string& name) const { return path_ / name; }
  fs::path Path(std::u16string_view name) const { return path_ / fs::path(name); }
  std::u16string Name16(const std::string& name) const { return Path(name).u16string(); }

  // Names of the entries in the folder, in UTF-8.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) {
      const std::u8string name = e.path().filename().u8string();
      names.emplace(name.begin(), name.end());
    }
    return names;
  }

 private:
  fs::path path_;
};

// A path as the platform layer takes it.
inline std::u16string PathText(const fs::path& p) { return p.u16string(); }

inline void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline constexpr char kBom[] = "\xEF\xBB\xBF";

}  // namespace q418::test

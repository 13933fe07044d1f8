// Whole-tool fuzz target: arbitrary bytes as the interchange file, arbitrary
// search and replacement texts and options, through reading, the
// replacement, the re-emission and the atomic save.
//
// Besides not crashing, the tool's output must settle: running the tool on
// its own output again and again with a search text that matches nothing
// reaches a fixed point by the fourth run (the second run can drop an entity
// whose points coincide only after rounding to 15 digits, and that entity's
// attribute lines can still move the closing layer lines of the third).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "DazGaibu.h"
#include "Replace.h"

namespace {

// The folder of the interchange file: in TMPDIR when set, so that the test
// step's scratch folder takes it away with it (libFuzzer ends without
// running exit handlers), else in memory on /dev/shm when there is one.
std::string ScratchFolder() {
  static const std::string folder = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (dir != nullptr && *dir != '\0') base = dir;
    std::string tmpl = base + "/q418-fuzz-tool.XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
  }();
  return folder;
}

std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes a text of up to 255 UTF-16 units from the front of the input: a
// length byte, then two bytes per unit.
std::u16string TakeText(const std::uint8_t*& data, std::size_t& size) {
  std::u16string text;
  if (size == 0) return text;
  std::size_t n = data[0] % 8;  // short texts match more often
  ++data;
  --size;
  while (n-- > 0 && size >= 2) {
    text.push_back(static_cast<char16_t>(data[0] | (data[1] << 8)));
    data += 2;
    size -= 2;
  }
  return text;
}

// The OK path of the tool on one file, rewriting it in place.
void RunTool(const std::u16string& file, const std::u16string& find, const std::u16string& replace,
             q418::ReplaceOptions options) {
  q418::TJGdata doc;
  doc.OpenTempFile(file);
  doc.S_Init();
  if (!find.empty()) q418::ReplaceTexts(doc, find, replace, options);
  doc.SendMem(u"hd");
  doc.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
  doc.SaveTempFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  q418::ReplaceOptions options;
  options.partial = (data[0] & 1) != 0;
  options.ignoreCase = (data[0] & 2) != 0;
  ++data;
  --size;
  std::u16string find = TakeText(data, size);
  std::u16string replace = TakeText(data, size);

  const std::string path = ScratchFolder() + "/DAZ_TEMP.TXT";
  WriteBytes(path, data, size);
  const std::u16string file = ToU16(path);
  RunTool(file, find, replace, options);

  // A line break never occurs inside a stored text, so this search text
  // matches nothing.
  const std::u16string nothing = u"\n";
  std::string third;
  for (int run = 2; run <= 4; ++run) {
    RunTool(file, nothing, u"", q418::ReplaceOptions{});
    if (run == 3) third = ReadBytes(path);
  }
  if (ReadBytes(path) != third) {
    std::fprintf(stderr, "output of the fourth run differs from the third\n");
    std::abort();
  }
  return 0;
}

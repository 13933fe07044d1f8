// Whole-tool fuzz target: arbitrary bytes as the interchange file, one or
// two arbitrary pairs of search and replacement texts and options, through
// reading, the replacements, the re-emission and the atomic save.
//
// Besides not crashing, streaming the output must write the same bytes as
// holding it, and the tool's output must settle: running the tool on its
// own output again and again with a search text that matches nothing
// reaches a fixed point by the fourth rewrite of the input (the second can
// drop an entity whose points coincide only after rounding to 15 digits,
// and that entity's attribute lines can still move the closing layer lines
// of the third).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DazGaibu.h"
#include "OkPath.h"
#include "ToolInput.h"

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

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The OK path of the tool on one file, rewriting it in place; with
// pieceBytes, streamed into the file in pieces of that size. True when it
// rewrote the file.
bool RunTool(const std::u16string& file, const std::vector<q418::ReplacePair>& pairs,
             q418::ReplaceOptions options, std::size_t pieceBytes = 0) {
  q418::TJGdata doc;
  // A file the dialog could not read is left as it is.
  if (!doc.OpenTempFile(file)) return false;
  doc.S_Init();
  // A stream opened on the document takes the save of RunOk.
  if (pieceBytes != 0 && !doc.StreamTempFile(file, nullptr, pieceBytes)) std::abort();
  return q418::RunOk(doc, pairs, options, file).written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The bits above the options pick the size of the streamed pieces.
  const std::size_t pieceBytes = 1 + (data[0] >> 3);
  const q418::fuzz::ToolInput in = q418::fuzz::DecodeToolInput(data, size);

  const std::string path = ScratchFolder() + "/DAZ_TEMP.TXT";
  const std::string streamedPath = ScratchFolder() + "/streamed.txt";
  WriteBytes(path, in.file);
  WriteBytes(streamedPath, in.file);
  const std::u16string file = ToU16(path);
  const bool rewritten = RunTool(file, in.pairs, in.options);

  // Streaming the output writes the very same bytes.
  RunTool(ToU16(streamedPath), in.pairs, in.options, pieceBytes);
  if (ReadBytes(streamedPath) != ReadBytes(path)) {
    std::fprintf(stderr, "the streamed output differs from the held one\n");
    std::abort();
  }

  // A line break never occurs inside a stored text, so this search text
  // matches nothing. The fixed point is counted in rewrites of the input:
  // a first run that was refused (a replacement the code page cannot hold)
  // left it as it was, so one more run follows.
  const std::u16string nothing = u"\n";
  std::string third;
  for (int rewrite = rewritten ? 2 : 1; rewrite <= 4; ++rewrite) {
    RunTool(file, {{nothing, u""}}, q418::ReplaceOptions{});
    if (rewrite == 3) third = ReadBytes(path);
  }
  if (ReadBytes(path) != third) {
    std::fprintf(stderr, "output of the fourth run differs from the third\n");
    std::abort();
  }
  return 0;
}

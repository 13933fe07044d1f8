// The dialog's OK and q418-cli stream the output into its file while it is
// made; a document may also hold every line until the save. All write the
// same bytes: on generated drawings large enough to go out in many pieces,
// in either file encoding, and on the fuzz targets' seed files, with pieces
// from one byte up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Cli.h"
#include "DazGaibu.h"
#include "DocumentAccess.h"
#include "InterchangeGen.h"
#include "OkPath.h"
#include "Platform.h"
#include "SameBytes.h"
#include "ScratchDir.h"
#include "ToolInput.h"

using namespace q418;
using namespace q418::test;

namespace {

struct Job {
  std::vector<ReplacePair> pairs;
  ReplaceOptions options;
};

// OK on in, written to out: the lines held until the save,
// or with pieceBytes streamed in pieces of that size; on one thread, or on
// threads with the entities written by workers in runs of perRun.
std::string OkOutput(const fs::path& in, const Job& job, const fs::path& out, std::size_t pieceBytes = 0,
                     int threads = 1, int perRun = DocumentAccess::kEmitEntities) {
  TJGdata doc;
  doc.SetThreadCount(threads);
  DocumentAccess::SetEmitPieces(doc, 0, perRun);
  if (!doc.OpenTempFile(in.u16string())) return "<not read>";
  doc.S_Init();
  std::string error;
  if (pieceBytes != 0 && !doc.StreamTempFile(out.u16string(), &error, pieceBytes)) return "<not streamed: " + error + ">";
  const OkResult ok = RunOk(doc, job.pairs, job.options, out.u16string());
  return ok.written ? ReadBytes(out) : "<not written: " + ok.error + ">";
}

// q418-cli on in with --output out; job has one pair.
std::string CliOutput(const fs::path& in, const Job& job, const fs::path& out) {
  std::vector<std::u16string> args = {u"--quiet", u"--find", job.pairs[0].find, u"--replace", job.pairs[0].replace,
                                      u"--output", out.u16string()};
  if (job.options.partial) args.push_back(u"--partial");
  if (job.options.ignoreCase) args.push_back(u"--ignore-case");
  if (job.options.ignoreWidth) args.push_back(u"--ignore-width");
  args.push_back(in.u16string());
  std::u16string o, e;
  if (RunCli(args, o, e) != kCliOk) return "<q418-cli failed: " + platform::ToUtf8(e) + ">";
  return ReadBytes(out);
}

const Job kJapanese = {{{u"部品", u"パーツ"}}, {true, false}};

// The dialog's OK (one search text and its replacement) streams too: its
// output is never held whole beside the document, and it is the held bytes.
TEST(StreamedOutput, TheDialogsOkHoldsNoWholeOutput) {
  ScratchDir dir;
  const fs::path in = dir.Path("DAZ_TEMP.TXT");
  WriteBytes(in, bench::GenerateInterchange(100000, bench::GenEncoding::Utf8WithMark));
  const std::string held = OkOutput(in, kJapanese, dir.Path("held.txt"));
  TJGdata doc;
  ASSERT_TRUE(doc.OpenTempFile(in.u16string()));
  doc.S_Init();
  const fs::path out = dir.Path("dialog.txt");
  const OkResult ok = RunOk(doc, kJapanese.pairs[0].find, kJapanese.pairs[0].replace, kJapanese.options, out.u16string());
  ASSERT_TRUE(ok.written) << ok.error;
  EXPECT_GT(doc.t_Mem.LinesHandedOn(), doc.t_Mem.Lines() / 2) << "lines held until the save";
  EXPECT_TRUE(SameBytes(ReadBytes(out), held));
}

TEST(StreamedOutput, GeneratedDrawingsInEitherEncoding) {
  ScratchDir dir;
  const fs::path in = dir.Path("DAZ_TEMP.TXT");
  for (bench::GenEncoding encoding : {bench::GenEncoding::Utf8WithMark, bench::GenEncoding::Cp932}) {
    SCOPED_TRACE(encoding == bench::GenEncoding::Cp932 ? "code page 932" : "UTF-8");
    // About 4 MB: the output goes out in several pieces of a megabyte.
    WriteBytes(in, bench::GenerateInterchange(100000, encoding));
    const std::string held = OkOutput(in, kJapanese, dir.Path("held.txt"));
    ASSERT_GT(held.size(), 3u << 20);
    EXPECT_TRUE(SameBytes(CliOutput(in, kJapanese, dir.Path("cli.txt")), held));
    EXPECT_TRUE(SameBytes(OkOutput(in, kJapanese, dir.Path("small pieces.txt"), 4096), held));
    for (const auto& [threads, perRun] : {std::pair{3, 7}, {8, DocumentAccess::kEmitEntities}}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, runs of " << perRun);
      EXPECT_TRUE(SameBytes(OkOutput(in, kJapanese, dir.Path("threads.txt"), 0, threads, perRun), held));
      EXPECT_TRUE(SameBytes(OkOutput(in, kJapanese, dir.Path("small pieces.txt"), 4096, threads, perRun), held));
    }
    // q418-cli rewriting its input in place.
    EXPECT_TRUE(SameBytes(CliOutput(in, kJapanese, in), held));
  }
  EXPECT_EQ(dir.Entries(),
            (std::set<std::string>{"DAZ_TEMP.TXT", "held.txt", "cli.txt", "small pieces.txt", "threads.txt"}));
}

std::vector<fs::path> SeedFiles(const char* target) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(fs::path(Q418_FUZZ_CORPUS) / target)) files.push_back(e.path());
  EXPECT_FALSE(files.empty()) << target;
  return files;
}

// A replacement beyond ASCII that the ANSI code page holds ("\u00E9" in code
// page 1252, "\u6F22" in 932), so that no run is refused for it.
std::u16string HeldNonAscii() {
  std::u16string held;
  for (const char16_t c : std::u16string(u"\u00E9\u6F22"))
    if (platform::AnsiCanHold(c)) held.push_back(c);
  return held;
}

// Every seed of the whole-tool target with its own texts and options, and
// every seed of the reader with a fixed pair, through the dialog's OK held
// and streamed and through q418-cli.
TEST(StreamedOutput, FuzzSeeds) {
  ScratchDir dir;
  const fs::path in = dir.Path("DAZ_TEMP.TXT");
  std::vector<std::pair<fs::path, Job>> cases;
  for (const fs::path& seed : SeedFiles("tool")) {
    const std::string bytes = ReadBytes(seed);
    ASSERT_FALSE(bytes.empty());
    const fuzz::ToolInput input = fuzz::DecodeToolInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const fs::path file = dir.Path(seed.filename().string() + ".txt");
    WriteBytes(file, input.file);
    cases.push_back({file, {input.pairs, input.options}});
  }
  const Job fixed = {{{u"a", HeldNonAscii()}}, {true, true}};
  ASSERT_EQ(fixed.pairs[0].replace.size(), 1u);
  for (const fs::path& seed : SeedFiles("read")) cases.push_back({seed, fixed});
  for (const auto& [file, job] : cases) {
    SCOPED_TRACE(file.filename().string());
    WriteBytes(in, ReadBytes(file));
    const std::string held = OkOutput(in, job, dir.Path("held.txt"));
    ASSERT_EQ(held.rfind("<not", 0), std::string::npos) << held;
    for (std::size_t piece : {std::size_t{1}, std::size_t{64}, LineBuffer::kPieceBytes})
      EXPECT_TRUE(SameBytes(OkOutput(in, job, dir.Path("streamed.txt"), piece), held)) << "pieces of " << piece;
    EXPECT_TRUE(SameBytes(CliOutput(in, fixed, dir.Path("cli.txt")), OkOutput(in, fixed, dir.Path("held.txt"))));
  }
}

}  // namespace

// Speed of the number conversions and of loading large text files.
// Runs under ja_JP.UTF-8 (set below, before the platform reads the locale) so
// that files without a byte-order mark decode as code page 932.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MyFunc.h"
#include "Platform.h"

namespace fs = std::filesystem;
using namespace q418;

namespace {

constexpr int kLines = 1000000;

// Coordinates as the host writes them: a few decimals, so most values take
// the short path of FloatToText.
std::vector<double> DrawingValues() {
  // The fixed seed makes repeated runs time the same values.
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> d(-100000.0, 100000.0);
  std::vector<double> values(4096);
  // Rounds to three decimals: 12345.67891 is scaled to 12345678.91, rounded to 12345679 and
  // divided back to 12345.679.
  for (auto& v : values) v = std::round(d(rng) * 1000.0) / 1000.0;
  return values;
}

// Coordinates as the generated drawings hold them: sixteenths from -100 to
// 1100, exact binary fractions of one to four decimals.
std::vector<double> SixteenthValues() {
  std::mt19937_64 rng(3);
  std::vector<double> values(4096);
  // The remainder is 0 to 19199, so 1601 gives 100.0625 - 100 = 0.0625. The conversion to double
  // comes before the subtraction, which could otherwise wrap around in unsigned arithmetic.
  for (auto& v : values) v = static_cast<double>(rng() % (1200 * 16)) / 16.0 - 100.0;
  return values;
}

// Values with all 17 digits, which need the 15-digit conversion.
std::vector<double> FullPrecisionValues() {
  std::mt19937_64 rng(2);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  std::vector<double> values(4096);
  // Dividing by three leaves values without a short decimal form, up to about 333,333 either side
  // of zero.
  for (auto& v : values) v = d(rng) / 3.0;
  return values;
}

// Produces the parser's input with FloatToText, so BM_TextToFloat reads numbers in the form that
// function writes.
std::vector<std::u16string> AsTexts(const std::vector<double>& values) {
  std::vector<std::u16string> texts;
  for (double v : values) {
    texts.push_back(FloatToText(v));
  }
  return texts;
}

// Takes the generator as a function pointer, so the values are built when the benchmark runs, not
// when it is registered. This set-up stays outside the timed loop.
void BM_TextToFloat(benchmark::State& state, std::vector<double> (*make)()) {
  const auto texts = AsTexts(make());
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index from 4095 back to 0 without a division. It relies on each generator
    // returning exactly 4096 values; a shorter vector would be read past its end.
    benchmark::DoNotOptimize(TextToFloat(texts[i++ & 4095]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_TextToFloat, drawing, DrawingValues);
BENCHMARK_CAPTURE(BM_TextToFloat, sixteenths, SixteenthValues);
BENCHMARK_CAPTURE(BM_TextToFloat, full_precision, FullPrecisionValues);

void BM_AppendFloat(benchmark::State& state, std::vector<double> (*make)()) {
  const auto values = make();
  std::u16string out;
  std::size_t i = 0;
  for (auto _ : state) {
    // Clearing keeps the string's storage, so the loop measures formatting into a reused buffer,
    // whereas BM_FloatToText receives a new string on each call.
    out.clear();
    AppendFloat(out, values[i++ & 4095]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_AppendFloat, drawing, DrawingValues);
BENCHMARK_CAPTURE(BM_AppendFloat, sixteenths, SixteenthValues);
BENCHMARK_CAPTURE(BM_AppendFloat, full_precision, FullPrecisionValues);

void BM_FloatToText(benchmark::State& state) {
  const auto values = DrawingValues();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FloatToText(values[i++ & 4095]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToText);

// Both the generator and the clean-up in main take their names from here, so the files that are
// written are the ones removed.
fs::path GeneratedPath(bool utf8) {
  return fs::temp_directory_path() / (utf8 ? "q418-bench-utf8.txt" : "q418-bench-cp932.txt");
}

// A million interchange-like lines with Japanese texts, written once.
const fs::path& GeneratedFile(bool utf8) {
  // Index 0 is code page 932 and index 1 is UTF-8, in both arrays. The flags let later benchmarks
  // reuse a file, and callers ask for it before their timed loop so that generation is not
  // measured.
  static const fs::path paths[2] = {GeneratedPath(false), GeneratedPath(true)};
  static bool made[2] = {false, false};
  const fs::path& p = paths[utf8 ? 1 : 0];
  if (!made[utf8 ? 1 : 0]) {
    std::vector<std::u16string> lines;
    lines.reserve(kLines);
    for (int k = 0; k < kLines; ++k) {
      // For k = 100001 the line reads ch 1.125 -545.5 3.5 0, then an opening quote, the Japanese
      // text and No.100001. The running number makes every line different.
      std::u16string line = u"ch ";
      AppendInt(line, k % 100000);
      line += u".125 -";
      AppendInt(line, k % 777);
      line += u".5 3.5 0 \"\u6587\u5B57\u7F6E\u63DB\u30C6\u30B9\u30C8 No.";
      AppendInt(line, k);
      lines.push_back(std::move(line));
    }
    platform::SaveTextLines(p.u16string(), lines, utf8);
    made[utf8 ? 1 : 0] = true;
  }
  return p;
}

void BM_ReadLines(benchmark::State& state, bool utf8) {
  const fs::path& p = GeneratedFile(utf8);
  std::u16string line;
  for (auto _ : state) {
    // A new reader per iteration puts opening the file inside the measured time.
    platform::TextLineReader reader;
    reader.Open(p.u16string());
    // Adding up the lengths gives the loop a result that depends on every line.
    std::size_t units = 0;
    while (reader.NextLine(line)) units += line.size();
    benchmark::DoNotOptimize(units);
  }
  // Throughput is based on the bytes on disk, not on decoded UTF-16 units, so each encoding is
  // measured against its own file size.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(p)));
}
BENCHMARK_CAPTURE(BM_ReadLines, utf8_million_lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLines, cp932_million_lines, false)->Unit(benchmark::kMillisecond);

void BM_LoadTextFile(benchmark::State& state, bool utf8) {
  const fs::path& p = GeneratedFile(utf8);
  for (auto _ : state) {
    // The loaded text is destroyed at the end of each iteration, so releasing its memory is timed
    // too.
    const auto loaded = platform::LoadTextFile(p.u16string());
    benchmark::DoNotOptimize(loaded.text.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(p)));
}
BENCHMARK_CAPTURE(BM_LoadTextFile, utf8_million_lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadTextFile, cp932_million_lines, false)->Unit(benchmark::kMillisecond);

void BM_SaveTextLines(benchmark::State& state, bool utf8) {
  std::vector<std::u16string> lines;
  {
    // The lines are collected before timing starts, and the block ends the reader's life before
    // the first save.
    platform::TextLineReader reader;
    reader.Open(GeneratedFile(utf8).u16string());
    std::u16string line;
    while (reader.NextLine(line)) lines.push_back(line);
  }
  const fs::path out = fs::temp_directory_path() / "q418-bench-out.txt";
  for (auto _ : state) platform::SaveTextLines(out.u16string(), lines, utf8);
  fs::remove(out);
}
BENCHMARK_CAPTURE(BM_SaveTextLines, utf8_million_lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveTextLines, cp932_million_lines, false)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 1 replaces an LC_ALL that is already set in the environment.
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (bool utf8 : {false, true}) {
    std::error_code ec;
    // The error_code form does not throw when deletion fails, and a file that a filtered run never
    // generated is simply passed over.
    fs::remove(GeneratedPath(utf8), ec);
  }
  return 0;
}

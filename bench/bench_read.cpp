// Reading a generated interchange file of 1,000,000 entities of mixed kinds,
// in UTF-8 with the mark and in code page 932. Besides the time, the run
// reports the heap the filled document holds, relative to the file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>
#include <string>

#include "DazGaibu.h"
#include "InterchangeGen.h"
#include "Platform.h"
#include "DocumentAccess.h"

namespace {

using q418::bench::GenEncoding;

constexpr int kEntities = 1000000;

struct BenchFile {
  std::string path;
  q418::bench::GenStats stats;
};

const BenchFile& File(GenEncoding encoding) {
  static BenchFile files[2];
  BenchFile& f = files[encoding == GenEncoding::Cp932 ? 1 : 0];
  if (f.path.empty()) {
    f.path = std::string("/tmp/q418_bench_read_") + (encoding == GenEncoding::Cp932 ? "cp932" : "utf8") +
             ".txt";
    if (!q418::bench::WriteInterchangeFile(f.path, kEntities, encoding, 1, &f.stats)) f.path.clear();
  }
  return f;
}

std::size_t HeapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

long RssKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

void ReadFile(benchmark::State& state, GenEncoding encoding) {
  const BenchFile& f = File(encoding);
  if (f.path.empty()) {
    state.SkipWithError("cannot write the generated file");
    return;
  }
  const std::u16string path = q418::platform::FromUtf8(f.path);
  if (encoding == GenEncoding::Cp932 && q418::platform::AnsiCodePage() != 932) {
    state.SkipWithError("the ANSI code page is not 932 (run with a Japanese locale)");
    return;
  }
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    q418::TJGdata d;
    d.SetThreadCount(threads);
    benchmark::DoNotOptimize(d.OpenTempFile(path));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.stats.bytes);
  state.counters["file_MB"] = static_cast<double>(f.stats.bytes) / 1e6;
}

// Memory of one filled document, measured at start-up while the heap is
// still fresh: after an earlier document, freed blocks stay resident and
// blur the rss figure, so only the first measurement of a run shows it.
// rss: pages the document touched; heap: bytes allocated, including the
// unused capacity at the end of each growing table (the tables of plain
// records, on pages of their own, counted by their room).
void ReportDocumentMemory(GenEncoding encoding, const char* name) {
  const BenchFile& f = File(encoding);
  if (f.path.empty()) return;
  malloc_trim(0);  // give back what an earlier measurement freed
  const long rss_before = RssKiB();
  const std::size_t heap_before = HeapInUse();
  auto d = std::make_unique<q418::TJGdata>();
  const bool read = d->OpenTempFile(q418::platform::FromUtf8(f.path));
  const double rss = static_cast<double>(RssKiB() - rss_before) * 1024.0;
  const double heap = static_cast<double>(HeapInUse() - heap_before + q418::DocumentAccess::RecordTableBytes(*d));
  const double size = static_cast<double>(f.stats.bytes);
  static bool first = true;
  std::printf("%s: %s, %d entities from %.1f MB: document heap %.1f MB (%.2fx the file)", name,
              read ? "read" : "NOT READ", d->EntN, size / 1e6, heap / 1e6, heap / size);
  if (first) std::printf(", rss %.1f MB (%.2fx)", rss / 1e6, rss / size);
  std::printf("\n");
  first = false;
}

void BM_ReadUtf8(benchmark::State& state) { ReadFile(state, GenEncoding::Utf8WithMark); }
void BM_ReadCp932(benchmark::State& state) { ReadFile(state, GenEncoding::Cp932); }

// The record rules alone, on lines decoded beforehand: what the reader
// costs on top of loading and decoding the file.
void BM_ParseLines(benchmark::State& state) {
  const BenchFile& f = File(GenEncoding::Utf8WithMark);
  const q418::platform::LoadedText text =
      q418::platform::LoadTextFile(q418::platform::FromUtf8(f.path));
  const std::vector<std::u16string_view> lines = q418::platform::SplitLines(text.text);
  for (auto _ : state) {
    q418::TJGdata d;
    for (std::u16string_view line : lines) q418::DocumentAccess::ParseTempLine(d, line);
    benchmark::DoNotOptimize(d.EntN);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.stats.bytes);
}

// Loading and decoding alone, line by line as OpenTempFile does.
void BM_LoadLines(benchmark::State& state) {
  const BenchFile& f = File(GenEncoding::Utf8WithMark);
  const std::u16string path = q418::platform::FromUtf8(f.path);
  for (auto _ : state) {
    q418::platform::TextLineReader reader;
    reader.Open(path);
    std::u16string line;
    std::size_t n = 0;
    while (reader.NextLine(line)) n += line.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.stats.bytes);
}

BENCHMARK(BM_ParseLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The argument: the document's thread count.
BENCHMARK(BM_ReadUtf8)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_ReadCp932)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime()->Arg(1)->Arg(2)->Arg(4)->Arg(8);

}  // namespace

int main(int argc, char** argv) {
  ReportDocumentMemory(GenEncoding::Utf8WithMark, "UTF-8");
  if (q418::platform::AnsiCodePage() == 932) ReportDocumentMemory(GenEncoding::Cp932, "CP932");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

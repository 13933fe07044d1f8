// Writing: re-emitting and saving a document of 1,000,000 entities built
// with the adders, on one thread and on eight, and the polyline variant on 10,000 and 100,000
// polylines of three segments (its time should grow tenfold, not a
// hundredfold).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "DazGaibu.h"
#include "Platform.h"

namespace {

using q418::TDazEntAttr;
using q418::TJGdata;

// A mix like a large selection: mostly lines, then texts, circles, arcs,
// points and solids, with the layer and colour changing now and then.
std::unique_ptr<TJGdata> BuildDocument(int entities) {
  auto d = std::make_unique<TJGdata>();
  d->WidF = true;
  for (int i = 0; i < entities; ++i) {
    const TDazEntAttr at{0, (i / 5000) % 16, (i / 1000) % 16, 1 + (i / 300) % 9, 1, 0, 0};
    const double x = (i % 1000) * 1.25, y = (i / 1000) * 0.5;
    switch (i % 10) {
      case 0: case 1: case 2: case 3: case 4: d->A_Line(at, x, y, x + 10.5, y + 3.25); break;
      case 5: d->A_Text(at, 0, x, y, 1, 0, u"平面図 A-" + std::u16string(1, u'0' + i % 10)); break;
      case 6: d->A_Circle(at, x, y, 2.5); break;
      case 7: d->A_Arc(at, x, y, 2.5, 0, 90, 1, 0); break;
      case 8: d->A_Ten(at, x, y); break;
      default: d->A_Solid3(at, x, y, x + 1, y, x, y + 1); break;
    }
  }
  return d;
}

// streamed: the lines go into the file while they are made, as q418-cli
// writes them (the runs of the workers straight from their buffers);
// otherwise they are held until the save, as the dialog holds them.
void BM_EmitAndSave1M(benchmark::State& state) {
  const bool utf8 = state.range(0) != 0;
  const bool streamed = state.range(2) != 0;
  auto d = BuildDocument(1000000);
  d->MojiCode = utf8;
  d->SetThreadCount(static_cast<int>(state.range(1)));
  const std::u16string path = q418::platform::FromUtf8("/tmp/q418_bench_write.txt");
  for (auto _ : state) {
    d->StopDazGaibu();
    d->S_Init();
    if (streamed && !d->StreamTempFile(path)) state.SkipWithError("the stream could not start");
    d->SendMem(u"hd");
    d->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    benchmark::DoNotOptimize(d->SaveTempFile(path));
  }
  state.counters["lines"] = d->t_MemN;
  std::remove("/tmp/q418_bench_write.txt");
}
BENCHMARK(BM_EmitAndSave1M)
    ->ArgsProduct({{1, 0}, {1, 2, 8}, {0, 1}})
    ->ArgNames({"utf8", "threads", "streamed"})
    ->Unit(benchmark::kMillisecond);

void BM_EntAllpPolylines(benchmark::State& state) {
  const int polylines = static_cast<int>(state.range(0));
  TJGdata d;
  for (int p = 0; p < polylines; ++p)
    for (int s = 0; s < 3; ++s) d.A_Line(p, s, p + 0.5, s + 1);
  // Segments of polyline n, interleaved the way a read file keeps them.
  for (int i = 0; i < d.EntLineN; ++i) d.EntLine[static_cast<std::size_t>(i)].CrvNo = i / 3 + 1;
  for (auto _ : state) {
    d.StopDazGaibu();
    d.S_Init();
    d.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    benchmark::DoNotOptimize(d.t_MemN);
  }
}
BENCHMARK(BM_EntAllpPolylines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The count before OK on a generated drawing of 1,000,000 entities (about
// 140,000 of them texts), and on one of 1,000,000 texts, the worst case: the
// whole count at once, as a worker thread runs it, for each set of options.
// The search texts match some of the generated texts. Then the list before
// OK, made as the dialogs make it (a slice of kCountSliceTexts per pass of
// the event loop), on the drawing and on 1,000,000 texts that all match:
// the whole list (the time from the pause's end to a complete list, but for
// the window's own events between the slices) and its longest slice (what
// a key that comes meanwhile waits at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ChangeCount.h"
#include "ChangeList.h"
#include "DazGaibu.h"
#include "InterchangeGen.h"

namespace {

using q418::ReplaceOptions;

constexpr int kEntities = 1000000;

// The generated drawing, read once.
const q418::TJGdata& Drawing() {
  static const q418::TJGdata* doc = [] {
    const std::string path = "/tmp/q418_bench_count.txt";
    auto* d = new q418::TJGdata;
    if (q418::bench::WriteInterchangeFile(path, kEntities, q418::bench::GenEncoding::Utf8WithMark))
      d->OpenTempFile(std::u16string(path.begin(), path.end()));
    return d;
  }();
  return *doc;
}

// 1,000,000 texts: the drawing's texts over and over.
const q418::TJGdata& Texts() {
  static const q418::TJGdata* doc = [] {
    const q418::TJGdata& from = Drawing();
    auto* d = new q418::TJGdata;
    const int n = std::max(from.EntTextN, 1);
    d->EntText.resize(kEntities);
    for (int i = 0; i < kEntities; ++i) d->EntText[i].st = from.EntTextN > 0 ? from.EntText[i % n].st : u"x";
    d->EntTextN = kEntities;
    return d;
  }();
  return *doc;
}

void Count(benchmark::State& state, const q418::TJGdata& (*doc)(), std::u16string find, ReplaceOptions options) {
  const q418::TJGdata& d = doc();
  if (d.EntTextN == 0) {
    state.SkipWithError("no drawing");
    return;
  }
  int count = 0;
  for (auto _ : state) {
    count = q418::CountChanges(d, find, u"x", options).value_or(-1);
    benchmark::DoNotOptimize(count);
  }
  state.counters["texts"] = static_cast<double>(d.EntTextN);
  state.counters["changed"] = count;
}

// 1,000,000 texts that all match "abc" with the three options: 「ＡＢＣ」 by
// width and case, "abc" as it is, as bench/typing.sh types them.
const q418::TJGdata& AllMatching() {
  static const q418::TJGdata* doc = [] {
    auto* d = new q418::TJGdata;
    d->EntText.resize(kEntities);
    for (int i = 0; i < kEntities; ++i) {
      const std::string n = std::to_string(i);
      d->EntText[i].st = u"ＡＢＣ部品-" + std::u16string(n.begin(), n.end()) + u" abc";
    }
    d->EntTextN = kEntities;
    return d;
  }();
  return *doc;
}

void List(benchmark::State& state, const q418::TJGdata& (*doc)(), std::u16string find, ReplaceOptions options) {
  const q418::TJGdata& d = doc();
  if (d.EntTextN == 0) {
    state.SkipWithError("no drawing");
    return;
  }
  std::size_t rows = 0;
  double longestSlice = 0;
  for (auto _ : state) {
    q418::ChangeList list(d, find, u"x", options);
    for (bool done = false; !done;) {
      const auto start = std::chrono::steady_clock::now();
      done = list.Step(q418::kCountSliceTexts);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      longestSlice = std::max(longestSlice, took.count());
    }
    rows = list.Size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["texts"] = static_cast<double>(d.EntTextN);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["longest_slice_ms"] = longestSlice;
}

const std::u16string kDrawingName = u"図面名称";
const std::u16string kDrawing = u"図面";
const std::u16string kKatakana = u"カタカナ";  // the drawing has it in half-width kana

#define Q418_COUNT_BENCH(name, doc, find, ...)                                              \
  BENCHMARK_CAPTURE(Count, name, doc, find, ReplaceOptions{__VA_ARGS__})->Unit(benchmark::kMillisecond)

Q418_COUNT_BENCH(drawing_whole, &Drawing, kDrawingName, false, false, false);
Q418_COUNT_BENCH(drawing_partial, &Drawing, kDrawing, true, false, false);
Q418_COUNT_BENCH(drawing_partial_case, &Drawing, kDrawing, true, true, false);
Q418_COUNT_BENCH(drawing_partial_width, &Drawing, kKatakana, true, false, true);
Q418_COUNT_BENCH(drawing_partial_case_width, &Drawing, kKatakana, true, true, true);
Q418_COUNT_BENCH(texts_whole, &Texts, kDrawingName, false, false, false);
Q418_COUNT_BENCH(texts_partial, &Texts, kDrawing, true, false, false);
Q418_COUNT_BENCH(texts_partial_case_width, &Texts, kKatakana, true, true, true);
Q418_COUNT_BENCH(all_matching_partial_case_width, &AllMatching, u"abc", true, true, true);

#define Q418_LIST_BENCH(name, doc, find, ...)                                              \
  BENCHMARK_CAPTURE(List, name, doc, find, ReplaceOptions{__VA_ARGS__})->Unit(benchmark::kMillisecond)

Q418_LIST_BENCH(drawing_partial, &Drawing, kDrawing, true, false, false);
Q418_LIST_BENCH(drawing_partial_case_width, &Drawing, kKatakana, true, true, true);
Q418_LIST_BENCH(all_matching_partial, &AllMatching, u"abc", true, false, false);
Q418_LIST_BENCH(all_matching_partial_case_width, &AllMatching, u"abc", true, true, true);

}  // namespace

BENCHMARK_MAIN();

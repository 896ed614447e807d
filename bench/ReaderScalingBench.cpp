// Every page reader on hostile pages (tests/support/HostilePages.h) of 256
// KiB, 1 MiB and 4 MiB, as the answer's bytes. Aim: the time per MiB about
// the same at every size (the 4 MiB page at most 5 times the 1 MiB page) and
// every reader faster than 20 MiB/s on one core. A reader that goes back over
// the page for every cell shows as a 16-fold slower 4 MiB page.

#include "../tests/support/HostilePages.h"

#include <benchmark/benchmark.h>

namespace {

void Read(benchmark::State& state, const hostile::Case* c) {
  const QString page = c->Page(state.range(0));
  qsizetype items = 0;
  for (auto _ : state) {
    items = c->Read(page);
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = double(items);
  // The page as it came: one byte per character.
  state.SetBytesProcessed(state.iterations() * page.size());
}

const bool kRegistered = [] {
  for (const hostile::Case& c : hostile::Cases())
    benchmark::RegisterBenchmark(c.Name, Read, &c)
        ->Arg(256 << 10)
        ->Arg(1 << 20)
        ->Arg(4 << 20)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace

BENCHMARK_MAIN();

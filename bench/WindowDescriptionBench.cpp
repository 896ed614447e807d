// The codec's share of building a city window: every one of its 126 control
// blobs and its layout blob encoded from the typed table and decoded again,
// as the builder does once per window.

#include "citywindow/CityWindowTable.h"

#include <benchmark/benchmark.h>

using namespace WindowDescription;

namespace {

void EncodeAndDecodeCityWindow(benchmark::State& state) {
  const Description& d = CityWindowTable::Description();
  qsizetype settings = 0;
  for (auto _ : state) {
    settings = Decode(ControlClass::Window, d.LayoutBlob()).size();
    for (const ControlDescription& c : d.Controls) settings += Decode(c.Class, c.Blob()).size();
    benchmark::DoNotOptimize(settings);
  }
  state.counters["settings"] = double(settings);
}
BENCHMARK(EncodeAndDecodeCityWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// City-days per second: one Observatory (sun, twilights, moon search and
// phases) per iteration, over a spread of places and days so that the moon
// search meets its usual mix of borrowed rises and next-day sets.

#include "astro/Observatory.h"

#include <benchmark/benchmark.h>

namespace {

struct Place {
  double lat, lon;
  int utcOffset;
};

const Place kPlaces[] = {{40.7128, -74.006, -240}, {38.9, -77.04, -300}, {64.84, -147.72, -540},
                         {60.17, 24.94, 180},      {69.65, 18.96, 60},   {-33.87, 151.21, 600},
                         {51.48, 0.0, 0},          {-54.8, -68.3, -180}};

void BM_ObservatoryCityDay(benchmark::State& state) {
  const Date first = Date::FromFields(2026, 1, 1, 9, 30);
  int i = 0;
  for (auto _ : state) {
    const Place& p = kPlaces[i % 8];
    Date day = first;
    day.SetDay(1 + (i * 7) % 365);
    Observatory o(day, p.lat, p.lon, p.utcOffset);
    benchmark::DoNotOptimize(o.IlluminatedFraction);
    benchmark::DoNotOptimize(o.Moonset);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObservatoryCityDay);

} // namespace

BENCHMARK_MAIN();

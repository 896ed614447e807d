// Arbitrary text into the labelled current-conditions page reader: it must
// return, never crash or hang, and every value it gives is a number.

#include "parse/ForecastPages.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const ForecastPages::CCPageResult r = ForecastPages::ParseCCPage(page);
  for (double v : {r.CurrentTemp, r.DewPoint, r.Barometer, r.Visibility, r.WindSpeed, r.GustSpeed,
                   r.WindChill, r.HeatIndex})
    if (!std::isfinite(v)) __builtin_trap();
  // Nothing in the reader throws, so it never reports a failure.
  if (r.Failed || r.HasPage == page.isEmpty()) __builtin_trap();
  return 0;
}

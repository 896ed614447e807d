// Arbitrary text into the US forecast dispatch: the kind decision and the
// reader it picks. It must return, never crash or hang; the kind it reports
// is the one the decision gives.

#include "ForecastFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString page = forecastfuzz::PageFrom(data, size);
  const ForecastPages::PageKind kind = ForecastPages::DecidePageKind(page);
  const auto r =
      ForecastPages::ParseUSForecast(page, QStringLiteral("No Code"), GlobalStuff::ReturnIcon);
  forecastfuzz::Check(page, r);
  if (r.GaveForecast && r.Kind != kind) __builtin_trap();
  return 0;
}

// Arbitrary text into the zone forecast page reader: it must return, never crash or hang,
// and give a forecast only from a whole page.

#include "ForecastFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  forecastfuzz::Run(data, size, ForecastPages::ParseZONEFCST);
  return 0;
}

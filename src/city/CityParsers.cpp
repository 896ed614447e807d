// The city's report and forecast parsing. The decoding itself is built with
// the parsers; until then each method does the least the download run
// relies on: it returns without changing the city.

#include "city/cCity.h"
#include "parse/MetarDecoder.h"

void cCity::ParseMETARData(int report) { Q_UNUSED(report); }

void cCity::SiftForecast() {}

void cCity::ParseForignFCST() {}

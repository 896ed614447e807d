// The city's report and forecast parsing: the methods that take the readers'
// results (MetarDecoder, ForecastPages) into the city. They are completed
// with the current-conditions and forecast work; until then each does the
// least the download run relies on and leaves the city as it is.

#include "city/cCity.h"
#include "parse/MetarDecoder.h"

void cCity::ParseMETARData(int report) { Q_UNUSED(report); }

void cCity::SiftForecast() {}

void cCity::ParseForignFCST() {}

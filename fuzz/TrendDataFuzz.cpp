// Arbitrary text into the trend table: it must return, never crash or hang,
// and leave a table that is ordered and holds only rows with a time and a
// temperature.

#include "app/GlobalStuff.h"
#include "city/TrendData.h"
#include "platform/Date.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool clockSet = [] {
    Clock::Set(2027, 1, 1, 0, 30, 0, 60);
    return true;
  }();
  (void)clockSet;
  // The download socket hands text over one character per byte.
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  // The first byte also picks the conversion setting, so both paths are tried.
  GlobalStuff::UTCConvertOK = size > 0 && (data[0] & 1);
  GlobalStuff::UTCOffset = size > 0 ? (int(data[0]) - 128) * 7 : -300;

  TrendData trend;
  trend.BreakItDown(text);
  // Parsed again into the same object, as a city does at every download.
  trend.BreakItDown(text);

  if (trend.TrendTable.size() > TrendData::kMaxRows) std::abort();
  for (qsizetype i = 0; i < trend.TrendTable.size(); ++i) {
    const TrendEntry& row = trend.TrendTable.at(i);
    if (!row.TrendTime || row.TrendTemp == -999) std::abort();
    if (i > 0 && *trend.TrendTable.at(i - 1).TrendTime < *row.TrendTime) std::abort();
  }
  (void)TrendData::DecodeTraceDate(text, size % 2 == 0);
  return 0;
}

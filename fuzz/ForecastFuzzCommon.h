#pragma once
// Shared by the forecast page fuzz targets: arbitrary bytes as a page, run
// through one reader, with the promises every reader keeps checked.

#include "app/ConditionIcons.h"
#include "parse/ForecastPages.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace forecastfuzz {

inline QString PageFrom(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A forecast only from a whole page, and only with periods (never more than
// the cap); a reason exactly when there is none.
inline void Check(const QString& page, const ForecastPages::ForecastResult& r) {
  if (r.GaveForecast != !r.Periods.isEmpty()) __builtin_trap();
  if (r.Periods.size() > ForecastPages::kMaxPeriods) __builtin_trap();
  if (r.GaveForecast == !r.Reason.isEmpty()) __builtin_trap();
  if (r.GaveForecast && !page.contains(QStringLiteral("</html>"), Qt::CaseInsensitive))
    __builtin_trap();
}

inline void Run(const uint8_t* data, size_t size,
                ForecastPages::ForecastResult (*reader)(const QString&, const QString&,
                                                        ForecastPages::IconRule)) {
  const QString page = PageFrom(data, size);
  // Both a city that still learns its county code and one that has it.
  Check(page, reader(page, QStringLiteral("No Code"), GlobalStuff::ReturnIcon));
  const auto known = reader(page, QStringLiteral("MIC121"), GlobalStuff::ReturnIcon);
  Check(page, known);
  // A county code the city has is never replaced.
  if (known.FIPS != QStringLiteral("MIC121")) __builtin_trap();
}

} // namespace forecastfuzz

#pragma once
// The texts of the city window's Forecast and Ext. Forecast pages made from a
// forecast period without any widget: the two temperature rows with their
// colours, the chance-of-precipitation text over an icon, the full text shown
// on mouse-over, and the picture name an icon is drawn with.

#include "parse/ForecastDay.h"

#include <QColor>
#include <QString>

namespace ForecastTexts {

// Members 0-4 stand on the Forecast page, 5-9 on the Ext. Forecast page.
constexpr int kCells = 10;
constexpr int kPerPage = 5;

struct TempRow {
  QString Text;
  QColor Colour; // invalid when the row is left empty
};
struct TempRows {
  TempRow First;
  TempRow Second;
};
// The low (blue) in the first row when there is one, then the high (red);
// a period with only a high shows it in the first row. kMissingValue is no value.
TempRows Temperatures(const ForecastDay& day, const QString& tempUnit);

// "POP: 40%" when the chance is above 0, else empty.
QString PopText(const ForecastDay& day);
// The mouse-over text: the full period name, ". " and the full text.
QString Description(const ForecastDay& day);
// The condition picture an icon name is drawn with: an empty name and "NOAA"
// (any case) draw "pQuestion".
QString IconPicture(const QString& iconName);

// The line the Forecast page shows in place of periods when a city that
// downloads forecasts has ended a download run without any; empty otherwise.
QString NoForecastLine(bool forecastsOn, bool runEnded, qsizetype periods);

} // namespace ForecastTexts

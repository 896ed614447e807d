#pragma once
// The texts of the city window's Trend page and of the Conditions page's
// minimum/maximum line, made from a city's trend data without any widget.
//
// The trend data is kept in English units (degrees Fahrenheit, inches of
// mercury, miles per hour inside the wind text, inches of precipitation);
// metric texts are made here and nowhere else. A missing dew point or pressure
// (kMissingValue) gives an empty cell in both units.

#include "city/TrendData.h"

#include <QString>
#include <optional>

namespace TrendTexts {

// The list's columns.
enum Column { Time = 0, Temp = 1, Dew = 2, Baro = 3, Wind = 4, Weather = 5, Index = 6 };

// "E" ignoring case is English; every other unit text is metric.
bool IsEnglish(const QString& trendUnit);

// Column 0: the hour and the date, "12 AM Jan 1", "1 PM Jul 4".
QString TimeText(const Date& time);

// The four cells that follow the unit.
struct UnitCells {
  QString Temp;
  QString Dew;
  QString Baro;
  QString Wind;
};
UnitCells Cells(const TrendEntry& entry, bool english);
// The wind text's first two words, the speed (the second word's leading
// number) in km/h for metric. A one-word text is kept as it is.
QString WindText(const QString& wind, bool english);

// The order of two entries by the value a column holds (time, temperature,
// dew point, pressure), in stored units: -1, 0 or 1. A missing value is below
// every value and two missing values are equal. Nothing for the text columns
// (4 and up), which sort by their texts.
std::optional<int> Compare(const TrendEntry& a, const TrendEntry& b, int column);

// The nine summary texts above the list.
struct Summary {
  QString Min6, Max6, Date6;
  QString Min24, Max24, Date24;
  QString Rain3, Rain6, Rain24;
};
Summary SummaryLines(const TrendData& data, bool english);

// A period's time stamp: the short time, the month and the day ("11:55 AM 03/07").
QString PeriodStamp(const Date& stamp);

// The Conditions page's line: "Min: 41.0 °F", CR, "Max: 68.0 °F" in the
// city's temperature unit; empty while the table has no temperature.
QString MinMaxLine(const TrendData& data, const QString& tempUnit);

} // namespace TrendTexts

#pragma once
// A city's observation trend: the station's recent observations, newest first,
// and the summary values of its trend file (6- and 24-hour extremes,
// precipitation totals, the lowest and highest row temperature). Rebuilt whole
// from the trend text after every trend download; the Trend page and the
// Conditions page's minimum/maximum line read the fields directly.
//
// Units: temperatures and dew points in degrees Fahrenheit, pressure in inches
// of mercury, precipitation in inches. Times are local when
// GlobalStuff::UTCConvertOK is set and UTC otherwise.

#include "platform/Date.h"
#include "platform/MissingValue.h"

#include <QList>
#include <QString>
#include <optional>

// One observation row.
class TrendEntry {
public:
  std::optional<Date> TrendTime;
  // kMissingValue when absent.
  double TrendTemp = kMissingValue;
  double TrendDew = kMissingValue;
  double TrendPressure = kMissingValue;
  // As the text gives them: the wind is a direction word, a blank and a speed
  // word in miles per hour.
  QString TrendWind;
  QString TrendWeather;
};

class TrendData {
public:
  // The table keeps the newest this many rows of a text. A station's trend
  // file holds the last day or so of observations, fewer than a hundred rows;
  // a longer text is not a trend file, and its older rows are dropped.
  static constexpr qsizetype kMaxRows = 500;

  // Newest first; rows of equal time in the order of the text. Every row has
  // a time and a temperature. At most kMaxRows.
  QList<TrendEntry> TrendTable;
  // Extremes: kMissingValue when absent (0 before the first parse).
  double TrendMin24 = 0;
  double TrendMax6 = 0;
  double TrendMin6 = 0;
  double TrendMax24 = 0;
  std::optional<Date> TrendDate6;
  std::optional<Date> TrendDate24;
  // Precipitation totals: -1 when absent; 0 is a real value (a trace).
  double Trace3 = 0;
  double Trace6 = 0;
  double Trace24 = 0;
  std::optional<Date> Trace3Date;
  std::optional<Date> Trace6Date;
  std::optional<Date> Trace24Date;
  // Lowest and highest temperature among the rows; 999 and kMissingValue when the text
  // holds none (and before the first parse).
  double TableMin = 999;
  double TableMax = kMissingValue;

  // Rebuilds every field from the trend text (lines separated by CR). Never
  // fails: what is absent or unreadable gets its missing value. The extremes
  // count every row of the text, the table only the newest kMaxRows. Time and
  // memory grow with the text, never with the number of separators in it.
  void BreakItDown(const QString& text);

  // The date of a "month|hours" text (hours counted from 00:00 UTC on the
  // first of the month) in the most recent such month up to the current UTC
  // month, moved to local time when UTC conversion is on, and 5 minutes
  // earlier when `flag` is set. None for an empty text, a month outside 1 to
  // 12 or no hours.
  static std::optional<Date> DecodeTraceDate(const QString& text, bool flag);
};

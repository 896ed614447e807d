#pragma once
// One forecast period as the city keeps it. A plain record: the page parsers
// fill it, the city holds a list of them, the forecast pages and the scripting
// interface read it. It lives here so that the parsers need nothing from the
// city layer.

#include "platform/MissingValue.h"

#include <QString>
#include <QtGlobal>

struct ForecastDay {
  // Short period name: day names abbreviated ("Mon. Night"), "Through" as "-".
  QString DayDesc;
  // Name of the period's condition picture.
  QString IconName;
  // Short forecast text (zone, gridpoint and printable pages).
  QString ShortDesc;
  // Degrees Fahrenheit; kMissingValue when the page gives none.
  qint32 HiTemp = kMissingValue;
  qint32 LowTemp = kMissingValue;
  // The whole period text.
  QString LongDesc;
  // The full period name.
  QString LongDayDesc;
  // Chance of precipitation in percent (gridpoint and printable pages; 0 otherwise).
  qint32 POP = 0;
};

// Moved, not copied, when a list of periods grows.
Q_DECLARE_TYPEINFO(ForecastDay, Q_RELOCATABLE_TYPE);

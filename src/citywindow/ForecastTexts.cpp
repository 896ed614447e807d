/*
 * Makes the display texts of a forecast period: coloured temperature rows, rain chance,
 * description, picture name and the line shown when no forecast arrived. Each function works from
 * its arguments alone and can be called in any order.
 */
#include "citywindow/ForecastTexts.h"

#include "app/ObservationTexts.h"
#include "platform/MissingValue.h"
#include "platform/Text.h"

namespace ForecastTexts {

TempRows Temperatures(const ForecastDay& day, const QString& tempUnit) {
  const QColor blue(0, 0, 255);
  const QColor red(255, 0, 0);
  auto text = [&](const char* word, qint32 f) -> QString {
    return QString::fromLatin1(word) + GlobalStuff::ReturnIntegerTemp(double(f), tempUnit);
  };
  TempRows rows;
  // The low takes the first row when known. With the low missing the high moves up, so the second
  // row is never filled alone.
  if (!IsMissingValue(day.LowTemp)) {
    rows.First = {text("Lo ", day.LowTemp), blue};
    if (!IsMissingValue(day.HiTemp)) rows.Second = {text("Hi ", day.HiTemp), red};
  } else if (!IsMissingValue(day.HiTemp)) {
    rows.First = {text("Hi ", day.HiTemp), red};
  }
  return rows;
}

QString PopText(const ForecastDay& day) {
  // Zero and negative values both give an empty text.
  if (day.POP <= 0) return {};
  return QStringLiteral("POP: ") + QString::number(day.POP) + u'%';
}

QString Description(const ForecastDay& day) {
  return day.LongDayDesc + QStringLiteral(". ") + day.LongDesc;
}

QString IconPicture(const QString& iconName) {
  if (iconName.isEmpty() || txt::Equals(iconName, QStringLiteral("NOAA")))
    return QStringLiteral("pQuestion");
  return iconName;
}

QString NoForecastLine(bool forecastsOn, bool runEnded, qsizetype periods) {
  // The line needs forecasts switched on, a finished run and no periods; while a run is still
  // going the text stays empty.
  if (!forecastsOn || !runEnded || periods > 0) return {};
  return QStringLiteral("No forecast could be downloaded for this city.");
}

} // namespace ForecastTexts

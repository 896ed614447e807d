/*
 * Words a city's trend data for display and orders its entries. Cells builds an entry's
 * unit-dependent texts, Compare works on the stored numbers so that switching units can't change
 * the order, and SummaryLines writes the lines above the list. Missing numbers are recognised in
 * more than one way here: below -300 in list entries, IsMissingValue for the summary's extremes,
 * -1 for precipitation.
 */
#include "citywindow/TrendTexts.h"

#include "app/ObservationTexts.h"
#include "platform/MissingValue.h"
#include "platform/Text.h"
#include "platform/Units.h"

#include <array>

namespace TrendTexts {

namespace {

// The trend data's marker of a missing number is -999; anything that low is
// no reading.
bool IsMissing(double v) { return v < -300; }

const QString kTemp = QStringLiteral("-##0.0");

QString TempText(double f, bool english) {
  if (IsMissing(f)) return {};
  return txt::Format(english ? f : Units::FahrenheitToCelsius(f), kTemp);
}

QString PressureText(double inHg, bool english) {
  if (IsMissing(inHg)) return {};
  if (english) return txt::Format(inHg, QStringLiteral("00.00"));
  return txt::Format(Units::InHgToMillibars(inHg), QStringLiteral("####"));
}

int Order(double a, double b) { return a == b ? 0 : (a > b ? 1 : -1); }

int OrderWithMissing(double a, double b) {
  const bool ma = IsMissing(a), mb = IsMissing(b);
  // Two missing values tie, which keeps the order consistent for sorting; one missing value goes
  // below a reading, so the marker isn't compared as a number.
  if (ma || mb) return ma == mb ? 0 : (ma ? -1 : 1);
  return Order(a, b);
}

} // namespace

bool IsEnglish(const QString& trendUnit) { return txt::Equals(trendUnit, QStringLiteral("E")); }

QString TimeText(const Date& time) {
  static const std::array<const char*, 12> kMonths = {"Jan ", "Feb ", "Mar ", "Apr ",
                                                      "May ", "Jun ", "Jul ", "Aug ",
                                                      "Sep ", "Oct ", "Nov ", "Dec "};
  const int month = time.Month();
  // A month outside 1 to 12 leaves the name out, which keeps the array index in range; the day is
  // still written.
  const QString date =
      (month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[size_t(month - 1)]) : QString()) +
      QString::number(time.Day());
  // Hour 0 is 12 AM and hour 12 is 12 PM; 13 becomes 1 PM. Minutes are dropped.
  const int h = time.Hour();
  QString hour;
  if (h < 12)
    hour = QString::number(h == 0 ? 12 : h) + QStringLiteral(" AM");
  else
    hour = QString::number(h == 12 ? 12 : h - 12) + QStringLiteral(" PM");
  return hour + u' ' + date;
}

QString WindText(const QString& wind, bool english) {
  const QString first = txt::NthField(wind, QStringLiteral(" "), 1);
  const QString second = txt::NthField(wind, QStringLiteral(" "), 2);
  // A lone word such as "Calm" has no speed to convert, so it has to leave before the metric
  // branch.
  if (second.isEmpty()) return first;
  if (english) return first + u' ' + second;
  return first + u' ' + txt::Format(Units::MilesToKm(txt::Val(second)), kTemp);
}

UnitCells Cells(const TrendEntry& entry, bool english) {
  // The order must follow the fields of UnitCells: they are QStrings throughout, so a swap would
  // still compile.
  return {TempText(entry.TrendTemp, english), TempText(entry.TrendDew, english),
          PressureText(entry.TrendPressure, english), WindText(entry.TrendWind, english)};
}

std::optional<int> Compare(const TrendEntry& a, const TrendEntry& b, int column) {
  switch (column) {
  case Time: {
    // An entry without a time sorts below one with a time, and two without are equal; past this
    // line both can be dereferenced.
    if (!a.TrendTime || !b.TrendTime) return a.TrendTime ? 1 : (b.TrendTime ? -1 : 0);
    return Order(a.TrendTime->TotalSeconds(), b.TrendTime->TotalSeconds());
  }
  case Temp:
    return OrderWithMissing(a.TrendTemp, b.TrendTemp);
  case Dew:
    return OrderWithMissing(a.TrendDew, b.TrendDew);
  case Baro:
    return OrderWithMissing(a.TrendPressure, b.TrendPressure);
  default:
    return std::nullopt;
  }
}

QString PeriodStamp(const Date& stamp) {
  return stamp.ShortTime() + u' ' + txt::Format(stamp.Month(), QStringLiteral("00")) + u'/' +
         txt::Format(stamp.Day(), QStringLiteral("00"));
}

Summary SummaryLines(const TrendData& data, bool english) {
  Summary s;
  // Temperatures in the list's unit; the missing marker stays as it is.
  auto temp = [&](double f) {
    return (english || IsMissingValue(f)) ? f : Units::FahrenheitToCelsius(f);
  };
  auto amount = [&](double in) {
    return (english || in == -1) ? in : Units::InchesToMillimetres(in);
  };
  const QString unit = english ? QStringLiteral("in.") : QStringLiteral("mm");

  auto extremes = [&](double min, double max, const std::optional<Date>& stamp, const char* hours,
                      QString& minText, QString& maxText, QString& dateText) {
    // The three texts stand or fall together: without a stamp or with one extreme missing, the
    // whole group is blank.
    if (stamp && !IsMissingValue(min) && !IsMissingValue(max)) {
      minText = QStringLiteral("Min: ") + txt::Format(temp(min), kTemp);
      maxText = QStringLiteral("Max: ") + txt::Format(temp(max), kTemp);
      dateText = QString::fromLatin1(hours) + QStringLiteral(" hrs. pre ") + PeriodStamp(*stamp);
    } else {
      minText.clear();
      maxText.clear();
      dateText.clear();
    }
  };
  extremes(data.TrendMin6, data.TrendMax6, data.TrendDate6, "6", s.Min6, s.Max6, s.Date6);
  extremes(data.TrendMin24, data.TrendMax24, data.TrendDate24, "24", s.Min24, s.Max24, s.Date24);

  bool anyRain = false;
  auto rain = [&](double inches, const std::optional<Date>& stamp, const char* hours) -> QString {
    // -1 means no amount, while 0 with a stamp is a trace and counts as precipitation. In metric,
    // 0.5 inches reads 12.70 mm.
    if (!stamp || inches == -1) return {};
    anyRain = true;
    const QString period = QString::fromLatin1(hours) + QStringLiteral(" hrs. pre ");
    if (inches == 0) return QStringLiteral("A trace : ") + period + PeriodStamp(*stamp);
    return txt::Format(amount(inches), QStringLiteral("##0.00")) + u' ' + unit +
           QStringLiteral(" : ") + period + PeriodStamp(*stamp);
  };
  s.Rain3 = rain(data.Trace3, data.Trace3Date, "3");
  s.Rain6 = rain(data.Trace6, data.Trace6Date, "6");
  s.Rain24 = rain(data.Trace24, data.Trace24Date, "24");
  // Has to follow the three calls, since each of them may set anyRain. Rain3 is empty at this
  // point, so the message overwrites nothing.
  if (!anyRain) s.Rain3 = QStringLiteral("No Precipitation Today or Yesterday");
  return s;
}

QString MinMaxLine(const TrendData& data, const QString& tempUnit) {
  if (!(data.TableMin > kMissingValue && data.TableMin < 999)) return {};
  return QStringLiteral("Min: ") + GlobalStuff::ReturnShortTemp(data.TableMin, tempUnit) +
         QChar(13) + QStringLiteral("Max: ") +
         GlobalStuff::ReturnShortTemp(data.TableMax, tempUnit);
}

} // namespace TrendTexts

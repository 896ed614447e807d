/*
 * Turns weather readings, sun and moon times and status values into the finished strings the city
 * window shows, without touching a widget. Callers pass values plus a short unit code; the code
 * picks the conversion and wording here, and the Next functions give the code that follows it in
 * its cycle. Nothing is kept between calls. The temperature and wind texts are linked: an empty
 * wind-chill text makes MakeWindText write no wind, so the wind chill comes first. The line count
 * MakeWindText returns is in turn the input of WindRowsFor.
 */
#include "citywindow/CityWindowTexts.h"

#include "app/ObservationTexts.h"
#include "astro/Observatory.h"
#include "platform/MissingValue.h"
#include "platform/Text.h"
#include "platform/Units.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace CityWindowTexts {

namespace {

const QChar CR = QLatin1Char('\r');

bool Is(const QString& a, const char* b) { return txt::Equals(a, QLatin1String(b)); }

// The next code of a cycle; a code that is none of them stays.
QString Cycle(const QString& code, std::initializer_list<const char*> cycle) {
  // The last code wraps to the first, so "DH" in the wind cycle gives "CM". An empty code matches
  // nothing and comes back empty.
  const auto* it = cycle.begin();
  for (; it != cycle.end(); ++it) {
    if (Is(code, *it)) {
      const auto* next = it + 1 == cycle.end() ? cycle.begin() : it + 1;
      return QString::fromLatin1(*next);
    }
  }
  return code;
}

// A whole number of feet with its thousands grouped by commas.
QString GroupedFeet(qint64 feet) {
  // The sign is set aside so that it is not counted as a digit.
  QString digits = QString::number(feet < 0 ? -feet : feet);
  // Works from the right, so an inserted comma never shifts a place still to be visited: 1234567
  // takes commas at 4 and then 1, giving 1,234,567.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return feet < 0 ? QLatin1Char('-') + digits : digits;
}

QString SkyLayer(const QString& description, qint32 height) {
  QString line = description;
  // Height 0 stands for no height and leaves the description bare. The value is widened before the
  // multiplication so that it cannot overflow 32 bits; 30 becomes " @ 3,000".
  if (height != 0) line += QStringLiteral(" @ ") + GroupedFeet(qint64(height) * 100);
  return line;
}

// A speed in the unit of the code's last letter; nothing for another letter.
std::optional<QString> Speed(double knots, const QString& unit) {
  // The speed unit is the last letter of a wind code; MakeWindText reads the first letter for the
  // direction form.
  const QString last = unit.right(1).toUpper();
  if (last == QLatin1String("M"))
    return txt::Format(Units::KnotsToMph(knots), QStringLiteral("###.0")) + QStringLiteral(" MPH");
  if (last == QLatin1String("K"))
    return txt::Format(knots, QStringLiteral("###.0")) + QStringLiteral(" KT");
  if (last == QLatin1String("S"))
    return txt::Format(Units::KnotsToMetresPerSecond(knots), QStringLiteral("###.0")) +
           QStringLiteral(" M/S");
  if (last == QLatin1String("H"))
    return txt::Format(Units::KnotsToKmh(knots), QStringLiteral("###.0")) +
           QStringLiteral(" KM/HR");
  return std::nullopt;
}

// An event that does not happen comes as a date of total seconds 0; it shows
// as "--" rather than as the midnight that date would format to.
bool Happens(const Date& d) { return d.TotalSeconds() != 0; }
QString EventTime(const Date& d) { return Happens(d) ? LabelTime(d) : QStringLiteral("--"); }

// A format without the field of `letter` (all its repeats) and the
// separators that tie it to its neighbours; quoted literals are left alone.
QString WithoutField(const QString& format, QChar letter) {
  bool quoted = false;
  qsizetype start = -1, end = -1;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    // A doubled quote toggles twice and so leaves the state as it was.
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (quoted || c != letter) continue;
    start = i;
    end = i;
    while (end < format.size() && format.at(end) == letter) ++end;
    break;
  }
  // Just the first unquoted run is looked for; without one the format is returned unchanged.
  if (start < 0) return format;
  // Both ends are widened over non-letters to learn whether another field lies on that side. In
  // "HH:mm:ss" the run 6 to 8 has left 5 and right 8, the end, so ":ss" goes and "HH:mm" stays.
  qsizetype left = start, right = end;
  while (left > 0 && !format.at(left - 1).isLetter()) --left;
  while (right < format.size() && !format.at(right).isLetter()) ++right;
  QString f = format;
  if (left == 0)
    f.remove(start, right - start); // leading: its separator after it goes
  else if (right == format.size())
    f.remove(left, right - left); // trailing: its separator before it goes
  else
    f.remove(start, right - start); // between two fields: one separator stays
  return f.trimmed();
}
// Drops the time of day, so that two results compare by calendar day.
double DayStart(const Date& d) {
  return Date::FromFields(d.Year(), d.Month(), d.Day()).TotalSeconds();
}

} // namespace

QRgb StripColour(const QString& name) {
  if (Is(name, "green")) return qRgb(0, 255, 0);
  if (Is(name, "yellow")) return qRgb(255, 234, 24);
  if (Is(name, "red")) return qRgb(255, 0, 0);
  return qRgb(255, 255, 255);
}

QString StatusText(const QString& statusUnit, const std::optional<Date>& nextUpdate, bool dlExclude,
                   const std::optional<Date>& lastUpdate) {
  // This branch returns on its own, so neither the next update nor dlExclude matters for "DL".
  if (Is(statusUnit, "DL")) {
    if (!lastUpdate) return QStringLiteral("Not Updated Yet.");
    return QStringLiteral("Last Update: ") + lastUpdate->ShortDate() + QStringLiteral(" @ ") +
           LabelTime(*lastUpdate);
  }
  // Tested before dlExclude: without a calculated time the manual text is not reached.
  if (!nextUpdate) return QStringLiteral("Next Update: Not Calculated");
  if (dlExclude) return QStringLiteral("Next Update: Manual");
  return QStringLiteral("Next Update: ") + nextUpdate->ShortDate() + QStringLiteral(" @ ") +
         LabelTime(*nextUpdate);
}

QString UTCClockText(bool utcConvertOK, const Date& nowLocal, int utcOffsetMinutes) {
  if (!utcConvertOK) return QStringLiteral("UTC Time N/A");
  // The offset is local time minus UTC, in minutes: 14:30 with an offset of 120 gives 12:30, with
  // -300 it gives 19:30. Working on total seconds carries the date over midnight as well.
  const Date utc =
      Date::FromTotalSeconds(nowLocal.TotalSeconds() - double(utcOffsetMinutes) * 60.0);
  return QStringLiteral("Current UTC Time") + CR + utc.ShortDate() + QStringLiteral(" @ ") +
         QStringLiteral("%1:%2")
             .arg(utc.Hour(), 2, 10, QLatin1Char('0'))
             .arg(utc.Minute(), 2, 10, QLatin1Char('0'));
}

QString SkyBrief(const QString& fullConditions) { return txt::TitleCase(fullConditions); }

QString SkyDetailed(const QString& weather, const QStringList& descriptions,
                    const QList<qint32>& heights) {
  QString text;
  if (!weather.isEmpty()) text = weather + CR;
  // Index of the last layer, which is written apart from the loop so that no line end follows it.
  // For an empty list it is -1 and both steps are skipped.
  const qsizetype n = descriptions.size() - 1;
  auto height = [&heights](qsizetype i) { return i < heights.size() ? heights.at(i) : 0; };
  for (qsizetype i = 0; i < n; ++i) text += SkyLayer(descriptions.at(i), height(i)) + CR;
  if (n >= 0) text += SkyLayer(descriptions.at(n), height(n));
  return text;
}

TempTexts TemperatureTexts(double tempF, const QString& unit) {
  // The second text takes the other scale; a code other than "F", "FC" included, gets Fahrenheit
  // here.
  const QString second = Is(unit, "F") ? QStringLiteral("C") : QStringLiteral("F");
  return {GlobalStuff::ReturnTempText(tempF, unit), GlobalStuff::ReturnTempText(tempF, second)};
}

WindChillTexts WindChillText(double windChill, double heatIndex, double tempF,
                             const QString& unit) {
  WindChillTexts t;
  // A heat index that is present wins over the wind chill, and the label follows that choice.
  double value = heatIndex;
  if (IsMissingValue(heatIndex)) {
    value = windChill;
    t.Label = QStringLiteral("Wind Chill:");
  } else {
    t.Label = QStringLiteral("Heat Index:");
  }
  // A chosen value below -300 counts as absent; the air temperature then stands under the label
  // already picked.
  if (value < -300) value = tempF;
  t.Value = GlobalStuff::ReturnTempText(value, unit);
  return t;
}

QString BarometerText(double inHg, const QString& unit, const QString& trend) {
  if (inHg < -300) return QString();
  QString text;
  if (Is(unit, "IM"))
    text =
        txt::Format(Units::InHgToMillibars(inHg), QStringLiteral("###0")) + QStringLiteral(" hPa");
  else if (Is(unit, "MB"))
    text = txt::Format(inHg, QStringLiteral("###0.00")) + QStringLiteral(" in. Hg");
  else
    return QString(); // no value to tell the tendency of
  // With "MB", 29.92 and the trend "Rising" the text is "29.92 in. Hg and Rising".
  if (!trend.isEmpty()) text += QStringLiteral(" and ") + trend;
  return text;
}

QString VisibilityText(double miles, const QString& unit) {
  if (IsMissingValue(miles)) return QString();
  QString text;
  if (Is(unit, "VM"))
    text =
        txt::Str(miles) + QStringLiteral(" mile") + (miles == 1 ? QString() : QStringLiteral("s"));
  else if (Is(unit, "VK"))
    text = txt::Format(Units::MilesToKm(miles), QStringLiteral("#0.0")) + QStringLiteral(" KM");
  // Title case turns "miles" into "Miles". An unknown unit arrives here with an empty text.
  return txt::TitleCase(text);
}

QString HumidityText(int rh) {
  return rh < -300 ? QString() : QString::number(rh) + QLatin1Char('%');
}

// With "CK", 10 knots from "NW" and gusts of 20 the text is "NW at 10.0 KT", a line end and
// "Gusting at 20.0 KT", on 2 lines if the first one fits. A caller that stores the unit must take
// it from the result, since it can differ from the one passed in.
WindText MakeWindText(const QString& windChillText, double speedKnots, double gustKnots,
                      int direction, const QString& cardinal, const QString& unit,
                      const std::function<int(const QString&)>& measure, int room) {
  WindText w;
  w.Unit = unit;
  // No temperature, or a wind the report did not give: no wind.
  if (windChillText.isEmpty() || IsMissingValue(speedKnots) || IsMissingValue(direction)) return w;
  // Calm is decided before direction and gusts, so both are ignored at speed 0 and the unit stays
  // as given.
  if (speedKnots == 0) {
    w.Text = QStringLiteral("Calm");
    return w;
  }
  // Direction -1 means variable. No direction form is needed then, so the unit is not corrected on
  // this path.
  if (direction == -1) {
    w.Text = QStringLiteral("Variable at ");
  } else {
    const QString first = w.Unit.left(1).toUpper();
    if (first == QLatin1String("C")) {
      w.Text = cardinal + QStringLiteral(" at ");
    } else {
      // Replaces the whole code, speed letter included, so the speed and gust below come out in
      // miles per hour.
      if (first != QLatin1String("D")) w.Unit = QStringLiteral("DM");
      w.Text = QString::number(direction) + QStringLiteral("\u00B0 at ");
    }
  }
  if (const auto speed = Speed(speedKnots, w.Unit)) w.Text += *speed;
  // Must run before the gust line is added, because the width asked for is that of the first line
  // alone. Without a measure function the line counts as fitting.
  if (measure && measure(w.Text) > room) w.Lines = 2;
  if (gustKnots > 0) {
    if (const auto gust = Speed(gustKnots, w.Unit))
      w.Text += CR + QStringLiteral("Gusting at ") + *gust;
    // Added to the wrap count: a wrapped first line plus gusts makes 3, the largest count
    // WindRowsFor knows.
    ++w.Lines;
  }
  return w;
}

// The wind label gets 15 pixels a line, and the four rows below it stay 22 pixels apart in each
// layout. The first of those rows moves down 17 pixels for the second line but 13 for the third,
// so the tops are listed rather than calculated.
std::optional<WindRows> WindRowsFor(int lines) {
  switch (lines) {
  case 1:
    return WindRows{15, 116, 138, 160, 182};
  case 2:
    return WindRows{30, 133, 155, 177, 199};
  case 3:
    return WindRows{45, 146, 168, 190, 212};
  default:
    return std::nullopt;
  }
}

QString NextTempUnit(const QString& unit) {
  // "FC" is not in the two-code cycle and would otherwise stay as it is.
  if (Is(unit, "FC")) return QStringLiteral("F");
  return Cycle(unit, {"F", "C"});
}
QString NextThreeWayUnit(const QString& unit) { return Cycle(unit, {"F", "C", "FC"}); }
// Both direction forms of one speed unit come before the next unit. A new code needs a last letter
// that Speed handles and a first letter that MakeWindText handles.
QString NextWindUnit(const QString& unit) {
  return Cycle(unit, {"CM", "DM", "CK", "DK", "CS", "DS", "CH", "DH"});
}
QString NextBarometerUnit(const QString& unit) { return Cycle(unit, {"IM", "MB"}); }
QString NextVisibilityUnit(const QString& unit) { return Cycle(unit, {"VM", "VK"}); }
QString NextSunType(const QString& unit) { return Cycle(unit, {"ST", "CT", "NT", "AT"}); }
QString NextSunTimeDesc(const QString& unit) { return Cycle(unit, {"LO", "CY"}); }
QString NextStatusUnit(const QString& unit) { return Cycle(unit, {"DN", "DL"}); }

QString LabelTime(const Date& d) {
  QString format = QLocale().timeFormat(QLocale::ShortFormat);
  // With "HH:mm:ss" as the user's form, 14:05:30 shows as "14:05".
  if (format.contains(QLatin1Char('s'))) format = WithoutField(format, QLatin1Char('s'));
  return QLocale().toString(QTime(d.Hour(), d.Minute(), d.Second()), format);
}

QString DateWithoutYear(const Date& d) {
  // The whole run of y goes, be it two or four: "M/d/yy" becomes "M/d" and "yyyy-MM-dd" becomes
  // "MM-dd".
  const QString format = WithoutField(QLocale().dateFormat(QLocale::ShortFormat), QLatin1Char('y'));
  return QLocale().toString(QDate(d.Year(), d.Month(), d.Day()), format);
}

Almanac AlmanacTexts(bool utcConvertOK, const Observatory* sun, const QString& sunTypeUnit,
                     const QString& sunTimeDescUnit, const Date& nowLocal,
                     const std::function<bool(const QString&)>& phaseFits) {
  Almanac a;
  // Returns with Empty still true when the UTC conversion failed or there is no sun data.
  if (!utcConvertOK || !sun) return a;
  a.Empty = false;

  if (Is(sunTimeDescUnit, "LO"))
    a.SunTimeDesc = QStringLiteral("Your Local Time");
  else if (Is(sunTimeDescUnit, "CY"))
    a.SunTimeDesc = QStringLiteral("This City's Time");

  // Sets the three sun labels together, so an unknown code leaves all of them unset and not a
  // mixture of old and new.
  auto kind = [&a](const char* name, const char* start, const Date& s, const char* end,
                   const Date& e) {
    a.SunType = QString::fromLatin1(name);
    a.SunStart = QString::fromLatin1(start) + EventTime(s);
    a.SunEnd = QString::fromLatin1(end) + EventTime(e);
  };
  if (Is(sunTypeUnit, "ST"))
    kind("Sun", "Rise: ", sun->Rise, "Set: ", sun->Set);
  else if (Is(sunTypeUnit, "CT"))
    kind("Civil Twilight", "Start: ", sun->StartCT, "End: ", sun->EndCT);
  else if (Is(sunTypeUnit, "NT"))
    kind("Nautical Twilight", "Start: ", sun->StartNT, "End: ", sun->EndNT);
  else if (Is(sunTypeUnit, "AT"))
    kind("Astro. Twilight", "Start: ", sun->StartAT, "End: ", sun->EndAT);

  // The moon times are marked against the local day of nowLocal: on the 17th, a moonrise late on
  // the 16th gets " -1" and a moonset early on the 18th gets " +1".
  const double today = DayStart(nowLocal);
  a.MoonLabel = QStringLiteral("Moon");
  a.MoonRise = QStringLiteral("Rise: ") + EventTime(sun->Moonrise);
  // Without the Happens test, the zero date of a missing moonrise would count as an earlier day
  // and put " -1" after the "--".
  if (Happens(sun->Moonrise) && DayStart(sun->Moonrise) < today)
    a.MoonRise += QStringLiteral(" -1");
  a.MoonSet = QStringLiteral("Set: ") + EventTime(sun->Moonset);
  if (Happens(sun->Moonset) && DayStart(sun->Moonset) > today) a.MoonSet += QStringLiteral(" +1");
  // The fraction is printed without scaling, so it has to arrive as a percentage from 0 to 100.
  a.MoonPercent = QStringLiteral("Illumination: ") +
                  txt::Format(sun->IlluminatedFraction, QStringLiteral("##0")) + QLatin1Char('%');

  if (const auto& phases = sun->MoonPhaseData) {
    static const char* const names[4] = {"New: ", "1st Qtr: ", "Full: ", "Last Qtr: "};
    // The remainder of a negative index is negative in C++; adding 4 and reducing again brings -1
    // to 3, a valid place in names.
    int k = ((phases->MPIndex % 4) + 4) % 4;
    for (int i = 0; i < 4; ++i) {
      // The names rotate while the dates are read in order: a start of 2 labels them Full, Last
      // Qtr, New, 1st Qtr.
      if (k == 4) k = 0;
      const Date& d = phases->MPDates.at(size_t(i));
      // The user's short forms, then shorter ones until one fits: the date
      // without its year, then the time on the 24-hour clock (a long
      // morning or afternoon word).
      const QString name = QString::fromLatin1(names[k]);
      const QString at = QStringLiteral(" @ ");
      const QString shorter = name + DateWithoutYear(d) + at;
      const QString forms[] = {
          name + d.ShortDate() + at + LabelTime(d), shorter + LabelTime(d),
          shorter + QLocale().toString(QTime(d.Hour(), d.Minute()), QStringLiteral("HH:mm"))};
      QString line = forms[0];
      // Stops at the first form that fits. If none does, the last and shortest remains, even
      // though it is too wide.
      for (const QString& form : forms) {
        line = form;
        if (!phaseFits || phaseFits(form)) break;
      }
      a.Phases.at(size_t(i)) = line;
      ++k;
    }
  }
  return a;
}

} // namespace CityWindowTexts

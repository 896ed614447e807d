/*
 * Picks and words the hazard statement for a chosen menu heading. SourcesOf names the city's lists
 * for a kind, EntriesOf joins them into one, and Find goes through such lists, splits entries with
 * Heading and Body and tells the expiry through EnglishDate. A list and its expiry dates are tied
 * by index alone, so both must be changed together.
 */
#include "citywindow/StatementTexts.h"

#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

namespace StatementTexts {

QString Heading(const QString& entry) {
  const qsizetype bar = entry.indexOf(u'|');
  return bar < 0 ? entry : entry.left(bar);
}

QString Body(const QString& entry) {
  const qsizetype bar = entry.indexOf(u'|');
  return bar < 0 ? QString() : entry.mid(bar + 1);
}

QString EmptyMenuEntry(Kind kind) {
  switch (kind) {
  case Kind::Special:
    return QStringLiteral("No Special Weather Statements");
  case Kind::TStorm:
    return QStringLiteral("No Thunderstorm Statements");
  case Kind::Tornado:
    return QStringLiteral("No Tornado Statements");
  // Leaves the switch for the return below it, so a value outside the enum gets the flood text
  // too.
  case Kind::Flood:
    break;
  }
  return QStringLiteral("No Flood Statements");
}

QString NoStatementLine(Kind kind) {
  switch (kind) {
  case Kind::Special:
    return QStringLiteral("No Special Statements in Effect.");
  case Kind::TStorm:
    return QStringLiteral("No Thunderstorm Statements in Effect.");
  case Kind::Tornado:
    return QStringLiteral("No Tornado Statements in Effect.");
  case Kind::Flood:
    break;
  }
  return QStringLiteral("No Flood Statements in Effect.");
}

QString NoticeDateLine() {
  return QStringLiteral("Feature not active until UTC to Local Time Conversion is turned on.");
}

QString NoticeText(Kind kind) {
  const QString tab = kind == Kind::Special ? QStringLiteral("\"Time\"") : QStringLiteral("Time");
  return QStringLiteral("In order to view special weather statements, go to the application "
                        "Preferences.") +
         QChar(13) + QStringLiteral("On the ") + tab +
         QStringLiteral(" tab check the box to allow UTC time to local time conversion.");
}

QString EnglishDate(const Date& local) {
  const Date now;
  const bool sameMonth = local.Year() == now.Year() && local.Month() == now.Month();
  if (sameMonth && local.Day() == now.Day()) return QStringLiteral("Today at ") + local.ShortTime();
  // "Tomorrow" stays within the month: the first of the next month takes the
  // date form.
  if (sameMonth && local.Day() == now.Day() + 1) {
    // Minute 0 of tomorrow is the end of tonight, so 0:00 gets its own wording while 0:01 is told
    // as tomorrow.
    if (local.Hour() == 0 && local.Minute() == 0) return QStringLiteral("Tonight at Midnight");
    return QStringLiteral("Tomorrow at ") + local.ShortTime();
  }
  return local.ShortDate() + QStringLiteral(" at ") + local.ShortTime();
}

QList<Source> SourcesOf(const cCity& city, Kind kind) {
  switch (kind) {
  case Kind::Special:
    // The order matters to Find, where a later match replaces an earlier one: a non-alert
    // statement wins over a special one with the same heading. The pointers lead into the city, so
    // it must outlive the result.
    return {{&city.SpecialStatements, &city.SpecialExpDate},
            {&city.NonAlertStatements, &city.NonAlertExpDate}};
  case Kind::TStorm:
    return {{&city.TStormString, &city.TStormExpDate}};
  case Kind::Tornado:
    return {{&city.TornadoString, &city.TornadoExpDate}};
  case Kind::Flood:
    break;
  }
  return {{&city.FloodStatements, &city.FloodExpDate}};
}

QStringList EntriesOf(const cCity& city, Kind kind) {
  QStringList all;
  for (const Source& s : SourcesOf(city, kind))
    if (s.Statements) all += *s.Statements;
  return all;
}

Display Find(Kind kind, const QString& chosen, const QList<Source>& sources) {
  Display shown;
  for (const Source& source : sources) {
    if (!source.Statements) continue;
    const QStringList& list = *source.Statements;
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (!txt::Equals(chosen, Heading(list[i]))) continue;
      // Expiries are looked at after the heading matches, so a list without them goes unnoticed
      // until one of its entries is chosen.
      if (!source.Expiries) throw NilObjectException();
      const std::optional<Date> local = GlobalStuff::UTCDateToLocal(At(*source.Expiries, i));
      shown.DateLine = chosen + QStringLiteral(" Expires ") +
                       (local ? EnglishDate(*local) : QString()) + QStringLiteral(" Local Time");
      shown.Text = Body(list[i]);
    }
  }
  // Tests the text rather than whether something matched, so a last match with an empty body also
  // loses its expiry line.
  if (shown.Text.isEmpty()) shown.DateLine = NoStatementLine(kind);
  return shown;
}

} // namespace StatementTexts

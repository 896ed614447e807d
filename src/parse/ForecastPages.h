#pragma once
// Forecast pages and the labelled current-conditions page, read into plain
// results. Nothing here touches a city: a city method takes a result in (sets
// its previous periods aside, replaces its list, takes the county code, runs
// the change test, raises its forecast flag and refreshes its window).
//
// Pages are arbitrary text from the network, up to the transport's size cap.
// Every reader works on positions in the page, never copies the rest of the
// page on a pass, uses no regular expression, always moves forward, and
// catches its own failures: the time it takes grows with the page, and no
// exception leaves it.
//
// Searches and replacements ignore letter case; "the number of a text" is the
// decimal number at its start (0 when it does not start with one).

#include "parse/ForecastDay.h"
#include "platform/Date.h"
#include "platform/MissingValue.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace ForecastPages {

// A page gives at most this many periods; the cells or paragraphs after them
// are not read. A forecast covers seven days, at most two periods a day and
// the rest of the current one: some 15 periods.
constexpr qsizetype kMaxPeriods = 64;

// The icon rule (GlobalStuff::ReturnIcon): period name, conditions text and
// the period to use for "now" in, icon name out. The parse layer cannot reach
// the application's rule itself, so the caller hands it in; a null rule leaves
// every IconName empty.
using IconRule = QString (*)(const QString& period, const QString& conditions,
                             const QString& nowPeriod);

enum class PageKind { None, Zone, Gridpoint, Printable };

// What one forecast page gave.
struct ForecastResult {
  // True only when the page arrived whole and gave at least one period. A city
  // takes Periods and FIPS in only then; otherwise it keeps what it had.
  bool GaveForecast = false;
  // Why the page gave no forecast, for the log; never holds page text. Empty
  // when GaveForecast is true.
  QString Reason;
  // The periods in page order.
  QList<ForecastDay> Periods;
  // The city's county code after the page: learned by the zone and gridpoint
  // readers, the given one unchanged by the others.
  QString FIPS;
  // The kind the page was read as (None for the non-US reader).
  PageKind Kind = PageKind::None;
};

// ---- steps the readers share ---------------------------------------------------

// Line ends (LF, CR) become blanks and every run of blanks becomes one blank.
// A leading or trailing blank stays; tabs stay.
QString CleanText(const QString& text);

// The short form of a title-cased period name: a day name next to a blank is
// abbreviated ("Sunday Night" -> "Sun. Night") and "Through" becomes "-"
// ("Monday Through Wednesday" -> "Mon. - Wed."); a lone day name stays.
QString ShortDayLabel(const QString& name);

// A county code: two letters, "C" (either case), three digits ("MIC121").
bool IsCountyCode(QStringView code);

// The county code after `page`: `fips` when it already is a county code;
// otherwise the six characters after the page's first "warncounty=" when they
// form a county code, else "No Code".
QString LearnCountyCode(const QString& fips, QStringView page);

// The kind of a US forecast page. A title ("<title>" followed by "</title>")
// decides on its own: "Printable", then "gridpoint", "pinpoint", "Point
// Forecast" or "Latitude", then "zone forecast", else None. Without a title the
// body decides: "Gridpoint forecast for", "Zone Forecast", "Pinpoint forecast
// for", "title=Print", else None. The first rule that holds wins.
PageKind DecidePageKind(QStringView page);

// True when `current` differs from `previous`: another number of periods, or
// at the first period that differs in DayDesc, HiTemp, IconName, LongDayDesc,
// LongDesc, LowTemp or ShortDesc (texts ignoring letter case). POP never counts.
bool ForecastChanged(const QList<ForecastDay>& previous, const QList<ForecastDay>& current);

// ---- the page readers ----------------------------------------------------------
// Each takes the page text (line ends already CR) and the city's county code.
// A page without "</html>" gives no forecast.

// Zone forecast page: a seven-day table (names, icons with alt texts or a text
// row, high/low cells) and one paragraph per period after it; without table
// periods, the paragraphs make the periods.
ForecastResult ParseZONEFCST(const QString& page, const QString& fips, IconRule icon);
// Gridpoint and point forecast page: an icon row of cells and a detail cell.
ForecastResult ParseGRIDFCST(const QString& page, const QString& fips, IconRule icon);
// Printable forecast page: temperatures by font colour, details by position.
ForecastResult ParsePRINTFCST(const QString& page, const QString& fips, IconRule icon);
// Non-US forecast page: "<b>Forecast as" then one "<td align=left" cell per
// period; no temperatures, no short texts.
ForecastResult ParseForignFCST(const QString& page, const QString& fips, IconRule icon);

// The US dispatch: an empty page, one without "</html>" or of kind None gives
// no forecast; otherwise the reader of the page's kind.
ForecastResult ParseUSForecast(const QString& page, const QString& fips, IconRule icon);

// ---- the labelled current-conditions page --------------------------------------

// The observation a city takes from a report, a decoded METAR or a labelled
// page, in one record, as the city stores it: degrees Fahrenheit, inches of
// mercury, statute miles, knots; kMissingValue when missing.
struct Observation {
  double CurrentTemp = kMissingValue;
  qint32 RH = kMissingValue;
  double DewPoint = kMissingValue;
  // "Rising", "Falling" or "Steady".
  QString PressureTrend = QStringLiteral("Steady");
  double Barometer = kMissingValue;
  QString SkyConditions;
  QString Weather;
  // Weather " with " sky, then " skies".
  QString FullConditions;
  double Visibility = kMissingValue;
  // Degrees; the three wind values are missing without a "Wind" line, 0 when calm.
  qint32 WinDirection = kMissingValue;
  double WindSpeed = kMissingValue;
  double GustSpeed = kMissingValue;
  // From the temperature and the wind in miles per hour; missing when not
  // defined (wind at most 3 mph, above 50 F, no temperature).
  double WindChill = kMissingValue;
  // Missing below 80 F or 40 percent.
  double HeatIndex = kMissingValue;
};

// Values of a page of labelled lines ("Temperature: 44.1 F (6.7 C)", "Wind: from
// the WSW (240 degrees) at 13 MPH (11 KT) ...").
struct CCPageResult : Observation {
  // False for an empty page: the city then only sets its temperature to missing.
  bool HasPage = false;
  // The reader failed (reported under "cCity:ParseCCData"): the city changes
  // and refreshes nothing.
  bool Failed = false;
  // The observation time (UTC wall clock) from the page's second line; none
  // when that line holds no readable date and time (the city keeps its own).
  std::optional<Date> ICAODateObj;
};

CCPageResult ParseCCPage(const QString& page);

} // namespace ForecastPages

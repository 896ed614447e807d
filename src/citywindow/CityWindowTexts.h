#pragma once
// The texts of the city window's frame and Conditions page, made without a
// widget so that their cases run without a display. The window puts them
// into its controls.

#include "platform/Date.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class Observatory;

namespace CityWindowTexts {

// ---- frame -----------------------------------------------------------------------
// The colour of a download-step cell by its name; any other name is white.
QRgb StripColour(const QString& name);
// The status line: the next update ("DN" and any unknown unit) or the last
// one ("DL").
QString StatusText(const QString& statusUnit, const std::optional<Date>& nextUpdate, bool dlExclude,
                   const std::optional<Date>& lastUpdate);
// The Images page's UTC clock for the computer's local time `nowLocal`.
QString UTCClockText(bool utcConvertOK, const Date& nowLocal, int utcOffsetMinutes);

// ---- sky conditions ------------------------------------------------------------------
// The brief form: the full conditions in title case.
QString SkyBrief(const QString& fullConditions);
// The detailed form: the weather words on a line of their own, then one line
// per layer ("Few @ 3,000"); no line end after the last layer. Heights are in
// hundreds of feet; a missing height counts as 0.
QString SkyDetailed(const QString& weather, const QStringList& descriptions,
                    const QList<qint32>& heights);

// ---- values ------------------------------------------------------------------------------
// stTemp and stTemp2.
struct TempTexts {
  QString First, Second;
};
TempTexts TemperatureTexts(double tempF, const QString& unit);
// stWindChillLabel and stWindChill.
struct WindChillTexts {
  QString Label, Value;
};
WindChillTexts WindChillText(double windChill, double heatIndex, double tempF, const QString& unit);
QString BarometerText(double inHg, const QString& unit, const QString& trend);
QString VisibilityText(double miles, const QString& unit);
QString HumidityText(int rh);

// ---- wind ------------------------------------------------------------------------------
struct WindText {
  QString Text;
  int Lines = 1;
  // The city's wind unit after the text was made: "DM" when its first
  // letter named no direction form and a direction was written.
  QString Unit;
};
// `windChillText` is the wind-chill label's text (empty: no temperature, so
// no wind either); `measure` gives a text's width in pixels, and a first line
// wider than `room` pixels wraps (139 for the table's 140-pixel label).
WindText MakeWindText(const QString& windChillText, double speedKnots, double gustKnots,
                      int direction, const QString& cardinal, const QString& unit,
                      const std::function<int(const QString&)>& measure, int room = 139);
// The wind row's layout for 1, 2 or 3 lines; nothing for another count. The
// tops are those of the window's table, where the wind label stands at
// kWindTop; a window whose content sits lower (under a menu bar) moves them
// with the label.
constexpr int kWindTop = 94;
struct WindRows {
  int WindHeight, BarometerTop, DewPointTop, HumidityTop, VisibilityTop;
};
std::optional<WindRows> WindRowsFor(int lines);

// ---- unit cycles (an unknown code stays) --------------------------------------------
QString NextTempUnit(const QString& unit);       // F -> C -> F, FC -> F
QString NextThreeWayUnit(const QString& unit);   // F -> C -> FC -> F
QString NextWindUnit(const QString& unit);       // CM DM CK DK CS DS CH DH
QString NextBarometerUnit(const QString& unit);  // IM <-> MB
QString NextVisibilityUnit(const QString& unit); // VM <-> VK
QString NextSunType(const QString& unit);        // ST CT NT AT
QString NextSunTimeDesc(const QString& unit);    // LO <-> CY
QString NextStatusUnit(const QString& unit);     // DN <-> DL

// ---- almanac -----------------------------------------------------------------------------
struct Almanac {
  // True: every label becomes empty and the moon is not repainted.
  bool Empty = true;
  // Unset: the label keeps its text (an unknown code).
  std::optional<QString> SunTimeDesc;
  std::optional<QString> SunType, SunStart, SunEnd;
  QString MoonLabel, MoonRise, MoonSet, MoonPercent;
  std::array<QString, 4> Phases;
};
// `phaseFits` answers whether a phase line fits its label; a line that does
// not drops the year from its date, then writes its time on the 24-hour
// clock. Without it every line fits.
Almanac AlmanacTexts(bool utcConvertOK, const Observatory* sun, const QString& sunTypeUnit,
                     const QString& sunTimeDescUnit, const Date& nowLocal,
                     const std::function<bool(const QString&)>& phaseFits = {});

// ---- dates and times on labels -------------------------------------------------------
// Hours and minutes in the user's short time form; a form that writes
// seconds (the C locale's) loses them.
QString LabelTime(const Date& d);
// The user's short date form without its year ("17 Dec", "12/17").
QString DateWithoutYear(const Date& d);

} // namespace CityWindowTexts

/*
 * Turns a weather text into an icon name by trying keyword tests from the top until one holds.
 * ReturnIcon settles the period and the empty text, wraps the conditions in Words, then hands them
 * to a single rule function: Overcast whatever the hour, otherwise Night or Day. Inside those, sky
 * words open groups and precipitation words choose the picture, so moving a row can change the
 * answer for a text that holds several of the words.
 */
#include "app/ConditionIcons.h"

#include "platform/ErrorReport.h"
#include "platform/Text.h"

namespace GlobalStuff {

namespace {

// The tests below are written in the order the rows must be tried: the first
// row that holds decides, and a group whose heading holds decides alone.
class Words {
public:
  explicit Words(const QString& text) : m_text(text) {}
  // InStr gives a position, so anything above 0 is a hit. Fragments match too, which lets a stem
  // such as "flurr" cover both "flurry" and "flurries".
  bool Has(const char* word) const { return txt::InStr(m_text, QLatin1String(word)) > 0; }

private:
  // Held by reference: the text must outlive this object, as it does within one ReturnIcon call.
  const QString& m_text;
};

// Light forms come before plain ones: "Overcast, light snow" gives p19, while "Overcast, snow"
// falls through to p22.
QString Overcast(const Words& w) {
  if (w.Has("rain") && w.Has("light")) return QStringLiteral("p12");
  if (w.Has("rain")) return QStringLiteral("p18");
  if (w.Has("snow") && w.Has("light")) return QStringLiteral("p19");
  if (w.Has("snow")) return QStringLiteral("p22");
  if (w.Has("flurr")) return QStringLiteral("p19");
  if (w.Has("sleet")) return QStringLiteral("p25");
  if (w.Has("ice")) return QStringLiteral("p24");
  if (w.Has("fog")) return QStringLiteral("p11");
  if (w.Has("dreary")) return QStringLiteral("p08");
  if (w.Has("breez")) return QStringLiteral("p32");
  return QStringLiteral("p07");
}

// Precipitation under a sky with some sun; `otherwise` is the calling row's icon.
QString Precipitation(const Words& w, const char* otherwise) {
  // Rain outranks storm: "Partly sunny, rain and storms" gives p14, and p17 needs a storm without
  // rain or showers.
  if (w.Has("shower") || w.Has("rain")) return QStringLiteral("p14");
  if (w.Has("storm")) return QStringLiteral("p17");
  if (w.Has("snow") || w.Has("flurr")) return QStringLiteral("p21");
  return QLatin1String(otherwise);
}

// Sun or clear is tested before cloud, so "Sunny, scattered clouds" gives p04 from the first group
// and never reaches the cloud group's p07.
QString Day(const Words& w) {
  if (w.Has("sun") || w.Has("clear")) {
    if (w.Has("most")) return Precipitation(w, "p02");
    if (w.Has("part")) return Precipitation(w, "p03");
    if (w.Has("shower") || w.Has("rain")) return QStringLiteral("p14");
    if (w.Has("hazy") || w.Has("haze")) return QStringLiteral("p05");
    if (w.Has("cloud")) return QStringLiteral("p04");
    if (w.Has("windy")) return QStringLiteral("p32");
    return QStringLiteral("p01");
  }
  if (w.Has("cloud")) {
    if (w.Has("most")) {
      // The two-word row must precede the single-word ones; otherwise "Mostly cloudy, rain and
      // snow" would stop at p23.
      if (w.Has("snow") && w.Has("rain")) return QStringLiteral("p29");
      if (w.Has("snow")) return QStringLiteral("p23");
      if (w.Has("storm")) return QStringLiteral("p16");
      if (w.Has("flurr")) return QStringLiteral("p20");
      if (w.Has("rain") || w.Has("shower")) return QStringLiteral("p13");
      return QStringLiteral("p06");
    }
    if (w.Has("part")) return Precipitation(w, "p03");
    if (w.Has("intermitt")) return QStringLiteral("p04");
    if (w.Has("shower") || w.Has("rain")) return QStringLiteral("p13");
    if (w.Has("snow") || w.Has("flurr")) return QStringLiteral("p22");
    return QStringLiteral("p07");
  }
  if (w.Has("rain")) {
    if (w.Has("freezing rain")) return QStringLiteral("p26");
    if (w.Has("snow")) return QStringLiteral("p29");
    // A text with "no rain" also contains "rain", so it has to be caught before the plain p18 row.
    if (w.Has("no rain")) return QStringLiteral("p01");
    return QStringLiteral("p18");
  }
  if (w.Has("lightning") || w.Has("thunder")) return QStringLiteral("p15");
  if (w.Has("snow")) return QStringLiteral("p22");
  if (w.Has("mist")) return QStringLiteral("p05");
  if (w.Has("fair")) return QStringLiteral("p02");
  if (w.Has("hazy") || w.Has("haze")) return QStringLiteral("p05");
  if (w.Has("dry")) return QStringLiteral("p01");
  if (w.Has("shower")) return QStringLiteral("p12");
  if (w.Has("fog")) return QStringLiteral("p11");
  if (w.Has("dreary")) return QStringLiteral("p08");
  if (w.Has("breez")) return QStringLiteral("p32");
  return QStringLiteral("pQuestion");
}

// Haze is tested before cloud here, unlike in Day: "Hazy, partly cloudy" gives p37 at night but
// p03 by day.
QString Night(const Words& w) {
  if (w.Has("clear")) {
    if (w.Has("mostly clear")) return QStringLiteral("p34");
    return QStringLiteral("p33");
  }
  if (w.Has("hazy") || w.Has("haze")) return QStringLiteral("p37");
  if (w.Has("cloud")) {
    if (w.Has("part")) {
      if (w.Has("shower") && w.Has("snow")) return QStringLiteral("p44");
      if (w.Has("shower")) return QStringLiteral("p39");
      if (w.Has("storm")) return QStringLiteral("p41");
      if (w.Has("flurr")) return QStringLiteral("p43");
      if (w.Has("snow")) return QStringLiteral("p44");
      return QStringLiteral("p35");
    }
    if (w.Has("most")) {
      if (w.Has("shower") && w.Has("snow")) return QStringLiteral("p44");
      if (w.Has("shower")) return QStringLiteral("p40");
      if (w.Has("storm")) return QStringLiteral("p42");
      if (w.Has("flurr")) return QStringLiteral("p43");
      if (w.Has("snow")) return QStringLiteral("p44");
      return QStringLiteral("p38");
    }
    if (w.Has("rain") && w.Has("no rain")) return QStringLiteral("p33");
    if (w.Has("rain")) return QStringLiteral("p40");
    if (w.Has("shower") && w.Has("snow")) return QStringLiteral("p44");
    if (w.Has("shower")) return QStringLiteral("p40");
    if (w.Has("thunderstorm")) return QStringLiteral("p42");
    if (w.Has("snow")) return QStringLiteral("p44");
    if (w.Has("flurr")) return QStringLiteral("p43");
    return QStringLiteral("p07");
  }
  // Tried ahead of the general rain rows, which would give light rain p40 instead of p39.
  if (w.Has("light rain")) return QStringLiteral("p39");
  if ((w.Has("rain") || w.Has("shower")) && w.Has("snow")) return QStringLiteral("p29");
  if (w.Has("rain") || w.Has("shower")) return QStringLiteral("p40");
  // Must stay above the lightning and thunder row, which also matches "thunderstorm" and would
  // answer p41.
  if (w.Has("thunderstorm")) return QStringLiteral("p42");
  if (w.Has("snow")) return QStringLiteral("p44");
  if (w.Has("flurr")) return QStringLiteral("p43");
  if (w.Has("fair")) return QStringLiteral("p34");
  if (w.Has("lightning") || w.Has("thunder")) return QStringLiteral("p41");
  if (w.Has("dry")) return QStringLiteral("p33");
  return QStringLiteral("pQuestion");
}

} // namespace

QString ReturnIcon(const QString& period, const QString& conditions, const QString& nowPeriod) {
  return ErrorReport::Guarded(QStringLiteral("cCity:ReturnIcon"), QString(), [&]() -> QString {
    QString when = period.isEmpty() ? QStringLiteral("day") : period;
    if (txt::InStr(when, QStringLiteral("now")) > 0) when = nowPeriod;

    if (conditions.isEmpty() || txt::Equals(conditions, QStringLiteral("NOAA")))
      return QStringLiteral("NOAA");

    const Words w(conditions);
    if (w.Has("overcast")) return Overcast(w);
    // "Tonight" and "Mon. Night" both contain "night"; a period without it, such as an empty
    // nowPeriod, is read as day.
    if (txt::InStr(when, QStringLiteral("night")) > 0) return Night(w);
    return Day(w);
  });
}

} // namespace GlobalStuff

/*
 * Table tests for ReturnIcon, which turns a period, a condition text and the present day or night
 * into a picture name. Each table row goes through Icon, and the result is compared with the name
 * in the row's last column. The tables follow the choices in order: missing text first, then
 * overcast, then separate day and night rules. The last test holds the list of picture names to a
 * fixed set, so a new name in the tables needs an entry there too.
 */
#include "app/ConditionIcons.h"
#include "app/Resources.h"

#include <QSet>
#include <gtest/gtest.h>

using GlobalStuff::ReturnIcon;

namespace {
// One row: the three arguments of ReturnIcon in order, then the expected name. `now` matters for a
// period such as "Now", which does not itself say day or night.
struct Case {
  const char* period;
  const char* conditions;
  const char* now;
  const char* icon;
};

QString Icon(const Case& c) {
  return ReturnIcon(QString::fromUtf8(c.period), QString::fromUtf8(c.conditions),
                    QString::fromUtf8(c.now));
}
} // namespace

// The period text decides between day and night before `now` does: "TONIGHT" with `now` "day"
// still gives the night picture p33. "Now" and "right now" follow `now`, so "Clear" is p33 at
// night and p01 by day. An empty period with an empty `now` counts as day. Empty conditions, or
// "NOAA" in either case, give the NOAA picture whatever the period.
TEST(ConditionIcons, PeriodAndMissingText) {
  const Case cases[] = {
      {"", "", "", "NOAA"},
      {"night", "NOAA", "night", "NOAA"},
      {"Today", "noaa", "day", "NOAA"},
      {"day", "Sunny", "", "p01"},
      {"", "Sunny", "", "p01"},
      {"Now", "Clear", "night", "p33"},
      {"Now", "Clear", "day", "p01"},
      {"right now", "Clear", "night", "p33"},
      {"TONIGHT", "Clear", "day", "p33"},
      {"Mon. Night", "Mostly Clear", "day", "p34"},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide those after it. The message names
  // the period and the conditions of the row that failed.
  for (const Case& c : cases)
    EXPECT_EQ(Icon(c), QLatin1String(c.icon)) << c.period << "|" << c.conditions;
}

// Overcast has one set of pictures for day and night: "Overcast with Light Rain" is p12 for both
// Today and Tonight. The wording after it still counts, as "Overcast Rain" gives p18 and "Overcast
// Light Snow" p19 where plain snow gives p22.
TEST(ConditionIcons, OvercastWinsByDayAndNight) {
  const Case cases[] = {
      {"Tonight", "Overcast", "day", "p07"},
      {"Today", "Overcast with Light Rain", "day", "p12"},
      {"Tonight", "Overcast with Light Rain", "day", "p12"},
      {"Today", "Overcast Rain", "day", "p18"},
      {"Today", "Overcast Light Snow", "day", "p19"},
      {"Today", "Overcast Snow", "day", "p22"},
      {"Today", "Overcast Flurries", "day", "p19"},
      {"Today", "Overcast Sleet", "day", "p25"},
      {"Today", "Overcast Ice", "day", "p24"},
      {"Today", "Overcast and Fog", "day", "p11"},
      {"Today", "Overcast and Dreary", "day", "p08"},
      {"Today", "Overcast and Breezy", "day", "p32"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Icon(c), QLatin1String(c.icon)) << c.period << "|" << c.conditions;
}

// The groups show which word wins when a text holds several. "Sunny then Rain" is decided by the
// sun group and gives p14, not the p18 of "Light Rain". Some words count only beside another:
// "Sunny and Windy" is p32, but "Windy" alone falls through to pQuestion, as do "Flurries" and
// "Sleet". "SNOW" shows that case does not matter.
TEST(ConditionIcons, DayTable) {
  const Case cases[] = {
      // A: sun or clear
      {"Today", "Mostly Sunny", "day", "p02"},
      {"Today", "Mostly Clear", "day", "p02"},
      {"Today", "Mostly Sunny with Showers", "day", "p14"},
      {"Today", "Mostly Sunny Snow", "day", "p21"},
      {"Today", "Partly Sunny", "day", "p03"},
      {"Today", "Partly Sunny Thunderstorms", "day", "p17"},
      {"Today", "Sunny then Rain", "day", "p14"},
      {"Today", "Hazy Sunshine", "day", "p05"},
      {"Today", "Sun and Clouds", "day", "p04"},
      {"Today", "Sunny and Windy", "day", "p32"},
      {"Today", "Clear", "day", "p01"},
      // B: cloud
      {"Today", "Mostly Cloudy Rain and Snow", "day", "p29"},
      {"Today", "Mostly Cloudy with Snow", "day", "p23"},
      {"Today", "Mostly Cloudy Thunderstorms", "day", "p16"},
      {"Today", "Mostly Cloudy Flurries", "day", "p20"},
      {"Today", "Mostly Cloudy Showers", "day", "p13"},
      {"Today", "Mostly Cloudy", "day", "p06"},
      {"Today", "Partly Cloudy", "day", "p03"},
      {"Today", "Partly Cloudy Snow", "day", "p21"},
      {"Today", "Intermittent Clouds", "day", "p04"},
      {"Today", "Cloudy No Rain", "day", "p13"},
      {"Today", "Cloudy Flurries", "day", "p22"},
      {"Today", "Cloudy", "day", "p07"},
      // C: rain
      {"Today", "Freezing Rain", "day", "p26"},
      {"Today", "Rain And Snow", "day", "p29"},
      {"Today", "No Rain", "day", "p01"},
      {"Today", "Light Rain", "day", "p18"},
      // D: the rest
      {"Today", "Thunderstorms", "day", "p15"},
      {"Today", "Lightning", "day", "p15"},
      {"Today", "SNOW", "day", "p22"},
      {"Today", "Mist", "day", "p05"},
      {"Today", "Fair", "day", "p02"},
      {"Today", "Haze", "day", "p05"},
      {"Today", "Dry", "day", "p01"},
      {"Today", "Showers", "day", "p12"},
      {"Today", "Fog", "day", "p11"},
      {"Today", "Dreary", "day", "p08"},
      {"Today", "Breezy", "day", "p32"},
      {"Today", "Windy", "day", "pQuestion"},
      {"Today", "Flurries", "day", "pQuestion"},
      {"Today", "Sleet", "day", "pQuestion"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Icon(c), QLatin1String(c.icon)) << c.period << "|" << c.conditions;
}

// Night has rules of its own, so a text can be known in one table and not in the other: "Fog" is
// p11 by day and pQuestion here, while "Flurries" is pQuestion by day and p43 here. Within the
// cloud groups snow is tested ahead of showers, so "Cloudy Snow Showers" gives p44 and not the p40
// of "Cloudy Showers". Without a cloud word, "SNOW SHOWERS" gives p29.
TEST(ConditionIcons, NightTable) {
  const Case cases[] = {
      {"Tonight", "Clear", "day", "p33"},
      {"Tonight", "Mostly Clear", "day", "p34"},
      {"Tonight", "Clear and Hazy", "day", "p33"},
      {"Tonight", "Haze", "day", "p37"},
      // N3a: partly cloudy
      {"Tonight", "Partly Cloudy Snow Showers", "day", "p44"},
      {"Tonight", "Partly Cloudy Showers", "day", "p39"},
      {"Tonight", "Partly Cloudy Thunderstorms", "day", "p41"},
      {"Tonight", "Partly Cloudy Flurries", "day", "p43"},
      {"Tonight", "Partly Cloudy Snow", "day", "p44"},
      {"Tonight", "Partly Cloudy", "day", "p35"},
      // N3b: mostly cloudy
      {"Tonight", "Mostly Cloudy Snow Showers", "day", "p44"},
      {"Tonight", "Mostly Cloudy Showers", "day", "p40"},
      {"Tonight", "Mostly Cloudy Thunderstorms", "day", "p42"},
      {"Tonight", "Mostly Cloudy Flurries", "day", "p43"},
      {"Tonight", "Mostly Cloudy Snow", "day", "p44"},
      {"Tonight", "Mostly Cloudy", "day", "p38"},
      // N3c: other clouds
      {"Tonight", "Cloudy No Rain", "day", "p33"},
      {"Tonight", "Cloudy Rain", "day", "p40"},
      {"Tonight", "Cloudy Snow Showers", "day", "p44"},
      {"Tonight", "Cloudy Showers", "day", "p40"},
      {"Tonight", "Cloudy Thunderstorms", "day", "p42"},
      {"Tonight", "Cloudy Snow", "day", "p44"},
      {"Tonight", "Cloudy Flurries", "day", "p43"},
      {"Tonight", "Cloudy", "day", "p07"},
      // N4: the rest
      {"Tonight", "Light Rain", "day", "p39"},
      {"Tonight", "Rain And Snow", "day", "p29"},
      {"Tonight", "SNOW SHOWERS", "day", "p29"},
      {"Tonight", "Freezing Rain", "day", "p40"},
      {"Tonight", "Thunderstorms", "day", "p42"},
      {"Tonight", "Snow", "day", "p44"},
      {"Tonight", "Flurries", "day", "p43"},
      {"Tonight", "Fair", "day", "p34"},
      {"Tonight", "Lightning", "day", "p41"},
      {"Tonight", "Dry", "day", "p33"},
      {"Tonight", "Fog", "day", "pQuestion"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Icon(c), QLatin1String(c.icon)) << c.period << "|" << c.conditions;
}

// Every name the tables can give has a picture of its own.
TEST(ConditionIcons, EveryNameHasAPicture) {
  // Kept in a local so that begin() and end() below belong to the same list.
  const QStringList names = Resources::ConditionPictureNames();
  const QSet<QString> listed(names.begin(), names.end());
  const QStringList expected = {"p01", "p02", "p03", "p04", "p05", "p06",  "p07",      "p08",
                                "p11", "p12", "p13", "p14", "p15", "p16",  "p17",      "p18",
                                "p19", "p20", "p21", "p22", "p23", "p24",  "p25",      "p26",
                                "p29", "p32", "p33", "p34", "p35", "p37",  "p38",      "p39",
                                "p40", "p41", "p42", "p43", "p44", "NOAA", "pQuestion"};
  // Compared as sets: order and repeats do not matter, but a missing name and an extra one both
  // fail.
  EXPECT_EQ(listed, QSet<QString>(expected.begin(), expected.end()));
}

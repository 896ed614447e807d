// The labelled current-conditions page: values after their labels, the wind
// from its bracketed parts, and wind chill (from miles per hour) and heat
// index computed from what was read.

#include "ForecastTestPages.h"
#include "parse/ForecastPages.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace ForecastPages;

namespace {

// Passes page text to ParseCCPage and checks the CCPageResult it returns, first for one stored
// page and then for pages put together line by line. The built pages end their lines with a
// carriage return and give the first two lines to the station and the observation time, so the
// labels under test start on the third. A value that cannot be read shows up as kMissingValue, an
// empty optional or string, or a fallback word such as "Steady", depending on the field.
TEST(CCPage, FixturePage) {
  const CCPageResult r = ParseCCPage(forecasttest::Page("labelled.txt"));
  EXPECT_TRUE(r.HasPage);
  EXPECT_FALSE(r.Failed);
  ASSERT_TRUE(r.ICAODateObj.has_value());
  EXPECT_EQ(r.ICAODateObj->SQLDateTime(), QStringLiteral("2007-01-14 11:53:00"));
  EXPECT_DOUBLE_EQ(r.CurrentTemp, 46);
  EXPECT_EQ(r.RH, 76);
  EXPECT_DOUBLE_EQ(r.DewPoint, 39);
  EXPECT_EQ(r.PressureTrend, QStringLiteral("Falling"));
  EXPECT_DOUBLE_EQ(r.Barometer, 29.97);
  EXPECT_EQ(r.SkyConditions, QStringLiteral("Partly Cloudy"));
  EXPECT_EQ(r.Weather, QStringLiteral("Light Rain"));
  EXPECT_EQ(r.FullConditions, QStringLiteral("Light Rain with Partly Cloudy skies"));
  EXPECT_DOUBLE_EQ(r.Visibility, 7);
  EXPECT_EQ(r.WinDirection, 270);
  EXPECT_DOUBLE_EQ(r.WindSpeed, 15);
  EXPECT_DOUBLE_EQ(r.GustSpeed, 25);
  // 15 knots is 17.26 mph.
  EXPECT_DOUBLE_EQ(r.WindChill, 39.0);
  EXPECT_DOUBLE_EQ(r.HeatIndex, kMissingValue);
}

TEST(CCPage, EmptyPageOnlyMissesTheTemperature) {
  const CCPageResult r = ParseCCPage(QString());
  EXPECT_FALSE(r.HasPage);
  EXPECT_DOUBLE_EQ(r.CurrentTemp, kMissingValue);
  EXPECT_FALSE(r.ICAODateObj.has_value());
}

// Builds a page that starts with a station line and a readable time line, then adds each given
// line with its own carriage return. Lines({}) is thus a page with a header and no labels, which
// the "no sky line" row relies on.
QString Lines(std::initializer_list<const char*> lines) {
  QString out =
      QStringLiteral("Station (KXYZ)\rJan 14, 2007 - 06:53 AM EST / 2007.01.14 1153 UTC\r");
  for (const char* l : lines) out += QString::fromLatin1(l) + QLatin1Char('\r');
  return out;
}

TEST(CCPage, LabelTable) {
  const struct {
    const char* name;
    QString page;
    std::function<void(const CCPageResult&)> check;
  } cases[] = {
      {"weather and sky", Lines({"Sky conditions: overcast", "Weather: light rain"}),
       [](const CCPageResult& r) {
         // Lower-case input comes back with capitals, and the weather goes before the sky whatever
         // the order of the lines.
         EXPECT_EQ(r.Weather, QStringLiteral("Light Rain"));
         EXPECT_EQ(r.SkyConditions, QStringLiteral("Overcast"));
         EXPECT_EQ(r.FullConditions, QStringLiteral("Light Rain with Overcast skies"));
       }},
      {"sky only", Lines({"Sky conditions: overcast"}),
       [](const CCPageResult& r) {
         EXPECT_EQ(r.Weather, QString());
         EXPECT_EQ(r.FullConditions, QStringLiteral("Overcast skies"));
       }},
      {"no sky line, CAVOK somewhere", Lines({"ob: EGLL 141150Z 27015KT CAVOK 08/04 Q1015"}),
       [](const CCPageResult& r) {
         // No line is labelled as sky here; CAVOK inside the raw report is enough for "Clear". The
         // next row has neither and gets "Unknown".
         EXPECT_EQ(r.SkyConditions, QStringLiteral("Clear"));
         EXPECT_EQ(r.FullConditions, QStringLiteral("Clear skies"));
       }},
      {"no sky line", Lines({}),
       [](const CCPageResult& r) {
         EXPECT_EQ(r.SkyConditions, QStringLiteral("Unknown"));
         EXPECT_EQ(r.PressureTrend, QStringLiteral("Steady"));
         EXPECT_DOUBLE_EQ(r.CurrentTemp, kMissingValue);
         EXPECT_EQ(r.RH, kMissingValue);
         EXPECT_DOUBLE_EQ(r.DewPoint, kMissingValue);
         EXPECT_DOUBLE_EQ(r.Barometer, kMissingValue);
         EXPECT_DOUBLE_EQ(r.Visibility, kMissingValue);
       }},
      {"tendency higher", Lines({"Pressure tendency: 0.03 inches higher than 3 hours ago"}),
       [](const CCPageResult& r) { EXPECT_EQ(r.PressureTrend, QStringLiteral("Rising")); }},
      {"tendency with both words reads as rising", Lines({"Pressure tendency: lower, then higher"}),
       [](const CCPageResult& r) { EXPECT_EQ(r.PressureTrend, QStringLiteral("Rising")); }},
      {"tendency with neither word", Lines({"Pressure tendency: 0.00 inches"}),
       [](const CCPageResult& r) { EXPECT_EQ(r.PressureTrend, QStringLiteral("Steady")); }},
      {"visibility is the next-to-last field", Lines({"Visibility: less than 1 mile:0"}),
       [](const CCPageResult& r) { EXPECT_DOUBLE_EQ(r.Visibility, 1); }},
      {"calm wind", Lines({"Wind: Calm:0", "Temperature: 20 F (-7 C)"}),
       [](const CCPageResult& r) {
         // Calm is a reading and sets the wind fields to 0, while a page without a wind line
         // leaves them at kMissingValue. 20 F alone would allow a wind chill, so it is the speed
         // of 0 that rules it out.
         EXPECT_EQ(r.WinDirection, 0);
         EXPECT_DOUBLE_EQ(r.WindSpeed, 0);
         EXPECT_DOUBLE_EQ(r.GustSpeed, 0);
         EXPECT_DOUBLE_EQ(r.WindChill, kMissingValue);
       }},
      {"wind without gust", Lines({"Wind: from the N (010 degrees) at 9 MPH (8 KT):0"}),
       [](const CCPageResult& r) {
         // "(010 degrees)" reads as 10, and the speed is the 8 of "(8 KT)", not the 9 MPH before
         // it. A wind line that names no gust gives 0, not kMissingValue.
         EXPECT_EQ(r.WinDirection, 10);
         EXPECT_DOUBLE_EQ(r.WindSpeed, 8);
         EXPECT_DOUBLE_EQ(r.GustSpeed, 0);
       }},
      {"no wind line", Lines({"Temperature: 20 F (-7 C)"}),
       [](const CCPageResult& r) {
         EXPECT_EQ(r.WinDirection, kMissingValue);
         EXPECT_DOUBLE_EQ(r.WindSpeed, kMissingValue);
         EXPECT_DOUBLE_EQ(r.GustSpeed, kMissingValue);
         EXPECT_DOUBLE_EQ(r.WindChill, kMissingValue);
       }},
      {"too large to hold",
       Lines({"Relative Humidity: 99999999999%", "Wind: from (99999999999 degrees) at 1 (2 KT)"}),
       [](const CCPageResult& r) {
         // 99999999999 is beyond the 2147483647 that a 32-bit int can hold, and the field then
         // stays missing instead of taking a cut-off number.
         EXPECT_EQ(r.RH, kMissingValue);
         EXPECT_EQ(r.WinDirection, kMissingValue);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(ParseCCPage(c.page));
  }
}

// The limits in miles per hour: 2 knots is 2.3 mph (no wind chill), 3 knots
// 3.45 mph.
TEST(CCPage, WindChillAndHeatIndexLimits) {
  // 50 F, 80 F and 40% humidity still count; 50.1 F, 79.9 F and 39% do not. For 50 F and 3 knots,
  // 3.45 mph to the power 0.16 is about 1.219, and 35.74 + 31.08 - 43.59 + 26.06 gives 49.29,
  // rounded to 49.3. A column of -999 means that the value is not computed.
  const struct {
    const char* temp;
    const char* knots;
    const char* rh;
    double windChill;
    double heatIndex;
  } cases[] = {
      {"50", "3", "50", 49.3, -999},     {"50", "2", "50", -999, -999},
      {"50.1", "3", "50", -999, -999},   {"-10", "20", "50", -36.6, -999},
      {"80", "0", "40", -999, 79.9},     {"79.9", "0", "40", -999, -999},
      {"80", "0", "39", -999, -999},     {"95", "0", "60", -999, 113.1},
      {nullptr, "20", "50", -999, -999}, // no temperature: no wind chill
      {"95", "0", nullptr, -999, -999},  // no humidity: no heat index
  };
  for (const auto& c : cases) {
    // The text says 1 MPH in each row and only the bracketed knots change, so a reader that took
    // the miles per hour would miss the -36.6 of the 20 knot row. "x" and "y" fill the two header
    // lines.
    QString page = QStringLiteral("x\ry\rWind: from the W (270 degrees) at 1 MPH (") +
                   QString::fromLatin1(c.knots) + QStringLiteral(" KT)\r");
    if (c.temp) page += QStringLiteral("Temperature: ") + QString::fromLatin1(c.temp) + " F\r";
    if (c.rh) page += QStringLiteral("Relative Humidity: ") + QString::fromLatin1(c.rh) + "%\r";
    const CCPageResult r = ParseCCPage(page);
    SCOPED_TRACE(std::string(c.temp ? c.temp : "none") + " F, " + c.knots + " kt");
    EXPECT_DOUBLE_EQ(r.WindChill, c.windChill);
    EXPECT_DOUBLE_EQ(r.HeatIndex, c.heatIndex);
  }
}

TEST(CCPage, ObservationTimeOnlyFromAReadableSecondLine) {
  // The time is taken from behind the first slash: 0005 is five past midnight, and text after a
  // second slash does no harm. Month 13, 30 February, 2460, a colon in the time or dashes in the
  // date give no time at all rather than a shifted one.
  const struct {
    const char* line2;
    const char* expected; // nullptr: none
  } cases[] = {
      {"Jan 14, 2007 - 06:53 AM EST / 2007.01.14 1153 UTC", "2007-01-14 11:53:00"},
      {"x / 2007.01.14 0005 UTC / more", "2007-01-14 00:05:00"},
      {"Jan 14, 2007 - 06:53 AM EST", nullptr},
      {"/ 2007.13.14 1153 UTC", nullptr},
      {"/ 2007.02.30 1153 UTC", nullptr},
      {"/ 2007.01.14 2460 UTC", nullptr},
      {"/ 2007.01.14 11:53 UTC", nullptr},
      {"/ 2007-01-14 1153 UTC", nullptr},
      {"/ 99999999999.01.14 1153", nullptr},
  };
  for (const auto& c : cases) {
    const CCPageResult r = ParseCCPage(QStringLiteral("Station\r") + QString::fromLatin1(c.line2) +
                                       "\rTemperature: 1 F");
    if (c.expected) {
      // Has to be an ASSERT, because the next line reads through the optional.
      ASSERT_TRUE(r.ICAODateObj.has_value()) << c.line2;
      EXPECT_EQ(r.ICAODateObj->SQLDateTime(), QString::fromLatin1(c.expected)) << c.line2;
    } else {
      EXPECT_FALSE(r.ICAODateObj.has_value()) << c.line2;
    }
  }
}

} // namespace

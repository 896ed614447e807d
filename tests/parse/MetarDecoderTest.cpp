/*
 * Feeds METAR and SPECI texts to MetarDecoder and checks the fields it leaves behind. Most reports
 * are rows of two tables that share one test body; other tests set a raw group and call a single
 * decoding step, or reuse one decoder to show that a report leaves nothing over for the next. A
 * report gives only a day of the month, so its date depends on the shared Clock: the fixture sets
 * it before a test and clears it afterwards, and the date tests outside the fixture handle it
 * themselves.
 */
#include "parse/MetarDecoder.h"

#include "TestSupport.h"
#include "platform/Date.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Marks a reading the report did not give or that could not be used. It is a finite number, so the
// isfinite checks further down accept it, and it is held as a double to compare directly with the
// decoded fields; the wind direction is an int and needs a cast.
constexpr double kMissing = kMissingValue;

// The clock of most tests: 14 March 2024, 12:00 at UTC-5 (17:00 UTC).
class MetarDecoderTest : public ::testing::Test {
protected:
  // The last argument is the offset from UTC in minutes, so -300 puts local noon at 17:00 UTC. A
  // group such as 141651Z then lies nine minutes in the past, on the same UTC day.
  void SetUp() override { Clock::Set(2024, 3, 14, 12, 0, 0, -300); }
  // Without this the fixed time would stay set for tests that run later and expect the system
  // clock.
  void TearDown() override { Clock::Clear(); }
};

// One full report and the fields it exercises; unset members are not checked.
struct ReportCase {
  // Also becomes part of the test's name through CaseName, so it has to stay unique within its
  // table. The rows use designated initialisers, which must follow the order of declaration:
  // moving a member here means reordering the rows that set it.
  const char* name;
  // May hold more than one report, line breaks and bulletin headings. DecodeThis takes the first
  // report of the wanted station, whether METAR or SPECI: with a SPECI at 09005KT ahead of a METAR
  // at 18010KT the direction is 90, and with the two swapped it is 180.
  const char* text;
  const char* station = "KXYZ";
  // The expected return value. False is expected when the station is absent, the time group is
  // unreadable, or nothing decodable follows the time, as in "METAR KXYZ 141651Z NIL=". A report
  // with just one usable part, such as -RA, is still accepted.
  bool ok = true;
  // As with the other text members, null means "not checked" while "" demands an empty field, so a
  // row that expects no weather has to say so.
  const char* weather = nullptr;
  // In the rows the first layer sets the wording: BKN008 OVC015CB gives "Mostly Cloudy Skies", and
  // the CB of the second layer does not show in it. A CB or TCU on the first layer does, as in
  // "Mostly Sunny with Cumulonimbus Clouds" for FEW020CB.
  const char* sky = nullptr;
  // The same layer in words for the night: "Sunny" turns into "Clear" and "Partly Sunny" into
  // "Partly Cloudy", while the cloudy and overcast wordings are the same as by day.
  const char* skyNight = nullptr;
  // Optional rather than a plain list, because an empty list is itself an expectation: a report
  // without a sky group must leave no layers.
  std::optional<QStringList> layers{};
  // Runs parallel to layers and holds the digits of the group, hundreds of feet, so BKN008 gives
  // 8. Clear skies and an unreadable height such as OVC/// give 0.
  std::optional<QList<qint32>> heights{};
  // Temperatures are in Fahrenheit, converted from the Celsius groups: 15/M02 gives 59 and 28.4.
  // Speeds stay in knots, visibility is in statute miles and pressure in inches of mercury. P6SM
  // reads as 6, M1/4SM as 0.1 and 1 1/2SM as 1.5; a zero denominator makes the visibility missing.
  // Metres, hectopascals and metres per second are not converted but read as missing.
  std::optional<double> temp{}, dew{}, rh{}, windChill{}, heatIndex{}, vis{}, speed{}, gust{},
      baro{};
  // Degrees, with -1 for a variable wind (VRB) and the missing value cast to int when the wind
  // group cannot be used. Calm, 00000KT, is a true 0 and not a missing direction.
  std::optional<int> dir{};
  // "Steady" also stands for a report without a tendency group, so it does not prove that one was
  // read.
  const char* trend = nullptr;
  // Needs three digits on both sides of the V. 18V24 and 180V24 are therefore left in the weather
  // text, and the V in CAVOK or VCSH does not count either.
  const char* varWind = nullptr;
  // Includes the separate whole number, as in "1 1/2SM". It stays empty for a metric 9999 and when
  // SM occurs only in a later group, so TEMPO 2SM after the altimeter is not taken for the current
  // visibility.
  const char* visReport = nullptr;
  // The raw text ahead of the sky groups that was claimed neither as wind nor as visibility. It
  // can carry unknown groups, such as "9999 -SHRA"; DecodeWeather passes over those.
  const char* weatherReport = nullptr;
  // Holds the groups of the current sky only. Clouds in a trend do not belong to it: "Q1012 BECMG
  // SCT020" leaves it empty, with or without a temperature group in the report.
  const char* skyReport = nullptr;
  // Keeps the body's group even when the remarks give finer values, so "12/11" stands here while
  // the temperature is worked out from T01220111.
  const char* tempReport = nullptr;
  // The chosen report on its own: METAR is put in front if the text lacks a report word, and
  // headings before it are dropped. It ends at its "=", which is kept, or before the next report
  // word, so that no group of the following report can be read as part of this one.
  const char* newMetar = nullptr;
  // The part before RMK, without the closing "=". Were the mark left on, the last group would be
  // "A2992=" rather than "A2992".
  const char* head = nullptr;
  // The text after RMK, without that word and without the closing "=".
  const char* remarks = nullptr;
  const char* reportStation = nullptr;
  // The raw day, hour and minute with its Z; the date made from it is checked in ReportDates.
  const char* reportTime = nullptr;
  const char* windReport = nullptr;
  // The raw group is kept even if it has no reading: A//// stands here while the barometer is
  // missing. A Q group in hectopascals leaves it empty.
  const char* altimeterReport = nullptr;
  // This remarks group gives tenths of a degree and wins over the body. T10051015 is -0.5 and -1.5
  // C, a leading 1 being the minus sign, hence 31.1 and 29.3 F. In the short form T0156 only the
  // temperature is replaced and the dew point still comes from the body.
  const char* betterTempReport = nullptr;
  const char* pressureTrendReport = nullptr;
};

// GoogleTest finds this by its name and parameter type and uses it to print a row in messages;
// without it a failing row would appear as a dump of bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives every row the same set clock, and the second base supplies
// GetParam.
class MetarReportTable : public MetarDecoderTest,
                         public ::testing::WithParamInterface<ReportCase> {};

// A null expectation skips the check, so a row names only the fields it is about. An expected ""
// matches a null as well as an empty QString.
void expectText(const char* expected, const QString& actual, const char* field) {
  if (expected) {
    EXPECT_EQ(actual, QString::fromUtf8(expected)) << field;
  }
}

// The tolerance is half a unit in the second decimal, which lets a row give a computed value such
// as a heat index of 85.87 rounded to two places.
void expectNumber(const std::optional<double>& expected, double actual, const char* field) {
  if (expected) {
    EXPECT_NEAR(actual, *expected, 0.005) << field;
  }
}

// Each row gets a new decoder, so no field can come from another row. The return value is asserted
// first: when it is not the expected one, the fields would say nothing useful and the row stops
// there. For the rows that expect a refusal it is the only check, as they set no field.
TEST_P(MetarReportTable, DecodesFields) {
  const ReportCase& c = GetParam();
  MetarDecoder d;
  ASSERT_EQ(d.DecodeThis(QString::fromUtf8(c.text), QString::fromUtf8(c.station)), c.ok);
  expectText(c.weather, d.Weather, "Weather");
  expectText(c.sky, d.SkyCondtions, "SkyCondtions");
  expectText(c.skyNight, d.SkyConditionsNight, "SkyConditionsNight");
  // Asks whether the row states an expectation, not whether the list has entries; an empty list is
  // compared like any other.
  if (c.layers) {
    EXPECT_EQ(d.SkyCoverDescription, *c.layers);
  }
  if (c.heights) {
    EXPECT_EQ(d.SkyCoverHeight, *c.heights);
  }
  expectNumber(c.temp, d.CurrentTemp, "CurrentTemp");
  expectNumber(c.dew, d.DewPoint, "DewPoint");
  expectNumber(c.rh, d.RH, "RH");
  expectNumber(c.windChill, d.WindChill, "WindChill");
  expectNumber(c.heatIndex, d.HeatIndex, "HeatIndex");
  expectNumber(c.vis, d.Visibility, "Visibility");
  expectNumber(c.speed, d.WindSpeed, "WindSpeed");
  expectNumber(c.gust, d.GustSpeed, "GustSpeed");
  expectNumber(c.baro, d.Barometer, "Barometer");
  // The presence test matters because 0 is a direction that rows do expect.
  if (c.dir) {
    EXPECT_EQ(d.WindDirection, *c.dir);
  }
  expectText(c.trend, d.PressureTrend, "PressureTrend");
  expectText(c.varWind, d.VarWindReport, "VarWindReport");
  expectText(c.visReport, d.VisibilityReport, "VisibilityReport");
  expectText(c.weatherReport, d.WeatherReport, "WeatherReport");
  expectText(c.skyReport, d.SkyReport, "SkyReport");
  expectText(c.tempReport, d.TempReport, "TempReport");
  expectText(c.newMetar, d.NewMETARString, "NewMETARString");
  expectText(c.head, d.METARHead, "METARHead");
  expectText(c.remarks, d.METARRMK, "METARRMK");
  expectText(c.reportStation, d.ReportStation, "ReportStation");
  expectText(c.reportTime, d.ReportTime, "ReportTime");
  expectText(c.windReport, d.WindReport, "WindReport");
  expectText(c.altimeterReport, d.AltimeterReport, "AltimeterReport");
  expectText(c.betterTempReport, d.BetterTempReport, "BetterTempReport");
  expectText(c.pressureTrendReport, d.PressureTrendReport, "PressureTrendReport");
}

// Has a date line in front and no report word, and uses most kinds of group at once. T01220111
// means 12.2 and 11.1 C, which gives 53.96 and 51.98 F in place of the values from 12/11. Other
// tests use it as a full report to follow with a sparser one and as a text to cut at each
// position.
const char* const kWorked =
    "2006/01/01 12:53\nKXYZ 011253Z AUTO 18010G20KT 1 1/2SM R28/2400FT -RA BR BKN008 "
    "OVC015CB 12/11 A2992 RMK AO2 SLP132 T01220111 56012";

// Parameter names may hold only letters, digits and underscores, so "worked example" becomes
// "worked_example". Two names in one table that differ only in punctuation would collide, and
// GoogleTest rejects duplicates.
std::string CaseName(const ::testing::TestParamInfo<ReportCase>& info) {
  std::string n = info.param.name;
  // The cast in the test below is needed because isalnum is defined only for unsigned char values
  // and EOF, while a plain char may be negative.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// Several rows come in pairs around a limit. The heat index exists at 26.7 C but not at 26.6, and
// the wind chill at 10 C and 3 knots but not at 2 knots or at 10.1 C. Those limits are tested on
// the remarks temperature where there is one: 27/25 in the body does not bring a heat index when
// T0266 follows. Humidity needs both temperature and dew point, so it is missing when either is.
INSTANTIATE_TEST_SUITE_P(
    Reports, MetarReportTable,
    ::testing::Values(
        ReportCase{.name = "worked example",
                   .text = kWorked,
                   .weather = "Light Rain / Mist",
                   .sky = "Mostly Cloudy Skies",
                   .skyNight = "Mostly Cloudy Skies",
                   .layers = QStringList{"Broken", "Overcast (CB)"},
                   .heights = QList<qint32>{8, 15},
                   .temp = 53.96,
                   .dew = 51.98,
                   .vis = 1.5,
                   .speed = 10,
                   .gust = 20,
                   .baro = 29.92,
                   .dir = 180,
                   .trend = "Falling",
                   .varWind = "",
                   .visReport = "1 1/2SM",
                   .weatherReport = "-RA BR",
                   .skyReport = "BKN008 OVC015CB",
                   .tempReport = "12/11",
                   .newMetar = "METAR KXYZ 011253Z AUTO 18010G20KT 1 1/2SM R28/2400FT -RA BR "
                               "BKN008 OVC015CB 12/11 A2992 RMK AO2 SLP132 T01220111 56012",
                   .head = "METAR KXYZ 011253Z AUTO 18010G20KT 1 1/2SM R28/2400FT -RA BR "
                           "BKN008 OVC015CB 12/11 A2992",
                   .remarks = "AO2 SLP132 T01220111 56012",
                   .reportStation = "KXYZ",
                   .reportTime = "011253Z",
                   .windReport = "18010G20KT",
                   .altimeterReport = "A2992",
                   .betterTempReport = "T01220111",
                   .pressureTrendReport = "56012"},
        ReportCase{.name = "tornado and gusts",
                   .text = "METAR KXYZ 141651Z 27015G25KT 1/2SM +FC FEW020CB 25/20 A2950",
                   .weather = "Tornado",
                   .sky = "Mostly Sunny with Cumulonimbus Clouds",
                   .skyNight = "Mostly Clear with Cumulonimbus Clouds",
                   .layers = QStringList{"Few (CB)"},
                   .vis = 0.5,
                   .speed = 15,
                   .gust = 25,
                   .dir = 270},
        ReportCase{.name = "variable wind and range",
                   .text = "METAR KXYZ 141651Z VRB03KT 150V210 1 1/2SM FC SCT030TCU BKN100 "
                           "15/M02 A3001",
                   .weather = "Funnel Cloud",
                   .sky = "Partly Sunny with Towering Cumulus Clouds",
                   .skyNight = "Partly Cloudy with Towering Cumulus Clouds",
                   .layers = QStringList{"Scattered (TCU)", "Broken"},
                   .heights = QList<qint32>{30, 100},
                   .temp = 59,
                   .dew = 28.4,
                   .vis = 1.5,
                   .speed = 3,
                   .gust = 0,
                   .dir = -1,
                   .varWind = "150V210",
                   .visReport = "1 1/2SM"},
        ReportCase{.name = "three-digit wind, less than a quarter mile",
                   .text = "SPECI KXYZ 141651Z 090120G150KT M1/4SM +TSRA VV002 M05/M10 A2890",
                   .weather = "Heavy Thunderstorm & Rain",
                   .sky = "Overcast Skies",
                   .layers = QStringList{"Overcast"},
                   .heights = QList<qint32>{2},
                   .temp = 23,
                   .dew = 14,
                   .vis = 0.1,
                   .speed = 120,
                   .gust = 150,
                   .dir = 90},
        ReportCase{.name = "remarks temperature overrides the body",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 15/10 A2992 RMK AO2 T01560094",
                   .sky = "Sunny Skies",
                   .skyNight = "Clear Skies",
                   .layers = QStringList{"Clear"},
                   .heights = QList<qint32>{0},
                   .temp = 60.08,
                   .dew = 48.92,
                   .vis = 10,
                   .speed = 0,
                   .gust = 0,
                   .dir = 0},
        ReportCase{.name = "remarks temperature without dew point",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM SKC 15/10 A2992 RMK AO2 T0156",
                   .temp = 60.08,
                   .dew = 50},
        ReportCase{.name = "remarks groups first in the remarks",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 15/10 A2992 RMK T10051015 51023",
                   .temp = 31.1,
                   .dew = 29.3,
                   .trend = "Rising"},
        ReportCase{.name = "relative humidity",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 20/10 A2992",
                   .rh = 52.567,
                   .windChill = kMissing,
                   .heatIndex = kMissing},
        ReportCase{.name = "heat index",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 32/22 A2992",
                   .temp = 89.6,
                   .rh = 55.65,
                   .heatIndex = 96.47},
        ReportCase{.name = "heat index from 26.7 C",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 27/25 A2992 RMK T02670250",
                   .heatIndex = 85.87},
        ReportCase{.name = "no heat index at 26.6 C",
                   .text = "METAR KXYZ 141651Z 00000KT 10SM CLR 27/25 A2992 RMK T02660250",
                   .heatIndex = kMissing},
        ReportCase{.name = "wind chill at 10 C and 3 knots",
                   .text = "METAR KXYZ 141651Z 36003KT 10SM CLR 10/M05 A2992",
                   .windChill = 49.29},
        ReportCase{.name = "no wind chill at 2 knots",
                   .text = "METAR KXYZ 141651Z 36002KT 10SM CLR 10/M05 A2992",
                   .windChill = kMissing},
        ReportCase{.name = "no wind chill above 50 F",
                   .text = "METAR KXYZ 141651Z 36010KT 10SM CLR 10/M05 A2992 RMK T01011050",
                   .windChill = kMissing},
        ReportCase{.name = "missing dew point",
                   .text = "METAR KXYZ 141651Z 36010KT 10SM CLR 15/ A2992",
                   .temp = 59,
                   .dew = kMissing,
                   .rh = kMissing},
        ReportCase{.name = "missing temperature",
                   .text = "METAR KXYZ 141651Z 36020KT 10SM CLR /M02 A2992",
                   .temp = kMissing,
                   .dew = 28.4,
                   .rh = kMissing,
                   .windChill = kMissing},
        ReportCase{.name = "no sky group",
                   .text = "METAR KXYZ 141653Z 00000KT 10SM -RA 12/11 A2992",
                   .weather = "Light Rain",
                   .sky = "",
                   .layers = QStringList{},
                   .weatherReport = "-RA",
                   .tempReport = "12/11"},
        ReportCase{.name = "no sky group and no temperature",
                   .text = "METAR KXYZ 141653Z 00000KT 10SM -RA",
                   .weather = "Light Rain",
                   .temp = kMissing,
                   .vis = 10,
                   .weatherReport = "-RA",
                   .tempReport = ""},
        ReportCase{.name = "station absent", .text = "METAR KABC 141653Z 00000KT", .ok = false},
        ReportCase{.name = "time group unreadable",
                   .text = "METAR KXYZ 14165Z 00000KT 10SM CLR 12/11 A2992",
                   .ok = false},
        ReportCase{.name = "international form reads as missing",
                   .text = "METAR EXYZ 141650Z 24015KT 210V270 9999 -SHRA FEW020CB 08/03 Q1012 "
                           "NOSIG",
                   .station = "EXYZ",
                   .weather = "Light Rain Showers",
                   .vis = kMissing,
                   .baro = kMissing,
                   .varWind = "210V270",
                   .visReport = "",
                   .weatherReport = "9999 -SHRA",
                   .skyReport = "FEW020CB",
                   .tempReport = "08/03",
                   .remarks = "",
                   .altimeterReport = "",
                   .betterTempReport = "",
                   .pressureTrendReport = ""},
        ReportCase{.name = "CAVOK with a cloudy trend",
                   .text = "METAR LXYZ 141650Z 24015KT CAVOK 18/03 Q1012 BECMG SCT020",
                   .station = "LXYZ",
                   .weather = "",
                   .sky = "",
                   .layers = QStringList{},
                   .temp = 64.4,
                   .vis = kMissing,
                   .baro = kMissing,
                   .varWind = "",
                   .weatherReport = "",
                   .skyReport = "",
                   .tempReport = "18/03"},
        ReportCase{.name = "wind in metres per second",
                   .text = "METAR UXYZ 141700Z 27005MPS 9999 BKN020 M03/M07 Q1022 NOSIG",
                   .station = "UXYZ",
                   .sky = "Mostly Cloudy Skies",
                   .speed = kMissing,
                   .gust = kMissing,
                   .dir = int(kMissing)},
        ReportCase{.name = "wind not reported",
                   .text = "METAR KXYZ 141651Z AUTO /////KT 10SM CLR 12/11 A////",
                   .speed = kMissing,
                   .baro = kMissing},
        ReportCase{.name = "zero denominator",
                   .text = "METAR KXYZ 141651Z 36010KT 1 1/0SM BR OVC///CB 12/11 A2992",
                   .layers = QStringList{"Overcast (CB)"},
                   .heights = QList<qint32>{0},
                   .vis = kMissing},
        ReportCase{.name = "bulletin cut at the next heading",
                   .text = "SAUS70 CXYZ 011300 METAR KXYZ 141253Z 18010KT 10SM CLR 12/11 A2992= "
                           "SAUS70 CXYZ 011400 METAR KABC 141253Z 00000KT 10SM CLR 10/05 A2990=",
                   .newMetar = "METAR KXYZ 141253Z 18010KT 10SM CLR 12/11 A2992="},
        ReportCase{.name = "SPECI before METAR is chosen",
                   .text = "SPECI KXYZ 141710Z 09005KT 10SM CLR 12/11 A2992\n"
                           "METAR KXYZ 141653Z 18010KT 10SM CLR 12/11 A2992",
                   .dir = 90},
        ReportCase{.name = "METAR before SPECI is chosen",
                   .text = "METAR KXYZ 141653Z 18010KT 10SM CLR 12/11 A2992\r\n"
                           "SPECI KXYZ 141710Z 09005KT 10SM CLR 12/11 A2992",
                   .dir = 180}),
    CaseName);

// Report shapes the decoder once misread: a report running on into the next
// one, reports without a visibility or temperature group, groups mistaken for
// the variable wind direction, and visibilities above six miles.
INSTANTIATE_TEST_SUITE_P(
    Repaired, MetarReportTable,
    ::testing::Values(
        ReportCase{.name = "report ends at its terminator",
                   .text = "METAR EXYA 141650Z 24010KT 9999 FEW020 15/10=\n"
                           "METAR KXYB 141651Z 18010KT 10SM BKN030 20/12 A2992 RMK AO2 "
                           "T02000120 56012=",
                   .station = "EXYA",
                   .temp = 59,
                   .dew = 50,
                   .vis = kMissing,
                   .baro = kMissing,
                   .trend = "Steady",
                   .visReport = "",
                   .skyReport = "FEW020",
                   .tempReport = "15/10",
                   .newMetar = "METAR EXYA 141650Z 24010KT 9999 FEW020 15/10=",
                   .head = "METAR EXYA 141650Z 24010KT 9999 FEW020 15/10",
                   .remarks = "",
                   .altimeterReport = "",
                   .betterTempReport = "",
                   .pressureTrendReport = ""},
        ReportCase{.name = "report without its word ends at its terminator",
                   .text = "EXYA 141650Z 24010KT 9999 FEW020 15/10=\n"
                           "KXYB 141651Z 18010KT 10SM BKN030 20/12 A2992 RMK AO2 T02000120=",
                   .station = "EXYA",
                   .temp = 59,
                   .vis = kMissing,
                   .baro = kMissing,
                   .newMetar = "METAR EXYA 141650Z 24010KT 9999 FEW020 15/10=",
                   .remarks = "",
                   .betterTempReport = ""},
        ReportCase{.name = "report ends at the next report word",
                   .text = "METAR KXYZ 141651Z 18010KT OVC010\n"
                           "SPECI KXYB 141655Z 18010KT 3SM -SN BKN030 M02/M05 A2992 RMK AO2 "
                           "T10201050 51012",
                   .temp = kMissing,
                   .dew = kMissing,
                   .vis = kMissing,
                   .baro = kMissing,
                   .trend = "Steady",
                   .visReport = "",
                   .weatherReport = "",
                   .skyReport = "OVC010",
                   .tempReport = "",
                   .newMetar = "METAR KXYZ 141651Z 18010KT OVC010",
                   .remarks = "",
                   .altimeterReport = ""},
        ReportCase{.name = "groups with the terminator attached",
                   .text = "METAR KXYZ 141651Z 18010KT 10SM CLR 15/10 A2992=",
                   .temp = 59,
                   .dew = 50,
                   .baro = 29.92,
                   .tempReport = "15/10",
                   .head = "METAR KXYZ 141651Z 18010KT 10SM CLR 15/10 A2992",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "remarks with the terminator attached",
                   .text = "METAR KXYZ 141651Z 18010KT 10SM CLR 15/10 A2992 RMK AO2 T01560094=",
                   .temp = 60.08,
                   .dew = 48.92,
                   .remarks = "AO2 T01560094",
                   .betterTempReport = "T01560094"},
        ReportCase{.name = "no visibility, cloud first",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT OVC006 12/11 A2992",
                   .sky = "Overcast Skies",
                   .layers = QStringList{"Overcast"},
                   .heights = QList<qint32>{6},
                   .temp = 53.6,
                   .vis = kMissing,
                   .speed = 10,
                   .baro = 29.92,
                   .dir = 180,
                   .varWind = "",
                   .visReport = "",
                   .weatherReport = "",
                   .skyReport = "OVC006",
                   .tempReport = "12/11",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "no visibility, vertical visibility first",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT VV002 12/11 A2992",
                   .sky = "Overcast Skies",
                   .layers = QStringList{"Overcast"},
                   .heights = QList<qint32>{2},
                   .vis = kMissing,
                   .varWind = "",
                   .visReport = "",
                   .skyReport = "VV002",
                   .tempReport = "12/11"},
        ReportCase{.name = "no visibility, vicinity weather first",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT VCSH BKN020 12/11 A2992",
                   .weather = "Showers In Vicinity",
                   .layers = QStringList{"Broken"},
                   .vis = kMissing,
                   .varWind = "",
                   .visReport = "",
                   .weatherReport = "VCSH",
                   .skyReport = "BKN020",
                   .tempReport = "12/11"},
        ReportCase{.name = "no visibility, clear sky first",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT CLR 12/11 A2992",
                   .sky = "Sunny Skies",
                   .layers = QStringList{"Clear"},
                   .vis = kMissing,
                   .varWind = "",
                   .visReport = "",
                   .weatherReport = "",
                   .skyReport = "CLR",
                   .tempReport = "12/11",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "SM only in a later group",
                   .text = "METAR KXYZ 141651Z 18010KT BKN015 OVC030 12/11 A2992 TEMPO 2SM -SHRA",
                   .weather = "",
                   .layers = QStringList{"Broken", "Overcast"},
                   .temp = 53.6,
                   .vis = kMissing,
                   .baro = 29.92,
                   .varWind = "",
                   .visReport = "",
                   .weatherReport = "",
                   .skyReport = "BKN015 OVC030",
                   .tempReport = "12/11",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "variable wind with visibility",
                   .text = "METAR KXYZ 141651Z 24015KT 210V270 1 1/4SM -RA SCT040 12/11 A2992",
                   .weather = "Light Rain",
                   .vis = 1.25,
                   .dir = 240,
                   .varWind = "210V270",
                   .visReport = "1 1/4SM",
                   .weatherReport = "-RA",
                   .skyReport = "SCT040"},
        ReportCase{.name = "variable wind without visibility",
                   .text = "METAR KXYZ 141651Z AUTO 24015KT 210V270 VCSH OVC040 12/11 A2992",
                   .weather = "Showers In Vicinity",
                   .layers = QStringList{"Overcast"},
                   .vis = kMissing,
                   .varWind = "210V270",
                   .visReport = "",
                   .weatherReport = "VCSH",
                   .skyReport = "OVC040",
                   .tempReport = "12/11"},
        ReportCase{.name = "CAVOK is no variable wind",
                   .text = "METAR LXYA 141650Z 24015KT CAVOK 18/03 Q1012 NOSIG",
                   .station = "LXYA",
                   .weather = "",
                   .layers = QStringList{},
                   .temp = 64.4,
                   .vis = kMissing,
                   .varWind = "",
                   .visReport = "",
                   .weatherReport = "",
                   .skyReport = "",
                   .tempReport = "18/03"},
        ReportCase{.name = "two digits V two digits is no variable wind",
                   .text = "METAR KXYZ 141651Z 18010KT 18V24 BKN010 12/11 A2992",
                   .layers = QStringList{"Broken"},
                   .temp = 53.6,
                   .varWind = "",
                   .weatherReport = "18V24",
                   .skyReport = "BKN010",
                   .tempReport = "12/11"},
        ReportCase{.name = "three digits V two digits is no variable wind",
                   .text = "METAR KXYZ 141651Z 18010KT 180V24 BKN010 12/11 A2992",
                   .layers = QStringList{"Broken"},
                   .temp = 53.6,
                   .varWind = "",
                   .weatherReport = "180V24",
                   .skyReport = "BKN010",
                   .tempReport = "12/11"},
        ReportCase{.name = "no temperature, with sky and visibility",
                   .text = "METAR KXYZ 141651Z 18010KT 10SM -RA BKN010 A2992",
                   .weather = "Light Rain",
                   .layers = QStringList{"Broken"},
                   .temp = kMissing,
                   .dew = kMissing,
                   .rh = kMissing,
                   .windChill = kMissing,
                   .heatIndex = kMissing,
                   .vis = 10,
                   .speed = 10,
                   .baro = 29.92,
                   .skyReport = "BKN010",
                   .tempReport = "",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "no temperature, no sky",
                   .text = "METAR KXYZ 141651Z 18010KT 3SM -SN BR A2992",
                   .weather = "Light Snow / Mist",
                   .sky = "",
                   .layers = QStringList{},
                   .temp = kMissing,
                   .dew = kMissing,
                   .rh = kMissing,
                   .windChill = kMissing,
                   .heatIndex = kMissing,
                   .vis = 3,
                   .baro = 29.92,
                   .weatherReport = "-SN BR",
                   .skyReport = "",
                   .tempReport = "",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "no temperature, no sky, no visibility",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT -RA A2992 RMK AO2",
                   .weather = "Light Rain",
                   .temp = kMissing,
                   .windChill = kMissing,
                   .vis = kMissing,
                   .speed = 10,
                   .baro = 29.92,
                   .visReport = "",
                   .weatherReport = "-RA",
                   .tempReport = "",
                   .altimeterReport = "A2992"},
        ReportCase{.name = "no temperature, altimeter not reported",
                   .text = "METAR KXYZ 141651Z AUTO 18010KT 10SM -RA A////",
                   .weather = "Light Rain",
                   .temp = kMissing,
                   .vis = 10,
                   .baro = kMissing,
                   .weatherReport = "-RA",
                   .tempReport = "",
                   .altimeterReport = "A////"},
        ReportCase{.name = "no temperature, trend clouds are no sky",
                   .text = "METAR LXYA 141650Z 24015KT 9999 -RA Q1012 BECMG SCT020",
                   .station = "LXYA",
                   .weather = "Light Rain",
                   .layers = QStringList{},
                   .temp = kMissing,
                   .weatherReport = "9999 -RA",
                   .skyReport = "",
                   .tempReport = ""},
        ReportCase{.name = "no temperature group, remarks temperature",
                   .text = "METAR KXYZ 141651Z 18010KT 10SM A2992 RMK AO2 T01560094",
                   .temp = 60.08,
                   .dew = 48.92,
                   .rh = 66.59,
                   .vis = 10,
                   .baro = 29.92,
                   .tempReport = "",
                   .betterTempReport = "T01560094"},
        ReportCase{.name = "more than six miles",
                   .text = "METAR KXYZ 141651Z 18010KT P6SM SCT250 12/11 A2992",
                   .vis = 6,
                   .visReport = "P6SM",
                   .skyReport = "SCT250"},
        ReportCase{.name = "less than a quarter mile",
                   .text = "METAR KXYZ 141651Z 18010KT M1/4SM FG VV001 12/11 A2992",
                   .weather = "Fog",
                   .vis = 0.1,
                   .visReport = "M1/4SM",
                   .weatherReport = "FG"},
        ReportCase{.name = "station and time alone",
                   .text = "METAR KXYZ 141651Z=\nMETAR KXYB 141651Z 18010KT 10SM CLR 12/11 A2992",
                   .ok = false},
        ReportCase{.name = "missing report", .text = "METAR KXYZ 141651Z NIL=", .ok = false},
        ReportCase{.name = "nothing decodable",
                   .text = "METAR KXYZ 141651Z AUTO /////KT ////// ///// A////=",
                   .ok = false}),
    CaseName);

// DecodeWeather depends only on WeatherReport, so the test sets that field and skips the rest of
// the decoding. Words of one group are joined by "&" and separate groups by "/".
TEST_F(MetarDecoderTest, WeatherWords) {
  struct Row {
    const char* report;
    const char* words;
  };
  // The empty row follows one that gives words, so it also shows that the old text is cleared. A
  // group counts as a whole: -RASN gives nothing, not even "Light Rain", although both of its
  // parts are weather codes.
  const Row rows[] = {
      {"-RA BR", "Light Rain / Mist"},
      {"+TSRA", "Heavy Thunderstorm & Rain"},
      {"VCSH", "Showers In Vicinity"},
      {"+SN FG", "Heavy Snow / Fog"},
      {"-ra", "Light Rain"},
      {"FC", "Funnel Cloud"},
      {"+FC", "Tornado"},
      {"TSGS", "Thunderstorm & Small Hail"},
      {"SHGS", "Small Hail Shower"},
      {"", ""},
      // Groups the table does not know add nothing.
      {"RA 9999", "Rain"},
      {"9999 -SHRA", "Light Rain Showers"},
      {"-RASN", ""},
  };
  MetarDecoder d;
  for (const Row& r : rows) {
    d.WeatherReport = QString::fromUtf8(r.report);
    d.DecodeWeather();
    EXPECT_EQ(d.Weather, QString::fromUtf8(r.words)) << r.report;
  }
}

// DecodeSky reads SkyReport and refills both wordings and both lists. The rows share one decoder,
// so layers left over from the row before would show up as extra entries.
TEST_F(MetarDecoderTest, SkyLayers) {
  struct Row {
    const char* report;
    const char* day;
    const char* night;
    QStringList layers;
    QList<qint32> heights;
  };
  // Only the first layer shapes the wording: in FEW020 BKN030CB the CB appears in the list of
  // layers and not in the sentence. When one layer carries both CB and TCU, the list names both
  // and the sentence mentions cumulonimbus alone.
  const Row rows[] = {
      {"CLR", "Sunny Skies", "Clear Skies", {"Clear"}, {0}},
      {"SKC", "Sunny Skies", "Clear Skies", {"Clear"}, {0}},
      {"VV002", "Overcast Skies", "Overcast Skies", {"Overcast"}, {2}},
      {"OVC///", "Overcast Skies", "Overcast Skies", {"Overcast"}, {0}},
      {"FEW020 BKN030CB",
       "Mostly Sunny Skies",
       "Mostly Clear Skies",
       {"Few", "Broken (CB)"},
       {20, 30}},
      {"BKN040CBTCU",
       "Mostly Cloudy with Cumulonimbus Clouds",
       "Mostly Cloudy with Cumulonimbus Clouds",
       {"Broken (CB) (TCU)"},
       {40}},
  };
  MetarDecoder d;
  for (const Row& r : rows) {
    d.SkyReport = QString::fromUtf8(r.report);
    d.DecodeSky();
    EXPECT_EQ(d.SkyCondtions, QString::fromUtf8(r.day)) << r.report;
    EXPECT_EQ(d.SkyConditionsNight, QString::fromUtf8(r.night)) << r.report;
    EXPECT_EQ(d.SkyCoverDescription, r.layers) << r.report;
    EXPECT_EQ(d.SkyCoverHeight, r.heights) << r.report;
  }
}

// Goes through the whole decode instead of a single step, since the tendency group first has to be
// found among the remarks.
TEST_F(MetarDecoderTest, PressureTendency) {
  struct Row {
    const char* group;
    const char* trend;
  };
  // The second digit gives the direction and the last three the amount. A zero amount is steady
  // whichever way the direction points, as 50000 and 55000 show, whereas 50010 rises and 55010
  // falls. With direction 4 the result is steady even for an amount of 005. The last row has no
  // group and comes after a falling one, so "Steady" there also proves that the trend is reset.
  const Row rows[] = {{"51023", "Rising"}, {"50000", "Steady"},  {"50010", "Rising"},
                      {"55000", "Steady"}, {"55010", "Falling"}, {"57012", "Falling"},
                      {"54005", "Steady"}, {"53001", "Rising"},  {"58020", "Falling"},
                      {nullptr, "Steady"}};
  MetarDecoder d;
  for (const Row& r : rows) {
    QString text = QStringLiteral("METAR KXYZ 141651Z 00000KT 10SM CLR 12/11 A2992 RMK AO2");
    // The sea-level pressure goes in front so that the search has to pass another remarks group
    // before it reaches the tendency.
    if (r.group) text += QStringLiteral(" SLP132 ") + QString::fromUtf8(r.group);
    ASSERT_TRUE(d.DecodeThis(text, QStringLiteral("KXYZ")));
    EXPECT_EQ(d.PressureTrend, QString::fromUtf8(r.trend)) << (r.group ? r.group : "none");
  }
}

// The order of the reports matters: the full one fills nearly every field, and the next one lacks
// a usable visibility, altimeter, sky and remarks, so a field that is not reset would still hold
// the first report's value.
TEST_F(MetarDecoderTest, EachDecodeDescribesItsOwnReport) {
  MetarDecoder d;
  ASSERT_TRUE(d.DecodeThis(QString::fromUtf8(kWorked), QStringLiteral("KXYZ")));
  ASSERT_TRUE(
      d.DecodeThis(QStringLiteral("METAR KXYZ 141653Z 24015KT 150V210 9999 NSC 08/03 Q1012 NOSIG"),
                   QStringLiteral("KXYZ")));
  // The second report does have a pressure and a visibility, Q1012 and 9999, but in units that are
  // not converted; 29.92 or 1.5 here would be left over from the first report.
  EXPECT_EQ(d.Barometer, kMissing);
  EXPECT_EQ(d.Visibility, kMissing);
  EXPECT_EQ(d.Weather, QString());
  EXPECT_EQ(d.SkyCondtions, QString());
  EXPECT_EQ(d.SkyConditionsNight, QString());
  EXPECT_TRUE(d.SkyCoverDescription.isEmpty());
  EXPECT_TRUE(d.SkyCoverHeight.isEmpty());
  EXPECT_EQ(d.BetterTempReport, QString());
  EXPECT_EQ(d.PressureTrendReport, QString());
  // The first report ended as "Falling", so this is the reset value and not a leftover.
  EXPECT_EQ(d.PressureTrend, QStringLiteral("Steady"));
  EXPECT_EQ(d.METARRMK, QString());
  EXPECT_EQ(d.VarWindReport, QStringLiteral("150V210"));
  // 08/03 in Celsius: 8 * 9/5 + 32 = 46.4, and 3 gives 37.4.
  EXPECT_NEAR(d.CurrentTemp, 46.4, 1e-9);
  EXPECT_NEAR(d.DewPoint, 37.4, 1e-9);

  // A report without a temperature group leaves no temperature behind.
  ASSERT_TRUE(d.DecodeThis(QStringLiteral("METAR KXYZ 141655Z 24015KT 10SM BKN010"),
                           QStringLiteral("KXYZ")));
  // The report before had 08/03. Humidity is derived from both readings and has to go missing
  // together with them.
  EXPECT_EQ(d.TempReport, QString());
  EXPECT_EQ(d.CurrentTemp, kMissing);
  EXPECT_EQ(d.DewPoint, kMissing);
  EXPECT_EQ(d.RH, kMissing);

  // A text without the station changes nothing.
  const QString before = d.NewMETARString;
  EXPECT_FALSE(d.DecodeThis(QStringLiteral("METAR KABC 141655Z 24015KT 10SM CLR 01/00 A2992"),
                            QStringLiteral("KXYZ")));
  // A refusal for want of the station comes before any field is touched, so the caller keeps the
  // last good report. The sky words checked next still come from the BKN010 of the 141655Z report.
  EXPECT_EQ(d.NewMETARString, before);
  EXPECT_EQ(d.SkyCondtions, QStringLiteral("Mostly Cloudy Skies"));
}

// DecodeThisOld picks the last report of the station, where DecodeThis picks the first one.
TEST_F(MetarDecoderTest, OlderVariantTakesTheLastReport) {
  // The wind directions number the lines from 010 to 060, so the decoded direction tells which
  // report was chosen. The last line belongs to another station and must not be picked although it
  // is the latest.
  const QString text = QStringLiteral("SPECI KXYZ 141610Z 01005KT 10SM CLR 12/11 A2992\n"
                                      "METAR KXYZ 141653Z 02005KT 10SM CLR 12/11 A2992\n"
                                      "METAR KXYZ 141753Z 03005KT 10SM CLR 12/11 A2992\n"
                                      "SPECI KXYZ 141801Z 04005KT 10SM CLR 12/11 A2992\n"
                                      "SPECI KXYZ 141812Z 05005KT 10SM CLR 12/11 A2992\n"
                                      "METAR KABC 141853Z 06005KT 10SM CLR 12/11 A2992");
  MetarDecoder d;
  ASSERT_TRUE(d.DecodeThisOld(text, QStringLiteral("KXYZ")));
  // The fifth line, a SPECI later than both METARs; a report's kind gives it no precedence over a
  // later one.
  EXPECT_EQ(d.WindDirection, 50);
  // Cuts the text before the fourth line, so that a METAR is now the station's last report and the
  // earlier SPECI must not win.
  ASSERT_TRUE(d.DecodeThisOld(text.left(text.indexOf(QLatin1String("SPECI KXYZ 141801Z"))),
                              QStringLiteral("KXYZ")));
  EXPECT_EQ(d.WindDirection, 30);
  ASSERT_TRUE(d.DecodeThis(text, QStringLiteral("KXYZ")));
  // The same full text through DecodeThis gives the first line.
  EXPECT_EQ(d.WindDirection, 10);
  // The station alone, without its report word.
  ASSERT_TRUE(d.DecodeThisOld(QStringLiteral("2024/03/14 16:53\nKXYZ 141653Z 07005KT 10SM CLR "
                                             "12/11 A2992"),
                              QStringLiteral("kxyz")));
  // Shows that the station is found without a report word in front of it, after a date line, and
  // when asked for in lower case.
  EXPECT_EQ(d.WindDirection, 70);
  EXPECT_EQ(d.ReportStation, QStringLiteral("KXYZ"));
}

// The report's day is dated within the current UTC month, or the most recent
// past month that has that day; never in the future of the UTC date.
TEST(MetarDecoderTime, ReportDates) {
  struct Row {
    const char* what;
    // The local date and time to set on the clock, and its offset from UTC in minutes.
    int y, mo, d, h, mi, offset;
    const char* group;
    const char* expected;
  };
  // The comparison uses the UTC date and not the local one. On 31 January at 20:00 with -300 it is
  // already 1 February in UTC, so day 01 is 1 February and day 31 is 31 January. On 14 March day
  // 15 lies ahead and becomes 15 February. On 1 March 2023 day 30 skips February, which has only
  // 28 days, and lands on 30 January.
  const Row rows[] = {
      {"same day", 2024, 3, 14, 12, 0, -300, "141651Z", "2024-03-14 16:51:00"},
      {"earlier day", 2024, 3, 14, 12, 0, -300, "131651Z", "2024-03-13 16:51:00"},
      {"later day is last month", 2024, 3, 14, 12, 0, -300, "150051Z", "2024-02-15 00:51:00"},
      {"west, UTC already in the new month", 2024, 1, 31, 20, 0, -300, "010051Z",
       "2024-02-01 00:51:00"},
      {"west, report of the old month", 2024, 1, 31, 20, 0, -300, "312351Z", "2024-01-31 23:51:00"},
      {"east, local already in the new month", 2024, 3, 1, 8, 0, 600, "292151Z",
       "2024-02-29 21:51:00"},
      {"east, local new year", 2025, 1, 1, 5, 0, 540, "311951Z", "2024-12-31 19:51:00"},
      {"west, UTC new year", 2025, 1, 1, 2, 0, -300, "312355Z", "2024-12-31 23:55:00"},
      {"previous month too short", 2023, 3, 1, 12, 0, 0, "300000Z", "2023-01-30 00:00:00"},
      {"first of the month", 2024, 3, 1, 0, 30, 0, "010020Z", "2024-03-01 00:20:00"},
  };
  for (const Row& r : rows) {
    // Replaces the time of the row before. This test has no fixture, so the clock is its own to
    // set and, at the end, to clear.
    Clock::Set(r.y, r.mo, r.d, r.h, r.mi, 0, r.offset);
    MetarDecoder d;
    const QString text = QStringLiteral("METAR KXYZ ") + QString::fromUtf8(r.group) +
                         QStringLiteral(" 00000KT 10SM CLR 12/11 A2992");
    ASSERT_TRUE(d.DecodeThis(text, QStringLiteral("KXYZ"))) << r.what;
    // Has to be an assertion, because the next line reads through the optional, which is undefined
    // when it is empty.
    ASSERT_TRUE(d.UTCReportTime.has_value()) << r.what;
    EXPECT_EQ(d.UTCReportTime->SQLDateTime(), QString::fromUtf8(r.expected)) << r.what;
  }
  // No group at all, too few digits, day 32, day 00, hour 24 with minute 60, and a letter in place
  // of a digit.
  const char* const unreadable[] = {"", "1416Z", "321651Z", "002000Z", "142460Z", "14165xZ"};
  for (const char* group : unreadable) {
    // A new decoder each time, because a refused text can leave earlier fields as they were and
    // the time of a previous report would then still be set.
    MetarDecoder d;
    EXPECT_FALSE(d.DecodeThis(QStringLiteral("METAR KXYZ ") + QString::fromUtf8(group) +
                                  QStringLiteral(" 00000KT 10SM CLR 12/11 A2992"),
                              QStringLiteral("KXYZ")))
        << group;
    EXPECT_FALSE(d.UTCReportTime.has_value()) << group;
  }
  Clock::Clear();
}

// On the system clock a report of the current UTC day and hour is dated today.
TEST(MetarDecoderTime, SystemClock) {
  // Removes any set time first, so that the decoder reads the real clock whatever ran before this
  // test.
  Clock::Clear();
  // The decoder reads the clock again later. Should midnight UTC pass in between, the day just
  // ended is still the most recent one with its number, so the expected date holds.
  const QDateTime utc = QDateTime::currentDateTimeUtc();
  // In Qt's format hh is the 24-hour clock as long as no AM/PM marker is present, and mm means
  // minutes, which gives the six digits of a report's time group.
  const QString group = utc.toString(QStringLiteral("ddhhmm")) + QLatin1Char('Z');
  MetarDecoder d;
  ASSERT_TRUE(d.DecodeThis(QStringLiteral("METAR KXYZ ") + group +
                               QStringLiteral(" 00000KT 10SM CLR 12/11 A2992"),
                           QStringLiteral("KXYZ")));
  ASSERT_TRUE(d.UTCReportTime.has_value());
  // Leaves out the seconds of the clock reading, since a report's time goes no finer than the
  // minute.
  const Date expected = Date::FromFields(utc.date().year(), utc.date().month(), utc.date().day(),
                                         utc.time().hour(), utc.time().minute());
  EXPECT_EQ(d.UTCReportTime->TotalSeconds(), expected.TotalSeconds());
  // Equal seconds alone would not show which offset the decoded date carries, so that is compared
  // as well.
  EXPECT_EQ(d.UTCReportTime->GMTOffset(), expected.GMTOffset());
}

// Every realistic report of the fixtures decodes and yields sane values.
TEST_F(MetarDecoderTest, FixtureReportsDecode) {
  // The file is a series of blocks: a line with "@" and the station, the lines of its report, then
  // a blank line.
  QFile f(testsupport::FixturePath(QStringLiteral("metar/reports.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  int count = 0;
  MetarDecoder d;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1Char('@'))) continue;
    const QString station = lines[i].mid(1);
    QString text;
    // Moves the outer index as well and stops on the blank line, which the outer loop then steps
    // over. A block without a blank line after it would swallow the "@" line of the next one into
    // its text.
    for (++i; i < lines.size() && !lines[i].isEmpty(); ++i) text += lines[i] + QLatin1Char('\n');
    ++count;
    ASSERT_TRUE(d.DecodeThis(text, station)) << text.toStdString();
    EXPECT_EQ(d.ReportStation, station);
    // The sky words may be empty only when the report has no sky groups; groups that were found
    // but not put into words are an error.
    EXPECT_FALSE(d.SkyCondtions.isEmpty() && !d.SkyReport.isEmpty());
    // A rule for the fixture file too: a report added there needs both a temperature and a dew
    // point.
    EXPECT_NE(d.CurrentTemp, kMissing) << text.toStdString();
    EXPECT_NE(d.DewPoint, kMissing) << text.toStdString();
    // Equal temperature and dew point give about 100 percent, so the upper limit leaves a little
    // room for rounding.
    EXPECT_TRUE(d.RH > 0 && d.RH <= 100.5) << text.toStdString();
    // A missing visibility is allowed because the fixtures may give it in a form that is not
    // converted; the same goes for the pressure below.
    EXPECT_TRUE(d.Visibility == kMissing || (d.Visibility >= 0 && d.Visibility <= 10));
    EXPECT_TRUE(d.Barometer == kMissing || (d.Barometer > 28 && d.Barometer < 32));
    // The chosen report must end before the heading of the next bulletin.
    EXPECT_FALSE(d.NewMETARString.contains(QLatin1String(" SAUS")));
  }
  // If the file were empty or its blocks no longer recognised, the loop would check nothing and
  // pass; the count rules that out.
  EXPECT_GT(count, 300);
}

// Whatever the text, a decode returns; it never crashes, hangs or throws.
TEST_F(MetarDecoderTest, AnyTextIsSafe) {
  MetarDecoder d;
  const QString station = QStringLiteral("KXYZ");
  const QString full = QString::fromUtf8(kWorked);
  // Runs up to and including the full length, so both the empty and the complete text take part.
  // The tail of the report is also put behind a valid station and time, because otherwise most
  // tails would be refused before their groups are looked at. The results are dropped: returning
  // is what is tested.
  for (qsizetype n = 0; n <= full.size(); ++n) {
    (void)d.DecodeThis(full.left(n), station);
    (void)d.DecodeThisOld(full.left(n), station);
    (void)d.DecodeThis(QStringLiteral("METAR KXYZ 141651Z ") + full.mid(n), station);
  }
  EXPECT_FALSE(d.DecodeThis(QString(), station));
  // About a million blanks. A search that starts over at each blank would take so long here that
  // it would show as a hang.
  EXPECT_FALSE(d.DecodeThis(QString(1 << 20, QLatin1Char(' ')), station));
  // The same blanks must not keep the report behind them from being found.
  EXPECT_TRUE(d.DecodeThis(QString(1 << 20, QLatin1Char(' ')) + full, station));
  (void)d.DecodeThis(QStringLiteral("METAR ").repeated(50000), QString());
  (void)d.DecodeThisOld(QStringLiteral("SPECI KXYZ ").repeated(50000), station);
  (void)d.DecodeThis(QStringLiteral("METAR KXYZ 141651Z 99999999999999999999999999KT "
                                    "9999999999999999999/0SM VV9 M237.7/10 A T1 5 RMK 5"),
                     station);
  EXPECT_EQ(d.RH, kMissing); // 237.7 + t would divide by zero
  // A number far longer than any reading is no reading, not an infinite one.
  const QString huge = QLatin1Char('1') + QString(308, QLatin1Char('0'));
  // arg puts the number in at each %1: wind, visibility, temperature, dew point and altimeter. The
  // report is still accepted, as its remarks hold a usable temperature.
  ASSERT_TRUE(d.DecodeThis(
      QStringLiteral("METAR KXYZ 141651Z 18%1KT %1SM CLR %1/M%1 A%1 RMK T0156").arg(huge),
      station));
  // Fields marked as missing pass as well; only an infinity or a NaN that got through fails.
  for (const double v : {d.CurrentTemp, d.DewPoint, d.RH, d.WindChill, d.HeatIndex, d.Barometer,
                         d.Visibility, d.WindSpeed, d.GustSpeed})
    EXPECT_TRUE(std::isfinite(v)) << v;
  // 15.6 C from T0156: 15.6 * 9/5 + 32 = 60.08. That group has no dew point, so the dew point
  // falls back on the body's unusable value and is missing.
  EXPECT_NEAR(d.CurrentTemp, 60.08, 1e-9);
  EXPECT_EQ(d.DewPoint, kMissing);
  // Now without remarks, so nothing replaces the unusable temperature; wind and sky are enough for
  // the report to be accepted.
  ASSERT_TRUE(d.DecodeThis(
      QStringLiteral("METAR KXYZ 141651Z 18010KT 10SM CLR %1/10 A2992").arg(huge), station));
  EXPECT_EQ(d.CurrentTemp, kMissing);
  // The wind is strong enough for a wind chill, so without the check for a missing temperature one
  // could be worked out from the marker value.
  EXPECT_EQ(d.WindChill, kMissing);
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  QRandomGenerator rng(42);
  for (int i = 0; i < 2000; ++i) {
    QString junk;
    // From 0 to 199 characters, so an empty text can occur too.
    const int len = rng.bounded(200);
    // Odd rounds draw from the 128 ASCII codes, which form digits, letters and slashes more often;
    // even rounds draw from the code units below 0x3000. Control characters, the zero character
    // included, can turn up in both. DecodeThis gets the result behind a valid header, while the
    // older variant is asked for the text's own first four characters, so that its station is
    // there to be found.
    for (int k = 0; k < len; ++k) junk += QChar(char16_t(rng.bounded(i % 2 ? 128 : 0x3000)));
    (void)d.DecodeThis(QStringLiteral("METAR KXYZ 141651Z ") + junk, station);
    (void)d.DecodeThisOld(junk, junk.left(4));
  }
}

} // namespace

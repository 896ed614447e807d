// The widget-free texts and geometry of the city window's pages.

#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "citywindow/ForecastTexts.h"
#include "citywindow/RadarPage.h"
#include "citywindow/StatementTexts.h"
#include "citywindow/TrendTexts.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Builds one trend row from bare numbers so that the tables below stay readable. The time is
// optional because the cell tests never look at it, while the sorting tests pass one. The expected
// texts show the numbers to be Fahrenheit and inches, and -999 to mean a value that was not
// reported.
TrendEntry Entry(double temp, double dew, double pressure, const char* wind,
                 std::optional<Date> time = std::nullopt) {
  TrendEntry e;
  e.TrendTime = time;
  e.TrendTemp = temp;
  e.TrendDew = dew;
  e.TrendPressure = pressure;
  e.TrendWind = QString::fromLatin1(wind);
  return e;
}

// Tests whose result depends on "now" or on the UTC settings derive from this fixture. The clock
// override and both GlobalStuff members are process-wide, so a value left behind would change the
// outcome of tests that run later.
class PinnedClock : public ::testing::Test {
protected:
  void SetUp() override {
    Clock::Set(2024, 3, 7, 10, 0, 0, -300);
    // The values found here are put back in TearDown, which lets a test body assign both settings
    // freely.
    savedConvert = GlobalStuff::UTCConvertOK;
    savedOffset = GlobalStuff::UTCOffset;
  }
  void TearDown() override {
    // This also drops a clock that the test body has pinned again, as EnglishDate does for the end
    // of January.
    Clock::Clear();
    GlobalStuff::UTCConvertOK = savedConvert;
    GlobalStuff::UTCOffset = savedOffset;
  }
  bool savedConvert = true;
  int savedOffset = 0;
};

} // namespace

// ---- trend -----------------------------------------------------------------------------

TEST(TrendTexts, TimeTexts) {
  // The hour is cut, not rounded, and the minutes are dropped: 13:30 gives "1 PM" and 23:59 still
  // gives "11 PM" of the same day. Hours 0 and 12 are the two edges of the 12-hour clock and must
  // both print as 12, with AM and PM respectively.
  const struct {
    int month, day, hour, minute;
    const char* text;
  } cases[] = {
      {1, 1, 0, 15, "12 AM Jan 1"}, {7, 4, 9, 0, "9 AM Jul 4"},       {7, 4, 12, 0, "12 PM Jul 4"},
      {7, 4, 13, 30, "1 PM Jul 4"}, {12, 31, 23, 59, "11 PM Dec 31"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrendTexts::TimeText(Date::FromFields(2024, c.month, c.day, c.hour, c.minute)),
              QString::fromLatin1(c.text));
}

TEST(TrendTexts, CellsInBothUnits) {
  // Each entry is rendered twice from the same stored values. Worked metric numbers: (-4.4 - 32) *
  // 5 / 9 = -20.2, 29.92 in. * 33.864 = 1013, and 12 mph * 1.609 = 19.3. English pressure is
  // padded to two digits before the point, so 9.5 becomes "09.50". A gust such as "G20" is left
  // out in both units, a missing value gives an empty cell instead of a number, and "Calm" has no
  // speed to convert.
  const struct {
    TrendEntry entry;
    const char *temp, *dew, *baro, *wind;
    const char *mTemp, *mDew, *mBaro, *mWind;
  } cases[] = {
      {Entry(68, 50, 29.92, "NW 12"), "68.0", "50.0", "29.92", "NW 12", "20.0", "10.0", "1013",
       "NW 19.3"},
      {Entry(-4.4, 9.5, 9.5, "N 10 G20"), "-4.4", "9.5", "09.50", "N 10", "-20.2", "-12.5", "322",
       "N 16.1"},
      {Entry(30, -999, -999, "Calm"), "30.0", "", "", "Calm", "-1.1", "", "", "Calm"},
  };
  for (const auto& c : cases) {
    const TrendTexts::UnitCells e = TrendTexts::Cells(c.entry, true);
    EXPECT_EQ(e.Temp, QLatin1String(c.temp));
    EXPECT_EQ(e.Dew, QLatin1String(c.dew));
    EXPECT_EQ(e.Baro, QLatin1String(c.baro));
    EXPECT_EQ(e.Wind, QLatin1String(c.wind));
    const TrendTexts::UnitCells m = TrendTexts::Cells(c.entry, false);
    EXPECT_EQ(m.Temp, QLatin1String(c.mTemp));
    EXPECT_EQ(m.Dew, QLatin1String(c.mDew));
    EXPECT_EQ(m.Baro, QLatin1String(c.mBaro));
    EXPECT_EQ(m.Wind, QLatin1String(c.mWind));
  }
  // A speed word that is no number counts as 0.
  EXPECT_EQ(TrendTexts::WindText(QStringLiteral("VRB G"), false), QStringLiteral("VRB 0.0"));
}

// The whole text has to be the single letter, in either case. A word that merely starts with it,
// such as "English", does not count, and neither does an empty setting.
TEST(TrendTexts, UnitTextsIgnoreCase) {
  EXPECT_TRUE(TrendTexts::IsEnglish(QStringLiteral("E")));
  EXPECT_TRUE(TrendTexts::IsEnglish(QStringLiteral("e")));
  EXPECT_FALSE(TrendTexts::IsEnglish(QStringLiteral("")));
  EXPECT_FALSE(TrendTexts::IsEnglish(QStringLiteral("M")));
  EXPECT_FALSE(TrendTexts::IsEnglish(QStringLiteral("English")));
}

TEST(TrendTexts, CompareByStoredValues) {
  // The two days meet at midnight on purpose: "12 AM Jul 6" and "11 PM Jul 5" sort in the wrong
  // order as texts, and so do the temperatures 9 and 10.
  const TrendEntry late = Entry(9, 40, 30.1, "N 5", Date::FromFields(2024, 7, 6, 0, 0));
  const TrendEntry early = Entry(10, -999, 29.9, "S 5", Date::FromFields(2024, 7, 5, 23, 0));
  const TrendEntry noDew = Entry(10, -999, -999, "W 5", Date::FromFields(2024, 7, 5, 23, 0));
  // 12 AM Jul 6 after 11 PM Jul 5, although its text sorts first.
  EXPECT_EQ(TrendTexts::Compare(late, early, TrendTexts::Time), 1);
  // As numbers 9 is below 10, whereas a text comparison would put "9.0" after "10.0".
  EXPECT_EQ(TrendTexts::Compare(late, early, TrendTexts::Temp), -1);
  // Only the chosen column decides. Rows that differ elsewhere, here in pressure and wind, still
  // tie, so the order of tied rows is up to whoever sorts with this result.
  EXPECT_EQ(TrendTexts::Compare(early, noDew, TrendTexts::Temp), 0);
  EXPECT_EQ(TrendTexts::Compare(early, noDew, TrendTexts::Time), 0);
  // Missing values are below every value and equal to each other.
  EXPECT_EQ(TrendTexts::Compare(late, early, TrendTexts::Dew), 1);
  EXPECT_EQ(TrendTexts::Compare(early, noDew, TrendTexts::Dew), 0);
  EXPECT_EQ(TrendTexts::Compare(noDew, early, TrendTexts::Baro), -1);
  EXPECT_EQ(TrendTexts::Compare(late, early, TrendTexts::Baro), 1);
  // An empty result is not the same as 0: for these two columns the function gives no order at
  // all, and a caller has to check for a value before using it.
  EXPECT_FALSE(TrendTexts::Compare(late, early, TrendTexts::Wind).has_value());
  EXPECT_FALSE(TrendTexts::Compare(late, early, TrendTexts::Index).has_value());
}

TEST(TrendTexts, SummaryLines) {
  TrendData d;
  d.TrendMin6 = 41;
  d.TrendMax6 = 68;
  d.TrendDate6 = Date::FromFields(2024, 3, 7, 11, 55);
  // One missing extreme blanks the minimum, the maximum and the date line of the 24-hour group
  // together, although the maximum and the stamp are set.
  d.TrendMin24 = kMissingValue;
  d.TrendMax24 = 70;
  d.TrendDate24 = Date::FromFields(2024, 3, 7, 11, 55);
  // Zero is a real report here and prints as "A trace"; a negative amount is what stands for no
  // report. A test for "greater than zero" would lose this line.
  d.Trace3 = 0;
  d.Trace3Date = Date::FromFields(2024, 3, 7, 14, 55);
  d.Trace6 = 0.25;
  d.Trace6Date = Date::FromFields(2024, 3, 7, 11, 55);
  d.Trace24 = 0.1;
  // An amount without its stamp is not shown, so the 0.1 set above must leave Rain24 empty.
  d.Trace24Date = std::nullopt;

  const TrendTexts::Summary e = TrendTexts::SummaryLines(d, true);
  EXPECT_EQ(e.Min6, QStringLiteral("Min: 41.0"));
  EXPECT_EQ(e.Max6, QStringLiteral("Max: 68.0"));
  EXPECT_EQ(e.Date6, QStringLiteral("6 hrs. pre 11:55 AM 03/07"));
  EXPECT_EQ(e.Min24, QString());
  EXPECT_EQ(e.Max24, QString());
  EXPECT_EQ(e.Date24, QString());
  EXPECT_EQ(e.Rain3, QStringLiteral("A trace : 3 hrs. pre 2:55 PM 03/07"));
  EXPECT_EQ(e.Rain6, QStringLiteral("0.25 in. : 6 hrs. pre 11:55 AM 03/07"));
  EXPECT_EQ(e.Rain24, QString());

  // The same data in metric: 41 °F is 5 °C, 68 °F is 20 °C, and 0.25 in. * 25.4 = 6.35 mm. The
  // stamps and the trace line carry no unit and therefore have to equal the English ones.
  const TrendTexts::Summary m = TrendTexts::SummaryLines(d, false);
  EXPECT_EQ(m.Min6, QStringLiteral("Min: 5.0"));
  EXPECT_EQ(m.Max6, QStringLiteral("Max: 20.0"));
  EXPECT_EQ(m.Date6, e.Date6);
  EXPECT_EQ(m.Rain3, e.Rain3);
  EXPECT_EQ(m.Rain6, QStringLiteral("6.35 mm : 6 hrs. pre 11:55 AM 03/07"));

  // The 6-hour lines need both extremes and the stamp.
  d.TrendMax6 = kMissingValue;
  EXPECT_EQ(TrendTexts::SummaryLines(d, true).Min6, QString());
  d.TrendMax6 = 68;
  d.TrendDate6 = std::nullopt;
  const TrendTexts::Summary noStamp = TrendTexts::SummaryLines(d, true);
  // The joined text is empty only if all three parts are, so one check covers the whole group.
  EXPECT_EQ(noStamp.Min6 + noStamp.Max6 + noStamp.Date6, QString());

  // Only the 24-hour amount: the two others empty; none: the notice alone.
  d.Trace3 = -1;
  d.Trace6 = -1;
  d.Trace24Date = Date::FromFields(2024, 3, 7, 11, 55);
  const TrendTexts::Summary only24 = TrendTexts::SummaryLines(d, false);
  EXPECT_EQ(only24.Rain3, QString());
  EXPECT_EQ(only24.Rain6, QString());
  EXPECT_EQ(only24.Rain24, QStringLiteral("2.54 mm : 24 hrs. pre 11:55 AM 03/07"));
  // The 24-hour stamp is still set at this point, so it is the negative amount alone that removes
  // the last line. The notice then takes the place of the 3-hour line.
  d.Trace24 = -1;
  const TrendTexts::Summary none = TrendTexts::SummaryLines(d, true);
  EXPECT_EQ(none.Rain3, QStringLiteral("No Precipitation Today or Yesterday"));
  EXPECT_EQ(none.Rain6 + none.Rain24, QString());
}

TEST(TrendTexts, MinMaxLine) {
  TrendData d;
  d.TableMin = 41;
  d.TableMax = 68;
  // The two halves are separated by a carriage return, character 13, and not by a line feed. Code
  // that splits or displays the line has to expect that character.
  const QString cr(QChar(13));
  EXPECT_EQ(TrendTexts::MinMaxLine(d, QStringLiteral("F")),
            QStringLiteral("Min: 41.0 °F") + cr + QStringLiteral("Max: 68.0 °F"));
  // With "FC" this line shows Fahrenheit only, exactly as with "F".
  EXPECT_EQ(TrendTexts::MinMaxLine(d, QStringLiteral("FC")),
            QStringLiteral("Min: 41.0 °F") + cr + QStringLiteral("Max: 68.0 °F"));
  EXPECT_EQ(TrendTexts::MinMaxLine(d, QStringLiteral("C")),
            QStringLiteral("Min: 5.0 °C") + cr + QStringLiteral("Max: 20.0 °C"));
  // A minimum of 999 counts as not set, just like kMissingValue below. Either one empties the
  // whole line even though the maximum is valid.
  d.TableMin = 999;
  EXPECT_EQ(TrendTexts::MinMaxLine(d, QStringLiteral("F")), QString());
  d.TableMin = kMissingValue;
  EXPECT_EQ(TrendTexts::MinMaxLine(d, QStringLiteral("F")), QString());
}

// ---- forecast --------------------------------------------------------------------------

TEST(ForecastTexts, TemperatureRows) {
  const QColor blue(0, 0, 255), red(255, 0, 0);
  // Rows fill from the top: a day with only a high puts it in the first row, and its red colour
  // moves with it. Zero is a valid result (32 °F gives "Lo 0 °C"), so emptiness must not be judged
  // by the converted number. -999 leaves the row out, while -500 keeps the label and the blue
  // colour but prints "N/A" for the number.
  const struct {
    qint32 low, high;
    const char* unit;
    const char *first, *second;
    QColor firstColour, secondColour;
  } cases[] = {
      {50, -999, "F", "Lo 50 °F", "", blue, QColor()},
      {-999, 75, "F", "Hi 75 °F", "", red, QColor()},
      {50, 77, "C", "Lo 10 °C", "Hi 25 °C", blue, red},
      {50, 77, "FC", "Lo 50 °F", "Hi 77 °F", blue, red},
      {-999, -999, "F", "", "", QColor(), QColor()},
      {32, -999, "C", "Lo 0 °C", "", blue, QColor()},
      {-500, -999, "F", "Lo N/A", "", blue, QColor()},
  };
  for (const auto& c : cases) {
    ForecastDay day;
    day.LowTemp = c.low;
    day.HiTemp = c.high;
    const ForecastTexts::TempRows rows =
        ForecastTexts::Temperatures(day, QString::fromLatin1(c.unit));
    // The expected texts contain the degree sign, which takes two bytes in UTF-8, so they cannot
    // be read as Latin-1 like the plain unit letters. The streamed values tell which table row
    // failed.
    EXPECT_EQ(rows.First.Text, QString::fromUtf8(c.first)) << c.low << " " << c.high;
    EXPECT_EQ(rows.Second.Text, QString::fromUtf8(c.second)) << c.low << " " << c.high;
    EXPECT_EQ(rows.First.Colour, c.firstColour);
    EXPECT_EQ(rows.Second.Colour, c.secondColour);
  }
}

TEST(ForecastTexts, PopDescriptionAndPicture) {
  ForecastDay day;
  // Zero and negative chances both give no text, so a dry day and a day without a value look
  // alike. The first element spells out std::pair because the type of the braced ones after it is
  // deduced from it.
  for (const auto& [pop, text] : {std::pair{0, ""}, {-3, ""}, {5, "POP: 5%"}, {100, "POP: 100%"}}) {
    day.POP = pop;
    EXPECT_EQ(ForecastTexts::PopText(day), QLatin1String(text));
  }
  day.LongDayDesc = QStringLiteral("Tonight");
  day.LongDesc = QStringLiteral("Clear");
  EXPECT_EQ(ForecastTexts::Description(day), QStringLiteral("Tonight. Clear"));
  for (const char* name : {"", "NOAA", "noaa"})
    EXPECT_EQ(ForecastTexts::IconPicture(QLatin1String(name)), QStringLiteral("pQuestion"));
  // Any other name is passed through unchanged; the empty one and "NOAA" in either case fall back
  // to the question mark picture.
  EXPECT_EQ(ForecastTexts::IconPicture(QStringLiteral("p12")), QStringLiteral("p12"));
}

// ---- statements ------------------------------------------------------------------------

TEST(StatementTexts, HeadingAndBody) {
  // The split is at the first bar only, so later bars belong to the body. Without a bar the whole
  // text is the heading and the body is empty, the same body as for "H|".
  EXPECT_EQ(StatementTexts::Heading(QStringLiteral("A|B|C")), QStringLiteral("A"));
  EXPECT_EQ(StatementTexts::Body(QStringLiteral("A|B|C")), QStringLiteral("B|C"));
  EXPECT_EQ(StatementTexts::Heading(QStringLiteral("Only")), QStringLiteral("Only"));
  EXPECT_EQ(StatementTexts::Body(QStringLiteral("Only")), QString());
  EXPECT_EQ(StatementTexts::Body(QStringLiteral("H|")), QString());
}

// Midnight at the start of the next day reads "Tonight at Midnight" and not "Tomorrow", while 6:00
// that same day is "Tomorrow". A day already past gets its plain date, as does one further ahead.
TEST_F(PinnedClock, EnglishDate) {
  // Now: 7 March 2024, 10:00.
  const struct {
    Date d;
    QString text;
  } cases[] = {
      {Date::FromFields(2024, 3, 7, 15, 0), QStringLiteral("Today at 3:00 PM")},
      {Date::FromFields(2024, 3, 8, 0, 0), QStringLiteral("Tonight at Midnight")},
      {Date::FromFields(2024, 3, 8, 6, 0), QStringLiteral("Tomorrow at 6:00 AM")},
      {Date::FromFields(2024, 3, 6, 6, 0), QStringLiteral("3/6/24 at 6:00 AM")},
      {Date::FromFields(2024, 3, 9, 6, 0), QStringLiteral("3/9/24 at 6:00 AM")},
  };
  for (const auto& c : cases) EXPECT_EQ(StatementTexts::EnglishDate(c.d), c.text);
  // The last day of a month: the first of the next is no "tomorrow".
  Clock::Set(2024, 1, 31, 10, 0, 0, -300);
  EXPECT_EQ(StatementTexts::EnglishDate(Date::FromFields(2024, 2, 1, 6, 0)),
            QStringLiteral("2/1/24 at 6:00 AM"));
}

TEST_F(PinnedClock, FindTakesTheLastMatch) {
  GlobalStuff::UTCConvertOK = true;
  GlobalStuff::UTCOffset = -300;
  // The first and third headings differ only in case, which makes them the same statement to the
  // search. Their different bodies and expiries show which one was taken.
  const QStringList special = {QStringLiteral("Flood Watch|first"),
                               QStringLiteral("Wind Advisory|wind"),
                               QStringLiteral("flood watch|second")};
  const QList<Date> specialExp = {Date::FromFields(2024, 3, 7, 18, 0),
                                  Date::FromFields(2024, 3, 7, 19, 0),
                                  Date::FromFields(2024, 3, 7, 20, 0)};
  const QStringList nonAlert = {QStringLiteral("Wind Advisory|from the outlook"),
                                QStringLiteral("Empty|")};
  // The entry without text has a proper expiry, so it is the missing body alone that sends it to
  // the no-statement line. 5:00 UTC less 300 minutes is midnight local time, which gives "Tonight
  // at Midnight" below.
  const QList<Date> nonAlertExp = {Date::FromFields(2024, 3, 8, 5, 0),
                                   Date::FromFields(2024, 3, 8, 5, 0)};
  // A source pairs a list of statements with a list of expiries by index and holds pointers to
  // both, so the lists must outlive the search. The order of the sources matters, because a later
  // match replaces an earlier one.
  const QList<StatementTexts::Source> sources = {{&special, &specialExp},
                                                 {&nonAlert, &nonAlertExp}};
  using StatementTexts::Kind;

  // The higher index wins, with its own expiry (20:00 UTC is 3 PM local).
  StatementTexts::Display d = StatementTexts::Find(Kind::Special, "FLOOD WATCH", sources);
  EXPECT_EQ(d.Text, QStringLiteral("second"));
  // The date line repeats the heading in the spelling that was asked for, not the one stored with
  // the statement.
  EXPECT_EQ(d.DateLine, QStringLiteral("FLOOD WATCH Expires Today at 3:00 PM Local Time"));
  // The non-alert list is searched last.
  d = StatementTexts::Find(Kind::Special, "Wind Advisory", sources);
  EXPECT_EQ(d.Text, QStringLiteral("from the outlook"));
  EXPECT_EQ(d.DateLine, QStringLiteral("Wind Advisory Expires Tonight at Midnight Local Time"));
  // A match without text, and no match, end on the no-statement line.
  for (const char* chosen : {"Empty", "No Special Weather Statements", ""}) {
    d = StatementTexts::Find(Kind::Special, QLatin1String(chosen), sources);
    EXPECT_EQ(d.Text, QString());
    EXPECT_EQ(d.DateLine, QStringLiteral("No Special Statements in Effect."));
  }
  // Without conversion the expiry stays in UTC.
  GlobalStuff::UTCConvertOK = false;
  d = StatementTexts::Find(Kind::Special, "Flood Watch", sources);
  EXPECT_EQ(d.DateLine, QStringLiteral("Flood Watch Expires Today at 8:00 PM Local Time"));
  // An entry without its expiry is an out-of-bounds failure, not a crash.
  const QList<Date> shortExp;
  const QList<StatementTexts::Source> unmatched = {{&special, &shortExp}};
  EXPECT_THROW(StatementTexts::Find(Kind::Flood, "Flood Watch", unmatched), OutOfBoundsException);
}

TEST(StatementTexts, FixedTexts) {
  using StatementTexts::Kind;
  // The two notices differ in the quotation marks around the word Time, so one shared text for
  // both kinds would fail here. The line break inside them is a carriage return.
  EXPECT_EQ(StatementTexts::NoticeText(Kind::Special),
            QStringLiteral("In order to view special weather statements, go to the application "
                           "Preferences.\rOn the \"Time\" tab check the box to allow UTC time to "
                           "local time conversion."));
  EXPECT_EQ(StatementTexts::NoticeText(Kind::Flood),
            QStringLiteral("In order to view special weather statements, go to the application "
                           "Preferences.\rOn the Time tab check the box to allow UTC time to "
                           "local time conversion."));
  EXPECT_EQ(StatementTexts::EmptyMenuEntry(Kind::Tornado), QStringLiteral("No Tornado Statements"));
  EXPECT_EQ(StatementTexts::NoStatementLine(Kind::TStorm),
            QStringLiteral("No Thunderstorm Statements in Effect."));
}

TEST(StatementTexts, SourcesOfACity) {
  cCity city;
  city.SpecialStatements = {QStringLiteral("A|a"), QStringLiteral("B|b")};
  city.NonAlertStatements = {QStringLiteral("C|c")};
  city.FloodStatements = {QStringLiteral("F|f")};
  using StatementTexts::Kind;
  // The special kind appends the non-alert statements after the city's own, in the order that lets
  // them win in Find. The other kinds checked here do not include them. Entries keep their bar and
  // body, so they still have to be split for display.
  EXPECT_EQ(StatementTexts::EntriesOf(city, Kind::Special),
            QStringList({QStringLiteral("A|a"), QStringLiteral("B|b"), QStringLiteral("C|c")}));
  EXPECT_EQ(StatementTexts::EntriesOf(city, Kind::Flood), QStringList({QStringLiteral("F|f")}));
  EXPECT_TRUE(StatementTexts::EntriesOf(city, Kind::Tornado).isEmpty());
}

// ---- radar -------------------------------------------------------------------------------

TEST(RadarPage, RowsFileNamesAndStems) {
  // Eight rows are fixed. The ninth, the user's own picture, appears only if both its name and its
  // address are given, so either one missing leaves eight.
  EXPECT_EQ(RadarPage::Rows(QString(), QStringLiteral("http://x/")).size(), 8);
  EXPECT_EQ(RadarPage::Rows(QStringLiteral("Mine"), QString()).size(), 8);
  const QStringList nine = RadarPage::Rows(QStringLiteral("Mine"), QStringLiteral("http://x/"));
  // This has to stop the test on failure, since the lines below index into the list.
  ASSERT_EQ(nine.size(), 9);
  EXPECT_EQ(nine.first(), QStringLiteral("None"));
  EXPECT_EQ(nine[4], QStringLiteral("Storm Velocity"));
  EXPECT_EQ(nine.last(), QStringLiteral("Mine"));

  // A stored row is valid from 0 to rows - 1, and anything else selects row 0. The stored 8 shows
  // the dependence: it falls back to 0 while there are eight rows and is kept once the ninth
  // exists.
  for (const auto& [stored, rows, row] :
       {std::tuple{12, 8, 0}, {8, 8, 0}, {8, 9, 8}, {-1, 9, 0}, {3, 8, 3}})
    EXPECT_EQ(RadarPage::RowToSelect(stored, rows), row) << stored;

  // The name is the city's number, the station in lower case, the row and a final 0: 1, "kgrr", 4
  // and 0 give "1kgrr40". The custom row 8 uses the number alone and ignores the station.
  EXPECT_EQ(RadarPage::FileName(1, QStringLiteral("KGRR"), 4), QStringLiteral("1kgrr40"));
  EXPECT_EQ(RadarPage::FileName(1, QStringLiteral("KGRR"), 0), QStringLiteral("1kgrr00"));
  EXPECT_EQ(RadarPage::FileName(3, QStringLiteral("KLWX"), 7), QStringLiteral("3klwx70"));
  EXPECT_EQ(RadarPage::FileName(1, QStringLiteral("KGRR"), 8), QStringLiteral("City1Custom"));
  QString why;
  // A station that cannot be part of a file name gives an empty name, so callers have to test for
  // that. The reason goes out through the last argument, which may be omitted, as the next calls
  // do.
  EXPECT_EQ(RadarPage::FileName(1, QStringLiteral("../x"), 4, &why), QString());
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(RadarPage::FileName(1, QString(), 4), QString());
  EXPECT_EQ(RadarPage::FileName(-1, QStringLiteral("KGRR"), 4), QString());

  // The row picks the product code, here 4 for N0S. A four-letter station loses its first letter,
  // while the shorter "ab" further down is kept whole and only put in upper case.
  EXPECT_EQ(RadarPage::Stem(QStringLiteral("radar.example"), 4, QStringLiteral("KGRR")),
            QStringLiteral("http://radar.example/ridge/lite/N0S/GRR"));
  EXPECT_EQ(RadarPage::Stem(QStringLiteral("h"), 1, QStringLiteral("KLWX")),
            QStringLiteral("http://h/ridge/lite/N0R/LWX"));
  EXPECT_EQ(RadarPage::Stem(QStringLiteral("h"), 7, QStringLiteral("ab")),
            QStringLiteral("http://h/ridge/lite/NTP/AB"));
  // Row 0 ("None") and the custom row 8 have no stem of their own, and rows outside the list are
  // treated the same way.
  for (int row : {0, 8, -1, 9})
    EXPECT_EQ(RadarPage::Stem(QStringLiteral("h"), row, QStringLiteral("KGRR")), QString());
  EXPECT_EQ(RadarPage::Stem(QStringLiteral("h"), 1, QStringLiteral("../x")), QString());
}

TEST(RadarPage, HelpUrlNeedsABareHost) {
  EXPECT_EQ(RadarPage::HelpUrl(QStringLiteral("radar.weather.gov"))->toString(),
            QStringLiteral("http://radar.weather.gov/jetstream/remote/radarfaq.htm#more"));
  EXPECT_EQ(RadarPage::HelpUrl(QStringLiteral("127.0.0.1:8080"))->toString(),
            QStringLiteral("http://127.0.0.1:8080/jetstream/remote/radarfaq.htm#more"));
  // Only a host with an optional numeric port is accepted. Ports 0 and 99999 lie outside 1 to
  // 65535, and a path, a user part, a space or a leading hyphen also leaves the result empty.
  for (const char* bad : {"", "host/path", "user@host", "host:0", "host:99999", "a b",
                          "javascript:alert(1)", "-host", "host:port", "file:///etc"})
    EXPECT_FALSE(RadarPage::HelpUrl(QLatin1String(bad)).has_value()) << bad;
}

TEST(RadarPage, FitRect) {
  const QSize canvas(346, 252);
  // The picture keeps its proportions and is centred, with fractions cut off. Height is the limit
  // here: 600 * 252 / 550 = 274.9 gives a width of 274, and (346 - 274) / 2 = 36 is the left edge.
  EXPECT_EQ(RadarPage::FitRect(canvas, {600, 550}), QRect(36, 0, 274, 252));
  EXPECT_EQ(RadarPage::FitRect(canvas, {1000, 1000}), QRect(47, 0, 252, 252));
  // A smaller picture is enlarged as well: 173 x 126 doubles to fill the canvas exactly.
  EXPECT_EQ(RadarPage::FitRect(canvas, {173, 126}), QRect(0, 0, 346, 252));
  EXPECT_EQ(RadarPage::FitRect(canvas, {346, 252}), QRect(0, 0, 346, 252));
  // Now width is the limit: 100 * 346 / 1000 = 34.6 gives a height of 34, and (252 - 34) / 2 = 109
  // is the top.
  EXPECT_EQ(RadarPage::FitRect(canvas, {1000, 100}), QRect(0, 109, 346, 34));
  // An empty picture must give an empty rectangle, since there are no proportions to scale by.
  EXPECT_TRUE(RadarPage::FitRect(canvas, {0, 0}).isEmpty());
}

TEST(RadarPage, ViewerGeometry) {
  const QRect screen(0, 0, 1024, 768);
  const QList<QRect> areas = {screen};
  // A zero means "not stored" and is replaced for each number separately: the size by 630 x 440,
  // the left by the centre, (1024 - 630) / 2 = 197, and the top by the centre plus 14, (768 - 440)
  // / 2 + 14 = 178. Sizes are capped at the available area. A position off every screen is dropped
  // as a whole, so -5000, 300 loses its top too. A top of -400 is refused although 40 rows would
  // show, but a left of -580 stays because 50 columns remain visible.
  const struct {
    int left, top, width, height;
    QRect expected;
  } cases[] = {
      {0, 0, 0, 0, QRect(197, 178, 630, 440)},
      {0, 0, 500, 0, QRect(262, 178, 500, 440)},
      {0, 100, 600, 400, QRect(212, 100, 600, 400)},
      {0, 0, 0, 900, QRect(197, 14, 630, 768)},
      {0, 0, 100000, 100000, QRect(0, 14, 1024, 768)},
      {5000, 0, 0, 0, QRect(197, 178, 630, 440)},
      {-5000, 300, 0, 0, QRect(197, 178, 630, 440)},
      {50, 60, 0, 0, QRect(50, 60, 630, 440)},
      {0, -400, 0, 0, QRect(197, 178, 630, 440)},
      {-580, 200, 0, 0, QRect(-580, 200, 630, 440)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RadarPage::ViewerGeometry(c.left, c.top, c.width, c.height, screen, screen, areas),
              c.expected)
        << c.left << "," << c.top << " " << c.width << "x" << c.height;
  // An odd width rounds the centre down.
  EXPECT_EQ(RadarPage::ViewerGeometry(0, 0, 0, 0, QRect(0, 0, 1025, 768), QRect(0, 0, 1025, 768),
                                      {QRect(0, 0, 1025, 768)})
                .left(),
            197);
  // A panel at the top: the fallback top stays below it.
  const QRect avail(0, 40, 1024, 728);
  // The height 900 is capped at the available 728. Centring that in the full screen gives (768 -
  // 728) / 2 + 14 = 34, which lies under the panel, so the top becomes 40.
  EXPECT_EQ(RadarPage::ViewerGeometry(0, 0, 0, 900, screen, avail, {avail}),
            QRect(197, 40, 630, 728));
  // A second screen to the right keeps a viewer stored there.
  const QRect right(1024, 0, 800, 600);
  // With the first screen alone, 1200 would be off screen and fall back to the centre, as 5000
  // does above. The viewer ends 6 columns beyond the second screen's right edge at 1824 and is
  // still left where it was stored.
  EXPECT_EQ(RadarPage::ViewerGeometry(1200, 100, 0, 0, screen, screen, {screen, right}),
            QRect(1200, 100, 630, 440));
}

TEST(ForecastTexts, NoForecastLineOnlyAfterARunThatGaveNone) {
  // All three conditions are needed: forecasts switched on, the run ended and no periods received.
  // While a run is still going, zero periods only means that nothing has arrived yet, so the line
  // must stay empty.
  const struct {
    bool on, ended;
    qsizetype periods;
    bool line;
  } cases[] = {{true, true, 0, true},
               {true, false, 0, false},
               {false, true, 0, false},
               {true, true, 1, false},
               {true, true, 12, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ForecastTexts::NoForecastLine(c.on, c.ended, c.periods).isEmpty(), !c.line)
        << c.on << c.ended << c.periods;
  EXPECT_EQ(ForecastTexts::NoForecastLine(true, true, 0),
            QStringLiteral("No forecast could be downloaded for this city."));
}

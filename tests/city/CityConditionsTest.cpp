// Reports, forecast pages and the labelled conditions page taken into a real
// city: the freshest report, the copy into the city's fields, the refreshes and
// their order, and what a page that gives no forecast leaves alone.

#include "CityTestSupport.h"

#include "TestSupport.h"
#include "parse/ForecastPages.h"
#include "parse/MetarDecoder.h"
#include "platform/Text.h"

#include <functional>

namespace {

// The second field, KMKG, is the station that Report() writes into each report. The two have to
// agree, because a report of another station is turned down, as the EGLL case below shows.
const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");

// A report of KMKG at day 14, `hhmm` UTC.
QString Report(const char* hhmm, const char* rest = "27010KT 10SM CLR 05/M03 A3012") {
  // The day is fixed at 14 and only the time varies, so a report's age is 14:37 minus `hhmm`:
  // "1332" is 65 minutes old, or 3900 seconds. Lines end in a bare CR, and `rest` starts at the
  // wind group.
  return QStringLiteral("2007/03/14 00:00\rKMKG 14") + QString::fromLatin1(hhmm) +
         QStringLiteral("Z ") + QString::fromLatin1(rest) + u'\r';
}

QString ForecastPage(const char* name) {
  // Goes through ToCR so that fixtures reach the parser with the same CR line ends that the
  // hand-written reports and pages here use.
  return txt::ToCR(QString::fromUtf8(
      testsupport::ReadFile(testsupport::FixturePath(QStringLiteral("forecast/") + name))));
}

class CityParseTest : public CityTest {
protected:
  void SetUp() override {
    // The base set-up comes first, and the two time settings are then laid over whatever it
    // leaves.
    CityTest::SetUp();
    // The clock reads 10:37 at UTC-4: UTC now is 14:37.
    GlobalStuff::UTCOffset = -240;
    GlobalStuff::UTCConvertOK = true;
  }
  void TearDown() override {
    // Both hooks may hold the raw window pointer captured in RecordingWindow, so they are emptied
    // before the base class takes its own things down.
    shell.on.UpdateManager = {};
    shell.on.UpdateFloat = {};
    // The tests switch this global off, and it would otherwise carry over into whichever test runs
    // next.
    GlobalStuff::UTCConvertOK = true;
    CityTest::TearDown();
  }
  // The window records the City Manager and mini window refreshes among its
  // own calls, so their order shows.
  FakeCityWindow* RecordingWindow(cCity& city) {
    // The returned pointer is also captured by the two hooks, so a second call moves them to the
    // newer window. The records are cleared last, so that only what happens after this call is
    // counted.
    FakeCityWindow* w = OpenWindow(city);
    shell.on.UpdateManager = [w] { w->Calls << QStringLiteral("UpdateManager"); };
    shell.on.UpdateFloat = [w] { w->Calls << QStringLiteral("UpdateFloat"); };
    w->Calls.clear();
    w->Codes.clear();
    return w;
  }
  // The run's starting values of the freshest-report state.
  static void StartOfRun(cCity& city) {
    city.UseAltConditions = true;
    city.BestConditionNumber = 1;
    // An age in seconds, larger than any age in the cases, so the first report that is not in the
    // future replaces it.
    city.BestConditionsTime = 99999999;
  }
};

const QStringList kRefreshes{"UpdateTab 0", "UpdateCityDock", "UpdateManager", "UpdateFloat"};

// ---- current conditions ----------------------------------------------------------------

TEST_F(CityParseTest, FreshestReportByAgeWithAndWithoutConversion) {
  // Expected ages are seconds before 14:37. The limit for a fresh report lies between 3900 (13:32,
  // accepted) and 3960 (13:31, still the best but leaving the alternative wanted). Equal ages of
  // 1020 keep report 1, so a later one must be strictly younger. 14:40 lies three minutes ahead
  // and is passed over, leaving 12:00 as the best with 157 minutes, or 9420 seconds. Temperatures
  // are Fahrenheit: 05, 10 and 15 C give 41, 50 and 59.
  struct Case {
    const char* name;
    std::vector<std::pair<int, QString>> reports;
    int best;
    double bestAge;
    bool useAlt;
    double lastTemp; // the values of the report decoded last stay in the city
  } cases[] = {
      {"65 minutes is fresh enough", {{1, Report("1332")}}, 1, 3900, false, 41},
      {"66 minutes is not", {{1, Report("1331")}}, 1, 3960, true, 41},
      {"equal ages: the first stays",
       {{1, Report("1420", "27010KT 10SM CLR 05/M03 A3012")},
        {2, Report("1420", "27010KT 10SM CLR 10/M03 A3012")}},
       1,
       1020,
       false,
       50},
      {"a younger later report wins",
       {{1, Report("1230")},
        {2, Report("1330")},
        {3, Report("1430", "27010KT 10SM CLR 15/M03 A3012")}},
       3,
       420,
       false,
       59},
      {"a future report is copied, never chosen",
       {{1, Report("1200")}, {2, Report("1440", "27010KT 10SM CLR 10/M03 A3012")}},
       1,
       9420,
       true,
       50},
  };
  // The setting affects how a time is shown, not how old a report is, so both passes expect the
  // same results.
  for (bool convert : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (convert ? " (local)" : " (UTC)"));
      GlobalStuff::UTCConvertOK = convert;
      auto city = MakeCity(kMuskegon);
      StartOfRun(*city);
      // The number passed to ParseMETARData picks the text field it reads, so the text has to be
      // in the matching field first. Parsing in list order is what makes `lastTemp` the
      // temperature of the last report.
      for (const auto& [n, text] : c.reports) {
        (n == 1   ? city->CurrConditions
         : n == 2 ? city->CurrConditions2
                  : city->CurrConditions3) = text;
        city->ParseMETARData(n);
      }
      EXPECT_EQ(city->BestConditionNumber, c.best);
      EXPECT_EQ(city->BestConditionsTime, c.bestAge);
      EXPECT_EQ(city->UseAltConditions, c.useAlt);
      EXPECT_DOUBLE_EQ(city->CurrentTemp, c.lastTemp);
      city->Retire();
    }
  }
}

TEST_F(CityParseTest, ReportTimeShownAsTheUserChose) {
  auto city = MakeCity(kMuskegon);
  for (bool convert : {true, false}) {
    GlobalStuff::UTCConvertOK = convert;
    city->CurrConditions = Report("1435");
    city->ParseMETARData(1);
    ASSERT_TRUE(city->ICAODateObj);
    EXPECT_EQ(city->ICAODateObj->SQLDateTime(), "2007-03-14 14:35:00");
    // The stored time stays in UTC under both settings, and only the text is converted: 14:35 less
    // 240 minutes is 10:35.
    const Date shown = convert ? Date::FromFields(2007, 3, 14, 10, 35) : *city->ICAODateObj;
    EXPECT_EQ(city->ObsText, shown.AbbreviatedDate() + " @ " + shown.ShortTime() +
                                 (convert ? " Local Time" : " UTC Time"));
  }
}

TEST_F(CityParseTest, AReportThatDoesNotDecodeChangesAndRefreshesNothing) {
  auto city = MakeCity(kMuskegon);
  // A good report first gives the city known values, so that anything a failed one overwrites
  // shows up.
  city->CurrConditions = Report("1435");
  city->ParseMETARData(1);
  const double temp = city->CurrentTemp;
  const QString obs = city->ObsText;
  const double reportTime = city->ICAODateObj->TotalSeconds();
  // Opened after the good parse, so the record holds no refresh that belongs to it.
  FakeCityWindow* w = RecordingWindow(*city);
  // The last case has a readable report, but no fourth text exists to read. Its time is 14:36
  // instead of 14:35, so taking it by mistake would change the report time.
  struct Case {
    const char* name;
    QString text;
    int n;
  } cases[] = {
      {"empty text", "", 1},
      {"another station", "EGLL 141420Z 24012KT 9999 FEW030 11/06 Q1012\r", 1},
      {"no such report number", Report("1436"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set to false each time, so that the true expected below can only come from the failed parse.
    city->UseAltConditions = false;
    city->CurrConditions = c.text;
    city->ParseMETARData(c.n);
    EXPECT_TRUE(city->UseAltConditions);
    EXPECT_EQ(city->CurrentTemp, temp);
    EXPECT_EQ(city->ObsText, obs);
    EXPECT_EQ(city->ICAODateObj->TotalSeconds(), reportTime);
    EXPECT_TRUE(w->Calls.isEmpty()) << w->Calls.join(", ").toStdString();
  }
}

TEST_F(CityParseTest, SkyHumidityAndWindAsCopied) {
  // Each case parses one report in a city of its own and checks the copied fields. `rest` replaces
  // everything after the time group, so leaving out a group there is how a missing value is made.
  struct Case {
    const char* name;
    const char* dayOrNight;
    const char* rest;
    std::function<void(const cCity&)> check;
  } cases[] = {
      {"night without a sky group", "night", "27010KT 10SM -RA 11/03 A3012 RMK AO2 T01110030",
       [](const cCity& c) {
         EXPECT_EQ(c.SkyConditions, "Unknown");
         // Without a weather text the joined string below would prove nothing, so the check stops
         // here.
         ASSERT_FALSE(c.Weather.isEmpty());
         EXPECT_EQ(c.FullConditions, c.Weather + " with Unknown");
         // The T group supplies tenths, 11.1 and 3.0 C. The rounded 11/03 would come out near 57.8
         // and give 58 instead.
         EXPECT_EQ(c.RH, 57); // 57.39
       }},
      {"night sky words at night", "NIGHT", "27010KT 10SM FEW040 10/02 A3012 RMK AO2 T01030023",
       [](const cCity& c) {
         EXPECT_EQ(c.SkyConditions, c.MyMetar->SkyConditionsNight);
         // Makes sure that this report has different words for day and night. If they were equal,
         // the line above would pass with either.
         EXPECT_NE(c.SkyConditions, c.MyMetar->SkyCondtions);
         // With no weather in the report, the sky words stand alone, without the "with" that joins
         // them above.
         EXPECT_EQ(c.FullConditions, c.SkyConditions);
         // Goes up, while 57.39 above goes down, so the humidity is rounded to the nearest whole
         // number and not cut off.
         EXPECT_EQ(c.RH, 58); // 57.59
       }},
      {"day sky words by day", "day", "27010KT 10SM FEW040 10/02 A3012",
       [](const cCity& c) { EXPECT_EQ(c.SkyConditions, c.MyMetar->SkyCondtions); }},
      {"no temperature group", "day", "27010KT 10SM CLR A3012",
       [](const cCity& c) {
         // Humidity needs the temperature, so it is marked missing too instead of being worked out
         // from the marker value.
         EXPECT_EQ(c.RH, kMissingValue);
         EXPECT_EQ(c.CurrentTemp, kMissingValue);
       }},
      {"variable wind has no compass name", "day", "VRB03KT 10SM CLR 05/M03 A3012",
       [](const cCity& c) {
         // Variable wind is held as -1, which is distinct from 0, a direction that is named North.
         // CompassToCardinal leaves both names empty for it.
         EXPECT_EQ(c.WinDirection, -1);
         EXPECT_TRUE(c.CardinalWindDirection.isEmpty());
         EXPECT_TRUE(c.CardinalWindDirectionShort.isEmpty());
       }},
      {"wind copied in knots with its names", "day", "27010G18KT 10SM CLR 05/M03 A3012",
       [](const cCity& c) {
         EXPECT_EQ(c.WinDirection, 270);
         EXPECT_EQ(c.WindSpeed, 10);
         EXPECT_EQ(c.GustSpeed, 18);
         EXPECT_EQ(c.CardinalWindDirection, "West");
         EXPECT_EQ(c.CardinalWindDirectionShort, "W");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto city = MakeCity(kMuskegon);
    // Has to be set before the parse, which chooses between day and night sky words by it. The
    // cases use "night" and "NIGHT", so letter case must not matter.
    city->DayCheckString = QString::fromLatin1(c.dayOrNight);
    city->CurrConditions = Report("1435", c.rest);
    city->ParseMETARData(1);
    c.check(*city);
    city->Retire();
  }
}

TEST_F(CityParseTest, ADecodedReportRefreshesEveryViewInOrder) {
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = RecordingWindow(*city);
  city->CurrConditions = Report("1435");
  city->ParseMETARData(1);
  // Compares the whole list, so an extra, missing or reordered refresh fails.
  EXPECT_EQ(w->Calls, kRefreshes);
}

TEST_F(CityParseTest, CompassNames) {
  // Sixteen names share the circle, 22.5 degrees each and centred on their direction. North
  // therefore runs from 348.75 through 0 to 11.25, which puts 11 and 349 in it and 12 and 348
  // outside. East ends at 101.25, between 100 and 102. Negative directions have no name.
  const struct {
    int degrees;
    const char* name;
    const char* shortName;
  } cases[] = {
      {11, "North", "N"},
      {12, "North Northeast", "NNE"},
      {348, "North Northwest", "NNW"},
      {349, "North", "N"},
      {360, "North", "N"},
      {0, "North", "N"},
      {100, "East", "E"},
      {102, "East Southeast", "ESE"},
      {-1, "", ""},
      {-999, "", ""},
  };
  auto city = MakeCity(kMuskegon);
  for (const auto& c : cases) {
    // Old text in both fields shows that a direction without a name empties them, and does not
    // just leave them alone.
    city->CardinalWindDirection = city->CardinalWindDirectionShort = "stale";
    city->WinDirection = c.degrees;
    city->CompassToCardinal();
    EXPECT_EQ(city->CardinalWindDirection, QString::fromLatin1(c.name)) << c.degrees;
    EXPECT_EQ(city->CardinalWindDirectionShort, QString::fromLatin1(c.shortName)) << c.degrees;
  }
}

// ---- the labelled conditions page ------------------------------------------------------

TEST_F(CityParseTest, LabelledPageIntoTheCity) {
  const QString page = ForecastPage("labelled.txt");
  // Gives the short pages below a readable time, so that those cases differ only in their wind and
  // temperature lines.
  const QString header =
      QStringLiteral("Station (KXYZ)\rJan 14, 2007 - 06:53 AM EST / 2007.01.14 1153 UTC\r");
  struct Case {
    const char* name;
    QString page;
    QStringList refreshes;
    std::function<void(const cCity&)> check;
  } cases[] = {
      {"the fixture page", page, kRefreshes,
       [](const cCity& c) {
         ASSERT_TRUE(c.ICAODateObj);
         EXPECT_EQ(c.ICAODateObj->SQLDateTime(), "2007-01-14 11:53:00");
         // 11:53 UTC less the 240 minutes set in SetUp.
         const Date shown = Date::FromFields(2007, 1, 14, 7, 53);
         EXPECT_EQ(c.ObsText, shown.AbbreviatedDate() + " @ " + shown.ShortTime() + " Local Time");
         EXPECT_EQ(c.CurrentTemp, 46);
         EXPECT_EQ(c.RH, 76);
         EXPECT_EQ(c.DewPoint, 39);
         EXPECT_EQ(c.PressureTrend, "Falling");
         EXPECT_EQ(c.Barometer, 29.97);
         EXPECT_EQ(c.FullConditions, "Light Rain with Partly Cloudy skies");
         EXPECT_EQ(c.Visibility, 7);
         EXPECT_EQ(c.WinDirection, 270);
         EXPECT_EQ(c.WindSpeed, 15);
         EXPECT_EQ(c.GustSpeed, 25);
         EXPECT_EQ(c.CardinalWindDirection, "West");
         // The wind speed is held in knots, and 15 knots are 17.3 mph. At 46 F that gives 39.0,
         // whereas taking 15 as mph would give about 39.5.
         EXPECT_EQ(c.WindChill, 39.0); // from 17.3 mph, not 15
         EXPECT_EQ(c.HeatIndex, kMissingValue);
       }},
      {"an empty page only misses the temperature",
       "",
       {"UpdateCityDock", "UpdateManager", "UpdateFloat"},
       [](const cCity& c) {
         EXPECT_EQ(c.CurrentTemp, kMissingValue);
         EXPECT_EQ(c.ObsText, "before");
         EXPECT_EQ(c.Weather, "before");
         // Humidity keeps its old value on a page without labels, unlike the temperature, which is
         // set to missing.
         EXPECT_EQ(c.RH, 12);
       }},
      {"no readable time keeps the last one", "Station\rno time here\rTemperature: 50 F (10 C)\r",
       kRefreshes,
       [](const cCity& c) {
         EXPECT_EQ(c.ICAODateObj->SQLDateTime(), "2001-02-03 04:05:00");
         EXPECT_EQ(c.ObsText, "before");
         EXPECT_EQ(c.CurrentTemp, 50);
       }},
      {"no wind line: no wind, no compass names", header + "Temperature: 50 F (10 C)\r", kRefreshes,
       [](const cCity& c) {
         // A missing wind line differs from a calm one: here direction and speed are marked
         // missing and the names emptied, while calm gives 0, 0 and "North".
         EXPECT_EQ(c.WinDirection, kMissingValue);
         EXPECT_EQ(c.WindSpeed, kMissingValue);
         EXPECT_TRUE(c.CardinalWindDirection.isEmpty());
         EXPECT_EQ(c.WindChill, kMissingValue);
       }},
      {"a calm wind points north", header + "Wind: Calm:0\rTemperature: 20 F (-7 C)\r", kRefreshes,
       [](const cCity& c) {
         EXPECT_EQ(c.WinDirection, 0);
         EXPECT_EQ(c.WindSpeed, 0);
         EXPECT_EQ(c.CardinalWindDirection, "North");
         // Even at 20 F there is no wind chill without wind.
         EXPECT_EQ(c.WindChill, kMissingValue);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto city = MakeCity(kMuskegon);
    // Recognisable old values, so that each case can tell a field that was kept from one that was
    // written.
    city->ICAODateObj = Date::FromFields(2001, 2, 3, 4, 5);
    city->ObsText = city->Weather = "before";
    city->RH = 12;
    FakeCityWindow* w = RecordingWindow(*city);
    city->CurrConditions = c.page;
    city->ParseCCData();
    EXPECT_EQ(w->Calls, c.refreshes);
    c.check(*city);
    // The run's report choice is not this page's business.
    EXPECT_EQ(city->BestConditionNumber, 0);
    city->Retire();
  }
}

// ---- forecast pages through the run ------------------------------------------------------

class CityForecastTest : public CityParseTest {
protected:
  // Turns off the other downloads, so that a run consists of the forecast steps: 5, and 6 and 7 if
  // they are asked for.
  std::shared_ptr<cCity> ForecastCity() {
    auto city = MakeCity(kMuskegon);
    city->CCOk = city->SpecialStatementsOK = city->DLAllRadar = false;
    return city;
  }
  // One whole run whose step 5 answers `page` (steps 6 and 7, when asked,
  // answer the error page).
  void RunWithPage(cCity& city, const QString& page) {
    // Has to exist before StartDownLoad, so that it catches the first request.
    CapturedRequests r;
    city.StartDownLoad();
    // Answering a request lets the city go on to its next one, so the loop looks up the latest
    // request each time. The guard stops a run that never ends after five answers, and the
    // assertion below then reports it.
    for (int guard = 0; guard < 5 && city.ImDownloading; ++guard)
      r.Page(r.Last().trackingIndex == 5 ? page : ForecastPage("error-not-found.html"));
    ASSERT_FALSE(city.ImDownloading);
  }
};

TEST_F(CityForecastTest, TheFirstGoodPageRaisesTheFlagAndTheSamePageAgainDoesNot) {
  auto city = ForecastCity();
  FakeCityWindow* w = RecordingWindow(*city);
  const QString page = ForecastPage("zone-table.html");
  RunWithPage(*city, page);
  // Slot 3 is the flag for a changed forecast, which CheckScripts reads at the end of a run.
  EXPECT_TRUE(city->ScriptChange[3]);
  EXPECT_GT(city->FCSTList.size(), 4);
  EXPECT_EQ(city->RunForecastPeriods, city->FCSTList.size());
  EXPECT_TRUE(w->Codes.contains(1));
  EXPECT_EQ(city->DLStatus[5], "green");
  // A copy, since the next run fills the city's own list again.
  const QList<ForecastDay> first = city->FCSTList;
  RunWithPage(*city, page);
  // The first run left this flag true, so each run has to clear it before its page is compared.
  EXPECT_FALSE(city->ScriptChange[3]);
  EXPECT_FALSE(ForecastPages::ForecastChanged(first, city->FCSTList));
  // A different forecast raises it again.
  RunWithPage(*city, ForecastPage("gridpoint.html"));
  EXPECT_TRUE(city->ScriptChange[3]);
}

TEST_F(CityForecastTest, APageThatGivesNoForecastChangesNothingAndFailsTheStep) {
  const QString good = ForecastPage("zone-table.html");
  const struct {
    const char* name;
    QString page;
  } cases[] = {
      {"no </html>", good.left(good.indexOf("</html>", 0, Qt::CaseInsensitive))},
      {"empty", ""},
      {"an error page", ForecastPage("error-not-found.html")},
      {"a zone page without a period",
       "<html><title>Zone Forecast</title><body><a href=\"w.php?warncounty=MIC999\">x</a>"
       "</body></html>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto city = ForecastCity();
    RunWithPage(*city, good);
    city->FIPS = "MIZ050"; // a zone code: a good page would teach the county
    const QList<ForecastDay> before = city->FCSTList;
    // Opened after the good run, whose code 1 would otherwise be in the record.
    FakeCityWindow* w = RecordingWindow(*city);
    CapturedRequests r;
    city->StartDownLoad();
    // Calling CurDLDone by hand below only stands for step 5 if that is the step being waited for.
    ASSERT_EQ(r.Last().trackingIndex, 5);
    testsupport::ClearLog();
    // Step 5 completes with this text, as after a page the transport took.
    city->TheForecast = c.page;
    // Called directly, without an answer through the captured request, so the text set above is
    // exactly what the step reads.
    city->CurDLDone();
    EXPECT_EQ(city->FCSTList.size(), before.size());
    EXPECT_FALSE(ForecastPages::ForecastChanged(before, city->FCSTList));
    EXPECT_EQ(city->FIPS, "MIZ050");
    EXPECT_FALSE(city->ScriptChange[3]);
    EXPECT_FALSE(w->Codes.contains(1));
    EXPECT_EQ(city->DLStatus[5], "red");
    const QString log = testsupport::LogContents();
    EXPECT_TRUE(log.contains("City 0 step 5 failed: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Erroring 5"));
    EXPECT_FALSE(log.contains("Not Found")) << "no page text in the log";
    // This run's pages gave no period yet: the fall-back page is asked for.
    EXPECT_EQ(city->RunForecastPeriods, 0);
    // The city still shows the periods of the earlier run, but the fall-back goes by this run's
    // count, which is 0.
    EXPECT_EQ(r.Last().trackingIndex, 6);
    city->Retire();
  }
}

TEST_F(CityForecastTest, PeriodsOfThisRunDecideTheFallbacks) {
  // The smallest page with two periods: one table with names and pictures, and another with the
  // matching texts. Mixed case, a line break inside a name and blanks around "rain" are part of
  // what has to be read.
  const QString two = QStringLiteral(
      "<html><title>Zone Forecast</title><table><tr><td><img alt=\"7-Day Forecast\"></td></tr>"
      "<tr><td><b>Sunday<BR>Night</b></td><td><b>MONDAY</b></td></tr>"
      "<tr><td><img alt=\"Clear\"></td><td><img alt=\" rain \"></td></tr></table><table><tr><td>"
      "<b>SUNDAY NIGHT</b>...Clear.<br><br><b>MONDAY</b>...Rain.<br>&&<br><br>"
      "</td></tr></table></html>");
  const struct {
    const char* name;
    QString page;
    // The steps expected to be requested, in order. More than four periods need no fall-back. Two
    // ask for step 6 but not for 7, even though 6 is answered with an error page. With none at
    // all, 7 follows as well.
    QList<int> steps;
  } cases[] = {
      {"many periods", ForecastPage("zone-table.html"), {5}},
      {"two periods", two, {5, 6}},
      {"an error page", ForecastPage("error-not-found.html"), {5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto city = ForecastCity();
    // Periods a failed page would leave standing never decide.
    RunWithPage(*city, ForecastPage("zone-table.html"));
    // The loop of RunWithPage is repeated here because that helper keeps its captured requests to
    // itself, and the list of steps is needed below.
    CapturedRequests r;
    city->StartDownLoad();
    for (int guard = 0; guard < 5 && city->ImDownloading; ++guard)
      r.Page(r.Last().trackingIndex == 5 ? c.page : ForecastPage("error-not-found.html"));
    EXPECT_EQ(r.Steps(), c.steps);
    city->Retire();
  }
}

TEST_F(CityForecastTest, NonUsPageIntoTheCity) {
  auto city = MakeCity(QStringLiteral("ZZZZZ|EGLL|London|ZZZZ|ZZZZZZ|ZZZZZZ"));
  city->CCOk = city->SpecialStatementsOK = city->DLAllRadar = false;
  FakeCityWindow* w = RecordingWindow(*city);
  RunWithPage(*city, ForecastPage("nonus.html"));
  ASSERT_FALSE(city->FCSTList.isEmpty());
  // The first period of this fixture has no high and no short description, and these stay missing
  // or empty while the icon is still found.
  EXPECT_EQ(city->FCSTList[0].HiTemp, kMissingValue);
  EXPECT_TRUE(city->FCSTList[0].ShortDesc.isEmpty());
  EXPECT_FALSE(city->FCSTList[0].IconName.isEmpty());
  EXPECT_EQ(city->FIPS, "ZZZZZZ");
  EXPECT_TRUE(city->ScriptChange[3]);
  EXPECT_TRUE(w->Codes.contains(1));
  // A page without the forecast marker keeps the periods and fails the step.
  const QList<ForecastDay> before = city->FCSTList;
  // The first run left code 1 in the record, which would hide whether the failed page sends it
  // again.
  w->Codes.clear();
  RunWithPage(*city, ForecastPage("error-not-found.html"));
  EXPECT_FALSE(ForecastPages::ForecastChanged(before, city->FCSTList));
  EXPECT_FALSE(city->ScriptChange[3]);
  EXPECT_FALSE(w->Codes.contains(1));
  EXPECT_EQ(city->DLStatus[5], "red");
}

TEST_F(CityForecastTest, ForecastsSwitchedOffTakeNoOldPage) {
  auto city = ForecastCity();
  RunWithPage(*city, ForecastPage("zone-table.html"));
  city->ForecastOK = false;
  city->TheForecast.clear();
  // If step 5 were asked for after all, this empty page would turn it red. Green for all three
  // steps shows that a step switched off counts as done.
  RunWithPage(*city, QString());
  for (int step : {5, 6, 7}) EXPECT_EQ(city->DLStatus[step], "green") << step;
  // Switching forecasts off does not throw away the periods already shown.
  EXPECT_FALSE(city->FCSTList.isEmpty());
}

} // namespace

// Set-up, registration, the window link, the schedule and day or night.

#include "CityTestSupport.h"

#include "app/UpdateSchedule.h"
#include "astro/Observatory.h"
#include "city/CityTimer.h"
#include "city/DockSettings.h"

#include <QSet>

namespace {
// Six fields in the order zone, station, title, radar code, office code and county code. Set-up
// reads them by position.
const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
}

TEST_F(CityTest, SetUpSplitsTheCodeString) {
  auto city = MakeCity(kMuskegon);
  EXPECT_EQ(city->NWAZone, "miz050");
  EXPECT_EQ(city->ICAOCode, "KMKG");
  EXPECT_EQ(city->Title, "Muskegon, MI");
  EXPECT_EQ(city->RadarCode, "KGRR");
  EXPECT_EQ(city->CWA, "GRR");
  EXPECT_EQ(city->FIPS, "MIC121");
  // The state is the first two letters of the zone, raised: "miz050" gives "MI".
  EXPECT_EQ(city->State, "MI");
  EXPECT_EQ(city->StatusUnit, "DN");
  EXPECT_TRUE(city->myCityTimer);
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeMultiple);
  EXPECT_EQ(city->myCityTimer->Period(), 60000);
  // Readings start at a marker and not at zero, because zero is a possible temperature.
  for (double v : {city->CurrentTemp, city->WindChill, city->HeatIndex, city->Barometer,
                   city->DewPoint, double(city->RH)})
    EXPECT_EQ(v, kMissingValue);
  // Slots 1 to 26 belong to steps and start out white. 27 is the counter value of an ended run,
  // not a step.
  for (int step = 1; step <= 26; ++step) EXPECT_EQ(city->DLStatus[step], "white") << step;
  for (const QString& sound : city->SoundName) EXPECT_EQ(sound, "None");
  EXPECT_TRUE(city->NextUpdateDate);
  EXPECT_TRUE(city->MySunTime);
}

TEST_F(CityTest, SetUpFieldCountsAndNonUsMarker) {
  struct Case {
    // The radar field "ZZZZ", in either case, marks a city outside the US and gives the state "ZZ"
    // even though the zone starts with "mi". A list of four fields leaves the office and county
    // codes empty, and a seventh field is ignored.
    QString list;
    QString state, cwa, fips;
  } cases[] = {
      {QStringLiteral("miz050|KMKG|T|zzzz|GRR|MIC121"), "ZZ", "GRR", "MIC121"},
      {QStringLiteral("miz050|KMKG|T|ZZZZ"), "ZZ", "", ""},
      {QStringLiteral("miz050|KMKG|T|KGRR|GRR|MIC121|extra"), "MI", "GRR", "MIC121"},
      {QStringLiteral(""), "", "", ""},
  };
  for (const Case& c : cases) {
    auto city = MakeCity(c.list);
    EXPECT_EQ(city->State, c.state) << c.list.toStdString();
    EXPECT_EQ(city->CWA, c.cwa);
    EXPECT_EQ(city->FIPS, c.fips);
  }
}

TEST_F(CityTest, SetUpKeepsGivenUnitsAndFillsEmptyOnes) {
  // The city is built by hand because its units and sounds have to be in place before DoCity runs.
  // MakeCity returns a city that is already set up.
  auto city = std::make_shared<cCity>();
  city->CityList = kMuskegon;
  city->CurrentTempUnit = QStringLiteral("C");
  city->SoundName[3] = QStringLiteral("Pop");
  city->ScriptName[4] = QStringLiteral("script");
  app().arrCity.append(city);
  city->DoCity();
  EXPECT_EQ(city->CurrentTempUnit, "C");
  // Only fields that were empty get a default: the temperature unit stays "C" while the wind chill
  // beside it becomes "F".
  EXPECT_EQ(city->WindChillUnit, "F");
  EXPECT_EQ(city->DewPointUnit, "F");
  EXPECT_EQ(city->WindUnit, "CM");
  EXPECT_EQ(city->BarometerUnit, "IM");
  EXPECT_EQ(city->SunTimeDescUnit, "LO");
  EXPECT_EQ(city->TrendUnit, "E");
  EXPECT_EQ(city->SoundName[3], "Pop");
  EXPECT_EQ(city->ScriptName[4], "script");
}

TEST(DockSettingsTest, DefaultsAndCopy) {
  DockSettings d;
  EXPECT_EQ(d.FontFace, "Geneva");
  EXPECT_EQ(d.FontSize, 24);
  EXPECT_EQ(d.FontColor, QColor(0, 0, 0));
  EXPECT_TRUE(d.ShowIcon);
  EXPECT_EQ(d.BoxThickness, 2);
  EXPECT_EQ(d.Line1, 1);
  EXPECT_EQ(d.Line2, 2);
  EXPECT_EQ(d.Line1Offset, 24);
  EXPECT_EQ(d.Line2Offset, 48);
  d.DockTitle = QStringLiteral("Home");
  d.FontSize = 12;
  d.PrefSettings = true;
  // The argument decides about the title alone. Copy(false) blanks it and still carries over the
  // font size and the PrefSettings flag.
  EXPECT_EQ(d.Copy(true).DockTitle, "Home");
  EXPECT_EQ(d.Copy(false).DockTitle, "");
  EXPECT_EQ(d.Copy(false).FontSize, 12);
  EXPECT_TRUE(d.Copy(false).PrefSettings);
}

// ---- registration ---------------------------------------------------------------------

TEST_F(CityTest, NewCityRegistersAUsCity) {
  app().NewCity(QStringLiteral("MIZ050"), QStringLiteral("KMKG"), QStringLiteral("Muskegon"),
                QStringLiteral("KGRR"), QStringLiteral("ZZZ"), QStringLiteral("MIC121"), -300, true,
                QStringLiteral("-86.24"), QStringLiteral("43.17"),
                QStringLiteral("http://fcst.test/x"), false);
  ASSERT_EQ(app().arrCity.size(), 1);
  auto city = app().arrCity[0];
  // The zone is lowered when the code string is put together, while the station and the other
  // codes keep their case.
  EXPECT_EQ(city->CityList, "miz050|KMKG|Muskegon|KGRR|ZZZ|MIC121");
  EXPECT_EQ(city->CityNumber, 0);
  EXPECT_TRUE(city->CCOk);
  EXPECT_TRUE(city->ForecastOK);
  EXPECT_TRUE(city->SpecialStatementsOK);
  EXPECT_FALSE(city->DLAllRadar);
  EXPECT_FALSE(city->PrefOverride);
  EXPECT_EQ(city->CRName, "Weather Underground Radar");
  // The custom picture is derived from the radar code "KGRR" by its last three letters. The office
  // code plays no part, being "ZZZ" here.
  EXPECT_EQ(city->CRURL, "http://radblast.test/data/nids/GRR19_0.gif");
  // A window opened and the status line was asked for.
  ASSERT_TRUE(city->NewCityPTR);
  EXPECT_TRUE(static_cast<FakeCityWindow*>(city->NewCityPTR.get())->Codes.contains(98));
}

TEST_F(CityTest, NewCityRadarCodeForms) {
  // The last three characters name the site, with or without the "K".
  for (const char* radar : {"KGRR", "GRR", "grr"}) {
    app().NewCity("A", "KXYZ", "T", radar, "ZZZ", "", 0, false, "0", "0", "", false);
    EXPECT_TRUE(app().arrCity.last()->CRURL.endsWith("/data/nids/GRR19_0.gif")) << radar;
  }
  // The lower-case marker makes this a city outside the US, so it gets no statements and no custom
  // radar. With an empty CRURL its runs leave out step 17.
  app().NewCity("ZZZZZ", "EGLL", "London", "zzzz", "ZZZZZZ", "ZZZZZZ", 0, false, "0", "51", "",
                false);
  auto london = app().arrCity.last();
  EXPECT_EQ(london->State, "ZZ");
  EXPECT_FALSE(london->SpecialStatementsOK);
  EXPECT_TRUE(london->CRName.isEmpty());
  EXPECT_TRUE(london->CRURL.isEmpty());
}

TEST_F(CityTest, NewHomeCityLeavesOneHomeCity) {
  auto a = MakeCity(kMuskegon, 0);
  auto b = MakeCity(kMuskegon, 1);
  // Two home cities at once are set up on purpose. Registering a third must clear both marks, not
  // just the first one found.
  a->HomeCity = b->HomeCity = true;
  app().NewCity("miz050", "KMKG", "Home", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "", true);
  int homes = 0;
  // The flag counts as 0 or 1, so the sum is the number of home cities.
  for (const auto& c : app().arrCity) homes += c->HomeCity;
  EXPECT_EQ(homes, 1);
  EXPECT_TRUE(app().arrCity.last()->HomeCity);
  EXPECT_EQ(app().HomeCityName, "Home");
}

TEST_F(CityTest, NewCityNumbersAreNeverReused) {
  struct Case {
    // Numbers 0, 1 and 2 are given out first, so the new city must get 3 in each case. With one
    // city removed the list holds two, so its length would give 2, a number in use or just given
    // up. Removing number 2 also rules out taking the highest remaining number plus one. Radar
    // files are named after the number, so a reused one would share them.
    int removeNumber; // -1: none
    int expected;
  } cases[] = {{-1, 3}, {1, 3}, {2, 3}};
  for (const Case& c : cases) {
    // Each case needs a fresh application, as numbers handed out in one case would raise the
    // expected value in the next.
    SetUp();
    for (int i = 0; i < 3; ++i) MakeCity(kMuskegon, i);
    if (c.removeNumber >= 0) {
      auto& list = app().arrCity;
      for (int i = 0; i < list.size(); ++i)
        if (list[i]->CityNumber == c.removeNumber) {
          // The city is retired before it leaves the list, so its timer and requests are stopped
          // first. The loop must end after the removal, because the later positions have moved.
          list[i]->Retire();
          list.removeAt(i);
          break;
        }
    }
    app().NewCity("miz050", "KMKG", "New", "KGRR", "ZZZ", "MIC121", 0, false, "0", "0", "", false);
    EXPECT_EQ(app().arrCity.last()->CityNumber, c.expected) << c.removeNumber;
    TearDown();
  }
}

// ---- window link -----------------------------------------------------------------------

TEST_F(CityTest, CreateWindowSendsCodesByProgress) {
  struct Case {
    // The window gets codes for what the run has already passed. Step 0 sends the four basic ones,
    // step 3 adds 0, step 6 adds 2 and 1, and 27 adds 3. The order is part of the check.
    int step;
    QList<int> codes;
  } cases[] = {
      {0, {4, 94, 98, 99}},
      {3, {0, 4, 94, 98, 99}},
      {6, {0, 2, 1, 4, 94, 98, 99}},
      {27, {0, 2, 1, 3, 4, 94, 98, 99}},
  };
  for (const Case& c : cases) {
    auto city = MakeCity(kMuskegon);
    city->CurrentDownloadNumber = c.step;
    FakeCityWindow* w = OpenWindow(*city);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Codes, c.codes) << c.step;
    EXPECT_EQ(w->Calls.first(), "Init");
    EXPECT_FALSE(city->OpeningWindow);
    // Already open: brought forward, no code.
    w->Codes.clear();
    city->CreateWindow();
    EXPECT_TRUE(w->Codes.isEmpty());
    EXPECT_EQ(w->Calls.last(), "Show");
  }
}

TEST_F(CityTest, WindowLinkWithoutAWindowAndOutOfRangeSteps) {
  auto city = MakeCity(kMuskegon);
  // The link may be used with no window open; these calls then have nobody to tell. The step
  // status below is still stored, so a window opened later can show it.
  city->UpdateWindow(WindowUpdate::Conditions);
  city->UpdateStatus(QStringLiteral("x"));
  city->UpdateDLStatus(QStringLiteral("green"), 5);
  EXPECT_EQ(city->DLStatus[5], "green");
  const QStringList before = city->DLStatus;
  // Valid steps are 1 to 26. The numbers just outside and a negative one must leave the whole list
  // as it was.
  city->UpdateDLStatus(QStringLiteral("red"), 0);
  city->UpdateDLStatus(QStringLiteral("red"), 27);
  city->UpdateDLStatus(QStringLiteral("red"), -1);
  EXPECT_EQ(city->DLStatus, before);
}

TEST_F(CityTest, AThrowingInitLeavesOpeningWindowClear) {
  auto city = MakeCity(kMuskegon);
  FailNextWindowInit = true;
  city->CreateWindow();
  EXPECT_FALSE(city->OpeningWindow);
  auto* w = static_cast<FakeCityWindow*>(city->NewCityPTR.get());
  // The window stays linked after its Init has thrown. Since OpeningWindow is clear again, the
  // code sent next gets through, and it is the only one: the failed opening sent none.
  ASSERT_TRUE(w);
  city->UpdateWindow(static_cast<WindowUpdate>(5));
  EXPECT_EQ(w->Codes, QList<int>{5});
}

// ---- schedule --------------------------------------------------------------------------

TEST(UpdateScheduleTest, GridTable) {
  struct Case {
    int h, m, s;
    // The expected times fit a grid that starts at this minute of the hour before and goes on by
    // the interval. At 14:05 with 10 and 240 that is 13:10 plus four hours, so 17:10. The result
    // lies after the current minute: 10:15:00 and 10:15:59 both give 10:45 and not 10:15. An
    // interval of 0 or -5 acts like 60.
    int minute, interval;
    int eh, em;
    // Needed for the case at 23:59:30, whose next time is midnight of the following day.
    int dayShift;
  } cases[] = {
      {10, 37, 25, 15, 30, 10, 45, 0}, {10, 14, 30, 15, 30, 10, 15, 0},
      {10, 15, 0, 15, 30, 10, 45, 0},  {10, 15, 59, 15, 30, 10, 45, 0},
      {0, 20, 0, 0, 60, 1, 0, 0},      {14, 5, 0, 10, 240, 17, 10, 0},
      {14, 5, 30, 10, 60, 14, 10, 0},  {14, 5, 0, 75, 60, 14, 15, 0},
      {23, 59, 30, 0, 60, 0, 0, 1},    {14, 5, 0, 10, 0, 14, 10, 0},
      {14, 5, 0, 10, -5, 14, 10, 0},
  };
  for (const Case& c : cases) {
    const Date now = Date::FromFields(2007, 3, 14, c.h, c.m, c.s);
    const Date got = UpdateSchedule::NextGridTime(now, c.minute, c.interval);
    const Date want = Date::FromFields(2007, 3, 14 + c.dayShift, c.eh, c.em, 0);
    EXPECT_EQ(got.SQLDateTime(), want.SQLDateTime())
        << c.h << ":" << c.m << ":" << c.s << " " << c.minute << "/" << c.interval;
  }
  // Any minute and any interval end at once.
  const Date far =
      UpdateSchedule::NextGridTime(Date::FromFields(2007, 3, 14, 10, 0, 0), 2000000000, 1);
  EXPECT_GT(far.TotalSeconds(), 0);
}

TEST_F(CityTest, OwnScheduleAndApplicationSchedule) {
  Clock::Set(2007, 3, 14, 10, 37, 25, -240);
  auto city = MakeCity(kMuskegon);
  city->PrefOverride = true;
  city->DLUpdMinutes = 15;
  city->DLUpdateInterval = 30;
  city->CalcCityUpdateDate();
  EXPECT_EQ(city->NextUpdateDate->SQLDateTime(), "2007-03-14 10:45:00");
  city->DLUpdateInterval = 0;
  city->CalcCityUpdateDate();
  // An interval of 0 counts as 60 minutes, so the grid runs 10:15, 11:15 and the 10:45 of the
  // half-hour grid drops out.
  EXPECT_EQ(city->NextUpdateDate->SQLDateTime(), "2007-03-14 11:15:00");
  // Excluded: the application's time.
  city->DLExclude = true;
  app().NextAutoUpdateDate = Date::FromFields(2007, 3, 14, 11, 10, 0);
  city->CalcCityUpdateDate();
  EXPECT_EQ(city->NextUpdateDate->SQLDateTime(), "2007-03-14 11:10:00");
  // A passed application time is computed again before it is copied.
  app().NextAutoUpdateDate = Date::FromFields(2007, 3, 14, 10, 10, 0);
  city->CalcCityUpdateDate();
  EXPECT_EQ(city->NextUpdateDate->SQLDateTime(), "2007-03-14 11:10:00");
  // The new time is stored in the application as well, so other cities that copy it get the same
  // one.
  EXPECT_EQ(app().NextAutoUpdateDate->SQLDateTime(), "2007-03-14 11:10:00");
}

// A city's own minute, whatever the file held, never puts its next update
// more than one of its intervals away; the value itself stays as it was.
TEST_F(CityTest, NoOwnMinutePutsTheNextUpdateMoreThanOneIntervalAway) {
  Clock::Set(2007, 3, 14, 14, 5, 0, -240);
  auto city = MakeCity(kMuskegon);
  city->PrefOverride = true;
  const struct {
    // Only the place of the minute within the interval matters. 75 with 60 gives quarter past, -10
    // gives ten to, 10080 is a multiple of 60 and gives the full hour, and 2147483647 leaves 7, so
    // 14:07. With an interval of 5, a minute of 75 would first point to 14:15, but 14:10 is on the
    // same grid and nearer.
    int minute, interval;
    const char* expected;
  } cases[] = {
      {75, 60, "2007-03-14 14:15:00"},    {-10, 60, "2007-03-14 14:50:00"},
      {10080, 60, "2007-03-14 15:00:00"}, {2147483647, 60, "2007-03-14 14:07:00"},
      {75, 5, "2007-03-14 14:10:00"},     {-10, 5, "2007-03-14 14:10:00"},
      {10080, 5, "2007-03-14 14:10:00"},  {2147483647, 5, "2007-03-14 14:07:00"},
  };
  const double now = Date().TotalSeconds();
  for (const auto& c : cases) {
    city->DLUpdMinutes = c.minute;
    city->DLUpdateInterval = c.interval;
    city->CalcCityUpdateDate();
    ASSERT_TRUE(city->NextUpdateDate);
    EXPECT_EQ(city->NextUpdateDate->SQLDateTime(), QString::fromLatin1(c.expected))
        << c.minute << "/" << c.interval;
    EXPECT_LE(city->NextUpdateDate->TotalSeconds() - now, c.interval * 60.0);
    // The odd value is brought into range for the calculation only; the stored setting is not
    // corrected.
    EXPECT_EQ(city->DLUpdMinutes, c.minute);
  }
}

// ---- day or night ----------------------------------------------------------------------

TEST(DayNightTest, TimeOfDayRule) {
  // Turns hours and minutes into seconds since midnight, the form in which IsDayTime takes its
  // three times.
  auto s = [](int h, int m) { return h * 3600 + m * 60; };
  struct Case {
    // Sunrise itself is day and sunset itself is night. When the set time is smaller than the rise
    // time, the day runs across midnight: with rise at 2:55 and set at 0:04, both 23:30 and 0:02
    // are day and 1:00 is night.
    int rise, set, t;
    bool day;
  } cases[] = {
      {s(6, 0), s(18, 0), s(5, 59), false}, {s(6, 0), s(18, 0), s(6, 0), true},
      {s(6, 0), s(18, 0), s(17, 59), true}, {s(6, 0), s(18, 0), s(18, 0), false},
      {s(2, 55), s(0, 4), s(23, 30), true}, {s(2, 55), s(0, 4), s(0, 2), true},
      {s(2, 55), s(0, 4), s(1, 0), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cCity::IsDayTime(c.rise, c.set, c.t), c.day) << c.rise << " " << c.set << " " << c.t;
}

TEST_F(CityTest, TokyoSeenFromAComputerFiveHoursBehindUtc) {
  GlobalStuff::UTCOffset = -300;
  struct Case {
    // The hour is the computer's. 20:00 at -300 minutes is 01:00 UTC, and with Tokyo's +540 it is
    // 10:00 there, so day. 6:00 is 11:00 UTC and 20:00 in Tokyo, so night. Without the shift both
    // answers would be the other way round.
    int hour;
    const char* expected;
  } cases[] = {{20, "day"}, {6, "night"}};
  for (const Case& c : cases) {
    Clock::Set(2007, 1, 6, c.hour, 0, 0, -300);
    auto city = std::make_shared<cCity>();
    city->CityList = QStringLiteral("ZZZZZ|RJTT|Tokyo|ZZZZ|ZZZZZZ|ZZZZZZ");
    city->Latitude = QStringLiteral("35.68");
    city->Longitude = QStringLiteral("139.69");
    city->CityUTCOffset = 540;
    city->SunTimeDescUnit = QStringLiteral("LO");
    app().arrCity.append(city);
    city->DoCity();
    EXPECT_EQ(city->DayCheckString, c.expected) << c.hour;
    EXPECT_EQ(city->DayOrNight(), c.expected);
  }
}

TEST_F(CityTest, BadCoordinatesNeverCrash) {
  // The texts cover no number, overflow in both directions, a value that is not a number, and 999,
  // which no latitude or longitude reaches. Set-up and DayOrNight must still finish with one of
  // the two words.
  for (const char* text : {"", "north", "1e999", "-1e999", "nan", "999"}) {
    auto city = std::make_shared<cCity>();
    city->CityList = kMuskegon;
    city->Latitude = QString::fromLatin1(text);
    city->Longitude = QString::fromLatin1(text);
    app().arrCity.append(city);
    city->DoCity();
    const QString d = city->DayOrNight();
    EXPECT_TRUE(d == "day" || d == "night") << text;
  }
}

// ---- timer -------------------------------------------------------------------------------

TEST_F(CityTest, TimerTickSendsClockCodesAndStartsWhenDue) {
  CapturedRequests requests;
  auto city = MakeCity(kMuskegon);
  FakeCityWindow* w = OpenWindow(*city);
  w->Codes.clear();
  const Date now;
  // One second short of the due time the tick sends just its two clock codes, 94 and 93, and
  // starts nothing.
  city->NextUpdateDate = Date::FromTotalSeconds(now.TotalSeconds() + 1);
  city->myCityTimer->RealAction();
  EXPECT_EQ(w->Codes, (QList<int>{94, 93}));
  EXPECT_FALSE(city->ImDownloading);
  // Due at exactly now.
  city->NextUpdateDate = Date::FromTotalSeconds(now.TotalSeconds());
  w->Codes.clear();
  city->myCityTimer->RealAction();
  // The due moment itself counts as due. Only the first three codes are compared, because a
  // started run may send more after 96.
  EXPECT_EQ(w->Codes.mid(0, 3), (QList<int>{94, 93, 96}));
  EXPECT_TRUE(city->ImDownloading);
  EXPECT_EQ(requests.Count(), 1);
}

TEST_F(CityTest, ExcludedCityTicksButNeverStarts) {
  CapturedRequests requests;
  auto city = MakeCity(kMuskegon);
  // The due time below is long past, so the exclusion alone holds the start back. The clock codes
  // still go out, and an open window keeps its time.
  city->DLExclude = true;
  FakeCityWindow* w = OpenWindow(*city);
  w->Codes.clear();
  city->NextUpdateDate = Date::FromTotalSeconds(0);
  city->myCityTimer->RealAction();
  EXPECT_EQ(w->Codes, (QList<int>{94, 93}));
  EXPECT_EQ(requests.Count(), 0);
}

TEST_F(CityTest, RefusedStartHappensOnTheFirstTickAfterThePreferencesClose) {
  CapturedRequests requests;
  auto city = MakeCity(kMuskegon);
  wCityPref prefs;
  city->CityPrefPTR = &prefs;
  city->NextUpdateDate = Date::FromTotalSeconds(0);
  // A refused start leaves the timer running and the city still due, so the next tick after the
  // preferences close starts the run with no need to reschedule.
  city->myCityTimer->RealAction();
  EXPECT_EQ(requests.Count(), 0);
  EXPECT_EQ(city->myCityTimer->GetMode(), Timer::ModeMultiple);
  city->CityPrefPTR = nullptr;
  city->myCityTimer->RealAction();
  EXPECT_EQ(requests.Count(), 1);
}

TEST_F(CityTest, SameDayOfAnotherMonthRecomputesTheSunData) {
  auto city = MakeCity(kMuskegon);
  // The clock moves to April after set-up has computed the sun data. The tick has to notice the
  // new month, since comparing the day of the month alone would keep the old data.
  Clock::Set(2007, 4, 14, 10, 37, 25, -240);
  city->myCityTimer->RealAction();
  EXPECT_EQ(city->MySunTime->LocalDate.Month(), 4);
}

TEST_F(CityTest, MoonTimerPeriodAndMode) {
  MoonImageTimer timer;
  // This is 240 times the period of a city's timer, and like that one it repeats.
  EXPECT_EQ(timer.Period(), 14400000);
  EXPECT_EQ(timer.GetMode(), Timer::ModeMultiple);
}

/*
 * Checks the functions that turn weather readings, sky reports, clock times and sun and moon data
 * into the texts of the city window, using fixed inputs and no window. Short unit codes select the
 * form of a text, and the cycle functions step from one code to the next. A reading of -999 means
 * missing and yields an empty text, while an unknown code blanks the text, falls back to a default
 * or is left alone, depending on the function. The almanac test changes one shared Observatory as
 * it goes, so the order of its checks matters.
 */
#include "citywindow/CityWindowTexts.h"

#include "astro/Observatory.h"

#include <gtest/gtest.h>
#include <memory>

using namespace CityWindowTexts;

namespace {

// Lines inside a label are separated by CR, not LF.
const QString CR = QStringLiteral("\r");
const QString DEG = QStringLiteral("\u00B0");

// The literals contain the degree sign, so they have to be read as UTF-8.
QString Q(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(CityWindowTexts, ValueLabels) {
  // Temperatures, wind chill or heat index.
  EXPECT_EQ(TemperatureTexts(72, Q("C")).First, Q("22.2 °C"));
  EXPECT_EQ(TemperatureTexts(72, Q("C")).Second, Q("72.0 °F"));
  // First is the text in the chosen unit and Second the alternative. 72 °F is (72 - 32) × 5 / 9 =
  // 22.2 °C. With "FC" First already shows both, and Second is plain Fahrenheit.
  EXPECT_EQ(TemperatureTexts(72, Q("FC")).First, Q("72.0 °F (22.2 °C)"));
  EXPECT_EQ(TemperatureTexts(72, Q("FC")).Second, Q("72.0 °F"));
  EXPECT_EQ(TemperatureTexts(72, Q("f")).Second, Q("22.2 °C"));
  EXPECT_EQ(TemperatureTexts(-999, Q("F")).First, QString());

  // The arguments are wind chill, heat index, temperature and unit. With both indexes missing, the
  // temperature is shown under the wind chill caption.
  const WindChillTexts chill = WindChillText(-999, -999, 45, Q("F"));
  EXPECT_EQ(chill.Label, Q("Wind Chill:"));
  EXPECT_EQ(chill.Value, Q("45.0 °F"));
  // A present heat index wins over a present wind chill: 95 is shown, not 30.
  const WindChillTexts heat = WindChillText(30, 95, 90, Q("F"));
  EXPECT_EQ(heat.Label, Q("Heat Index:"));
  EXPECT_EQ(heat.Value, Q("95.0 °F"));
  // A heat index is absent only at exactly -999; below -300 the temperature
  // stands in, under the heat-index caption.
  const WindChillTexts odd = WindChillText(30, -500, 90, Q("F"));
  EXPECT_EQ(odd.Label, Q("Heat Index:"));
  EXPECT_EQ(odd.Value, Q("90.0 °F"));
  EXPECT_EQ(WindChillText(-999, -999, -999, Q("F")).Value, QString());
  // An unknown unit gives no text even though a value is there.
  EXPECT_EQ(WindChillText(20, -999, 30, Q("K")).Value, QString());

  // The reading is in inches of mercury: 29.92 comes to about 1013 hPa with "IM" and is shown
  // unchanged with "MB". The trend is joined with " and ", but disappears together with the value
  // when the reading is missing or the unit unknown.
  const struct {
    double inHg;
    const char* unit;
    const char* trend;
    const char* text;
  } pressures[] = {
      {29.92, "IM", "", "1013 hPa"},
      {29.92, "MB", "Falling", "29.92 in. Hg and Falling"},
      {29.92, "im", "Steady", "1013 hPa and Steady"},
      {-999, "IM", "Rising", ""},
      {29.92, "", "Rising", ""},
      {29.92, "XX", "", ""},
  };
  for (const auto& p : pressures)
    EXPECT_EQ(BarometerText(p.inHg, Q(p.unit), Q(p.trend)), Q(p.text)) << p.unit << p.inHg;

  // 10 miles are 16.1 km. The singular "Mile" is used for 1; 0 and 0.5 take the plural.
  const struct {
    double miles;
    const char* unit;
    const char* text;
  } visibilities[] = {
      {1, "VM", "1 Mile"},
      {0.5, "VM", "0.5 Miles"},
      {0, "VM", "0 Miles"},
      {0.25, "vm", "0.25 Miles"},
      {10, "VK", "16.1 Km"},
      {2.5, "VM", "2.5 Miles"},
      {-999, "VM", ""},
      {10, "XX", ""},
      // Missing only at exactly -999.
      {-998, "VM", "-998 Miles"},
  };
  for (const auto& v : visibilities)
    EXPECT_EQ(VisibilityText(v.miles, Q(v.unit)), Q(v.text)) << v.miles << v.unit;

  // Zero is a real reading and must not be treated as missing.
  EXPECT_EQ(HumidityText(0), Q("0%"));
  EXPECT_EQ(HumidityText(100), Q("100%"));
  EXPECT_EQ(HumidityText(-999), QString());
}

TEST(CityWindowTexts, WindTextsAndLines) {
  // Narrow text: 5 pixels a character.
  auto narrow = [](const QString& t) { return int(t.size()) * 5; };
  // 140 pixels is the first width that wraps; the separate check after the loop shows that 139
  // still fits.
  auto wide = [](const QString&) { return 140; };
  const struct {
    // In degrees; -1 stands for a variable wind and -999 for a missing one.
    int direction;
    // Speeds come in knots: 10 KT is shown as 11.5 MPH or 18.5 KM/HR, and 1 KT as .5 M/S. A speed
    // of 0 reads "Calm" even with a gust of 20.
    double speed, gust;
    // The first letter picks degrees (D) or the compass word (C), the second the speed unit. Lower
    // case is accepted.
    const char* unit;
    // The wind chill text decides whether wind is shown at all: when it is empty, so is the wind.
    const char* chill;
    bool wideLine;
    QString text;
    // Starts at one line. A gust adds one and a speed line too wide for the label adds another, so
    // the last case reaches 3.
    int lines;
    // The function also returns the unit code to keep. An unknown first letter with a direction in
    // degrees is replaced by "DM", so 8 KT appears as 9.2 MPH; a variable wind keeps "XK" and its
    // knots.
    const char* unitAfter;
  } cases[] = {
      {270, 10, 0, "DK", "45.0 °F", false, Q("270° at 10.0 KT"), 1, "DK"},
      {-1, 5, 0, "CM", "45.0 °F", false, Q("Variable at 5.8 MPH"), 1, "CM"},
      {270, 15, 25, "DM", "45.0 °F", false, Q("270° at 17.3 MPH") + CR + Q("Gusting at 28.8 MPH"),
       2, "DM"},
      {90, 1, 0, "DS", "45.0 °F", false, Q("90° at .5 M/S"), 1, "DS"},
      {90, 8, 0, "XK", "45.0 °F", false, Q("90° at 9.2 MPH"), 1, "DM"},
      {-1, 8, 0, "XK", "45.0 °F", false, Q("Variable at 8.0 KT"), 1, "XK"},
      {45, 10, 0, "CH", "45.0 °F", false, Q("Northeast at 18.5 KM/HR"), 1, "CH"},
      {45, 10, 0, "cm", "45.0 °F", false, Q("Northeast at 11.5 MPH"), 1, "cm"},
      // A speed letter that names no unit: no speed, the gust still counts.
      {45, 10, 12, "CX", "45.0 °F", false, Q("Northeast at "), 2, "CX"},
      {0, 0, 20, "DM", "45.0 °F", false, Q("Calm"), 1, "DM"},
      {270, 10, 0, "DM", "", false, QString(), 1, "DM"},
      // No wind group, or the wind in metres per second: no wind; the unit
      // is not repaired.
      {-999, -999, 0, "XK", "45.0 °F", false, QString(), 1, "XK"},
      {270, -999, 0, "DM", "45.0 °F", false, QString(), 1, "DM"},
      {-999, 12, 0, "DM", "45.0 °F", false, QString(), 1, "DM"},
      {340, 55, 78, "CH", "45.0 °F", true,
       Q("Northeast at 101.9 KM/HR") + CR + Q("Gusting at 144.5 KM/HR"), 3, "CH"},
  };
  for (const auto& c : cases) {
    // Two lambdas have unrelated types, so one is turned into a std::function to give the
    // conditional a common type.
    const WindText w =
        MakeWindText(Q(c.chill), c.speed, c.gust, c.direction, Q("Northeast"), Q(c.unit),
                     c.wideLine ? std::function<int(const QString&)>(wide) : narrow);
    EXPECT_EQ(w.Text, c.text) << c.unit << " " << c.direction;
    EXPECT_EQ(w.Lines, c.lines) << c.unit << " " << c.direction;
    EXPECT_EQ(w.Unit, Q(c.unitAfter)) << c.unit << " " << c.direction;
  }
  // 139 pixels still fit on one line.
  EXPECT_EQ(
      MakeWindText(Q("1"), 5, 0, 10, QString(), Q("DM"), [](const QString&) { return 139; }).Lines,
      1);

  // The wind label grows by 15 pixels a line and the four rows below move down as a block, keeping
  // 22 pixels between them: the barometer goes from 116 to 133 to 146.
  const auto one = WindRowsFor(1), two = WindRowsFor(2), three = WindRowsFor(3);
  ASSERT_TRUE(one && two && three);
  EXPECT_EQ(one->WindHeight, 15);
  EXPECT_EQ(two->WindHeight, 30);
  EXPECT_EQ(three->WindHeight, 45);
  EXPECT_EQ((QList<int>{one->BarometerTop, one->DewPointTop, one->HumidityTop, one->VisibilityTop}),
            (QList<int>{116, 138, 160, 182}));
  EXPECT_EQ((QList<int>{two->BarometerTop, two->DewPointTop, two->HumidityTop, two->VisibilityTop}),
            (QList<int>{133, 155, 177, 199}));
  EXPECT_EQ((QList<int>{three->BarometerTop, three->DewPointTop, three->HumidityTop,
                        three->VisibilityTop}),
            (QList<int>{146, 168, 190, 212}));
  // Layouts exist for one to three lines; other counts give an empty result.
  EXPECT_FALSE(WindRowsFor(0));
  EXPECT_FALSE(WindRowsFor(4));
}

TEST(CityWindowTexts, UnitCycles) {
  // Feeds each result back in as the next input, so the list shows the path that repeated clicks
  // would take.
  auto walk = [](QString (*next)(const QString&), QString code, int steps) {
    QStringList seen;
    for (int i = 0; i < steps; ++i) seen << (code = next(code));
    return seen;
  };
  // "FC" is accepted as a start but is not part of this cycle, which then alternates between F and
  // C.
  EXPECT_EQ(walk(NextTempUnit, Q("FC"), 3), (QStringList{"F", "C", "F"}));
  EXPECT_EQ(walk(NextThreeWayUnit, Q("F"), 3), (QStringList{"C", "FC", "F"}));
  // The first letter flips at each step, and the speed letter moves on when D returns to C: CM,
  // DM, CK, DK and so on. Eight steps come back to the start.
  EXPECT_EQ(walk(NextWindUnit, Q("CM"), 8),
            (QStringList{"DM", "CK", "DK", "CS", "DS", "CH", "DH", "CM"}));
  EXPECT_EQ(NextWindUnit(Q("DH")), Q("CM"));
  EXPECT_EQ(NextBarometerUnit(Q("im")), Q("MB"));
  EXPECT_EQ(walk(NextVisibilityUnit, Q("VM"), 2), (QStringList{"VK", "VM"}));
  EXPECT_EQ(walk(NextSunType, Q("ST"), 4), (QStringList{"CT", "NT", "AT", "ST"}));
  EXPECT_EQ(walk(NextSunTimeDesc, Q("LO"), 2), (QStringList{"CY", "LO"}));
  EXPECT_EQ(walk(NextStatusUnit, Q("DN"), 2), (QStringList{"DL", "DN"}));
  // An unknown or empty code stays, whatever the cycle.
  for (auto next : {NextTempUnit, NextThreeWayUnit, NextWindUnit, NextBarometerUnit,
                    NextVisibilityUnit, NextSunType, NextSunTimeDesc, NextStatusUnit}) {
    EXPECT_EQ(next(QString()), QString());
    EXPECT_EQ(next(Q("Q7")), Q("Q7"));
  }
}

TEST(CityWindowTexts, SkyForms) {
  // Heights are given in hundreds, so 30 reads 3,000 and 250 reads 25,000.
  EXPECT_EQ(SkyDetailed(QString(), {Q("Few"), Q("Scattered")}, {30, 250}),
            Q("Few @ 3,000") + CR + Q("Scattered @ 25,000"));
  // The weather text is followed by a CR even when no cloud cover comes after it.
  EXPECT_EQ(SkyDetailed(Q("Light Rain"), {}, {}), Q("Light Rain") + CR);
  // A height of 0 means none, so the " @ " part is left out.
  EXPECT_EQ(SkyDetailed(QString(), {Q("Clear")}, {0}), Q("Clear"));
  EXPECT_EQ(SkyDetailed(QString(), {Q("Overcast")}, {3}), Q("Overcast @ 300"));
  EXPECT_EQ(SkyDetailed(Q("Light Rain"), {Q("Few"), Q("Broken (CB)"), Q("Overcast")}, {12, 25, 80}),
            Q("Light Rain") + CR + Q("Few @ 1,200") + CR + Q("Broken (CB) @ 2,500") + CR +
                Q("Overcast @ 8,000"));
  EXPECT_EQ(SkyDetailed(QString(), {Q("Overcast")}, {99999}), Q("Overcast @ 9,999,900"));
  // A height list shorter than the covers (bad decoder state) reads as no
  // height.
  EXPECT_EQ(SkyDetailed(QString(), {Q("Few"), Q("Broken")}, {10}),
            Q("Few @ 1,000") + CR + Q("Broken"));
  EXPECT_EQ(SkyDetailed(QString(), {}, {}), QString());
  // Each word gets a capital, including "with".
  EXPECT_EQ(SkyBrief(Q("Light Rain with Overcast Skies")), Q("Light Rain With Overcast Skies"));
  EXPECT_EQ(SkyBrief(QString()), QString());
}

TEST(CityWindowTexts, FrameTexts) {
  const Date next = Date::FromFields(2026, 12, 17, 9, 0);
  const Date last = Date::FromFields(2026, 12, 16, 23, 30);
  // The arguments after the unit are the next update, the manual flag and the last update. A
  // missing next update is tested before the flag: even a manual city reads "Not Calculated".
  EXPECT_EQ(StatusText(Q("DN"), std::nullopt, false, last), Q("Next Update: Not Calculated"));
  EXPECT_EQ(StatusText(Q("DN"), next, true, last), Q("Next Update: Manual"));
  EXPECT_EQ(StatusText(Q("dn"), next, false, last),
            Q("Next Update: ") + next.ShortDate() + Q(" @ ") + next.ShortTime());
  EXPECT_EQ(StatusText(Q("DL"), next, false, std::nullopt), Q("Not Updated Yet."));
  EXPECT_EQ(StatusText(Q("DL"), next, true, last),
            Q("Last Update: ") + last.ShortDate() + Q(" @ ") + last.ShortTime());
  // Any other unit reads as "DN".
  EXPECT_EQ(StatusText(Q("XX"), next, true, last), Q("Next Update: Manual"));
  EXPECT_EQ(StatusText(QString(), std::nullopt, true, last), Q("Next Update: Not Calculated"));

  EXPECT_EQ(UTCClockText(false, next, -300), Q("UTC Time N/A"));
  const Date evening = Date::FromFields(2026, 12, 17, 20, 5);
  // UTC is the city's time minus its offset in minutes: 20:05 minus -300 is 01:05 on the following
  // day.
  EXPECT_EQ(UTCClockText(true, evening, -300), Q("Current UTC Time") + CR +
                                                   Date::FromFields(2026, 12, 18).ShortDate() +
                                                   Q(" @ 01:05"));
  // The opposite case crosses a year: 00:07 minus 60 minutes is 23:07 on 31 December 2025.
  EXPECT_EQ(UTCClockText(true, Date::FromFields(2026, 1, 1, 0, 7), 60),
            Q("Current UTC Time") + CR + Date::FromFields(2025, 12, 31).ShortDate() +
                Q(" @ 23:07"));

  EXPECT_EQ(StripColour(Q("green")), qRgb(0, 255, 0));
  EXPECT_EQ(StripColour(Q("Yellow")), qRgb(255, 234, 24));
  EXPECT_EQ(StripColour(Q("red")), qRgb(255, 0, 0));
  // Names must match in full: "green " with its trailing blank falls back to white like any
  // unknown name.
  for (const char* other : {"white", "", "blue", "green "})
    EXPECT_EQ(StripColour(Q(other)), qRgb(255, 255, 255)) << other;
}

namespace {

// Sun and moon data set by hand around 17 December 2026.
std::shared_ptr<Observatory> HandSun() {
  auto sun = std::make_shared<Observatory>();
  auto at = [](int day, int h, int m) { return Date::FromFields(2026, 12, day, h, m); };
  sun->Rise = at(17, 8, 12);
  sun->Set = at(17, 17, 9);
  sun->StartCT = at(17, 7, 40);
  sun->EndCT = at(17, 17, 41);
  sun->StartNT = at(17, 7, 5);
  sun->EndNT = at(17, 18, 16);
  sun->StartAT = at(17, 6, 31);
  sun->EndAT = at(17, 18, 50);
  // Moonrise and moonset are put on the days before and after the 17th to bring out the day
  // markers.
  sun->Moonrise = at(16, 23, 40);
  sun->Moonset = at(18, 12, 10);
  sun->IlluminatedFraction = 0;
  sun->MoonPhaseData = std::make_shared<CMoonPhases>(at(17, 12, 0), 300);
  sun->MoonPhaseData->MPIndex = 2;
  // The differing minutes make the dates distinguishable, so a phase printed in the wrong row
  // would show.
  for (int i = 0; i < 5; ++i) sun->MoonPhaseData->MPDates.at(size_t(i)) = at(18 + i * 7, 10, i);
  return sun;
}

} // namespace

TEST(CityWindowTexts, Almanac) {
  const Date now = Date::FromFields(2026, 12, 17, 8, 5);
  auto sun = HandSun();

  // Without the flag or without an Observatory there is nothing to print, and Empty says so.
  EXPECT_TRUE(AlmanacTexts(false, sun.get(), Q("ST"), Q("LO"), now).Empty);
  EXPECT_TRUE(AlmanacTexts(true, nullptr, Q("ST"), Q("LO"), now).Empty);

  Almanac a = AlmanacTexts(true, sun.get(), Q("st"), Q("LO"), now);
  ASSERT_FALSE(a.Empty);
  EXPECT_EQ(*a.SunTimeDesc, Q("Your Local Time"));
  EXPECT_EQ(*a.SunType, Q("Sun"));
  EXPECT_EQ(*a.SunStart, Q("Rise: ") + sun->Rise.ShortTime());
  EXPECT_EQ(*a.SunEnd, Q("Set: ") + sun->Set.ShortTime());
  EXPECT_EQ(a.MoonLabel, Q("Moon"));
  // The marker is the event's day compared with today: the 16th seen from the 17th gives " -1".
  EXPECT_EQ(a.MoonRise, Q("Rise: ") + sun->Moonrise.ShortTime() + Q(" -1"));
  EXPECT_EQ(a.MoonSet, Q("Set: ") + sun->Moonset.ShortTime() + Q(" +1"));
  EXPECT_EQ(a.MoonPercent, Q("Illumination: 0%"));
  // The names run New, 1st Qtr, Full, Last Qtr and start at MPIndex. Index 2 therefore begins with
  // Full and wraps round to New; index 0, set below, begins with New.
  const QString names[4] = {Q("Full: "), Q("Last Qtr: "), Q("New: "), Q("1st Qtr: ")};
  for (int i = 0; i < 4; ++i) {
    const Date& d = sun->MoonPhaseData->MPDates.at(size_t(i));
    EXPECT_EQ(a.Phases.at(size_t(i)), names[i] + d.ShortDate() + Q(" @ ") + d.ShortTime());
  }

  sun->MoonPhaseData->MPIndex = 0;
  sun->IlluminatedFraction = 100;
  // With both moon events on the current day the markers have to vanish.
  sun->Moonrise = Date::FromFields(2026, 12, 17, 1, 0);
  sun->Moonset = Date::FromFields(2026, 12, 17, 14, 0);
  a = AlmanacTexts(true, sun.get(), Q("AT"), Q("CY"), now);
  EXPECT_EQ(*a.SunTimeDesc, Q("This City's Time"));
  EXPECT_EQ(*a.SunType, Q("Astro. Twilight"));
  EXPECT_EQ(*a.SunStart, Q("Start: ") + sun->StartAT.ShortTime());
  EXPECT_EQ(*a.SunEnd, Q("End: ") + sun->EndAT.ShortTime());
  EXPECT_EQ(a.MoonRise, Q("Rise: ") + sun->Moonrise.ShortTime());
  EXPECT_EQ(a.MoonSet, Q("Set: ") + sun->Moonset.ShortTime());
  EXPECT_EQ(a.MoonPercent, Q("Illumination: 100%"));
  EXPECT_TRUE(a.Phases[0].startsWith(Q("New: ")));
  EXPECT_TRUE(a.Phases[3].startsWith(Q("Last Qtr: ")));
  EXPECT_EQ(*AlmanacTexts(true, sun.get(), Q("CT"), Q("LO"), now).SunType, Q("Civil Twilight"));
  EXPECT_EQ(*AlmanacTexts(true, sun.get(), Q("NT"), Q("LO"), now).SunStart,
            Q("Start: ") + sun->StartNT.ShortTime());

  // Unknown codes leave their labels alone.
  a = AlmanacTexts(true, sun.get(), Q("XX"), Q("ZZ"), now);
  EXPECT_FALSE(a.Empty);
  // An unset optional tells the caller to keep the label's present text, which differs from
  // setting an empty one.
  EXPECT_FALSE(a.SunTimeDesc);
  EXPECT_FALSE(a.SunType || a.SunStart || a.SunEnd);

  // Events that do not happen (a polar day, a day without moonrise) show
  // "--" and no day marker, never midnight.
  sun->Rise = Date::FromTotalSeconds(0);
  sun->Set = Date::FromTotalSeconds(0);
  sun->Moonrise = Date::FromTotalSeconds(0);
  sun->Moonset = Date::FromTotalSeconds(0);
  a = AlmanacTexts(true, sun.get(), Q("ST"), Q("LO"), now);
  EXPECT_EQ(*a.SunStart, Q("Rise: --"));
  EXPECT_EQ(*a.SunEnd, Q("Set: --"));
  EXPECT_EQ(a.MoonRise, Q("Rise: --"));
  EXPECT_EQ(a.MoonSet, Q("Set: --"));
}

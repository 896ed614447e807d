/*
 * Checks how CMoonPhases finds five successive phases of the Moon for a date. GetClosestK brings a
 * count of lunations down to a quarter step, Correction gives the days to add to the mean time of
 * a phase, and the constructor stores the local times in MPDates and the kind of the first in
 * MPIndex: 0 new moon, 1 first quarter, 2 full moon, 3 last quarter. The last test checks that
 * Observatory hands on its own day and offset.
 */
#include "astro/CMoonPhases.h"
#include "astro/Common.h"
#include "astro/Observatory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cuts the text after "YYYY-MM-DD HH:MM", so seconds are dropped and not rounded: 11:59:04 gives
// 11:59.
std::string Minutes(const Date& d) { return d.SQLDateTime().left(16).toStdString(); }

} // namespace

TEST(CMoonPhases, CorrectionOfTheNewMoonOfFebruary1977) {
  // k counts new moons from that of January 2000, and t is the same span in Julian centuries: -283
  // / 1236.85 = -0.22881.
  const double k = -283, t = -0.22881;
  const double correction = CMoonPhases::Correction(k, t);
  EXPECT_NEAR(correction, -0.28916, 5e-6);
  // The mean time comes to 2443192.94102, and the correction of -0.28916 days brings it to
  // 2443192.65186.
  const double mean = 2451550.09766 + 29.530588861 * k + 0.00015437 * t * t -
                      0.000000150 * t * t * t + 0.00000000073 * t * t * t * t;
  EXPECT_NEAR(mean + correction, 2443192.65186, 5e-6);
}

TEST(CMoonPhases, QuarterStepsAndKinds) {
  // Steps go down and not to the nearest quarter: 0.99 gives 0.75, not 1.
  EXPECT_EQ(CMoonPhases::GetClosestK(0.2499), 0);
  EXPECT_EQ(CMoonPhases::GetClosestK(0.25), 0.25);
  EXPECT_EQ(CMoonPhases::GetClosestK(0.5), 0.5);
  EXPECT_EQ(CMoonPhases::GetClosestK(0.99), 0.75);
}

TEST(CMoonPhases, FivePhasesNearADate) {
  struct Case {
    Date date;
    int tz;
    int kind;
    std::vector<std::string> phases; // the first one, or all five
  };
  const Case cases[] = {
      {Date::FromFields(2024, 1, 11, 15, 30),
       0,
       0,
       {"2024-01-11 11:59", "2024-01-18 03:54", "2024-01-25 17:55", "2024-02-02 23:19",
        "2024-02-09 23:00"}},
      // The first can lie after the date: k0 comes from the decimal year.
      {Date::FromFields(2026, 12, 16), 0, 1, {"2026-12-17 05:44"}},
      {Date::FromFields(1999, 12, 31), 0, 3, {"1999-12-29 14:06", "2000-01-06 18:15"}},
      {Date::FromFields(1999, 12, 20), 0, 2, {"1999-12-22 17:33"}},
      // Local time: five hours back for UTC-5, one forward for UTC+1.
      {Date::FromFields(2024, 1, 11), 300, 0, {"2024-01-11 06:59", "2024-01-17 22:54"}},
      {Date::FromFields(2024, 1, 11), -60, 0, {"2024-01-11 12:59"}},
      // Across the end of a month.
      {Date::FromFields(2024, 1, 11),
       1440,
       0,
       {"2024-01-10 11:59", "2024-01-17 03:54", "2024-01-24 17:55", "2024-02-01 23:19"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.SQLDateTime().toStdString() + " tz " + std::to_string(c.tz));
    const CMoonPhases p(c.date, c.tz);
    EXPECT_EQ(p.MPIndex, c.kind);
    for (size_t i = 0; i < c.phases.size(); ++i) EXPECT_EQ(Minutes(p.MPDates[i]), c.phases[i]);
    for (size_t i = 1; i < 5; ++i) {
      // A quarter of a lunation is about 7.4 days, so these bounds catch a phase skipped or given
      // twice, also in the cases that list only the first times.
      const double gap = (p.MPDates[i].TotalSeconds() - p.MPDates[i - 1].TotalSeconds()) / 86400;
      EXPECT_GT(gap, 6.0);
      EXPECT_LT(gap, 9.0);
    }
  }
  std::array<double, 5> jde{};
  const CMoonPhases p(Date::FromFields(2024, 1, 11), 0);
  // 11 January is day 11 of the year, and 11 / 367 = 0.029973.
  EXPECT_NEAR(Common::GetDecimalYear(p.dStart), 2024.029973, 1e-6);
  EXPECT_EQ(p.GetPhases(jde), 0);
  EXPECT_NEAR(jde[0], 2460320.99936, 1e-5);
}

TEST(CMoonPhases, ObservatoryPassesItsDayAndOffset) {
  const Date date = Date::FromFields(2024, 1, 3, 15, 10);
  Date copy = date;
  const Observatory o(copy, 38.9, -77.04, -300);
  // Changing the caller's date afterwards must not reach the Observatory, which keeps its own, set
  // to noon.
  copy.SetDay(20);
  EXPECT_EQ(o.LocalDate.SQLDateTime(), QStringLiteral("2024-01-03 12:00:00"));
  ASSERT_TRUE(o.MoonPhaseData);
  // Observatory turns both signs round: an offset of -300 minutes becomes a TZ of 300, and
  // longitude -77.04 becomes 77.04, counted positive to the west.
  const CMoonPhases expected(o.LocalDate, 300);
  EXPECT_EQ(o.MoonPhaseData->MPIndex, expected.MPIndex);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o.MoonPhaseData->MPDates[i], expected.MPDates[i]);
  EXPECT_EQ(o.TZ, 300);
  EXPECT_EQ(o.longitude, 77.04);
}

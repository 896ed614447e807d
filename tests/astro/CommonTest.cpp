#include "astro/Common.h"

#include <gtest/gtest.h>

using namespace Common;

TEST(Common, JulianDayOfDates) {
  struct Case {
    Date date;
    double minutes;
    double jd;
  };
  const Case cases[] = {
      {Date::FromFields(2000, 1, 1), 0, 2451544.5},
      {Date::FromFields(2000, 1, 1, 12), 0, 2451545.0},
      {Date::FromFields(2000, 1, 1, 7), 300, 2451545.0},
      // Gregorian rule also before the switch.
      {Date::FromFields(1582, 10, 4), 0, 2299149.5},
      {Date::FromFields(1987, 4, 10), 0, 2446895.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.SQLDateTime().toStdString());
    EXPECT_DOUBLE_EQ(JD(c.date, c.minutes), c.jd);
  }
  EXPECT_DOUBLE_EQ(JD0(Date::FromFields(2000, 1, 1, 23, 59, 59)), 2451544.5);
}

TEST(Common, JulianDayBackToDate) {
  struct Case {
    double jd;
    const char* text;
  };
  // The inverse follows the Julian calendar before 1582-10-15.
  const Case cases[] = {
      {2299159.5, "1582-10-04 00:00:00"},
      {2299160.5, "1582-10-15 00:00:00"},
      {2451545.0, "2000-01-01 12:00:00"},
      {2460320.99936, "2024-01-11 11:59:04"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JulianToDate(c.jd).SQLDateTime().toStdString(), c.text) << c.jd;
  }
  // The fraction of the day is kept, not rounded to the second.
  const Date d = JulianToDate(2451545.25 + 0.5 / 86400);
  EXPECT_NEAR(d.TotalSeconds() - Date::FromFields(2000, 1, 1, 18).TotalSeconds(), 0.5, 1e-3);
  // Round trip over the supported years, to the rounding of a day count.
  for (int year = 1583; year <= 2500; year += 37) {
    const Date in = Date::FromFields(year, 3, 7, 5, 6, 7);
    EXPECT_NEAR(JulianToDate(JD(in, 0)).TotalSeconds(), in.TotalSeconds(), 1e-3) << year;
  }
}

TEST(Common, SiderealTime) {
  EXPECT_NEAR(g_sidereal(Date::FromFields(1987, 4, 10)), 13.1795463, 1e-7);
  EXPECT_NEAR(g_sidereal(Date::FromFields(1987, 4, 10)) * 15, 197.693195, 1e-6);
  EXPECT_NEAR(local_sidereal(Date::FromFields(1992, 4, 12), 0, 0), 13.362815, 1e-6);
  // Folding into one turn. Sidereal at 0 h of 1987-04-10 is 13.1795463 h, so
  // a west longitude of 15 * (13.1795463 + 2.5) gives -2.5 h before folding.
  const Date day = Date::FromFields(1987, 4, 10);
  const double g = g_sidereal(day);
  EXPECT_NEAR(local_sidereal(day, 0, 15 * (g + 2.5)), 21.5, 1e-9);
  EXPECT_NEAR(local_sidereal(day, 0, 15 * (g - 49)), 1, 1e-9);
  EXPECT_DOUBLE_EQ(local_sidereal(day, 0, 15 * (g - 24)), 24);
  // An absurd offset is folded, not looped through.
  for (double minutes : {2147483647.0, -2147483648.0, 1e15}) {
    const double s = local_sidereal(day, minutes, 0);
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 24);
  }
}

TEST(Common, AnglesAndTrigonometry) {
  EXPECT_DOUBLE_EQ(ReduceAngle(-30), 330);
  EXPECT_DOUBLE_EQ(ReduceAngle(360), 0);
  EXPECT_DOUBLE_EQ(ReduceAngle(720.5), 0.5);
  EXPECT_DOUBLE_EQ(atan2d(1, -1), 135);
  EXPECT_DOUBLE_EQ(atan2d(-1, -1), -135);
  EXPECT_DOUBLE_EQ(atan2d(0, -1), 180);
  EXPECT_NEAR(sind(30), 0.5, 1e-15);
  EXPECT_NEAR(cosd(60), 0.5, 1e-15);
  EXPECT_NEAR(tand(45), 1, 1e-15);
  EXPECT_NEAR(asind(0.5), 30, 1e-12);
  EXPECT_NEAR(acosd(0.5), 60, 1e-12);
}

TEST(Common, DecimalYearDividesBy367) {
  EXPECT_DOUBLE_EQ(GetDecimalYear(Date::FromFields(2024, 1, 1)), 2024 + 1 / 367.0);
  EXPECT_DOUBLE_EQ(GetDecimalYear(Date::FromFields(2024, 12, 31, 23, 59)), 2024 + 366 / 367.0);
}

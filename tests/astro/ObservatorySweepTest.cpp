#include "astro/Observatory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Extreme positions, offsets and dates: every result is a number and every
// event lies where the almanac promises, and nothing loops for ever.
TEST(ObservatorySweep, ExtremeInputsGiveFiniteResults) {
  const double latitudes[] = {-90, -89.999, -66.56, 0, 64.84, 90};
  const double longitudes[] = {-180, 180};
  const int offsets[] = {INT_MIN, -720, 840, INT_MAX};
  const Date dates[] = {Date::FromFields(1583, 1, 1), Date::FromFields(1904, 1, 1),
                        Date::FromFields(2500, 12, 31, 23, 59, 59)};
  for (const Date& date : dates) {
    for (double lat : latitudes) {
      for (double lon : longitudes) {
        for (int offset : offsets) {
          SCOPED_TRACE(date.SQLDateTime().toStdString() + " " + std::to_string(lat) + " " +
                       std::to_string(lon) + " " + std::to_string(offset));
          const Observatory o(date, lat, lon, offset);
          for (double v : {o.RA, o.Dec, o.r, o.xeclip, o.yeclip, o.zeclip, o.TZ}) {
            EXPECT_TRUE(std::isfinite(v));
          }
          EXPECT_GE(o.IlluminatedFraction, 0);
          EXPECT_LE(o.IlluminatedFraction, 100);
          const double day = Date::FromFields(date.Year(), date.Month(), date.Day()).TotalSeconds();
          for (const Date* d : {&o.Rise, &o.Set, &o.StartCT, &o.EndCT, &o.StartNT, &o.EndNT,
                                &o.StartAT, &o.EndAT}) {
            if (d->TotalSeconds() == 0) continue;
            EXPECT_GE(d->TotalSeconds(), day);
            EXPECT_LE(d->TotalSeconds(), day + 86400);
            EXPECT_EQ(d->Second(), 0);
          }
          if (o.Moonrise.TotalSeconds() != 0) {
            EXPECT_GE(o.Moonrise.TotalSeconds(), day - 86400);
            EXPECT_LT(o.Moonrise.TotalSeconds(), day + 86400);
          }
          if (o.Moonset.TotalSeconds() != 0) {
            EXPECT_GE(o.Moonset.TotalSeconds(), day);
            EXPECT_LT(o.Moonset.TotalSeconds(), day + 2 * 86400);
          }
          ASSERT_TRUE(o.MoonPhaseData);
          for (const Date& p : o.MoonPhaseData->MPDates) {
            EXPECT_TRUE(std::isfinite(p.TotalSeconds()));
          }
        }
      }
    }
  }
}

// The search settles most signs from a pruned series; its results must be
// exactly those of the full position evaluated at every step.
TEST(ObservatorySweep, SearchMatchesTheFullPositionAtEveryStep) {
  struct Place {
    double lat, lon;
    int utcOffset;
  };
  // High latitudes of both hemispheres and the poles, where the Moon hugs the
  // horizon for hours and the full position decides most steps.
  const Place places[] = {{38.9, -77.04, -300},  {64.84, -147.72, -540}, {69.65, 18.96, 60},
                          {-33.87, 151.21, 600}, {78.22, 15.65, 60},     {0, 0, 0},
                          {-77.85, 166.67, 720}, {-54.8, -68.3, -180},   {90, 0, 0},
                          {-90, 180, -720}};
  int day = 0;
  for (const Place& p : places) {
    for (int i = 0; i < 40; ++i, ++day) {
      const Date date = Date::FromFields(1990 + day % 60, 1, 1 + day * 11, 10);
      SCOPED_TRACE(date.SQLDate().toStdString() + " " + std::to_string(p.lat));
      const Observatory fast(date, p.lat, p.lon, p.utcOffset);

      Observatory full;
      full.LocalDate = fast.LocalDate;
      full.TZ = fast.TZ;
      full.longitude = fast.longitude;
      full.latitude = fast.latitude;
      full.MoonAltitude = [&full](const Date& d) { return full.MoonPos(d); };
      full.MoonCalc();

      EXPECT_EQ(fast.Moonrise.TotalSeconds(), full.Moonrise.TotalSeconds());
      EXPECT_EQ(fast.Moonset.TotalSeconds(), full.Moonset.TotalSeconds());
      EXPECT_EQ(fast.IlluminatedFraction, full.IlluminatedFraction);
      EXPECT_EQ(fast.RA, full.RA);
      EXPECT_EQ(fast.Dec, full.Dec);
    }
  }
}

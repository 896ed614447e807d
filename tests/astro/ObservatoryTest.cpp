#include "astro/Observatory.h"
#include "astro/Common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// "HH:MM" of an event on `day`, "" for an event that does not happen, or the
// full date when it lies on another day.
std::string Hm(const Date& d, const Date& day) {
  if (d.TotalSeconds() == 0) return {};
  if (d.Second() != 0) return "seconds " + std::to_string(d.Second());
  if (d.Year() != day.Year() || d.Month() != day.Month() || d.Day() != day.Day())
    return d.SQLDateTime().left(16).toStdString();
  return d.SQLDateTime().mid(11, 5).toStdString();
}

} // namespace

TEST(Observatory, SunEventsAndTwilights) {
  struct Case {
    const char* where;
    Date date;
    double lat, lon;
    int utcOffset;
    // Rise, Set, StartCT, EndCT, StartNT, EndNT, StartAT, EndAT; "" = none.
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"New York",
       Date::FromFields(2026, 6, 21, 8, 17, 3),
       40.7128,
       -74.006,
       -240,
       {"05:25", "20:31", "04:52", "21:04", "04:09", "21:47", "03:19", "22:37"}},
      // Civil twilight ends after midnight and shows before it starts; no
      // nautical or astronomical night.
      {"Helsinki",
       Date::FromFields(2026, 6, 21),
       60.17,
       24.94,
       180,
       {"03:54", "22:50", "02:02", "00:43", "", "", "", ""}},
      {"Tromso winter",
       Date::FromFields(2026, 12, 21, 23, 59, 59),
       69.65,
       18.96,
       60,
       {"", "", "09:31", "13:53", "07:47", "15:38", "06:28", "16:56"}},
      {"Tromso midnight sun",
       Date::FromFields(2026, 6, 21),
       69.65,
       18.96,
       120,
       {"", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const Observatory o(c.date, c.lat, c.lon, c.utcOffset);
    const Date& day = o.LocalDate;
    const std::vector<std::string> got = {
        Hm(o.Rise, day),    Hm(o.Set, day),   Hm(o.StartCT, day), Hm(o.EndCT, day),
        Hm(o.StartNT, day), Hm(o.EndNT, day), Hm(o.StartAT, day), Hm(o.EndAT, day)};
    EXPECT_EQ(got, c.events);
    EXPECT_EQ(o.LocalDate.SQLDate(), c.date.SQLDate());
    EXPECT_EQ(o.LocalDate.SQLDateTime().mid(11).toStdString(), "12:00:00");
    EXPECT_EQ(o.zeclip, 0);
    EXPECT_GT(o.r, 0.983);
    EXPECT_LT(o.r, 1.017);
  }
}

TEST(Observatory, MoonSeriesAndPosition) {
  // 1992-04-12 0 h: T and the mean elements of the worked example.
  const double t = -0.077221081451;
  const double d = 113.842304, m = 97.643514, mp = 5.150833, f = 219.889721;
  EXPECT_NEAR(Observatory::CalcSigmal(d, m, mp, f, t), -1129564.5, 0.1);
  EXPECT_NEAR(Observatory::CalcSigmar(d, m, mp, f, t), -16590875.2, 0.1);
  EXPECT_NEAR(Observatory::CalcSigmab(d, m, mp, f, t), -3227006.7, 0.1);

  Observatory o;
  o.TZ = 0;
  o.longitude = 0;
  o.latitude = 40;
  const Date instant = Date::FromFields(1992, 4, 12);
  EXPECT_DOUBLE_EQ(Common::JD(instant, 0), 2448724.5);
  EXPECT_NEAR(o.MoonPos(instant), 27.2886, 1e-4);
  EXPECT_NEAR(o.RA, 8.978913, 1e-6);
  EXPECT_NEAR(o.Dec, 13.768714, 1e-6);
  EXPECT_EQ(o.IlluminatedFraction, 68);

  // At the poles the altitude is the declination.
  o.latitude = 90;
  EXPECT_NEAR(o.MoonPos(instant), o.Dec, 1e-9);
  o.latitude = -90;
  EXPECT_NEAR(o.MoonPos(instant), -o.Dec, 1e-9);
}

TEST(Observatory, MoonriseMoonsetAndIllumination) {
  struct Case {
    const char* where;
    Date date;
    double lat, lon;
    int utcOffset;
    std::string rise, set; // "YYYY-MM-DD HH:MM" or "" for none
    int illuminated;       // -1: not given
    Date illuminatedAt;    // the instant of the Moon's values when there is no set
  };
  const Date none = Date::FromTotalSeconds(0);
  const Case cases[] = {
      // The day's set comes before its rise: the set of the next day.
      {"Washington set before rise", Date::FromFields(2024, 1, 1, 9, 30), 38.9, -77.04, -300,
       "2024-01-01 22:28", "2024-01-02 11:21", -1, none},
      // No rise on the day: the previous evening's.
      {"Washington no rise", Date::FromFields(2024, 1, 3, 15), 38.9, -77.04, -300,
       "2024-01-02 23:26", "2024-01-03 11:41", 54, none},
      // The Moon stays up through the next day: no set.
      {"Fairbanks up for two days", Date::FromFields(2025, 1, 9), 64.84, -147.72, -540,
       "2025-01-09 10:35", "", 92, Date::FromFields(2025, 1, 11)},
      {"Fairbanks up all day", Date::FromFields(2025, 1, 11, 18), 64.84, -147.72, -540, "", "", 92,
       Date::FromFields(2025, 1, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const Observatory o(c.date, c.lat, c.lon, c.utcOffset);
    auto text = [](const Date& d) {
      if (d.TotalSeconds() == 0) return std::string();
      EXPECT_EQ(d.Second(), 0);
      return d.SQLDateTime().left(16).toStdString();
    };
    EXPECT_EQ(text(o.Moonrise), c.rise);
    EXPECT_EQ(text(o.Moonset), c.set);
    if (c.illuminated >= 0) {
      EXPECT_EQ(o.IlluminatedFraction, c.illuminated);
    }
    // The Moon's values belong to the stored moonset, or to the instant the
    // last scan ended at.
    const Date at = o.Moonset.TotalSeconds() != 0 ? o.Moonset : c.illuminatedAt;
    {
      Observatory probe;
      probe.TZ = o.TZ;
      probe.longitude = o.longitude;
      probe.latitude = o.latitude;
      probe.MoonPos(at);
      EXPECT_EQ(probe.IlluminatedFraction, o.IlluminatedFraction);
      EXPECT_DOUBLE_EQ(probe.RA, o.RA);
      EXPECT_DOUBLE_EQ(probe.Dec, o.Dec);
    }
  }
}

namespace {

// A synthetic altitude curve: the Moon is up in the given local intervals;
// the altitude is the signed distance in hours to the nearest rise or set.
struct Curve {
  std::vector<std::pair<Date, Date>> up;
  int calls = 0;
  Date last = Date::FromTotalSeconds(0);

  double operator()(const Date& d) {
    ++calls;
    last = d;
    const double t = d.TotalSeconds();
    double best = 1e9;
    bool inside = false;
    for (const auto& [rise, set] : up) {
      if (t >= rise.TotalSeconds() && t <= set.TotalSeconds()) inside = true;
      best =
          std::min({best, std::fabs(t - rise.TotalSeconds()), std::fabs(t - set.TotalSeconds())});
    }
    return (inside ? best : -best) / 3600;
  }
};

Date At(int y, int mo, int d, int h, int mi = 0, int s = 0) {
  return Date::FromFields(y, mo, d, h, mi, s);
}

} // namespace

TEST(Observatory, MoonSearchOnSyntheticCurves) {
  struct Case {
    const char* what;
    Date day;
    std::vector<std::pair<Date, Date>> up;
    std::string rise, set;
    Date lastEvaluated; // the instant the Moon's values belong to
  };
  const Date far = At(2030, 1, 1, 0);
  const Case cases[] = {
      {"rise and set on the day",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 10, 3, 17, 20), At(2024, 5, 10, 15, 41, 40)}},
       "2024-05-10 03:18",
       "2024-05-10 15:42",
       At(2024, 5, 10, 15, 42)},
      {"set before rise: the next day's set",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 9, 20), At(2024, 5, 10, 8, 10, 30)},
        {At(2024, 5, 10, 20, 30, 30), At(2024, 5, 11, 9, 5, 30)}},
       "2024-05-10 20:31",
       "2024-05-11 09:06",
       At(2024, 5, 11, 9, 6)},
      {"no rise: the previous day's latest",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 9, 2), At(2024, 5, 9, 10)},
        {At(2024, 5, 9, 21, 29, 10), At(2024, 5, 10, 10, 20)}},
       "2024-05-09 21:30",
       "2024-05-10 10:20",
       At(2024, 5, 10, 10, 20)},
      {"no set after the day's rise: the next day's",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 10, 22, 45), At(2024, 5, 11, 11, 0, 30)}},
       "2024-05-10 22:45",
       "2024-05-11 11:01",
       At(2024, 5, 11, 11, 1)},
      {"up through the next day: no set",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 10, 6, 0, 30), far}},
       "2024-05-10 06:01",
       "",
       At(2024, 5, 12, 0)},
      {"up all day and the day before",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 1, 0), far}},
       "",
       "",
       At(2024, 5, 10, 0)},
      {"set on the day, no rise for two days",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 1, 0), At(2024, 5, 10, 7, 7, 7)}},
       "",
       "2024-05-10 07:08",
       At(2024, 5, 10, 7, 8)},
      // Zero counts as up for a rise: the rise hour moves on to hour 5, whose
      // first minute is exactly on the horizon.
      {"zero at a full hour",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 10, 5), far}},
       "2024-05-10 05:00",
       "",
       At(2024, 5, 12, 0)},
      // A crossing in the last minute of an hour: minute 59.
      {"crossing after minute 59",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 10, 5, 59, 42), At(2024, 5, 10, 17, 59, 1)}},
       "2024-05-10 05:59",
       "2024-05-10 17:59",
       At(2024, 5, 10, 17, 59)},
      // The Moon is down at 00:00 and all day: the previous day's rise was
      // followed by its own set and is not borrowed.
      {"down all day after a rise and set the day before",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 9, 8), At(2024, 5, 9, 20)}, {At(2024, 5, 11, 9), At(2024, 5, 11, 21)}},
       "",
       "",
       At(2024, 5, 10, 0)},
      // Exactly on the horizon at 00:00 counts as up, as it does in the rise test:
      // the previous day's rise is borrowed and the day's set is at 00:00.
      {"setting exactly at the day's start",
       At(2024, 5, 10, 12),
       {{At(2024, 5, 9, 14), At(2024, 5, 10, 0)}},
       "2024-05-09 14:00",
       "2024-05-10 00:00",
       At(2024, 5, 10, 0)},
      // Before 1904 every total is negative; a set on a day without a rise
      // is still the day's own.
      {"set before 1904",
       At(1850, 6, 1, 12),
       {{At(1850, 5, 20, 0), At(1850, 6, 1, 10, 20)}},
       "",
       "1850-06-01 10:20",
       At(1850, 6, 1, 10, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Curve curve{c.up};
    Observatory o;
    o.LocalDate = c.day;
    o.MoonAltitude = [&curve](const Date& d) { return curve(d); };
    o.MoonCalc();
    auto text = [](const Date& d) {
      return d.TotalSeconds() == 0 ? std::string() : d.SQLDateTime().left(16).toStdString();
    };
    EXPECT_EQ(text(o.Moonrise), c.rise);
    EXPECT_EQ(text(o.Moonset), c.set);
    EXPECT_EQ(curve.last.SQLDateTime().toStdString(), c.lastEvaluated.SQLDateTime().toStdString());
    EXPECT_LE(curve.calls, 255);
  }
}

TEST(Observatory, SunEventsRoundToTheMinute) {
  const Date day = Date::FromFields(2026, 6, 21, 12);
  struct Case {
    double hours;
    const char* text;
  };
  const Case cases[] = {
      {6 + 2550.001 / 3600, "2026-06-21 06:43:00"}, // 06:42:30 and a little
      {6 + 2549.9 / 3600, "2026-06-21 06:42:00"},
      {23 + 3570.001 / 3600, "2026-06-22 00:00:00"}, // only 23:59:30 and later carry
      {0, "2026-06-21 00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Observatory::EventDate(day, c.hours).SQLDateTime().toStdString(), c.text);
  }
}

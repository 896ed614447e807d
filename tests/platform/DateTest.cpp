/*
 * Checks calendar arithmetic, conversion to and from a count of seconds, UTC offsets and text
 * forms of dates. Most tests build a date from explicit fields and compare its SQL text, which
 * shows every field at once. Those that need a current time first set the process-wide clock to a
 * fixed moment and offset, then construct a date from it. The fixture clears that clock after each
 * test, so a fixed time cannot leak into the next.
 */
#include "platform/Date.h"

#include <cmath>
#include <gtest/gtest.h>

class DateTest : public ::testing::Test {
protected:
  void TearDown() override { Clock::Clear(); }
};

// Every case starts from 2007-03-14 09:05:07. Month 0 is December 2006, so month -13 lies thirteen
// months earlier, in November 2005. Second 3600 replaces the 7 before it carries, giving 10:05:00
// and not 10:05:07.
TEST_F(DateTest, FieldsCarryOverWhenSetOutOfRange) {
  struct Case {
    const char* what;
    void (*set)(Date&);
    const char* expected;
  } cases[] = {
      {"month 13", [](Date& d) { d.SetMonth(13); }, "2008-01-14 09:05:07"},
      {"month 0", [](Date& d) { d.SetMonth(0); }, "2006-12-14 09:05:07"},
      {"hour -1", [](Date& d) { d.SetHour(-1); }, "2007-03-13 23:05:07"},
      {"minute 75", [](Date& d) { d.SetMinute(75); }, "2007-03-14 10:15:07"},
      {"second 3600", [](Date& d) { d.SetSecond(3600); }, "2007-03-14 10:05:00"},
      {"day 32", [](Date& d) { d.SetDay(32); }, "2007-04-01 09:05:07"},
      {"day 0", [](Date& d) { d.SetDay(0); }, "2007-02-28 09:05:07"},
      {"month -13", [](Date& d) { d.SetMonth(-13); }, "2005-11-14 09:05:07"},
  };
  for (const Case& c : cases) {
    Date d = Date::FromFields(2007, 3, 14, 9, 5, 7);
    c.set(d);
    EXPECT_EQ(d.SQLDateTime(), QString::fromLatin1(c.expected)) << c.what;
  }
}

TEST_F(DateTest, TotalSecondsCountFrom1904AndRoundTrip) {
  EXPECT_EQ(Date::FromFields(1904, 1, 1).TotalSeconds(), 0);
  // One full day of 86400 seconds plus one second.
  EXPECT_EQ(Date::FromFields(1904, 1, 2, 0, 0, 1).TotalSeconds(), 86401);
  const Date d = Date::FromFields(2026, 12, 17, 2, 30, 0);
  EXPECT_EQ(Date::FromTotalSeconds(d.TotalSeconds()).SQLDateTime(),
            QStringLiteral("2026-12-17 02:30:00"));
  // Before the epoch the fields still come out right.
  EXPECT_EQ(Date::FromFields(1583, 1, 1).SQLDate(), QStringLiteral("1583-01-01"));
  // January's 31 days plus 29 give 60, so the count starts at 1 and includes the leap day.
  EXPECT_EQ(Date::FromFields(2000, 2, 29).DayOfYear(), 60);
  // Counts no date can hold read as the epoch.
  for (double bad : {std::nan(""), HUGE_VAL, 1e300, -1e300, 1e19})
    EXPECT_EQ(Date::FromTotalSeconds(bad).SQLDateTime(), QStringLiteral("1904-01-01 00:00:00"))
        << bad;
}

TEST_F(DateTest, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(Date::FromFields(2026, 3, 8).DayOfWeek(), 1);   // Sunday
  EXPECT_EQ(Date::FromFields(2026, 12, 17).DayOfWeek(), 5); // Thursday
  EXPECT_EQ(Date::FromFields(1900, 1, 1).DayOfWeek(), 2);   // Monday
}

TEST_F(DateTest, NewDateTakesTheClock) {
  // The last argument is the offset in minutes, while GMTOffset answers in hours: -300 reads back
  // as -5.0.
  Clock::Set(2007, 3, 14, 9, 5, 7, -300);
  const Date now;
  EXPECT_EQ(now.SQLDateTime(), QStringLiteral("2007-03-14 09:05:07"));
  EXPECT_DOUBLE_EQ(now.GMTOffset(), -5.0);
  EXPECT_EQ(Clock::UTCOffsetMinutes(), -300);
}

TEST_F(DateTest, SettingTheOffsetKeepsTheInstant) {
  Clock::Set(2007, 3, 14, 9, 5, 7, -300);
  Date d;
  // 09:05:07 at -5 hours is 14:05:07 at offset zero; 5.5 hours more give 19:35:07.
  d.SetGMTOffset(0);
  EXPECT_EQ(d.SQLDateTime(), QStringLiteral("2007-03-14 14:05:07"));
  d.SetGMTOffset(5.5);
  EXPECT_EQ(d.SQLDateTime(), QStringLiteral("2007-03-14 19:35:07"));
}

TEST_F(DateTest, TextsInTheUsersLocale) {
  const Date d = Date::FromFields(2007, 3, 14, 9, 5, 7);
  EXPECT_EQ(d.SQLDate(), QStringLiteral("2007-03-14"));
  EXPECT_EQ(d.ShortTime(), QStringLiteral("9:05 AM"));
  EXPECT_EQ(d.LongTime(), QStringLiteral("9:05:07 AM"));
  EXPECT_EQ(d.AbbreviatedDate(), QStringLiteral("Mar 14, 2007"));
  // Only the month's name is required, so the rest of the long form may vary.
  EXPECT_TRUE(d.LongDate().contains(QStringLiteral("March")));
}

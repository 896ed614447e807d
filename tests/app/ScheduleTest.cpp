/*
 * Checks when the next automatic update falls due. NextGridTime is first tested with a given time,
 * then through App::CalcAppUpdateDate, which takes minute and interval from GlobalStuff and the
 * time from Clock, and last through AppTimer ticks, which renew the stored time and follow the
 * clock's offset. All of these settings outlive a test, so the fixture puts them back after each
 * one.
 */
#include "app/App.h"
#include "app/AppTimer.h"
#include "app/GlobalStuff.h"
#include "app/UpdateSchedule.h"

#include <gtest/gtest.h>

namespace {

struct GridCase {
  int minute;
  int interval;
  int year, month, day, hour, min, sec;
  const char* expected;
};

class Schedule : public ::testing::Test {
protected:
  void TearDown() override {
    Clock::Clear();
    GlobalStuff::UpdMinute = 0;
    GlobalStuff::UpdInterval = 0;
    GlobalStuff::ComputerUTC = true;
    GlobalStuff::UTCOffset = -300;
    App::Instance().NextAutoUpdateDate.reset();
  }
};

} // namespace

TEST_F(Schedule, GridTimes) {
  // The grid starts at the given minute of the previous hour and moves on by the interval until it
  // is later than now. At 14:05 with minute 10 and interval 180 it starts at 13:10 and gives
  // 16:10. A time exactly on the grid counts as passed, so 14:10:00 with interval 60 gives 15:10.
  const GridCase cases[] = {
      {10, 60, 2026, 6, 5, 14, 5, 30, "2026-06-05 14:10:00"},
      {10, 60, 2026, 6, 5, 14, 9, 30, "2026-06-05 14:10:00"},
      {10, 60, 2026, 6, 5, 14, 10, 0, "2026-06-05 15:10:00"},
      {10, 60, 2026, 6, 5, 14, 10, 59, "2026-06-05 15:10:00"},
      {10, 60, 2026, 6, 5, 0, 20, 0, "2026-06-05 01:10:00"},
      {10, 60, 2026, 12, 31, 23, 59, 30, "2027-01-01 00:10:00"},
      {15, 30, 2026, 6, 5, 10, 14, 30, "2026-06-05 10:15:00"},
      {15, 30, 2026, 6, 5, 10, 15, 30, "2026-06-05 10:45:00"},
      {10, 180, 2026, 6, 5, 14, 5, 0, "2026-06-05 16:10:00"},
      {10, 180, 2026, 6, 5, 16, 10, 20, "2026-06-05 18:10:00"},
      {75, 60, 2026, 6, 5, 14, 5, 0, "2026-06-05 14:15:00"},
      // An interval of 0 or less counts as 60.
      {10, 0, 2026, 6, 5, 14, 5, 30, "2026-06-05 14:10:00"},
      {10, -5, 2026, 6, 5, 14, 10, 0, "2026-06-05 15:10:00"},
      // A grid far in the past ends at once at the start of the next minute.
      {-1000000000, 1, 2026, 6, 5, 14, 5, 30, "2026-06-05 14:06:00"},
      // A negative minute reaches back past the previous hour.
      {-10, 60, 2026, 6, 5, 14, 5, 0, "2026-06-05 14:50:00"},
  };
  for (const GridCase& c : cases) {
    const Date now = Date::FromFields(c.year, c.month, c.day, c.hour, c.min, c.sec);
    EXPECT_EQ(UpdateSchedule::NextGridTime(now, c.minute, c.interval).SQLDateTime(),
              QString::fromLatin1(c.expected))
        << c.minute << " " << c.interval << " at " << now.SQLDateTime().toStdString();
  }
}

// No minute puts the next update more than one interval away: where the grid
// from the previous hour would, the minute counts modulo the interval, which
// keeps every nearer result (75 and -10 with 60 minutes among them).
TEST_F(Schedule, NoMinutePutsTheNextUpdateMoreThanOneIntervalAway) {
  const Date now = Date::FromFields(2026, 6, 5, 14, 5, 0);
  // Minute 75 with interval 5 would give 14:15, ten minutes away, so 75 modulo 5 = 0 is used:
  // 13:00, 13:05 and so on up to 14:10. For 2147483647 with 60 the remainder is 7, hence 14:07.
  // The lowest int leaves -8, so the grid starts at 12:52 and reaches 14:52.
  const struct {
    int minute, interval;
    const char* expected;
  } cases[] = {
      {75, 60, "2026-06-05 14:15:00"},
      {-10, 60, "2026-06-05 14:50:00"},
      {10080, 60, "2026-06-05 15:00:00"},
      {2147483647, 60, "2026-06-05 14:07:00"},
      {-2147483647 - 1, 60, "2026-06-05 14:52:00"},
      {75, 5, "2026-06-05 14:10:00"},
      {-10, 5, "2026-06-05 14:10:00"},
      {10080, 5, "2026-06-05 14:10:00"},
      {2147483647, 5, "2026-06-05 14:07:00"},
      {10080, 10080, "2026-06-12 13:00:00"},
      {120, 60, "2026-06-05 15:00:00"},
  };
  for (const auto& c : cases) {
    const Date next = UpdateSchedule::NextGridTime(now, c.minute, c.interval);
    EXPECT_EQ(next.SQLDateTime(), QString::fromLatin1(c.expected)) << c.minute << "/" << c.interval;
    // Together with the next check this keeps the result strictly after now and at most one
    // interval away.
    EXPECT_GT(next.TotalSeconds(), now.TotalSeconds()) << c.minute << "/" << c.interval;
    EXPECT_LE(next.TotalSeconds() - now.TotalSeconds(), c.interval * 60.0)
        << c.minute << "/" << c.interval;
  }
  // The program's own schedule from its settings.
  Clock::Set(2026, 6, 5, 14, 5, 0, -240);
  // The clock now stands at the same 14:05:00 as the fixed time above, so the same expected values
  // must come out by way of the settings.
  for (const auto& c : cases) {
    GlobalStuff::UpdMinute = c.minute;
    GlobalStuff::UpdInterval = c.interval;
    App::Instance().CalcAppUpdateDate();
    ASSERT_TRUE(App::Instance().NextAutoUpdateDate);
    EXPECT_EQ(App::Instance().NextAutoUpdateDate->SQLDateTime(), QString::fromLatin1(c.expected))
        << c.minute << "/" << c.interval;
  }
  // A huge interval is still one interval on, without overflow.
  EXPECT_GT(UpdateSchedule::NextGridTime(now, 10, 2147483647).Year(), 6000);
  // Minute 70 puts the start at 14:10, which is still ahead, so the interval is not added at all.
  EXPECT_EQ(UpdateSchedule::NextGridTime(now, 70, 2147483647).SQLDateTime(),
            QStringLiteral("2026-06-05 14:10:00"));
}

TEST_F(Schedule, CalcAppUpdateDateUsesTheSettingsAndTheClock) {
  Clock::Set(2026, 6, 5, 14, 5, 30, -240);
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;
  App::Instance().CalcAppUpdateDate();
  ASSERT_TRUE(App::Instance().NextAutoUpdateDate);
  EXPECT_EQ(App::Instance().NextAutoUpdateDate->SQLDateTime(),
            QStringLiteral("2026-06-05 14:10:00"));
}

TEST_F(Schedule, ATickRecomputesOnlyOnceTheTimeHasStrictlyPassed) {
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;
  Clock::Set(2026, 6, 5, 14, 5, 0, -240);
  App& app = App::Instance();
  app.CalcAppUpdateDate();
  AppTimer timer;
  // One tick a minute, repeating, as the period is in milliseconds.
  EXPECT_EQ(timer.Period(), 60000);
  EXPECT_EQ(timer.GetMode(), Timer::ModeMultiple);

  Clock::Set(2026, 6, 5, 14, 10, 0, -240);
  timer.Tick();
  // At exactly 14:10:00 the stored time must stay. A recompute now would already move it to 15:10,
  // since the grid treats an equal time as passed.
  EXPECT_EQ(app.NextAutoUpdateDate->SQLDateTime(), QStringLiteral("2026-06-05 14:10:00"));
  Clock::Set(2026, 6, 5, 14, 11, 0, -240);
  timer.Tick();
  EXPECT_EQ(app.NextAutoUpdateDate->SQLDateTime(), QStringLiteral("2026-06-05 15:10:00"));
}

TEST_F(Schedule, TheTickFollowsTheClocksOffsetOnlyWhenAsked) {
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;
  Clock::Set(2026, 6, 5, 14, 5, 0, -300);
  AppTimer timer;
  GlobalStuff::ComputerUTC = false;
  // Differs from the clock's -300 on purpose, so that a tick which overwrote it would show.
  GlobalStuff::UTCOffset = -240;
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(GlobalStuff::UTCOffset, -240);

  GlobalStuff::ComputerUTC = true;
  timer.Tick();
  EXPECT_EQ(GlobalStuff::UTCOffset, -300);
  // A zone change while the program runs is picked up by the very next tick of the same timer.
  Clock::Set(2026, 6, 5, 14, 6, 0, 60);
  timer.Tick();
  EXPECT_EQ(GlobalStuff::UTCOffset, 60);
}

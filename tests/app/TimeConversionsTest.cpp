#include "app/GlobalStuff.h"

#include <gtest/gtest.h>

class TimeConversions : public ::testing::Test {
protected:
  void TearDown() override {
    Clock::Clear();
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::UTCOffset = -300;
  }
};

TEST_F(TimeConversions, UTCDateToLocalMovesByTheOffset) {
  GlobalStuff::UTCConvertOK = true;
  GlobalStuff::UTCOffset = -300;
  const Date noon = Date::FromFields(2026, 6, 5, 12, 0, 0);
  EXPECT_EQ(GlobalStuff::UTCDateToLocal(noon)->SQLDateTime(),
            QStringLiteral("2026-06-05 07:00:00"));
  // Crossing midnight backwards.
  const Date early = Date::FromFields(2026, 6, 5, 2, 0, 0);
  EXPECT_EQ(GlobalStuff::UTCDateToLocal(early)->SQLDateTime(),
            QStringLiteral("2026-06-04 21:00:00"));
  // The argument is left as it was.
  EXPECT_EQ(early.SQLDateTime(), QStringLiteral("2026-06-05 02:00:00"));

  GlobalStuff::UTCOffset = 330;
  EXPECT_EQ(GlobalStuff::UTCDateToLocal(early)->SQLDateTime(),
            QStringLiteral("2026-06-05 07:30:00"));

  GlobalStuff::UTCConvertOK = false;
  EXPECT_EQ(GlobalStuff::UTCDateToLocal(early)->SQLDateTime(),
            QStringLiteral("2026-06-05 02:00:00"));

  // No argument: now, moved when conversion is on.
  Clock::Set(2026, 1, 1, 0, 30, 0, 0);
  GlobalStuff::UTCConvertOK = true;
  GlobalStuff::UTCOffset = -300;
  EXPECT_EQ(GlobalStuff::UTCDateToLocal(std::nullopt)->SQLDateTime(),
            QStringLiteral("2025-12-31 19:30:00"));
}

TEST_F(TimeConversions, CalcUTCOffsetTakesTheComputersZone) {
  for (int offset : {330, -210, 0, -300}) {
    Clock::Set(2026, 6, 1, 12, 0, 0, offset);
    GlobalStuff::CalcUTCOffset();
    EXPECT_EQ(GlobalStuff::UTCOffset, offset);
  }
}

TEST_F(TimeConversions, DaylightSavingFollowsTheUSRule) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool inEffect;
  } cases[] = {
      // clang-format off
      {2026, 3, 8, 1, 59, 59, false},  // second Sunday of March, just before
      {2026, 3, 8, 2, 0, 0, true},     // the start instant belongs to the period
      {2026, 11, 1, 1, 59, 59, true},  // first Sunday of November, just before
      {2026, 11, 1, 2, 0, 0, false},   // the end instant does not
      {2026, 1, 1, 12, 0, 0, false},
      {2026, 12, 31, 12, 0, 0, false},
      {2026, 7, 4, 12, 0, 0, true},
      {2015, 3, 8, 2, 0, 0, true},     // 8 March itself a Sunday
      {2015, 3, 1, 2, 0, 0, false},
      {2015, 11, 1, 1, 59, 59, true},  // 1 November itself a Sunday
      {2015, 11, 1, 2, 0, 0, false},
      {2026, 10, 31, 12, 0, 0, true},  // the 31st must not push November into December
      {2026, 3, 31, 12, 0, 0, true},
      // clang-format on
  };

  for (const Case& c : cases) {
    Clock::Set(c.y, c.mo, c.d, c.h, c.mi, c.s, -300);
    EXPECT_EQ(GlobalStuff::DayLightSavingsInEffect(), c.inEffect)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

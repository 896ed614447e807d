/*
 * Steps one timer through its modes and counts the signals it sends; waits for a signal are long,
 * waits for silence short.
 */
#include "platform/Timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Timer, ModesOffSingleAndMultiple) {
  Timer t;
  QSignalSpy spy(&t, &Timer::action);
  t.SetPeriod(10);

  t.SetMode(Timer::ModeSingle);
  ASSERT_TRUE(spy.wait(30000));
  EXPECT_EQ(t.GetMode(), Timer::ModeOff); // a single shot turns itself off
  EXPECT_FALSE(spy.wait(60));
  EXPECT_EQ(spy.count(), 1);

  spy.clear();
  t.SetMode(Timer::ModeMultiple);
  QElapsedTimer clock;
  clock.start();
  while (spy.count() < 3 && clock.elapsed() < 30000) spy.wait(100);
  EXPECT_GE(spy.count(), 3);

  t.SetMode(Timer::ModeOff);
  spy.clear();
  EXPECT_FALSE(spy.wait(60));

  t.SetEnabled(false);
  t.SetMode(Timer::ModeMultiple);
  EXPECT_FALSE(t.IsActive());
  // The mode set while disabled was kept, so enabling alone starts the timer.
  t.SetEnabled(true);
  EXPECT_TRUE(t.IsActive());
}

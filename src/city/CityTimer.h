#pragma once
// The city's one-minute timer and the application's moon-picture timer.

#include "platform/Timer.h"

class cCity;

class CityTimer : public Timer {
  Q_OBJECT
public:
  // Repeating, every 60,000 ms, for `city` (which owns the timer).
  explicit CityTimer(cCity* city);
  // One tick: day or night, the daily sun data, the clock and moon codes, and
  // the automatic update when due.
  void RealAction();

  cCity* myCity = nullptr;

protected:
  void Action() override;
};

class MoonImageTimer : public Timer {
  Q_OBJECT
public:
  static constexpr int kPeriod = 14400000;
  // Repeating every four hours.
  explicit MoonImageTimer(QObject* parent = nullptr);

protected:
  void Action() override;
};

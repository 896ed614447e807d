#pragma once
// The one-minute application timer: keeps App.NextAutoUpdateDate from staying
// in the past and the UTC offset in step with the computer's clock. It starts
// no download; each city's own timer does that.

#include "platform/Timer.h"

class AppTimer : public Timer {
  Q_OBJECT
public:
  static constexpr int kPeriod = 60000;
  // Repeating every minute.
  explicit AppTimer(QObject* parent = nullptr);
  // One tick, as the timer runs it.
  void Tick();

protected:
  void Action() override;
};

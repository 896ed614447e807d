#pragma once
// The framework's timer: a period and a mode (off, fire once, fire
// repeatedly). Subclasses override Action(); others connect to action().
// Setting the mode or the period restarts the countdown, as before.

#include <QObject>
#include <QTimer>

class Timer : public QObject {
  Q_OBJECT
public:
  enum Mode { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

  explicit Timer(QObject* parent = nullptr);

  int Period() const { return m_period; }
  void SetPeriod(int milliseconds);
  Mode GetMode() const { return m_mode; }
  void SetMode(Mode mode);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  // Starts the countdown again from the full period.
  void Reset();
  bool IsActive() const { return m_timer.isActive(); }

Q_SIGNALS:
  void action();

protected:
  virtual void Action();

private:
  void restart();
  void fire();

  QTimer m_timer;
  int m_period = 1000;
  Mode m_mode = ModeSingle;
  bool m_enabled = true;
};

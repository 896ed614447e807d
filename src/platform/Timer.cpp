#include "platform/Timer.h"

Timer::Timer(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::CoarseTimer);
  connect(&m_timer, &QTimer::timeout, this, &Timer::fire);
}

void Timer::SetPeriod(int milliseconds) {
  m_period = milliseconds < 0 ? 0 : milliseconds;
  restart();
}

void Timer::SetMode(Mode mode) {
  m_mode = mode;
  restart();
}

void Timer::SetEnabled(bool enabled) {
  m_enabled = enabled;
  restart();
}

void Timer::Reset() { restart(); }

void Timer::restart() {
  m_timer.stop();
  if (!m_enabled || m_mode == ModeOff) return;
  m_timer.setSingleShot(m_mode == ModeSingle);
  m_timer.start(m_period);
}

void Timer::fire() {
  // A single-shot timer turns itself off before it acts, so that the action
  // may start it again.
  if (m_mode == ModeSingle) {
    m_mode = ModeOff;
    m_timer.stop();
  }
  Action();
}

void Timer::Action() { Q_EMIT action(); }

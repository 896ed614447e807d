#include "app/PPPConnectThread.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/SharedServices.h"
#include "net/DialUp.h"
#include "platform/Exceptions.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

namespace {
PPPConnectThread::SecondsSource& secondsSource() {
  static PPPConnectThread::SecondsSource source;
  return source;
}
} // namespace

PPPConnectThread::PPPConnectThread(Finisher finished, QObject* parent)
    : QObject(parent), m_finished(std::move(finished)) {
  m_pass.SetEnabled(false);
  m_pass.SetPeriod(kPassMilliseconds);
  m_pass.SetMode(Timer::ModeMultiple);
  connect(&m_pass, &Timer::action, this, &PPPConnectThread::Step);
}

void PPPConnectThread::SetSecondsSource(SecondsSource source) {
  secondsSource() = std::move(source);
}

double PPPConnectThread::now() {
  if (secondsSource()) return secondsSource()();
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return double(clock.nsecsElapsed()) / 1e9;
}

void PPPConnectThread::Run() {
  // Like the thread it stands for, it begins once its starter has returned.
  QTimer::singleShot(0, this, [this] {
    if (m_state == State::NotStarted) Step();
  });
}

void PPPConnectThread::Step() {
  try {
    switch (m_state) {
    case State::NotStarted:
      begin();
      break;
    case State::Waiting: {
      const double elapsed = now() - m_start;
      bool up = false;
      // Tested during every fifth whole second, as often as passes come.
      if (qint64(std::floor(elapsed)) % 5 == 0) up = GlobalStuff::WeAreConnected();
      if (up || elapsed >= kWaitLimitSeconds) startSettling();
      break;
    }
    case State::Settling:
      if (now() - m_start >= kSettleSeconds) decide();
      break;
    case State::Ended:
      break;
    }
  } catch (const std::exception& e) {
    fail(e);
  }
}

void PPPConnectThread::begin() {
  App& app = App::Instance();
  if (!app.DialUp || !app.PPPAutoConnect) {
    // Nothing may be dialled: every city learns it at once, and the outcome
    // of the last real attempt stands.
    end(false, true, true);
    return;
  }
  DialUp::Current().PPPConnect(false);
  m_start = now();
  m_state = State::Waiting;
  m_pass.SetEnabled(true);
  if (GlobalStuff::WeAreConnected()) startSettling();
}

void PPPConnectThread::startSettling() {
  // Even a link that was up at once gets its few seconds before it is used.
  m_start = now();
  m_state = State::Settling;
  m_pass.SetEnabled(true);
}

void PPPConnectThread::Finish() {
  if (m_state == State::Ended) return;
  try {
    decide();
  } catch (const std::exception& e) {
    fail(e);
  }
}

void PPPConnectThread::decide() {
  const bool up = GlobalStuff::WeAreConnected();
  App::Instance().SVStartedConnection = up;
  if (up && GlobalStuff::MoonDirty) GlobalStuff::GetMoonImage();
  end(up, false, true);
}

void PPPConnectThread::end(bool linkUp, bool everyCity, bool report) {
  m_state = State::Ended;
  m_pass.SetEnabled(false);
  // Emptied before the cities hear: one that finds the link down again while
  // they restart must be able to start a fresh attempt.
  if (App* app = App::InstanceOrNull(); app && app->PPPConnectThreadPTR == this)
    app->PPPConnectThreadPTR = nullptr;
  deleteLater();
  if (report && m_finished) m_finished(linkUp, everyCity);
}

void PPPConnectThread::fail(const std::exception& e) noexcept {
  App::HandleError(e, QStringLiteral("PPPConnectThread"));
  if (m_state != State::Ended) {
    // Whatever failed, no attempt may stay registered, or none could start again.
    m_state = State::Ended;
    m_pass.SetEnabled(false);
    if (App* app = App::InstanceOrNull(); app && app->PPPConnectThreadPTR == this)
      app->PPPConnectThreadPTR = nullptr;
    deleteLater();
  }
}

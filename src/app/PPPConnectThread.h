#pragma once
// The dial-up connect "thread": a state machine on the event loop that raises
// the PPP link, waits for it, lets it settle and then tells the cities. It
// owns no city: whoever starts it hands it what to do with the outcome.
//
// It never sleeps, loops or spins the event loop: a short repeating timer
// makes one pass at a time, and every pass reads a monotonic seconds count
// that tests replace, so they can step it by hand through any span of time.
//
// Its Qt parent owns it (the App, for the attempt App::PPPConnectThreadPTR
// refers to): an attempt still under way when the App goes goes with it. An
// attempt that ends deletes itself with deleteLater, since its own timer or
// start may be the call in progress.

#include "platform/Timer.h"

#include <QObject>
#include <functional>

class PPPConnectThread : public QObject {
  Q_OBJECT
public:
  // linkUp: the link came up; everyCity: report to every city, not only the
  // waiting ones (automatic dialling off).
  using Finisher = std::function<void(bool linkUp, bool everyCity)>;
  // Seconds of a monotonic clock; only differences are used.
  using SecondsSource = std::function<double()>;

  enum class State { NotStarted, Waiting, Settling, Ended };

  static constexpr double kWaitLimitSeconds = 121.0;
  static constexpr double kSettleSeconds = 3.0;
  // A pass every quarter second tests the link during every fifth second.
  static constexpr int kPassMilliseconds = 250;

  explicit PPPConnectThread(Finisher finished, QObject* parent = nullptr);

  // Starts the machine once the caller has returned to the event loop.
  void Run();
  // One pass of the machine (the timer's action; tests call it by hand).
  void Step();
  // Ends the wait now and decides by the link's present state.
  void Finish();
  State CurrentState() const { return m_state; }

  // Replaces the monotonic clock (tests); an empty function restores it.
  static void SetSecondsSource(SecondsSource source);

private:
  static double now();
  void begin();
  void startSettling();
  void decide();
  // Ends the machine: pointer emptied, then the outcome handed on.
  void end(bool linkUp, bool everyCity, bool report);
  void fail(const std::exception& e) noexcept;

  Finisher m_finished;
  Timer m_pass;
  State m_state = State::NotStarted;
  double m_start = 0;
};

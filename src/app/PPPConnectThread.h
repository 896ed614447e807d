#pragma once
// The dial-up connect "thread": a state machine on the event loop that raises
// the PPP link, waits for it and then tells the waiting cities. It owns no
// city: whoever starts it hands it what to do once the wait has ended.

#include <QObject>
#include <QTimer>
#include <functional>

class PPPConnectThread : public QObject {
  Q_OBJECT
public:
  // linkUp: the link came up; everyCity: report to every city, not only the
  // waiting ones (dial-up or automatic connection off).
  using Finisher = std::function<void(bool linkUp, bool everyCity)>;

  explicit PPPConnectThread(Finisher finished, QObject* parent = nullptr);

  // Starts the wait; returns at once.
  void Run();
  // Ends the wait now with the link's present state (also the last step of a
  // normal wait). Clears App.PPPConnectThreadPTR and deletes itself later.
  void Finish();

private:
  void begin();
  void poll();

  Finisher m_finished;
  QTimer m_poll;
  int m_waitedSeconds = 0;
  bool m_done = false;
};

#pragma once
// The Qt application: runs App's start on the event loop's first turn and its
// close at quit, reports exceptions that escape an event handler, and quits
// cleanly on SIGTERM and SIGINT (caught from the first moment of main,
// Lifetime::CatchQuitSignals). The App and its shell are made beside it
// (main.cpp); it reaches them through App::InstanceOrNull().

#include <QApplication>
#include <exception>

class QSocketNotifier;

class StratovaneApplication : public QApplication {
  Q_OBJECT
public:
  StratovaneApplication(int& argc, char** argv);
  ~StratovaneApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs App.Event_Open on the event loop's first turn.
  void OpenOnFirstTurn();
  // What SIGTERM and SIGINT do: the Quit command, or the fatal-error
  // window's quit while that window is open.
  void RequestQuit();

private:
  void setUpSignalHandling();
  // Without a system tray the windows are the program's only presence: the
  // last one closed quits (as Quit does, saving), and a start that shows no
  // window shows the home city's. With a tray neither happens.
  void keepWithinReachWithoutTray();
  void bringForwardAfterStart();
  void quitWithTheLastWindow();
  bool m_opened = false;
  static void reportUnhandled(const std::exception& e) noexcept;
  QSocketNotifier* m_signalNotifier = nullptr;
};

#pragma once
// The Qt application: owns the App state object, installs the window hooks
// the core reaches windows through, reports exceptions that escape an event
// handler, and quits cleanly on SIGTERM and SIGINT.

#include <QApplication>
#include <QImage>
#include <exception>
#include <memory>

class App;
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

  // Installs the GUI's implementations of the core's window hooks.
  static void InstallUiHooks();
  // The program's pictures by the names the window descriptions use; null
  // for a name it does not hold.
  static QImage NamedPicture(const QString& name, const QSize& size);

private:
  void setUpSignalHandling();
  // Without a system tray the windows are the program's only presence: the
  // last one closed quits (as Quit does, saving), and a start that shows no
  // window shows the home city's. With a tray neither happens.
  void keepWithinReachWithoutTray();
  void quitWithTheLastWindow();
  bool m_opened = false;
  static void reportUnhandled(const std::exception& e) noexcept;
  std::unique_ptr<App> m_app;
  QSocketNotifier* m_signalNotifier = nullptr;
};

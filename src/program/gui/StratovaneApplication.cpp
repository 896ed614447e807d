#include "program/gui/StratovaneApplication.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "app/gui/wRTError.h"
#include "city/cCity.h"
#include "citysetup/CityManagerCommands.h"
#include "citywindow/gui/wNewCity.h"
#include "program/Lifetime.h"

#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <unistd.h>

StratovaneApplication::StratovaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("StratovaneX"));
  setOrganizationDomain(QStringLiteral("stratovane.org"));
  setDesktopFileName(QStringLiteral("org.stratovane.StratovaneX"));
  setApplicationVersion(QStringLiteral(STRATOVANE_VERSION));
  setQuitOnLastWindowClosed(false);
  setUpSignalHandling();
  // Close runs once, whichever road led to quit (Quit, a signal, the
  // fatal-error window).
  connect(this, &QCoreApplication::aboutToQuit, this, [] {
    if (App* app = App::InstanceOrNull()) app->Event_Close();
  });
  connect(this, &QGuiApplication::lastWindowClosed, this,
          &StratovaneApplication::quitWithTheLastWindow);
  // The end of the session is a quit like any other: the preferences are
  // saved while the windows are open, and nothing waits for an answer.
  connect(this, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { RequestQuit(); });
}

void StratovaneApplication::OpenOnFirstTurn() {
  QTimer::singleShot(0, this, [this] {
    App* app = App::InstanceOrNull();
    // A quit asked for before the event loop ran (a signal during the start)
    // opens nothing: nothing is read, so nothing is written.
    if (!app || app->QuitBegun || Lifetime::QuitSignalled()) return;
    // Connected before the start makes anything else wait for the windows,
    // so that a notice shown then stays in front of them.
    connect(app, &App::WindowsOpened, this, &StratovaneApplication::bringForwardAfterStart,
            Qt::SingleShotConnection);
    app->Event_Open();
    m_opened = true;
    // Once the windows the preferences keep open are there.
    if (app->OpeningStoredWindows())
      connect(app, &App::WindowsOpened, this, &StratovaneApplication::keepWithinReachWithoutTray,
              Qt::SingleShotConnection);
    else
      keepWithinReachWithoutTray();
  });
}

void StratovaneApplication::bringForwardAfterStart() {
  // Every window of the start came up without the focus; which one is in
  // front is decided here, once, so that it is the same after every start
  // whatever finished first: the city windows in the file's order with the
  // home city's in front of them, then the City Manager, made after the
  // cities; the floating mini window stays above all by itself.
  const App* app = App::InstanceOrNull();
  if (!app || app->QuitBegun || GlobalStuff::DidQuitMenu) return;
  const auto shownWhole = [](QWidget* w) { return w && w->isVisible() && !w->isMinimized(); };
  QWidget* front = wNewCity::TakeLastShownAtStart();
  for (const std::shared_ptr<cCity>& city : app->arrCity) {
    if (!city || !city->HomeCity) continue;
    auto* home = dynamic_cast<QWidget*>(city->NewCityPTR.get());
    if (shownWhole(home)) {
      home->raise();
      front = home;
    }
    break;
  }
  if (auto* manager = dynamic_cast<QWidget*>(GlobalStuff::CityManagerPTR.get());
      shownWhole(manager)) {
    manager->raise();
    front = manager;
  }
  if (front) front->activateWindow();
}

void StratovaneApplication::keepWithinReachWithoutTray() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) return;
  // A quit that came during the start-up shows nothing more.
  const App* app = App::InstanceOrNull();
  if (!app || app->QuitBegun || GlobalStuff::DidQuitMenu) return;
  for (const QWidget* w : topLevelWidgets())
    if (w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose)) return;
  TheShell().ShowHomeCityWindow();
}

void StratovaneApplication::quitWithTheLastWindow() {
  // Windows that close during start-up (an alert read before the first city
  // window shows) or while quitting end nothing.
  if (!m_opened || GlobalStuff::DidQuitMenu) return;
  if (QSystemTrayIcon::isSystemTrayAvailable()) return;
  RequestQuit();
}

void StratovaneApplication::RequestQuit() {
  // While the fatal-error window is open, its own quit is the only way out,
  // and it writes no preferences.
  if (App* app = App::InstanceOrNull()) {
    if (ErrorWindowInterface* error = app->ErrorWindowPTR) {
      if (auto* window = dynamic_cast<wRTError*>(error)) {
        window->pbQuit_Action();
        return;
      }
      QCoreApplication::exit(0);
      return;
    }
    app->_FileQuit_Action();
    return;
  }
  QCoreApplication::quit();
}

// The signals stay caught to the process's end: one that comes while the
// program ends changes nothing of its status.
StratovaneApplication::~StratovaneApplication() = default;

void StratovaneApplication::setUpSignalHandling() {
  // main catches them before anything else; a program that did not still
  // has them caught from here on.
  Lifetime::CatchQuitSignals();
  const int fd = Lifetime::QuitSignalDescriptor();
  if (fd < 0) return;
  // A signal that came before this point is waiting in the descriptor.
  m_signalNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(m_signalNotifier, &QSocketNotifier::activated, this, [this, fd] {
    char c;
    if (::read(fd, &c, 1) == 1) RequestQuit();
  });
}

bool StratovaneApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportUnhandled(e);
  } catch (...) {
    reportUnhandled(RuntimeException(QStringLiteral("unknown"), 0));
  }
  return false;
}

void StratovaneApplication::reportUnhandled(const std::exception& e) noexcept {
  // Events still arrive while the application object is being torn down; the
  // failure is then logged without it rather than lost.
  if (App* app = App::InstanceOrNull())
    app->Event_UnhandledException(e);
  else
    App::ReportUnhandledException(e);
}

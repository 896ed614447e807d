#pragma once
// The application object: the state every subsystem shares and the error
// reporter. Exactly one exists per run; everything reaches it through
// App::Instance(). It holds no widget: the windows it refers to are named only,
// and held as WindowRefs that empty themselves when their window is destroyed.

#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/WindowRef.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class cCity;
class Shell;
class AboutBoxWin;
class AppPrefs;
class PPPConnectThread;
class ErrorWindowInterface;

class App : public QObject {
  Q_OBJECT
public:
  // `shell` is the program's windows, tray, sound and preferences file; it
  // must outlive the App. Without one the null shell stands in.
  explicit App(class Shell& shell);
  App();
  ~App() override;
  // The registered application object; throws NilObjectException before one
  // has been made.
  static App& Instance();
  static bool Exists();
  // The same, or nullptr: what a reporting path uses, since it must not throw.
  static App* InstanceOrNull() noexcept;

  // Everything above the application layer: see app/Shell.h.
  class Shell& Shell() const noexcept {
    return *m_shell;
  }
  // Puts `shell` in the place of the present one (nullptr: the null shell)
  // and answers the one it replaced. Tests put a fake shell in this way.
  class Shell* SwapShell(class Shell* shell) noexcept;

  // Reports a failure: log lines and, when asked, the fatal-error window.
  // Works with no App (log lines only) and never throws.
  static void HandleError(const std::exception& e, const QString& location) noexcept;
  static void HandleError(const std::exception& e, const QString& location,
                          bool showWindow) noexcept;
  // An exception that reached the event loop; answers that it was handled.
  bool Event_UnhandledException(const std::exception& e);
  // Its report, which needs no App: for an exception that reaches the event
  // loop while none exists.
  static void ReportUnhandledException(const std::exception& e) noexcept;

  // ---- the program's start, end and menu commands. The program layer
  // defines them (src/program/AppOpen.cpp, AppCommands.cpp) and alone calls
  // them; no library below it takes them. ----

  // The program comes up: folders, preferences, cities, images, start-up
  // downloads, moon picture and the two application timers, in that order. An
  // exception ends it at the failing step ("app:Open").
  void Event_Open();
  // At quit: the dial-up rule once more, then the program's own tile. Writes
  // no preferences. Runs once, however many roads lead to quit.
  void Event_Close();
  // Makes the windows the preferences keep open (cCity::WindowPending), one
  // per turn of the event loop, in list order, so that a quit during the
  // start-up is heard between two windows; a quit stops it. WindowsOpened
  // follows the last window.
  void OpenStoredWindows();
  // Whether OpenStoredWindows is still at work.
  bool OpeningStoredWindows() const { return m_windowOpener != nullptr; }

  // ---- menu handlers; each answers false (the command goes on) ----
  bool _FileQuit_Action();
  bool _CitiesWindow_Action(int index);
  bool _CitiesUpdateAll_Action();
  bool _AppleAboutStratovane_Action();
  bool _CitiesCityManager_Action();
  bool _FilePrefs_Action();
  bool _FileNewCity_Action();
  bool _CascadeCities_Action();
  bool _DoFloat_Action();
  bool _DoNonFloat_Action();
  bool _mImageManager_Action();
  bool _mRefreshImages_Action();
  bool _FileNewNonUSCity_Action();

  // Creates, registers, sets up and opens a new city from the assistant's
  // values. The city is numbered one past the highest number given or read
  // since start, so no number (nor its radar files) is reused in a run.
  void NewCity(QString zone, QString icao, QString title, QString radarCode, QString cwa,
               QString county, int utcOffset, bool doesDLS, QString longitude, QString latitude,
               QString forecastURL, bool homeCity);
  // The next time of the application's update grid into NextAutoUpdateDate.
  void CalcAppUpdateDate();
  // Hangs up the dial-up link when the settings say so.
  void DisconnectPPP();
  // The version check on the version text of the first city download.
  void VerVerify();

  // The city list; the index is the city number.
  QList<std::shared_ptr<cCity>> arrCity;
  // Download time-out in seconds (the preferences reader sets 20 on a first run).
  int TimeoutInSeconds = 20;
  // Temperature unit code given to a new city.
  QString DefaultUnit = QStringLiteral("F");
  // The "Radar" folder of the data folder, an absolute path.
  QString RadarFI;
  bool PrefsOnline = false;
  // Next automatic update, local time; empty until first computed.
  std::optional<Date> NextAutoUpdateDate;
  QString HomeCityName;
  QString Version = QStringLiteral(STRATOVANE_VERSION);
  WindowRef<AboutBoxWin> AboutBoxPTR;
  WindowRef<AppPrefs> AppPrefPTR;
  bool OKToCheckVersion = true;
  bool DialUp = false;
  bool PPPShouldDisconnect = false;
  bool PPPAutoConnect = false;
  bool DisconnectAlways = true;
  // The connect attempt under way, or empty. The App is its Qt parent and
  // owns it: an attempt still under way goes with the App. An attempt that
  // ends empties this and deletes itself later (its own timer may be the call
  // in progress).
  QPointer<PPPConnectThread> PPPConnectThreadPTR;
  bool SVStartedConnection = false;
  WindowRef<ErrorWindowInterface> ErrorWindowPTR;
  int CityMenuCount = 0;
  // The highest city number given or read since start; -1 before any.
  int HighestCityNumber = -1;
  // Run flags of the program's lifetime. Until the start-up has read the
  // preferences, a save would replace the file with what little was read, so
  // none is made; once Quit has begun, a second quit only ends the program.
  bool PrefsLoaded = false;
  bool QuitBegun = false;

Q_SIGNALS:
  // The start-up has made every window the preferences keep open.
  void WindowsOpened();

private:
  static App* s_instance;
  class Shell* m_shell;
  bool m_closed = false;
  QPointer<QObject> m_windowOpener;
};

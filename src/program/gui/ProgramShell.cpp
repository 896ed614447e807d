#include "program/gui/ProgramShell.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/gui/NamedPicture.h"
#include "app/gui/wRTError.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "city/gui/DockTile.h"
#include "city/gui/SoundPlayer.h"
#include "citysetup/gui/wCityManager.h"
#include "citysetup/gui/wUSSetup.h"
#include "citywindow/gui/wNewCity.h"
#include "images/gui/wImageManager.h"
#include "net/gui/wProxySettings.h"
#include "platform/gui/WindowBuilder.h"
#include "preferences/Preferences.h"
#include "program/Lifetime.h"
#include "program/gui/Menu.h"
#include "windows/AppleEvents.h"
#include "windows/ScriptingService.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/AppPrefs.h"
#include "windows/gui/MiniWindow.h"
#include "windows/gui/wVersionCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

ProgramShell::ProgramShell() {
  WindowBuilder::SetPictureLookup(&NamedPicture);
  if (QSystemTrayIcon* tray = DockTile::Instance().TrayIcon())
    tray->setContextMenu(Menu::Instance().TrayMenu());
  // A click on the tray icon is the reopen event: it shows the home city.
  DockTile::Instance().SetClickAction([] {
    AppleEvents::Event_HandleAppleEvent(QStringLiteral("aevt"), QStringLiteral("rapp"), {});
  });
}

ProgramShell::~ProgramShell() = default;

void ProgramShell::PlaySoundFile(const QString& path) { SoundPlayer::Instance().Play(path); }

ErrorWindowInterface* ProgramShell::MakeErrorWindow() { return new wRTError(); }

void ProgramShell::ShowAlert(const QString& message, const QString& explanation) {
  // Nobody may be there to answer once a quit has begun (a signal, the end
  // of the session): the log keeps what the alert would have said.
  const App* app = App::InstanceOrNull();
  if ((app && app->QuitBegun) || QCoreApplication::closingDown()) {
    GlobalStuff::WriteToConsole(message + QLatin1Char(' ') + explanation);
    return;
  }
  QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(explanation);
  box.exec();
}

CityWindowInterface* ProgramShell::MakeCityWindow(cCity& city) {
  auto* window = new wNewCity(city);
  // Every city window carries the program's menu bar, above its controls.
  Menu::Instance().InstallIn(window);
  return window;
}

void ProgramShell::SetDockTile(const QImage& picture) { DockTile::Instance().SetPicture(picture); }

void ProgramShell::ResetDockTile() { DockTile::Instance().Reset(); }

void ProgramShell::UpdateManager() { wCityManager::UpdateOpenManager(); }

void ProgramShell::UpdateManagerRow(const cCity& city) { wCityManager::UpdateOpenManagerRow(city); }

void ProgramShell::UpdateFloat() { MiniWindow::UpdateFloat(); }

void ProgramShell::ShowFloatCity() { MiniWindow::ShowFloatCity(); }

void ProgramShell::MoonPictureChanged() { wNewCity::RedrawMoonPictures(); }

void ProgramShell::OpenMiniWindow(bool floating, cCity* city) { MiniWindow::Open(floating, city); }

bool ProgramShell::CityManagerVisible() { return wCityManager::Shown(); }

void ProgramShell::OpenCityManager() { wCityManager::Open(); }

void ProgramShell::StartNewCity(bool nonUS) { wUSSetup::StartNewCity(nonUS); }

void ProgramShell::OpenImageManager() { ImageStuff::CreateImageManager(); }

void ProgramShell::OpenAppPreferences() { AppPrefs::ShowWindow(); }

void ProgramShell::ShowAbout() { AboutBoxWin::ShowAbout(); }

void ProgramShell::OpenProxySettings() { wProxySettings::OpenOrShow(wRTError::SupportAddress); }

void ProgramShell::CloseMiniWindow(bool floating) { MiniWindow::CloseKind(floating); }

void ProgramShell::StartScriptingService() { ScriptingService::Start(); }

VersionWindowInterface* ProgramShell::MakeVersionWindow() { return new wVersionCheck(); }

bool ProgramShell::MiniWindowOpen(bool floating) {
  return NullShell::Instance().MiniWindowOpen(floating);
}

void ProgramShell::MoveAndShowWindow(ArrangedWindow kind, CityWindowInterface* cityWindow, int top,
                                     int left) {
  QWidget* window = nullptr;
  if (kind == ArrangedWindow::City) {
    window = dynamic_cast<QWidget*>(cityWindow);
  } else {
    const char* className = kind == ArrangedWindow::CityManager   ? "wCityManager"
                            : kind == ArrangedWindow::FloatWindow ? "wFloat"
                                                                  : "wSummary";
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits(className) && w->isVisible()) window = w;
  }
  if (!window) return;
  window->move(left, top);
  window->show();
  window->raise();
}

void ProgramShell::ShowHomeCityWindow() {
  const auto cities = App::Instance().arrCity;
  std::shared_ptr<cCity> shown;
  for (const auto& city : cities)
    if (city && city->HomeCity) {
      shown = city;
      break;
    }
  for (const auto& city : cities)
    if (!shown && city) shown = city;
  if (shown)
    shown->CreateWindow();
  else
    OpenCityManager();
}

void ProgramShell::CloseAllWindows() {
  // Each open window hears of the quit as its close, so that it lets go of
  // what it holds (a viewer ends its download and takes its temporary file
  // with it), but none is taken off the screen: the toolkit's close of one
  // window walks all the others (its check for the last window, its hide), so
  // closing thousands one by one takes time that grows with the square of
  // their number. Their state is in the file already, and the process's end
  // takes them all at once. Windows that a close opens hear of it in a
  // further pass.
  QSet<const QWidget*> told;
  for (bool toldOne = true; toldOne;) {
    toldOne = false;
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!told.contains(w) && w->isVisible() && w->windowType() != Qt::Desktop &&
          !w->testAttribute(Qt::WA_DontShowOnScreen))
        open << w;
    for (const QPointer<QWidget>& w : open) {
      if (!w || !w->isVisible()) continue;
      told.insert(w.data());
      QCloseEvent close;
      QCoreApplication::sendEvent(w.data(), &close);
      toldOne = true;
    }
  }
}

// The event loop ends at once. The toolkit's own quit would first close every
// window through its walk, which makes its list of windows anew after each
// one it closes.
void ProgramShell::QuitApplication() { QCoreApplication::exit(0); }

void ProgramShell::ReadPref() {
  // The windows come later, one per turn of the event loop (App::OpenStoredWindows).
  GlobalStuff::ReadPref(/*windowsLater=*/true);
  // A damaged file was copied aside: the user hears of it once, in a message
  // that waits for nobody and that a quit closes with the other windows.
  const QString notice = Preferences::DamageNotice();
  if (notice.isEmpty()) return;
  auto* box = new QMessageBox(QMessageBox::Information, QString(), notice, QMessageBox::Ok);
  box->setObjectName(QStringLiteral("DamagedPreferencesNotice"));
  box->setTextFormat(Qt::PlainText);
  box->setModal(false);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Closing it is no closing of the program's last window.
  box->setAttribute(Qt::WA_QuitOnClose, false);
  // Shown once the start-up has opened its windows, as a dialog of one of
  // them, so that none covers it.
  const auto show = [box] {
    const App* app = App::InstanceOrNull();
    if ((app && app->QuitBegun) || GlobalStuff::DidQuitMenu) {
      box->deleteLater();
      return;
    }
    QWidget* over = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!over && w != box && w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose)) over = w;
    if (over) box->setParent(over, box->windowFlags());
    box->show();
    box->raise();
    box->activateWindow();
  };
  App* app = App::InstanceOrNull();
  if (app && app->OpeningStoredWindows())
    QObject::connect(app, &App::WindowsOpened, box, show, Qt::SingleShotConnection);
  else
    QTimer::singleShot(0, box, show);
}

bool ProgramShell::WritePref() {
  if (!Lifetime::SaveAllowed()) return false;
  // The places as the window manager has framed the windows by now.
  wCityManager::NoteOpenPlace();
  MiniWindow::NoteOpenPlaces();
  return GlobalStuff::WritePref();
}

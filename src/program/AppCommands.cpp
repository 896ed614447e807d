// The menu commands. Each reaches its window only through the shell, so a
// window that is not there makes its command do nothing.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/SharedServices.h"
#include "app/Shell.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "platform/ErrorReport.h"
#include "program/MenuState.h"

#include <QCoreApplication>
#include <utility>

namespace {

bool miniWindowOpen(bool floating) { return TheShell().MiniWindowOpen(floating); }

bool cityManagerOpen() {
  if (GlobalStuff::CityManagerPTR.get()) return true;
  return TheShell().CityManagerVisible();
}

// The mini window's city: an index outside the list means city 0, and an
// empty list means none.
cCity* miniWindowCity() {
  const auto& cities = App::Instance().arrCity;
  if (cities.isEmpty()) return nullptr;
  const int i = GlobalStuff::FloatIndexTowCity;
  return (i >= 0 && i < cities.size() ? cities.at(i) : cities.first()).get();
}

void toggleMiniWindow(bool floating) {
  if (!miniWindowOpen(floating)) {
    // The kind that is open is the kind restored at the next start.
    GlobalStuff::ShouldFloat = floating;
    TheShell().OpenMiniWindow(floating, miniWindowCity());
    if (miniWindowOpen(!floating)) TheShell().CloseMiniWindow(!floating);
    if (floating)
      GlobalStuff::NonFloatPTR = nullptr;
    else
      GlobalStuff::FloatPTR = nullptr;
  } else {
    GlobalStuff::ShouldFloat = false;
    TheShell().CloseMiniWindow(floating);
    if (floating)
      GlobalStuff::FloatPTR = nullptr;
    else
      GlobalStuff::NonFloatPTR = nullptr;
  }
}

void connectionAlert() {
  GlobalStuff::ShowStandardAlert(
      QStringLiteral("Internet Connection Error"),
      QStringLiteral("You need to be connected to the internet to add a new city."));
}

} // namespace

bool App::_FileQuit_Action() {
  const auto quit = [] { TheShell().QuitApplication(); };
  // A second quit (another signal while the first one saves) only ends.
  if (std::exchange(QuitBegun, true)) {
    quit();
    return false;
  }
  ErrorReport::Guarded(QStringLiteral("app:FileQuit"), [&] {
    // Saved while every window is still open, so each records its state. A
    // quit that comes before start-up has read the file (a signal during
    // start-up) must not replace it with the defaults.
    if (PrefsLoaded && GlobalStuff::PrefFile) TheShell().WritePref();
    // From here on no window that closes saves its state over this save.
    GlobalStuff::DidQuitMenu = true;
    TheShell().CloseAllWindows();
  });
  quit();
  return false;
}

bool App::_CitiesWindow_Action(int index) {
  ErrorReport::Guarded(QStringLiteral("app:CitiesWindow"), [&] {
    if (index < 0 || index >= arrCity.size() || !arrCity.at(index)) return;
    arrCity.at(index)->CreateWindow();
  });
  return false;
}

bool App::_CitiesUpdateAll_Action() {
  ErrorReport::Guarded(QStringLiteral("app:CitiesUpdateAll"), [] { GlobalStuff::UpdateAll(); });
  return false;
}

bool App::_AppleAboutStratovane_Action() {
  ErrorReport::Guarded(QStringLiteral("app:AppleAboutStratovane"), [&] {
    if (!AboutBoxPTR.get()) TheShell().ShowAbout();
  });
  return false;
}

bool App::_CitiesCityManager_Action() {
  ErrorReport::Guarded(QStringLiteral("app:CitiesCityManager"),
                       [] { TheShell().OpenCityManager(); });
  return false;
}

bool App::_FilePrefs_Action() {
  ErrorReport::Guarded(QStringLiteral("app:FilePrefs"), [] { TheShell().OpenAppPreferences(); });
  return false;
}

bool App::_FileNewCity_Action() {
  if (GlobalStuff::WeAreConnected())
    GlobalStuff::StartNewCity();
  else
    connectionAlert();
  return false;
}

bool App::_FileNewNonUSCity_Action() {
  if (GlobalStuff::WeAreConnected())
    GlobalStuff::StartNewNonUSCity();
  else
    connectionAlert();
  return false;
}

bool App::_CascadeCities_Action() {
  ErrorReport::Guarded(QStringLiteral("app:CascadeCities"), [&] {
    const auto move = [](ArrangedWindow kind, CityWindowInterface* window, int top, int left) {
      TheShell().MoveAndShowWindow(kind, window, top, left);
    };
    int top = 50;
    int left = 20;
    for (int i = 0; i < arrCity.size(); ++i) {
      const std::shared_ptr<cCity> city = arrCity.at(i);
      CityWindowInterface* window = city ? city->NewCityPTR.get() : nullptr;
      if (!window) continue;
      move(ArrangedWindow::City, window, top, left);
      top += 22;
      left += 20;
    }
    if (cityManagerOpen()) move(ArrangedWindow::CityManager, nullptr, top, left);
    // The City Manager's place stays free whether it is open or not.
    top += 22;
    left += 20;
    if (miniWindowOpen(true)) move(ArrangedWindow::FloatWindow, nullptr, top, left);
    if (miniWindowOpen(false)) move(ArrangedWindow::NonFloatWindow, nullptr, top, left);
  });
  return false;
}

bool App::_DoFloat_Action() {
  ErrorReport::Guarded(QStringLiteral("app:DoFloat"), [] { toggleMiniWindow(true); });
  return false;
}

bool App::_DoNonFloat_Action() {
  ErrorReport::Guarded(QStringLiteral("app:DoNonFloat"), [] { toggleMiniWindow(false); });
  return false;
}

bool App::_mImageManager_Action() {
  TheShell().OpenImageManager();
  return false;
}

bool App::_mRefreshImages_Action() {
  if (!ImageStuff::RunBusy()) ImageStuff::StartFullRun();
  return false;
}

namespace GlobalStuff {

void StartNewCity() {
  ErrorReport::Guarded(QStringLiteral("StartNewCity"), [] { TheShell().StartNewCity(false); });
}

void StartNewNonUSCity() {
  ErrorReport::Guarded(QStringLiteral("StartNewNonUSCity"), [] { TheShell().StartNewCity(true); });
}

MenuState CurrentMenuState() {
  MenuState state;
  state.floatOpen = miniWindowOpen(true);
  state.nonFloatOpen = miniWindowOpen(false);
  if (App* app = App::InstanceOrNull()) {
    state.aboutOpen = app->AboutBoxPTR.get() != nullptr;
    state.prefsOnline = app->PrefsOnline;
    for (const auto& city : app->arrCity) state.cityTitles << (city ? city->Title : QString());
  }
  state.imagesBusy = ImageStuff::RunBusy();
  return state;
}

} // namespace GlobalStuff

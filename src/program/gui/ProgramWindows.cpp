/*
 * Fills window hooks in UiHooks and runs the install step of the program's parts, so that commands
 * reach windows without knowing their classes. InstallProgram runs the parts' installers in turn,
 * wraps the city window maker, calls Install, then hangs the menu on the tray icon if there is
 * one. The two hooks set by Install keep no state: at each call they search Qt's top-level windows
 * or App's city list afresh.
 */
#include "program/gui/ProgramWindows.h"

#include "app/App.h"
#include "app/UiHooks.h"
#include "app/gui/Menu.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "city/gui/DockTile.h"
#include "city/gui/SoundPlayer.h"
#include "citysetup/gui/wCityManager.h"
#include "citysetup/gui/wUSSetup.h"
#include "citywindow/gui/wNewCity.h"
#include "images/gui/wImageManager.h"
#include "preferences/Preferences.h"
#include "program/Lifetime.h"
#include "windows/ScriptingService.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/AppPrefs.h"
#include "windows/gui/MiniWindow.h"
#include "windows/gui/wVersionCheck.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ProgramWindows {

void Install() {
  UiHooks::MoveAndShowWindow = [](UiHooks::ArrangedWindow kind, CityWindowInterface* cityWindow,
                                  int top, int left) {
    QWidget* window = nullptr;
    if (kind == UiHooks::ArrangedWindow::City) {
      window = dynamic_cast<QWidget*>(cityWindow);
    } else {
      const char* className = kind == UiHooks::ArrangedWindow::CityManager   ? "wCityManager"
                              : kind == UiHooks::ArrangedWindow::FloatWindow ? "wFloat"
                                                                             : "wSummary";
      // There is no break, so of several visible windows of the class the last one found is moved.
      // Hidden ones are passed over and stay hidden.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible()) window = w;
    }
    if (!window) return;
    // move takes x first: top 20 and left 300 become move(300, 20).
    window->move(left, top);
    window->show();
    window->raise();
  };
  UiHooks::ShowHomeCityWindow = [] {
    const auto cities = App::Instance().arrCity;
    std::shared_ptr<cCity> shown;
    for (const auto& city : cities)
      if (city && city->HomeCity) {
        shown = city;
        break;
      }
    // Matters only when no city is the home city: a list of null, A, B then gives A.
    for (const auto& city : cities)
      if (!shown && city) shown = city;
    if (shown)
      shown->CreateWindow();
    else if (UiHooks::OpenCityManager)
      UiHooks::OpenCityManager();
  };
}

void InstallProgram() {
  SoundPlayer::Install();
  DockTile::Install();
  wNewCity::Install();
  // Every city window carries the program's menu bar, above its controls.
  UiHooks::MakeCityWindow = [make = UiHooks::MakeCityWindow](cCity& city) {
    // `make` is the maker that was set before this wrapper; calling the hook by name here would
    // call the wrapper itself without end.
    CityWindowInterface* window = make(city);
    Menu::Instance().InstallIn(dynamic_cast<QWidget*>(window));
    return window;
  };
  wUSSetup::Install();
  wCityManager::Install();
  wImageManager::Install();
  Preferences::InstallHooks();
  Lifetime::InstallSaveGuard();
  MiniWindow::Install();
  AppPrefs::Install();
  wVersionCheck::Install();
  AboutBoxWin::Install();
  ScriptingService::Install();
  ProgramWindows::Install();
  // The tray icon carries the menus, so every command stays reachable with no
  // window open.
  if (QSystemTrayIcon* tray = DockTile::Instance().TrayIcon())
    tray->setContextMenu(Menu::Instance().TrayMenu());
}

} // namespace ProgramWindows

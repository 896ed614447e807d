#include "app/GlobalStuff.h"
#include "app/UiHooks.h"
#include "app/gui/Menu.h"
#include "app/gui/StratovaneApplication.h"
#include "city/CityWindowInterface.h"
#include "city/gui/DockTile.h"
#include "city/gui/SoundPlayer.h"
#include "citysetup/gui/wCityManager.h"
#include "citysetup/gui/wUSSetup.h"
#include "citywindow/gui/wNewCity.h"
#include "images/gui/wImageManager.h"
#include "preferences/Preferences.h"
#include "program/Lifetime.h"
#include "program/gui/ProgramWindows.h"
#include "windows/ScriptingService.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/AppPrefs.h"
#include "windows/gui/MiniWindow.h"
#include "windows/gui/wVersionCheck.h"

#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <cstdio>

int main(int argc, char** argv) {
  StratovaneApplication application(argc, argv);
  // One copy per session, settled before anything reads or writes the
  // preferences, so that two starts close together cannot both run.
  const Lifetime::Claim claim = Lifetime::ClaimSession(
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  if (!claim.run) {
    std::fprintf(stderr, "%s\n", claim.message.toLocal8Bit().constData());
    return claim.exitCode;
  }
  SoundPlayer::Install();
  DockTile::Install();
  wNewCity::Install();
  // Every city window carries the program's menu bar, above its controls.
  UiHooks::MakeCityWindow = [make = UiHooks::MakeCityWindow](cCity& city) {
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
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX started"));
  application.OpenOnFirstTurn();
  const int rc = application.exec();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX quit"));
  return rc;
}

#include "app/GlobalStuff.h"
#include "app/gui/Menu.h"
#include "app/gui/StratovaneApplication.h"
#include "city/gui/DockTile.h"
#include "city/gui/SoundPlayer.h"
#include "preferences/Preferences.h"
#include "program/gui/ProgramWindows.h"

#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  StratovaneApplication application(argc, argv);
  SoundPlayer::Install();
  DockTile::Install();
  Preferences::InstallHooks();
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

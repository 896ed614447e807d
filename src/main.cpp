#include "app/GlobalStuff.h"
#include "app/gui/StratovaneApplication.h"
#include "city/gui/DockTile.h"
#include "city/gui/SoundPlayer.h"
#include "images/gui/wImageManager.h"
#include "preferences/Preferences.h"
#include "windows/ScriptingService.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/AppPrefs.h"
#include "windows/gui/MiniWindow.h"
#include "windows/gui/wVersionCheck.h"

int main(int argc, char** argv) {
  StratovaneApplication application(argc, argv);
  SoundPlayer::Install();
  DockTile::Install();
  wImageManager::Install();
  Preferences::InstallHooks();
  MiniWindow::Install();
  AppPrefs::Install();
  wVersionCheck::Install();
  AboutBoxWin::Install();
  ScriptingService::Install();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX started"));
  const int rc = application.exec();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX quit"));
  return rc;
}

#pragma once
// The program's shell: the one implementation of Shell, and so the one place
// that answers "who opens this window?". Every call goes straight to the
// window, tile, player, service or preferences code of the layer that owns
// it. Made once in main, before App, and outlives it.

#include "app/Shell.h"

class ProgramShell : public Shell {
public:
  // Gives the window descriptions the program's pictures and the tray icon
  // the program's menus, so every command is reachable with no window open.
  // Needs the Qt application object.
  ProgramShell();
  ~ProgramShell() override;
  ProgramShell(const ProgramShell&) = delete;
  ProgramShell& operator=(const ProgramShell&) = delete;

  void PlaySoundFile(const QString& path) override;
  ErrorWindowInterface* MakeErrorWindow() override;
  void ShowAlert(const QString& message, const QString& explanation) override;
  CityWindowInterface* MakeCityWindow(cCity& city) override;
  void SetDockTile(const QImage& picture) override;
  void ResetDockTile() override;
  void UpdateManager() override;
  void UpdateManagerRow(const cCity& city) override;
  void UpdateFloat() override;
  void ShowFloatCity() override;
  void MoonPictureChanged() override;
  void OpenMiniWindow(bool floating, cCity* city) override;
  bool CityManagerVisible() override;
  void OpenCityManager() override;
  void StartNewCity(bool nonUS) override;
  void OpenImageManager() override;
  void OpenAppPreferences() override;
  void ShowAbout() override;
  void OpenProxySettings() override;
  void CloseMiniWindow(bool floating) override;
  void StartScriptingService() override;
  VersionWindowInterface* MakeVersionWindow() override;
  bool MiniWindowOpen(bool floating) override;
  void MoveAndShowWindow(ArrangedWindow kind, CityWindowInterface* cityWindow, int top,
                         int left) override;
  void ShowHomeCityWindow() override;
  void CloseAllWindows() override;
  void QuitApplication() override;
  // The load, then, after a damaged one, its notice in a message that does
  // not wait.
  void ReadPref() override;
  // The whole save, when one may be made now (Lifetime::SaveAllowed).
  bool WritePref() override;
};

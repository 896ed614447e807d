#pragma once
// Everything above the application layer that the layers below must reach:
// the windows of every kind, the tray tile, the sound player, the scripting
// service and the preferences file. The program makes one implementation
// (ProgramShell) and gives it to App when it makes it; code of any layer
// reaches it through TheShell(). Without one (the core without windows, as
// many tests run it) the null shell stands in: its calls do nothing and its
// questions answer "none", "closed" or "not saved".

#include "app/WindowInterfaces.h"

#include <QString>

class QImage;
class cCity;
class CityWindowInterface;
class VersionWindowInterface;

class Shell {
public:
  virtual ~Shell() = default;

  // ---- windows and the desktop, for widget-free code ----
  // Starts playing the sound file at `path` and returns at once.
  virtual void PlaySoundFile(const QString& path) = 0;
  // Makes (and shows) the single fatal-error window; none without windows.
  virtual ErrorWindowInterface* MakeErrorWindow() = 0;
  // A modal caution alert with one "OK" button.
  virtual void ShowAlert(const QString& message, const QString& explanation) = 0;
  // Makes a new city window for `city` (not yet filled or shown); the window
  // is a QObject that implements CityWindowInterface. None without windows.
  virtual CityWindowInterface* MakeCityWindow(cCity& city) = 0;
  // The application's tile (the tray icon): shows `picture`, 128 x 128 with
  // its alpha as the mask.
  virtual void SetDockTile(const QImage& picture) = 0;
  // Puts the program's own icon back into the tile.
  virtual void ResetDockTile() = 0;
  // Rebuilds the City Manager's list (GlobalStuff::UpdateManager).
  virtual void UpdateManager() = 0;
  // Shows `city` again in its City Manager row (GlobalStuff::UpdateManagerRow);
  // a shell without rows to update rebuilds the list.
  virtual void UpdateManagerRow(const cCity& city) {
    (void)city;
    UpdateManager();
  }
  // Shows the mini windows' cities again (GlobalStuff::UpdateFloat).
  virtual void UpdateFloat() = 0;
  // Shows the city at GlobalStuff::FloatIndexTowCity in the open mini window
  // (after the home city has changed).
  virtual void ShowFloatCity() = 0;
  // A new moon picture is in GlobalStuff::MoonPicture: the open city windows
  // draw it now rather than at their next minute.
  virtual void MoonPictureChanged() = 0;
  // Opens the mini window, or fills the open one, with `city` (none: a window
  // without a city): the floating kind (wFloat) when `floating`, else
  // wSummary. The window stores itself in GlobalStuff::FloatPTR or NonFloatPTR.
  virtual void OpenMiniWindow(bool floating, cCity* city) = 0;
  // Whether the City Manager exists and is shown.
  virtual bool CityManagerVisible() = 0;

  // ---- windows that the menu commands open ----
  // Shows the City Manager, making it when needed.
  virtual void OpenCityManager() = 0;
  // Opens the new-city assistant: the US form, or the non-US form when `nonUS`.
  virtual void StartNewCity(bool nonUS) = 0;
  // Shows the Image Manager, making it when needed.
  virtual void OpenImageManager() = 0;
  // Shows the application preferences window, making it when needed.
  virtual void OpenAppPreferences() = 0;
  // Shows the About window (nothing while it is open).
  virtual void ShowAbout() = 0;
  // Opens the proxy settings window (one at a time).
  virtual void OpenProxySettings() = 0;
  // Closes the open mini window of the given kind, if any.
  virtual void CloseMiniWindow(bool floating) = 0;
  // Registers the scripting service on the session bus (start-up).
  virtual void StartScriptingService() = 0;
  // Makes the version window (wVersionCheck): hidden, placed, Close disabled.
  // The window is a QObject that implements VersionWindowInterface.
  virtual VersionWindowInterface* MakeVersionWindow() = 0;

  // ---- the program's own windows ----
  // Whether the mini window of the given kind is open.
  virtual bool MiniWindowOpen(bool floating) = 0;
  // Moves the window's top-left corner to (left, top) and brings it to the
  // front.
  virtual void MoveAndShowWindow(ArrangedWindow kind, CityWindowInterface* cityWindow, int top,
                                 int left) = 0;
  // Opens the home city's window (the first city's when none is home, the
  // City Manager when there is no city): what a start that shows no window
  // does on a desktop without a tray.
  virtual void ShowHomeCityWindow() = 0;
  // Closes every window of the program (Quit), once the preferences are
  // saved: each hears its close, and all of them leave the screen with the
  // process.
  virtual void CloseAllWindows() = 0;
  // Ends the event loop (Quit).
  virtual void QuitApplication() = 0;

  // ---- the preferences file, whose reader and writer sit above the city
  // model ----
  // The load at start-up (GlobalStuff::ReadPref).
  virtual void ReadPref() = 0;
  // A whole save (GlobalStuff::WritePref); answers whether the file was written.
  virtual bool WritePref() = 0;
};

// The shell of a program without windows. Every call does nothing, with
// three answers taken from what the core itself knows: a mini window is open
// while its window reference holds it, Quit ends the event loop, and no save
// is made.
class NullShell : public Shell {
public:
  static NullShell& Instance();

  void PlaySoundFile(const QString&) override {}
  ErrorWindowInterface* MakeErrorWindow() override { return nullptr; }
  void ShowAlert(const QString&, const QString&) override {}
  CityWindowInterface* MakeCityWindow(cCity&) override { return nullptr; }
  void SetDockTile(const QImage&) override {}
  void ResetDockTile() override {}
  void UpdateManager() override {}
  void UpdateFloat() override {}
  void ShowFloatCity() override {}
  void MoonPictureChanged() override {}
  void OpenMiniWindow(bool, cCity*) override {}
  bool CityManagerVisible() override { return false; }
  void OpenCityManager() override {}
  void StartNewCity(bool) override {}
  void OpenImageManager() override {}
  void OpenAppPreferences() override {}
  void ShowAbout() override {}
  void OpenProxySettings() override {}
  void CloseMiniWindow(bool) override {}
  void StartScriptingService() override {}
  VersionWindowInterface* MakeVersionWindow() override { return nullptr; }
  bool MiniWindowOpen(bool floating) override;
  void MoveAndShowWindow(ArrangedWindow, CityWindowInterface*, int, int) override {}
  void ShowHomeCityWindow() override {}
  void CloseAllWindows() override {}
  void QuitApplication() override;
  void ReadPref() override {}
  bool WritePref() override { return false; }
};

// The running program's shell: the one App was made with (or a test put in
// its place), the null shell while no App exists. Never throws.
Shell& TheShell() noexcept;

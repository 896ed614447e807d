#pragma once
// The few places where widget-free code must reach a window. The GUI library
// installs real implementations at start; tests install their own. With no
// hook installed the call does nothing.

#include <QString>
#include <functional>

class QImage;
class RuntimeException;
class cCity;
class CityWindowInterface;
class VersionWindowInterface;

// The fatal-error window as the error reporter sees it.
class ErrorWindowInterface {
public:
  virtual ~ErrorWindowInterface() = default;
  virtual void ShowError(const QString& typeText, const QString& location,
                         const RuntimeException& exception) = 0;
};

namespace UiHooks {
// Starts playing the sound file at `path` and returns at once.
inline std::function<void(const QString& path)> PlaySoundFile;
// Makes (and shows) the single fatal-error window.
inline std::function<ErrorWindowInterface*()> MakeErrorWindow;
// A modal caution alert with one "OK" button.
inline std::function<void(const QString& message, const QString& explanation)> ShowAlert;
// Makes a new city window for `city` (not yet filled or shown); the window is
// a QObject that implements CityWindowInterface.
inline std::function<CityWindowInterface*(cCity& city)> MakeCityWindow;
// The application's tile (the tray icon): shows `picture`, 128 x 128 with its
// alpha as the mask.
inline std::function<void(const QImage& picture)> SetDockTile;
// Puts the program's own icon back into the tile.
inline std::function<void()> ResetDockTile;
// Rebuilds the City Manager's list (GlobalStuff::UpdateManager).
inline std::function<void()> UpdateManager;
// Shows the mini windows' cities again (GlobalStuff::UpdateFloat).
inline std::function<void()> UpdateFloat;
// Shows the city at GlobalStuff::FloatIndexTowCity in the open mini window
// (after the home city has changed).
inline std::function<void()> ShowFloatCity;
// A new moon picture is in GlobalStuff::MoonPicture: the open city windows
// draw it now rather than at their next minute.
inline std::function<void()> MoonPictureChanged;
// Opens the mini window, or fills the open one, with `city` (none: a window
// without a city): the floating kind (wFloat) when `floating`, else wSummary.
// The window stores itself in GlobalStuff::FloatPTR or NonFloatPTR.
inline std::function<void(bool floating, cCity* city)> OpenMiniWindow;
// Whether the City Manager exists and is shown; without a hook it is closed.
inline std::function<bool()> CityManagerVisible;

// ---- windows that the menu commands open (each installed by the window's
// own library; with no hook the command does nothing) ----
// Shows the City Manager, making it when needed.
inline std::function<void()> OpenCityManager;
// Opens the new-city assistant: the US form, or the non-US form when `nonUS`.
inline std::function<void(bool nonUS)> StartNewCity;
// Shows the Image Manager, making it when needed.
inline std::function<void()> OpenImageManager;
// Shows the application preferences window, making it when needed.
inline std::function<void()> OpenAppPreferences;
// Shows the About window (nothing while it is open).
inline std::function<void()> ShowAbout;
// Opens the proxy settings window (one at a time).
inline std::function<void()> OpenProxySettings;
// Closes the open mini window of the given kind, if any.
inline std::function<void(bool floating)> CloseMiniWindow;
// Registers the scripting service on the session bus (start-up).
inline std::function<void()> StartScriptingService;
// Makes the version window (wVersionCheck): hidden, placed, Close disabled.
// The window is a QObject that implements VersionWindowInterface.
inline std::function<VersionWindowInterface*()> MakeVersionWindow;

// ---- the program's own windows ----
// Whether the mini window of the given kind is open; without a hook the
// window references answer.
inline std::function<bool(bool floating)> MiniWindowOpen;
// The windows Arrange City Windows moves: a city's window (given), the City
// Manager, or the open mini window of either kind.
enum class ArrangedWindow { City, CityManager, FloatWindow, NonFloatWindow };
// Moves the window's top-left corner to (left, top) and brings it to the front.
inline std::function<void(ArrangedWindow kind, CityWindowInterface* cityWindow, int top, int left)>
    MoveAndShowWindow;
// Opens the home city's window (the first city's when none is home, the City
// Manager when there is no city): what a start that shows no window does on
// a desktop without a tray.
inline std::function<void()> ShowHomeCityWindow;
// Closes every window of the program (Quit), while the preferences are saved.
inline std::function<void()> CloseAllWindows;
// Ends the event loop (Quit); without a hook the application quits.
inline std::function<void()> QuitApplication;
} // namespace UiHooks

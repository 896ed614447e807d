#pragma once
// A shell for tests: takes the App's shell's place for its lifetime, records
// every call by name, and answers as the test says. A call the test gave no
// answer for does what the null shell does (nothing; "closed", "none", "not
// saved"; a mini window is open while its window reference holds it).
//
//   FakeShell shell;
//   shell.on.ShowAlert = [&](const QString& m, const QString& e) { alerts << m; };
//   ... code under test ...
//   EXPECT_EQ(shell.Count("OpenCityManager"), 1);

#include "app/App.h"
#include "app/Shell.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>

class FakeShell : public NullShell {
public:
  // The answers; an empty one falls back to the null shell.
  struct Answers {
    std::function<void(const QString& path)> PlaySoundFile;
    std::function<ErrorWindowInterface*()> MakeErrorWindow;
    std::function<void(const QString& message, const QString& explanation)> ShowAlert;
    std::function<CityWindowInterface*(cCity& city)> MakeCityWindow;
    std::function<void(const QImage& picture)> SetDockTile;
    std::function<void()> ResetDockTile;
    std::function<void()> UpdateManager;
    std::function<void()> UpdateFloat;
    std::function<void()> ShowFloatCity;
    std::function<void()> MoonPictureChanged;
    std::function<void(bool floating, cCity* city)> OpenMiniWindow;
    std::function<bool()> CityManagerVisible;
    std::function<void()> OpenCityManager;
    std::function<void(bool nonUS)> StartNewCity;
    std::function<void()> OpenImageManager;
    std::function<void()> OpenAppPreferences;
    std::function<void()> ShowAbout;
    std::function<void()> OpenProxySettings;
    std::function<void(bool floating)> CloseMiniWindow;
    std::function<void()> StartScriptingService;
    std::function<VersionWindowInterface*()> MakeVersionWindow;
    std::function<bool(bool floating)> MiniWindowOpen;
    std::function<void(ArrangedWindow kind, CityWindowInterface* cityWindow, int top, int left)>
        MoveAndShowWindow;
    std::function<void()> ShowHomeCityWindow;
    std::function<void()> CloseAllWindows;
    std::function<void()> QuitApplication;
    std::function<void()> ReadPref;
    std::function<bool()> WritePref;
  };
  Answers on;
  // The names of the calls made, in order.
  QStringList Calls;

  // Put in place of the shell of the App that exists now (if any); the one
  // it replaced comes back when the fake goes, in whichever App then holds
  // the fake (a test that makes a new App may hand the fake on to it).
  FakeShell() {
    if (App* app = App::InstanceOrNull()) m_previous = app->SwapShell(this);
  }
  ~FakeShell() override {
    if (App* app = App::InstanceOrNull(); app && &app->Shell() == this) app->SwapShell(m_previous);
  }
  FakeShell(const FakeShell&) = delete;
  FakeShell& operator=(const FakeShell&) = delete;

  int Count(const QString& name) const { return int(Calls.count(name)); }

  void PlaySoundFile(const QString& path) override {
    call(on.PlaySoundFile, "PlaySoundFile", path);
  }
  ErrorWindowInterface* MakeErrorWindow() override {
    return ask(on.MakeErrorWindow, "MakeErrorWindow", [&] { return NullShell::MakeErrorWindow(); });
  }
  void ShowAlert(const QString& message, const QString& explanation) override {
    call(on.ShowAlert, "ShowAlert", message, explanation);
  }
  CityWindowInterface* MakeCityWindow(cCity& city) override {
    return ask(
        on.MakeCityWindow, "MakeCityWindow", [&] { return NullShell::MakeCityWindow(city); }, city);
  }
  void SetDockTile(const QImage& picture) override { call(on.SetDockTile, "SetDockTile", picture); }
  void ResetDockTile() override { call(on.ResetDockTile, "ResetDockTile"); }
  void UpdateManager() override { call(on.UpdateManager, "UpdateManager"); }
  void UpdateFloat() override { call(on.UpdateFloat, "UpdateFloat"); }
  void ShowFloatCity() override { call(on.ShowFloatCity, "ShowFloatCity"); }
  void MoonPictureChanged() override { call(on.MoonPictureChanged, "MoonPictureChanged"); }
  void OpenMiniWindow(bool floating, cCity* city) override {
    call(on.OpenMiniWindow, "OpenMiniWindow", floating, city);
  }
  bool CityManagerVisible() override {
    return ask(on.CityManagerVisible, "CityManagerVisible",
               [&] { return NullShell::CityManagerVisible(); });
  }
  void OpenCityManager() override { call(on.OpenCityManager, "OpenCityManager"); }
  void StartNewCity(bool nonUS) override { call(on.StartNewCity, "StartNewCity", nonUS); }
  void OpenImageManager() override { call(on.OpenImageManager, "OpenImageManager"); }
  void OpenAppPreferences() override { call(on.OpenAppPreferences, "OpenAppPreferences"); }
  void ShowAbout() override { call(on.ShowAbout, "ShowAbout"); }
  void OpenProxySettings() override { call(on.OpenProxySettings, "OpenProxySettings"); }
  void CloseMiniWindow(bool floating) override {
    call(on.CloseMiniWindow, "CloseMiniWindow", floating);
  }
  void StartScriptingService() override { call(on.StartScriptingService, "StartScriptingService"); }
  VersionWindowInterface* MakeVersionWindow() override {
    return ask(on.MakeVersionWindow, "MakeVersionWindow",
               [&] { return NullShell::MakeVersionWindow(); });
  }
  bool MiniWindowOpen(bool floating) override {
    return ask(
        on.MiniWindowOpen, "MiniWindowOpen", [&] { return NullShell::MiniWindowOpen(floating); },
        floating);
  }
  void MoveAndShowWindow(ArrangedWindow kind, CityWindowInterface* cityWindow, int top,
                         int left) override {
    call(on.MoveAndShowWindow, "MoveAndShowWindow", kind, cityWindow, top, left);
  }
  void ShowHomeCityWindow() override { call(on.ShowHomeCityWindow, "ShowHomeCityWindow"); }
  void CloseAllWindows() override { call(on.CloseAllWindows, "CloseAllWindows"); }
  void QuitApplication() override {
    ask(on.QuitApplication, "QuitApplication", [&] { return NullShell::QuitApplication(); });
  }
  void ReadPref() override { call(on.ReadPref, "ReadPref"); }
  bool WritePref() override {
    return ask(on.WritePref, "WritePref", [&] { return NullShell::WritePref(); });
  }

private:
  template <typename F, typename... A> void call(const F& answer, const char* name, A&&... args) {
    Calls << QString::fromLatin1(name);
    if (answer) answer(std::forward<A>(args)...);
  }
  // The null shell's own answer, called without virtual dispatch.
  template <typename F, typename N, typename... A>
  std::invoke_result_t<N> ask(const F& answer, const char* name, const N& fallback, A&&... args) {
    Calls << QString::fromLatin1(name);
    if (answer) return answer(std::forward<A>(args)...);
    return fallback();
  }

  Shell* m_previous = nullptr;
};

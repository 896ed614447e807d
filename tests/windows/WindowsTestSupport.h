/*
 * Puts the process-wide city list, clock and settings into a known state before each test and
 * clears the list and clock afterwards. When a city asks for its window, the fake shell's hook
 * makes a RecordingCityWindow, which the fixture owns and the city only points to. HeldRequests
 * works separately: for as long as it lives it replaces the request starter, so a test creates it
 * before anything that may start a download.
 */
#pragma once
// What the scripting, mini-window and preferences tests share: a city list
// built by hand, a city window that records what it is sent, and a request
// starter that keeps each request unanswered.

#include "FakeShell.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/CityRequests.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "platform/Date.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class RecordingCityWindow : public QObject, public CityWindowInterface {
public:
  explicit RecordingCityWindow(cCity& city) : MyCity(&city) {}
  void Init() override { Calls << QStringLiteral("Init"); }
  void UpdateTab(WindowUpdate code) override {
    Calls << QStringLiteral("UpdateTab %1").arg(static_cast<int>(code));
  }
  void Show() override { Calls << QStringLiteral("Show"); }
  void RepaintProgress() override {}
  void SetStatusText(const QString&) override {}
  void UpdateCityDock() override {}
  void RadarRefreshEnded() override {}
  bool IsVisible() const override { return true; }
  bool IsCollapsed() const override { return false; }
  // Only unhooks itself from the city; the object stays in the fixture's Windows list, and its
  // recorded calls can still be read.
  void Close() override { MyCity->NewCityPTR = nullptr; }
  cCity* MyCity;
  QStringList Calls;
};

// Keeps every request a city sends, answering none.
class HeldRequests {
public:
  struct Held : CityDownload {
    void Abort() override {}
  };
  HeldRequests() {
    CityRequests::SetStarter([this](const CityRequest& r) {
      Urls << r.url;
      return std::make_unique<Held>();
    });
  }
  // The starter captures this object, so it must not outlive it.
  ~HeldRequests() { CityRequests::SetStarter({}); }
  QStringList Urls;
};

class CityListTest : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    Clock::Set(2007, 3, 14, 10, 37, 25, -240);
    App& a = App::Instance();
    a.arrCity.clear();
    a.DialUp = false;
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::UTCOffset = -300;
    GlobalStuff::VersionChecked = true;
    shell.on.MakeCityWindow = [this](cCity& city) -> CityWindowInterface* {
      Windows.push_back(std::make_unique<RecordingCityWindow>(city));
      return Windows.back().get();
    };
  }
  // Cities are retired before the windows they may point to are destroyed. A null entry is
  // allowed, as some tests insert one.
  void TearDown() override {
    for (const auto& city : App::Instance().arrCity)
      if (city) city->Retire();
    App::Instance().arrCity.clear();
    Windows.clear();
    Clock::Clear();
  }
  // A fresh US city: every decoded value missing.
  std::shared_ptr<cCity> AddCity(const QString& title, bool home = false) {
    auto city = std::make_shared<cCity>();
    // Taken before the append, so it equals the city's index: 0 for the first.
    city->CityNumber = int(App::Instance().arrCity.size());
    city->CityList = QStringLiteral("MIZ050|KMKG|") + title + QStringLiteral("|GRR|GRR|MIC121");
    city->Latitude = QStringLiteral("43.17");
    city->Longitude = QStringLiteral("-86.24");
    city->CityUTCOffset = -300;
    city->HomeCity = home;
    city->CCOk = true;
    App::Instance().arrCity.append(city);
    city->DoCity();
    city->DayCheckString = QStringLiteral("day");
    return city;
  }
  // Null for a city whose window was never created.
  RecordingCityWindow* WindowOf(const cCity& city) {
    for (const auto& w : Windows)
      if (w->MyCity == &city) return w.get();
    return nullptr;
  }
  std::vector<std::unique_ptr<RecordingCityWindow>> Windows;
};

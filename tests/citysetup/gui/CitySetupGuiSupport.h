#pragma once
// What the window tests of the city set-up share: an application object with
// an empty city list, recorded alerts, city downloads that go nowhere, and a
// place for the pictures a person looks at.

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/CityRequests.h"
#include "city/cCity.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class SetupWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    shell.on.ShowAlert = [this](const QString& m, const QString& e) { Alerts << m + " / " + e; };
    shell.on.PlaySoundFile = [this](const QString& path) { Played << path; };
    CityRequests::SetStarter([](const CityRequest&) -> std::unique_ptr<CityDownload> {
      struct Nowhere : CityDownload {
        void Abort() override {}
      };
      return std::make_unique<Nowhere>();
    });
  }
  void TearDown() override {
    CityRequests::SetStarter({});
    GlobalStuff::wUSSetupPTR = nullptr;
    GlobalStuff::CityManagerPTR = nullptr;
    for (const auto& c : app.arrCity)
      if (c) c->Retire();
  }
  // A city as the preferences file would give it.
  std::shared_ptr<cCity> AddCity(const QString& title, const QString& radar = "KLWX") {
    auto city = std::make_shared<cCity>();
    city->CityList = "vaz054|KIAD|" + title + "|" + radar + "|LWX|VAC059";
    city->NWAZone = "vaz054";
    city->ICAOCode = "KIAD";
    city->Title = title;
    city->RadarCode = radar;
    city->FIPS = "VAC059";
    city->Latitude = "38.9347";
    city->Longitude = "-77.4473";
    // The schedule a new city gets.
    city->DLUpdateInterval = 60;
    city->DLUpdMinutes = 10;
    city->CityNumber = int(app.arrCity.size());
    city->CurrentTempUnit = city->WindChillUnit = city->DewPointUnit = "F";
    city->WindUnit = "CM";
    city->BarometerUnit = "MB";
    city->CurrentTemp = 50;
    city->HeatIndex = city->WindChill = kMissingValue;
    app.arrCity.append(city);
    return city;
  }
  static void Save(QWidget* w, const QString& name) {
    w->grab().save(testsupport::OutputPath(name + ".png"));
  }

  App app;
  // Made after the App above, so that it stands in for that App's shell.
  FakeShell shell;
  QStringList Alerts;
  QStringList Played;
};

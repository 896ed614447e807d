// The city preferences window: loading and saving, the number fields, the
// current offset, the home city, the enabling rule, the custom image default,
// Apply/Revert/Cancel, the Alerts and Dock pages, and a picture of every tab.

#include "citysetup/gui/wCityPref.h"
#include "CitySetupGuiSupport.h"
#include "app/PrefsHooks.h"
#include "app/ServiceHosts.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "platform/gui/WindowBuilder.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class CityPrefTest : public SetupWindowTest {
protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    PrefsHooks::WritePref = [this] {
      ++Writes;
      return true;
    };
    UiHooks::SetDockTile = [this](const QImage&) { ++Tiles; };
    // A sound folder of our own.
    const QString data = testsupport::TempHome() + "/prefs-data";
    QDir().mkpath(data + "/sounds");
    for (const char* f : {"Basso.aiff", "Glass.AIFF", "ReadMe"}) {
      QFile file(data + "/sounds/" + f);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("x");
    }
    qputenv("XDG_DATA_HOME", data.toUtf8());
    qputenv("XDG_DATA_DIRS", (data + "/none").toUtf8());
    GlobalStuff::ScriptsFI = testsupport::TempHome() + "/prefs-scripts";
    QDir().mkpath(GlobalStuff::ScriptsFI);
    QFile script(GlobalStuff::ScriptsFI + "/Notify");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    PrefsHooks::WritePref = {};
    UiHooks::SetDockTile = {};
    Clock::Clear();
    SetupWindowTest::TearDown();
  }
  wCityPref* Open(const std::shared_ptr<cCity>& city) {
    wCityPref* w = wCityPref::Open(city);
    EXPECT_NE(w, nullptr);
    return w;
  }
  int Writes = 0;
  int Tiles = 0;
};

} // namespace

TEST_F(CityPrefTest, NumberFieldsAreBroughtIntoRange) {
  auto city = AddCity("Dulles");
  wCityPref* w = Open(city);
  struct Case {
    const char* minute;
    int stored;
    const char* shown;
  };
  for (const Case& c :
       {Case{"75", 0, "0"}, Case{"-3", 0, "0"}, Case{"abc", 0, "abc"}, Case{"59", 59, "59"}}) {
    w->efDLUpdMinutes->setText(c.minute);
    w->SavePrefs();
    EXPECT_EQ(city->DLUpdMinutes, c.stored) << c.minute;
    EXPECT_EQ(w->efDLUpdMinutes->text(), c.shown) << c.minute;
  }
  struct Interval {
    const char* typed;
    int stored;
  };
  for (const Interval& c : {Interval{"2", 5}, Interval{"", 5}, Interval{"30", 30},
                            Interval{"99999999", wCityPref::kMaxInterval}}) {
    w->efCityUpdMinutes->setText(c.typed);
    w->SavePrefs();
    EXPECT_EQ(city->DLUpdateInterval, c.stored) << c.typed;
    EXPECT_EQ(w->efCityUpdMinutes->text(), c.typed) << "the field keeps its text";
  }
  EXPECT_EQ(Writes, 8);
  w->close();
}

TEST_F(CityPrefTest, CurrentOffsetAddsAnHourOnlyInDaylightSaving) {
  auto city = AddCity("Dulles");
  city->CityUTCOffset = -300;
  city->DoesDLS = true;
  Clock::Set(2024, 7, 1, 12, 0, 0, -240);
  wCityPref* w = Open(city);
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: -240 minutes.");
  Clock::Set(2024, 1, 15, 12, 0, 0, -300);
  w->LoadPrefs();
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: -300 minutes.");
  Clock::Set(2024, 7, 1, 12, 0, 0, -240);
  city->DoesDLS = false;
  w->LoadPrefs();
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: -300 minutes.");
  w->close();
}

TEST_F(CityPrefTest, HomeCityTitleAndEnabling) {
  auto a = AddCity("Alpha");
  auto b = AddCity("Bravo");
  a->HomeCity = true;
  app.HomeCityName = "Alpha";
  b->DLExclude = false;
  b->PrefOverride = false;
  wCityPref* w = Open(b);
  EXPECT_EQ(w->windowTitle(), "Bravo Preferences");
  EXPECT_EQ(w->stCurrentHomeCity->text(), "(Current home city is: Alpha)");
  EXPECT_TRUE(w->cbHomeCity->isEnabled());
  EXPECT_TRUE(w->cbPrefOverride->isEnabled());
  EXPECT_FALSE(w->efDLUpdMinutes->isEnabled());
  w->cbPrefOverride->click();
  EXPECT_TRUE(w->efDLUpdMinutes->isEnabled());
  w->cbDLExclude->click();
  EXPECT_FALSE(w->cbPrefOverride->isEnabled());
  EXPECT_FALSE(w->cbDLOnAppStart->isEnabled());
  EXPECT_TRUE(w->cbPrefOverride->isChecked()) << "the rule changes no value";

  // "|" never reaches the code string; a renamed city keeps its new title.
  w->efName->clear();
  w->efName->setFocus();
  QTest::keyClicks(w->efName, "Bra|vo Field");
  EXPECT_EQ(w->efName->text(), "Bravo Field");
  w->cbHomeCity->setChecked(true);
  w->bApply_Action();
  EXPECT_FALSE(a->HomeCity);
  EXPECT_TRUE(b->HomeCity);
  EXPECT_EQ(app.HomeCityName, "Bravo Field");
  EXPECT_EQ(b->CityList, "vaz054|KIAD|Bravo Field|KLWX|LWX|VAC059");
  w->bRevert_Action();
  EXPECT_TRUE(w->cbHomeCity->isChecked());
  EXPECT_FALSE(w->cbHomeCity->isEnabled());

  // Apply, then Cancel: what Apply stored stays.
  w->efLat->setText("38.9");
  w->bApply_Action();
  w->efLat->setText("0");
  QPointer<wCityPref> alive(w);
  w->bCancel_Action();
  EXPECT_EQ(b->Latitude, "38.9");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(b->CityPrefPTR);
}

TEST_F(CityPrefTest, SetToDefaultStoresNothing) {
  GlobalStuff::CustomRadarHost = "127.0.0.1:9/radar";
  auto city = AddCity("Dulles", "KLWX");
  city->CRName = "Mine";
  wCityPref* w = Open(city);
  w->pbRadarDefault_Action();
  EXPECT_EQ(w->efCRName->text(), "Weather Underground Radar");
  EXPECT_EQ(w->efCRURL->text(), "http://127.0.0.1:9/radar/data/nids/LWX19_0.gif");
  w->bCancel_Action();
  EXPECT_EQ(city->CRName, "Mine");
  GlobalStuff::CustomRadarHost = "radblast.wunderground.com";
}

TEST_F(CityPrefTest, AlertsPageSoundsScriptsAndModes) {
  auto city = AddCity("Dulles");
  city->SoundName[7] = "Glass";
  city->SoundName[8] = "Glass";
  city->ScriptName[2] = "Gone";
  city->ScriptMode[0] = true;
  city->ScriptMode[4] = true;
  wCityPref* w = Open(city);
  QStringList sounds;
  for (int i = 0; i < w->pmSound->count(); ++i) sounds << w->pmSound->itemText(i);
  EXPECT_EQ(sounds, (QStringList{"None", "Basso", "Glass"}));
  EXPECT_FALSE(w->pmSound->isEnabled());
  EXPECT_EQ(w->pmScriptNames->itemText(1), "Notify");
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant());
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(4)->checkState(0), Qt::Checked);

  auto select = [&](int row) {
    w->lbCityAlerts->setCurrentItem(w->lbCityAlerts->topLevelItem(row));
  };
  select(7);
  EXPECT_TRUE(w->pmSound->isEnabled());
  EXPECT_EQ(w->pmSound->currentText(), "Glass");
  select(8);
  ASSERT_EQ(Played.size(), 1) << "Glass plays once";
  EXPECT_TRUE(Played[0].endsWith("Glass.AIFF"));
  w->pmSound->setCurrentIndex(0);
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(8)->text(2), "None");
  EXPECT_EQ(Played.size(), 1) << "None plays nothing";

  // A script the folder no longer holds is emptied when its row is chosen.
  select(2);
  EXPECT_EQ(w->pmScriptNames->currentIndex(), 0);
  EXPECT_TRUE(w->lbCityAlerts->topLevelItem(2)->text(1).isEmpty());
  select(3);
  w->pmScriptNames->setCurrentIndex(1);
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(3)->text(1), "Notify");
  w->TabPanel1->setCurrentIndex(4);
  Save(w, "wCityPref-Alerts");

  // Cancel changes nothing in the city.
  QPointer<wCityPref> alive(w);
  w->bCancel_Action();
  EXPECT_EQ(city->ScriptName[2], "Gone");
  EXPECT_EQ(city->SoundName[8], "Glass");

  w = Open(city);
  select(3);
  w->pmScriptNames->setCurrentIndex(1);
  w->bApply_Action();
  EXPECT_EQ(city->ScriptName[3], "Notify");
  EXPECT_TRUE(city->ScriptMode[0]) << "rows 0 and 1 keep their mode";
  EXPECT_TRUE(city->ScriptMode[4]);
  EXPECT_EQ(city->SoundName[0], "None");
  w->close();
}

TEST_F(CityPrefTest, DockPageSizeArrowsFontsAndCopyToAll) {
  auto a = AddCity("Alpha");
  auto b = AddCity("Bravo");
  auto c = AddCity("Charlie");
  a->HomeCity = true;
  a->DockStuff.DockTitle = "AL";
  b->DockStuff.DockTitle = "BR";
  c->DockStuff.DockTitle = "CH";
  a->DockStuff.FontFace = "No Such Face Anywhere";
  a->DockStuff.BoxThickness = 20;
  wCityPref* w = Open(a);
  EXPECT_TRUE(w->MyDockPrefs.PrefSettings);
  EXPECT_EQ(w->MyDockPrefs.FontFace, w->pmFontFace->currentText());
  EXPECT_NE(w->MyDockPrefs.FontFace, "No Such Face Anywhere");

  struct Size {
    const char* typed;
    int stored;
  };
  for (const Size& s : {Size{"5", 8}, Size{"200", 200}, Size{"abc", 8}}) {
    w->efFontSize->setText(s.typed);
    w->efFontSize->setFocus();
    QTest::keyClick(w->efFontSize, Qt::Key_Return);
    EXPECT_EQ(w->MyDockPrefs.FontSize, s.stored) << s.typed;
  }
  EXPECT_EQ(w->efFontSize->text(), "8");

  w->laBoxThickness_Up();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 15) << "a stored 20 comes down to 15";
  w->MyDockPrefs.BoxThickness = 20;
  w->laBoxThickness->DownButton()->click();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 19);
  w->MyDockPrefs.BoxThickness = 0;
  w->laBoxThickness_Down();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 0);
  w->MyDockPrefs.Line1Offset = 0;
  w->laLine1Offset_Up();
  EXPECT_EQ(w->MyDockPrefs.Line1Offset, 0);
  w->MyDockPrefs.Line2Offset = 128;
  w->laLine2Offset_Down();
  EXPECT_EQ(w->MyDockPrefs.Line2Offset, 128);
  w->laLine2Offset_Up();
  EXPECT_EQ(w->MyDockPrefs.Line2Offset, 127);

  w->SetFontColor(Qt::red);
  const int tiles = Tiles;
  w->bCopyToAll_Action();
  for (const auto& city : {a, b, c}) {
    EXPECT_EQ(city->DockStuff.FontColor, QColor(Qt::red));
    EXPECT_EQ(city->DockStuff.Line2Offset, 127);
    EXPECT_FALSE(city->DockStuff.PrefSettings);
  }
  EXPECT_EQ(b->DockStuff.DockTitle, "BR");
  EXPECT_EQ(c->DockStuff.DockTitle, "CH");
  EXPECT_GT(Tiles, tiles) << "the home city's tray is redrawn";
  w->bRevert_Action();
  EXPECT_EQ(b->DockStuff.FontColor, QColor(Qt::red)) << "Revert does not undo Copy to All";

  // A size typed without Return is saved.
  w->efFontSize->setText("30");
  w->bApply_Action();
  EXPECT_EQ(a->DockStuff.FontSize, 30);
  EXPECT_EQ(a->DockStuff.FontFace, w->pmFontFace->currentText());

  const QStringList tabs = {"General", "Connection", "Location", "Data", "Alerts", "Dock"};
  for (int i = 0; i < tabs.size(); ++i) {
    w->TabPanel1->setCurrentIndex(i);
    EXPECT_TRUE(w->Pages[i]->isVisible());
    Save(w, "wCityPref-" + tabs[i]);
  }
  EXPECT_FALSE(w->Preview().isNull());
  w->close();
}

TEST_F(CityPrefTest, DownloadingCityAndSecondOpen) {
  auto city = AddCity("Dulles");
  city->ImDownloading = true;
  EXPECT_EQ(wCityPref::Open(city), nullptr);
  EXPECT_EQ(Alerts,
            QStringList{"Currently Downloading / Cannot modify prefs while downloading data."});
  city->ImDownloading = false;
  wCityPref* w = Open(city);
  EXPECT_EQ(wCityPref::Open(city), w);
  w->close();
}

TEST_F(CityPrefTest, RenamedCitySurvivesWritingAndReadingThePreferences) {
  CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
  Preferences::Reset();
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  PrefsHooks::WritePref = [] { return GlobalStuff::WritePref(); };
  // A first run: the default city.
  GlobalStuff::ReadPref();
  ASSERT_EQ(app.arrCity.size(), 1);
  const std::shared_ptr<cCity> city = app.arrCity[0];
  wCityPref* w = Open(city);
  w->efName->setText("Lakeshore");
  w->cbHomeCity->setChecked(true);
  w->bSave_Action();
  for (const auto& c : app.arrCity) c->Retire();
  app.arrCity.clear();
  app.HomeCityName.clear();
  GlobalStuff::ReadPref();
  ASSERT_EQ(app.arrCity.size(), 1);
  EXPECT_EQ(app.arrCity[0]->Title, "Lakeshore");
  EXPECT_EQ(app.HomeCityName, "Lakeshore");
  GlobalStuff::PrefFile.reset();
  CredentialStore::SetInstance(nullptr);
}

// The city preferences window: loading and saving, the number fields, the
// current offset, the home city, the enabling rule, the custom image default,
// Apply/Revert/Cancel, the Alerts and Dock pages, and a picture of every tab.

#include "citysetup/gui/wCityPref.h"
#include "CitySetupGuiSupport.h"
#include "RefusalPicture.h"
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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace {

// Drives the city preferences window through its widgets and checks what reaches the city, the
// preference writer and the dock tile. The fixture swaps the writer and the tile for counters and
// supplies its own sound and script folders, so these must be in place before a window is opened.
// A test adds a city, opens its window, edits fields, then runs Apply, Save, Revert or Cancel and
// compares the city with what the window shows. Edits live in the window until Apply or Save; a
// refusal leaves a message box the test must delete before looking for the next one.
class CityPrefTest : public SetupWindowTest {
protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    // Reports success without touching a file, so a test tells a save from a refusal by comparing
    // Writes before and after. The last test puts the real writer here instead.
    shell.on.WritePref = [this] {
      ++Writes;
      return true;
    };
    shell.on.SetDockTile = [this](const QImage&) { ++Tiles; };
    // A sound folder of our own.
    const QString data = testsupport::TempHome() + "/prefs-data";
    QDir().mkpath(data + "/sounds");
    // The Alerts test expects exactly None, Basso and Glass from these three: the extension counts
    // in either case and is dropped from the shown name, and ReadMe, having none, is left out.
    for (const char* f : {"Basso.aiff", "Glass.AIFF", "ReadMe"}) {
      QFile file(data + "/sounds/" + f);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("x");
    }
    qputenv("XDG_DATA_HOME", data.toUtf8());
    // Names a folder that is not created here, so sounds installed on the machine cannot enter the
    // list the Alerts test compares entry by entry.
    qputenv("XDG_DATA_DIRS", (data + "/none").toUtf8());
    GlobalStuff::ScriptsFI = testsupport::TempHome() + "/prefs-scripts";
    QDir().mkpath(GlobalStuff::ScriptsFI);
    QFile script(GlobalStuff::ScriptsFI + "/Notify");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    // Closing first flushes the text to disk; the owner's execute bit then makes it a script that
    // can be run.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    // Both hooks capture this fixture, so they are emptied before the base class tears down. The
    // set clock is cleared as well, or its date would carry over into the next test.
    shell.on.WritePref = {};
    shell.on.SetDockTile = {};
    Clock::Clear();
    SetupWindowTest::TearDown();
  }
  // ASSERT macros need a function returning void, so a null window is only recorded here and still
  // returned. The test for a refused opening therefore calls wCityPref::Open directly.
  wCityPref* Open(const std::shared_ptr<cCity>& city) {
    wCityPref* w = wCityPref::Open(city);
    EXPECT_NE(w, nullptr);
    return w;
  }
  int Writes = 0;
  int Tiles = 0;
};

} // namespace

TEST_F(CityPrefTest, ANumberOutOfRangeOrMalformedIsRefusedByNameAndNothingIsSaved) {
  // The page is a tab index from 0 in the order General, Connection, Location, Data, Alerts, Dock,
  // so 1 is Connection and 5 is Dock.
  struct Case {
    const char* field;
    const char* text;
    const char* message;
    int page;
  };
  // These are compared with the box's whole text, so a changed label or bound in the window must
  // be changed here too.
  const char* const minute = "\"Update this city at\" must be a whole number from 0 to 59.";
  const char* const interval = "\"Then update every\" must be a whole number from 5 to 10080.";
  const char* const offset = "\"UTC offset\" must be a whole number from -1440 to 1440.";
  const char* const longitude = "\"Longitude\" must be a number from -180 to 180.";
  const char* const latitude = "\"Latitude\" must be a number from -90 to 90.";
  const char* const size = "\"Size\" must be a whole number from 8 to 1000.";
  // Each field gets text that is malformed as well as text out of range. "-300.5" lies within the
  // offset's range but is not whole, "38.9N" is refused rather than read as 38.9, and 7 and 1001
  // each miss the size bounds by one.
  const Case cases[] = {
      {"efDLUpdMinutes", "75", minute, 1},
      {"efDLUpdMinutes", "-3", minute, 1},
      {"efDLUpdMinutes", "abc", minute, 1},
      {"efDLUpdMinutes", "", minute, 1},
      {"efCityUpdMinutes", "2", interval, 1},
      {"efCityUpdMinutes", "99999999", interval, 1},
      {"efUTCOffset", "abc-99999", offset, 2},
      {"efUTCOffset", "-99999", offset, 2},
      {"efUTCOffset", "-300.5", offset, 2},
      {"efLong", "east!", longitude, 2},
      {"efLong", "180.01", longitude, 2},
      {"efLat", "999", latitude, 2},
      {"efLat", "", latitude, 2},
      {"efLat", "38.9N", latitude, 2},
      {"efFontSize", "7", size, 5},
      {"efFontSize", "x", size, 5},
      {"efFontSize", "1001", size, 5},
  };
  auto city = AddCity("Dulles");
  city->CityUTCOffset = -300;
  city->DLUpdMinutes = 10;
  city->DLUpdateInterval = 60;
  // The schedule's fields can be typed in only with "Override" ticked.
  city->PrefOverride = true;
  wCityPref* w = Open(city);
  w->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    // Reloading clears the bad text of the case before, which would otherwise be refused in place
    // of this one. Starting on page 0 makes the later page check prove that the refusal itself
    // switched tabs.
    w->LoadPrefs();
    w->ShowPage(0);
    // A valid edit beside the bad one: if the title still reads "Dulles" after Apply, the whole
    // save was dropped and not just the faulty field.
    w->efName->setText("Renamed");
    QLineEdit* field = nullptr;
    const std::pair<const char*, QLineEdit*> fields[] = {{"efDLUpdMinutes", w->efDLUpdMinutes},
                                                         {"efCityUpdMinutes", w->efCityUpdMinutes},
                                                         {"efUTCOffset", w->efUTCOffset},
                                                         {"efLong", w->efLong},
                                                         {"efLat", w->efLat},
                                                         {"efFontSize", w->efFontSize}};
    // QByteArray compares the characters, where == on two char pointers would compare addresses. A
    // name missing from the table leaves the pointer null and stops the test at the assertion.
    for (const auto& [name, f] : fields)
      if (QByteArray(name) == c.field) field = f;
    ASSERT_NE(field, nullptr);
    // setText does not go through key by key, so it can place text such as "abc" that typing into
    // the field would not produce.
    field->setText(QString::fromLatin1(c.text));
    const int writes = Writes;
    w->bApply->click();
    EXPECT_EQ(Writes, writes) << "nothing is written";
    EXPECT_EQ(city->Title, "Dulles") << "nothing is stored";
    EXPECT_EQ(city->DLUpdMinutes, 10);
    EXPECT_EQ(city->DLUpdateInterval, 60);
    EXPECT_EQ(city->CityUTCOffset, -300);
    EXPECT_EQ(city->Latitude, "38.9347");
    EXPECT_EQ(city->Longitude, "-77.4473");
    QMessageBox* box = testsupport::RefusalBox(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.message));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->TabPanel1->currentIndex(), c.page) << "the field's page is shown";
    // Two of the refusals are pictured, one for efUTCOffset and one for efLat. The file name is
    // built from the field, so neither overwrites the other.
    if (QByteArray(c.text) == "abc-99999" || QByteArray(c.text) == "999") {
      EXPECT_TRUE(testsupport::SaveWithRefusal(
          w, QStringLiteral("city-preferences-refused-%1.png").arg(c.field)));
    }
    // Removed at once, so the lookup after the next click cannot find this box again.
    delete box;
    // Save refuses the same way and leaves the window open.
    QPointer<wCityPref> alive = w;
    w->bSave->click();
    // A window closed with deleteLater stays alive until its deferred delete is handled. Handling
    // it now makes the check on the pointer mean something: had Save closed the window, the
    // pointer would be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive);
    EXPECT_EQ(Writes, writes);
    delete testsupport::RefusalBox(w);
  }

  // The bounds themselves are taken, and the offset label follows Apply.
  Clock::Set(2024, 1, 15, 12, 0, 0, -300);
  w->LoadPrefs();
  w->efDLUpdMinutes->setText("59");
  w->efCityUpdMinutes->setText("5");
  w->efUTCOffset->setText("-1440");
  // Coordinates are stored as text: the blanks around 180 are trimmed, and "90.0" further down
  // keeps its decimal. The offset is stored as a number, so "+330" becomes 330.
  w->efLong->setText(" 180 ");
  w->efLat->setText("-90");
  w->efFontSize->setText("1000");
  w->bApply->click();
  EXPECT_EQ(testsupport::RefusalBox(w), nullptr);
  EXPECT_EQ(city->DLUpdMinutes, 59);
  EXPECT_EQ(city->DLUpdateInterval, 5);
  EXPECT_EQ(city->CityUTCOffset, -1440);
  EXPECT_EQ(city->Longitude, "180");
  EXPECT_EQ(city->Latitude, "-90");
  EXPECT_EQ(city->DockStuff.FontSize, 1000);
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: -1440 minutes.");
  w->efDLUpdMinutes->setText("0");
  w->efCityUpdMinutes->setText("10080");
  w->efUTCOffset->setText("+330");
  w->efLong->setText("-180");
  w->efLat->setText("90.0");
  w->efFontSize->setText("8");
  w->bApply->click();
  EXPECT_EQ(city->DLUpdMinutes, 0);
  EXPECT_EQ(city->DLUpdateInterval, 10080);
  EXPECT_EQ(city->CityUTCOffset, 330);
  EXPECT_EQ(city->Latitude, "90.0");
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: 330 minutes.");
  w->close();
}

// A city the new-city assistant has just added saves its preferences at
// once, unchanged or changed on any page; the schedule's fields, disabled
// while "Override" is off, never refuse a save, and take their bounds.
TEST_F(CityPrefTest, ACityAddedInThisRunSavesOnEveryPage) {
  // As the assistant's US page passes it.
  app.NewCity("MIZ050", "KMKG", "Muskegon, MI", "KGRR", "ZZZ", "MIC121", -300, true, "-86.237",
              "43.171", "http://127.0.0.1:9/forecast", false);
  ASSERT_EQ(app.arrCity.size(), 1);
  const std::shared_ptr<cCity> city = app.arrCity[0];
  wCityPref* w = Open(city);
  w->show();
  EXPECT_FALSE(w->efCityUpdMinutes->isEnabled());

  // Applies from the given page and expects exactly one write, no refusal and no change of tab.
  // The box's text is read only when there is a box, so a failure shows what was refused; deleting
  // it keeps that failure from spoiling the next step.
  auto applied = [&](const char* what, int page) {
    SCOPED_TRACE(what);
    w->ShowPage(page);
    const int writes = Writes;
    w->bApply->click();
    QMessageBox* box = testsupport::RefusalBox(w);
    EXPECT_EQ(box, nullptr) << (box ? box->text().toStdString() : std::string());
    delete box;
    EXPECT_EQ(Writes, writes + 1) << "the preferences are written";
    EXPECT_EQ(w->TabPanel1->currentIndex(), page) << "no other page is brought up";
  };
  applied("unchanged", 0);
  EXPECT_EQ(city->DLUpdateInterval, 60);
  EXPECT_EQ(city->DLUpdMinutes, 0);

  // Both functions run later, inside the loop: make edits a widget and stored looks in the city
  // once Apply has run.
  struct Change {
    const char* what;
    int page;
    std::function<void()> make;
    std::function<bool()> stored;
  };
  // The edits pile up, as none is undone between steps, so each Apply saves the earlier changes
  // again along with its own.
  const Change changes[] = {
      {"General: title", 0, [&] { w->efName->setText("Lakeshore"); },
       [&] { return city->Title == "Lakeshore"; }},
      {"Connection: excluded", 1, [&] { w->cbDLExclude->click(); },
       [&] { return city->DLExclude; }},
      {"Location: offset", 2, [&] { w->efUTCOffset->setText("-360"); },
       [&] { return city->CityUTCOffset == -360; }},
      {"Data: no forecast", 3,
       [&] { w->lbDataAlerts->topLevelItem(1)->setCheckState(0, Qt::Unchecked); },
       [&] { return !city->ForecastOK; }},
      {"Alerts: a sound", 4, [&] { w->lbCityAlerts->topLevelItem(7)->setText(2, "Glass"); },
       [&] { return city->SoundName[7] == "Glass"; }},
      {"Dock: title", 5, [&] { w->efDockTitle->setText("LKS"); },
       [&] { return city->DockStuff.DockTitle == "LKS"; }},
  };
  for (const Change& c : changes) {
    c.make();
    applied(c.what, c.page);
    EXPECT_TRUE(c.stored()) << c.what;
  }
  // Must come before the override is clicked: an excluded city has that box disabled, and click()
  // on a disabled button does nothing.
  w->cbDLExclude->click();
  applied("Connection: included again", 1);

  // Ticked, the interval shows a usable value; typed out of range, it is
  // refused by name and nothing is stored.
  w->cbPrefOverride->click();
  EXPECT_TRUE(w->efCityUpdMinutes->isEnabled());
  EXPECT_EQ(w->efCityUpdMinutes->text(), "60");
  w->efCityUpdMinutes->setText("2");
  w->ShowPage(0);
  const int writes = Writes;
  w->bApply->click();
  QMessageBox* box = testsupport::RefusalBox(w);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "\"Then update every\" must be a whole number from 5 to 10080.");
  delete box;
  EXPECT_EQ(Writes, writes);
  // The refused Apply did not store the tick either, although the box itself was valid. The page
  // went from 0 to 1, where the interval field is.
  EXPECT_FALSE(city->PrefOverride);
  EXPECT_EQ(w->TabPanel1->currentIndex(), 1);

  // Unticked again, the same fields are stored within their bounds.
  struct Disabled {
    const char *minute, *interval;
    int storedMinute, storedInterval;
    const char* minuteShown;
  };
  // With the override off, a minute of 75 or -3 is stored as 0, not moved to the nearest bound,
  // while 59 stays. An interval of 2 or "abc" becomes 5 and 99999999 becomes 10080. After Apply
  // the minute field shows the stored value, but the interval field still shows what was put in.
  const Disabled disabled[] = {
      {"75", "2", 0, 5, "0"}, {"-3", "abc", 0, 5, "0"}, {"59", "99999999", 59, 10080, "59"}};
  // This second click unticks the override and disables the fields again; setText still works on
  // them.
  w->cbPrefOverride->click();
  for (const Disabled& d : disabled) {
    w->efDLUpdMinutes->setText(d.minute);
    w->efCityUpdMinutes->setText(d.interval);
    applied(d.interval, 1);
    EXPECT_EQ(city->DLUpdMinutes, d.storedMinute) << d.minute;
    EXPECT_EQ(city->DLUpdateInterval, d.storedInterval) << d.interval;
    EXPECT_EQ(w->efDLUpdMinutes->text(), d.minuteShown);
    EXPECT_EQ(w->efCityUpdMinutes->text(), d.interval) << "the field keeps what it holds";
  }
  QPointer<wCityPref> alive(w);
  w->bSave->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive) << "Save closes the window";
}

TEST_F(CityPrefTest, NumberFieldsTakeOnlyWhatTheirNumberCanHold) {
  auto city = AddCity("Dulles");
  wCityPref* w = Open(city);
  w->show();
  // Keys arrive one at a time, and a refused one is dropped while the rest go on. "N3.8.9" loses
  // the N and the second point and leaves 3.89; "a-3b00." keeps its leading minus and gives -300.
  // The minute field, whose range starts at 0, drops the minus too, so "-1a5." gives 15.
  const std::tuple<QLineEdit*, const char*, const char*> typed[] = {
      {w->efDLUpdMinutes, "-1a5.", "15"},  {w->efCityUpdMinutes, "6x0", "60"},
      {w->efUTCOffset, "a-3b00.", "-300"}, {w->efLong, "east-77.5!", "-77.5"},
      {w->efLat, "N3.8.9", "3.89"},        {w->efFontSize, "1e2", "12"}};
  for (const auto& [field, keys, shown] : typed) {
    field->setEnabled(true); // the schedule's fields follow "Override"
    field->clear();
    // A disabled widget gets no key events, so without enabling it first the schedule's fields
    // would stay empty.
    QTest::keyClicks(field, QString::fromLatin1(keys));
    EXPECT_EQ(field->text(), QString::fromLatin1(shown)) << keys;
  }
  w->close();
}

// The hour needs both the date and the city's own flag. In July with DoesDLS set, -300 + 60 gives
// -240; in January, or in July with the flag off, the label stays at -300.
TEST_F(CityPrefTest, CurrentOffsetAddsAnHourOnlyInDaylightSaving) {
  auto city = AddCity("Dulles");
  city->CityUTCOffset = -300;
  city->DoesDLS = true;
  Clock::Set(2024, 7, 1, 12, 0, 0, -240);
  wCityPref* w = Open(city);
  EXPECT_EQ(w->stCurrentUTC->text(), "UTC offset in minutes is currently: -240 minutes.");
  Clock::Set(2024, 1, 15, 12, 0, 0, -300);
  // The window is already open, so the label is worked out again from the new clock by loading.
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
  // Excluding the city disables the override and the download at start, but the override keeps its
  // tick.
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
  // The title is the third of six parts joined by "|". A bar inside it would split it in two and
  // shift each part after it by one place.
  EXPECT_EQ(b->CityList, "vaz054|KIAD|Bravo Field|KLWX|LWX|VAC059");
  w->bRevert_Action();
  EXPECT_TRUE(w->cbHomeCity->isChecked());
  // The box was enabled while Alpha was the home city; now that Bravo is, it shows ticked and
  // disabled.
  EXPECT_FALSE(w->cbHomeCity->isEnabled());

  // Apply, then Cancel: what Apply stored stays.
  w->efLat->setText("38.9");
  w->bApply_Action();
  // Zero is a valid latitude, so it is Cancel, not a refusal, that keeps it out of the city.
  w->efLat->setText("0");
  QPointer<wCityPref> alive(w);
  w->bCancel_Action();
  EXPECT_EQ(b->Latitude, "38.9");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  // Checked after the deferred delete has run: once the window is gone, the city no longer points
  // to it.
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
  // The host is shared by the whole program, so it is set again for the tests that follow.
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
  // No row is chosen yet, so there is nothing for a picked sound to apply to.
  EXPECT_FALSE(w->pmSound->isEnabled());
  EXPECT_EQ(w->pmScriptNames->itemText(1), "Notify");
  // Row 0 has no check box: its check state is an empty QVariant even though ScriptMode[0] is
  // true. Row 4 has one and shows its mode as ticked.
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(0)->data(0, Qt::CheckStateRole), QVariant());
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(4)->checkState(0), Qt::Checked);

  auto select = [&](int row) {
    w->lbCityAlerts->setCurrentItem(w->lbCityAlerts->topLevelItem(row));
  };
  select(7);
  EXPECT_TRUE(w->pmSound->isEnabled());
  EXPECT_EQ(w->pmSound->currentText(), "Glass");
  // Rows 7 and 8 both hold Glass, so moving between them leaves the sound box on the same entry
  // and the count stays at one.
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
  // The choice goes into column 1 of the selected row; column 2 holds the sound. The city gets
  // neither before Apply.
  w->pmScriptNames->setCurrentIndex(1);
  EXPECT_EQ(w->lbCityAlerts->topLevelItem(3)->text(1), "Notify");
  w->TabPanel1->setCurrentIndex(4);
  Save(w, "wCityPref-Alerts");

  // Cancel changes nothing in the city.
  QPointer<wCityPref> alive(w);
  w->bCancel_Action();
  // Choosing row 2 emptied its script in the list only, so after Cancel the city still has the old
  // name.
  EXPECT_EQ(city->ScriptName[2], "Gone");
  EXPECT_EQ(city->SoundName[8], "Glass");

  // The select helper captures w by reference, so from here on it acts on the window returned now.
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
  // MyDockPrefs is the window's working copy, marked by PrefSettings; the cities' own settings
  // must not carry that mark after a copy. An unknown font face is replaced in it by the one the
  // list shows.
  EXPECT_TRUE(w->MyDockPrefs.PrefSettings);
  EXPECT_EQ(w->MyDockPrefs.FontFace, w->pmFontFace->currentText());
  EXPECT_NE(w->MyDockPrefs.FontFace, "No Such Face Anywhere");

  struct Size {
    const char* typed;
    int stored;
  };
  // Return raises 5 and "abc" to the minimum of 8 without a refusal, whereas Apply refuses a size
  // such as 7 or "x". "abc" comes last so that the size is 8 when 1001 is tried next.
  for (const Size& s : {Size{"5", 8}, Size{"200", 200}, Size{"1000", 1000}, Size{"abc", 8}}) {
    w->efFontSize->setText(s.typed);
    w->efFontSize->setFocus();
    QTest::keyClick(w->efFontSize, Qt::Key_Return);
    EXPECT_EQ(w->MyDockPrefs.FontSize, s.stored) << s.typed;
    EXPECT_EQ(testsupport::RefusalBox(w), nullptr) << s.typed;
  }
  EXPECT_EQ(w->efFontSize->text(), "8");
  // Past the largest drawable size Return refuses by name and keeps the size.
  w->efFontSize->setText("1001");
  QTest::keyClick(w->efFontSize, Qt::Key_Return);
  EXPECT_EQ(w->MyDockPrefs.FontSize, 8);
  EXPECT_EQ(w->efFontSize->text(), "1001");
  QMessageBox* refusal = testsupport::RefusalBox(w);
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->text(), "\"Size\" must be a whole number from 8 to 1000.");
  delete refusal;

  w->laBoxThickness_Up();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 15) << "a stored 20 comes down to 15";
  // Down takes one step from wherever the value is, so 20 gives 19, still above the 15 that Up
  // stops at. This goes through the real button to test its connection too.
  w->MyDockPrefs.BoxThickness = 20;
  w->laBoxThickness->DownButton()->click();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 19);
  w->MyDockPrefs.BoxThickness = 0;
  w->laBoxThickness_Down();
  EXPECT_EQ(w->MyDockPrefs.BoxThickness, 0);
  // Up lowers a line's offset and Down raises it. Up therefore stops at 0 and Down at 128, and Up
  // from 128 gives 127.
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
  // Copies the working settings to each city at once, without Apply, and leaves the cities' own
  // dock titles alone. Alpha is the home city, so its tile is drawn again.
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

  // The names must stand in tab order, as the index picks the page and the name goes into the
  // picture's file name.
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
  // Called directly because the fixture's Open treats null as a failure. While the city downloads,
  // no window comes back and one alert is raised.
  EXPECT_EQ(wCityPref::Open(city), nullptr);
  EXPECT_EQ(Alerts,
            QStringList{"Currently Downloading / Cannot modify prefs while downloading data."});
  city->ImDownloading = false;
  wCityPref* w = Open(city);
  // A second opening returns the window already there, so one city never has two sets of unsaved
  // edits here.
  EXPECT_EQ(wCityPref::Open(city), w);
  w->close();
}

TEST_F(CityPrefTest, RenamedCitySurvivesWritingAndReadingThePreferences) {
  CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
  Preferences::Reset();
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  // Replaces the counting hook with the real writer, so that saving leaves something for ReadPref
  // to read back. Credentials go to an in-memory store for the length of this test.
  shell.on.WritePref = [] { return GlobalStuff::WritePref(); };
  // A first run: the default city.
  GlobalStuff::ReadPref();
  ASSERT_EQ(app.arrCity.size(), 1);
  const std::shared_ptr<cCity> city = app.arrCity[0];
  wCityPref* w = Open(city);
  w->efName->setText("Lakeshore");
  w->cbHomeCity->setChecked(true);
  w->bSave_Action();
  // Each city is retired while the array still reaches it. The local pointer keeps the first one
  // alive after the clear, so emptying the array alone would not end it.
  for (const auto& c : app.arrCity) c->Retire();
  app.arrCity.clear();
  // Emptied so that the name found after reading can only have come from the stored preferences.
  app.HomeCityName.clear();
  GlobalStuff::ReadPref();
  ASSERT_EQ(app.arrCity.size(), 1);
  EXPECT_EQ(app.arrCity[0]->Title, "Lakeshore");
  EXPECT_EQ(app.HomeCityName, "Lakeshore");
  // The preference file and the credential store are shared beyond this test, so both are released
  // for the next one.
  GlobalStuff::PrefFile.reset();
  CredentialStore::SetInstance(nullptr);
}

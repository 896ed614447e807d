/*
 * Drives the preferences reader and writer through GlobalStuff::ReadPref and WritePref and checks
 * what they leave behind: the settings in memory, the bytes of the file, the copies beside it, the
 * log and the credential store. A test usually puts a file in place, calls the fixture's Load,
 * looks at the state, then saves and loads again. That state is global to the process, so the
 * fixture resets it before every load and takes it down in a set order. Dump turns the state into
 * one text, so two loads can be compared whole. Small stores and a failing file class at their
 * tests inject refusals, late answers, nested saves and exceptions at the moments where the order
 * of steps matters.
 */
#include "images/ImageStuff.h"
#include "preferences/PrefKeys.h"
#include "preferences/Preferences.h"

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/ServiceHosts.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "net/ProxySettings.h"
#include "platform/CredentialStore.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "prefs/Base64.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Stands in for a city's real window. Visible and Collapsed are open to the tests because the
// writer derives WindowState from them: a collapsed window is saved as docked, and one that is not
// visible as invisible, even when it is collapsed too.
class FakeWindow : public QObject, public CityWindowInterface {
public:
  explicit FakeWindow(cCity& city) : MyCity(&city) {}
  void Init() override {}
  void UpdateTab(WindowUpdate) override {}
  void Show() override {}
  void RepaintProgress() override {}
  void SetStatusText(const QString&) override {}
  void UpdateCityDock() override {}
  void RadarRefreshEnded() override {}
  bool IsVisible() const override { return Visible; }
  bool IsCollapsed() const override { return Collapsed; }
  // Closing only takes the window away from its city. The object itself stays in
  // PrefsTest::Windows until ClearCities empties that list.
  void Close() override { MyCity->NewCityPTR = nullptr; }
  // Not owned. ClearCities retires the cities before it destroys the windows, so a Close called
  // during Retire still finds both ends alive.
  cCity* MyCity;
  bool Visible = true;
  bool Collapsed = false;
};

QString PrefPath() {
  return QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
}

QByteArray FileBytes() { return testsupport::ReadFile(PrefPath()); }

// The file as the program writes it: CR line ends, one more CR at the end.
void WriteFile(const QString& text) {
  QDir().mkpath(prefFileItem::PreferencesFolder());
  QFile f(PrefPath());
  // A failed ASSERT leaves only this helper, not the test that called it, and it can only stand in
  // a function that returns void.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QString body = text;
  // Lets the tests spell their files with \n: "[System]\nTop=5" reaches the disk as two lines
  // ended by CR.
  body.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  // With an empty text this gives the comment line and two CRs, the same bytes a first run leaves,
  // so WriteFile(QString()) makes a first run's file.
  f.write((prefFileItem::CommentLine() + QLatin1Char('\r') + body + QLatin1Char('\r')).toUtf8());
}

QStringList Backups() {
  // Gives bare names, not paths, so callers join them to the preferences folder before they open
  // or remove one. A folder without copies gives an empty list.
  return QDir(prefFileItem::PreferencesFolder())
      .entryList({prefFileItem::DefaultFileName() + QStringLiteral(".bak*")}, QDir::Files);
}

// The keys of `section` in file order.
QStringList KeysOf(const QString& text, const QString& section) {
  // Collects the keys of each section that bears the name, so a section written twice would show
  // up as repeated keys and fail the comparison.
  QStringList keys;
  bool inside = false;
  for (const QString& line : text.split(QLatin1Char('\r'))) {
    if (line.startsWith(QLatin1Char('['))) {
      // The whole header is compared, so asking for City1 does not take in the keys of City10.
      // Each new header decides afresh, which also ends the section before it.
      inside = line == QLatin1Char('[') + section + QLatin1Char(']');
      continue;
    }
    if (inside && line.contains(QLatin1Char('='))) keys << line.section(QLatin1Char('='), 0, 0);
  }
  return keys;
}

QStringList Sections(const QString& text) {
  // Takes one character off each end of a header line: "[City0]" has 7 characters, so the 5 from
  // position 1 on are kept. This fits the writer's plain headers, not ones with blanks after the
  // bracket.
  QStringList names;
  for (const QString& line : text.split(QLatin1Char('\r')))
    if (line.startsWith(QLatin1Char('['))) names << line.mid(1, line.size() - 2);
  return names;
}

// Gives each test an empty preferences folder as far as the file and its copies go, a fixed clock,
// a credential store in memory and a shell whose hooks record instead of showing windows. SetUp
// does not load: a test first places its file and then calls Load.
class PrefsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The last argument is the zone's offset in minutes, so -240 is four hours behind UTC.
    // Expectations of -240 further down come from here, not from a file.
    Clock::Set(2007, 3, 14, 10, 37, 25, -240);
    auto store = std::make_unique<MemoryCredentialStore>();
    // The plain pointer is taken before the store is moved into CredentialStore, since the
    // unique_ptr is empty afterwards.
    Store = store.get();
    CredentialStore::SetInstance(std::move(store));
    QFile::remove(PrefPath());
    for (const QString& b : Backups())
      QFile::remove(QDir(prefFileItem::PreferencesFolder()).filePath(b));
    ResetState();
    // The window is kept in Windows and the city only gets a pointer to it, so the fixture decides
    // how long it lives.
    shell.on.MakeCityWindow = [this](cCity& city) -> CityWindowInterface* {
      Windows.push_back(std::make_unique<FakeWindow>(city));
      return Windows.back().get();
    };
    // Alerts are collected, not shown. Tests of failing loads and saves expect this list to stay
    // empty, because such failures belong in the log.
    shell.on.ShowAlert = [this](const QString& m, const QString& e) { Alerts << m + " " + e; };
    shell.on.OpenMiniWindow = [this](bool floating, cCity* city) {
      MiniOpened = true;
      MiniFloating = floating;
      MiniCity = city;
    };
    // Comes last, so that nothing logged while the fixture was set up counts in a test that
    // searches the log.
    testsupport::ClearLog();
  }
  void TearDown() override {
    // Cities go first, while the preferences file, the store and the clock are still in place for
    // whatever retiring a city sets off.
    ClearCities();
    GlobalStuff::PrefFile.reset();
    CredentialStore::SetInstance(nullptr);
    Clock::Clear();
  }
  void ClearCities() {
    // Each city is retired while the list still holds it and its window still exists. Emptying
    // Windows first would leave the cities with windows already destroyed.
    for (const auto& city : App::Instance().arrCity)
      if (city) city->Retire();
    App::Instance().arrCity.clear();
    Windows.clear();
  }
  // Everything a load sets, back to values no load gives.
  void ResetState() {
    ClearCities();
    App& a = App::Instance();
    a.HomeCityName.clear();
    a.TimeoutInSeconds = 0;
    a.OKToCheckVersion = false;
    a.DialUp = a.PPPShouldDisconnect = a.PPPAutoConnect = a.DisconnectAlways = false;
    // The loads here are expected to give "F", so "C" shows up at once when a load did not get as
    // far as setting the unit. The zero timeout works the same way against the default of 20.
    a.DefaultUnit = QStringLiteral("C");
    GlobalStuff::ComputerUTC = GlobalStuff::UTCConvertOK = GlobalStuff::ShouldFloat = false;
    GlobalStuff::UTCOffset = 0;
    GlobalStuff::UpdAppStart = GlobalStuff::AutoImageDL = GlobalStuff::GlobalUseProxy = false;
    GlobalStuff::UpdMinute = GlobalStuff::UpdInterval = GlobalStuff::NextImageNumber = 0;
    GlobalStuff::ProxyAddress.clear();
    GlobalStuff::ProxyPort = GlobalStuff::ProxyType = 0;
    GlobalStuff::ProxyLoginName.clear();
    GlobalStuff::ProxyLoginPassword.clear();
    GlobalStuff::CMTop = GlobalStuff::CMLeft = GlobalStuff::CMWidth = GlobalStuff::CMHeight = 0;
    GlobalStuff::CMVisible = false;
    GlobalStuff::FloatTop = GlobalStuff::FloatLeft = GlobalStuff::FloatIndexTowCity = 0;
    // HostSettings pairs each host's key with a pointer to the setting itself. Writing through the
    // pointer puts the default back, so a host read by one load cannot pass for the result of the
    // next.
    for (const auto& host : Preferences::HostSettings()) *host.value = host.publicDefault;
    // After this no load counts as finished, and WritePref refuses to save until a ReadPref has
    // run to its end.
    Preferences::Reset();
    // A new object for every load, so a BeforeCommit hook or a failing subclass that a test
    // installed does not outlive it.
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    // MiniFloating keeps its last value, so it means something only when MiniOpened is true.
    MiniOpened = false;
    MiniCity = nullptr;
  }
  void Load() {
    // Makes each load behave like a fresh start of the program. Without the reset, a second load
    // could seem to restore a value that had merely stayed in memory.
    ResetState();
    GlobalStuff::ReadPref();
  }

public:
  // The accessors and Dump are public because the functions in the reader table get a PrefsTest&
  // and are not members of the fixture.
  App& app() { return App::Instance(); }
  // at() does not report a bad index in a release build, so tests check the number of cities with
  // ASSERT_EQ before they use this.
  cCity& city(int i) { return *app().arrCity.at(i); }
  // Gives a null pointer for a city without a window, for instance one loaded with
  // WindowState=invisible.
  FakeWindow* WindowOf(cCity& c) { return dynamic_cast<FakeWindow*>(c.NewCityPTR.get()); }

  // Every setting and city field the file carries, as text.
  QString Dump() {
    // The fields go in one fixed order and the result is only ever compared as a whole. A field
    // added to the file has to be added here too, or the round trip tests will not notice its
    // loss.
    QStringList d;
    App& a = app();
    d << a.HomeCityName << QString::number(a.TimeoutInSeconds)
      << QString::number(a.OKToCheckVersion) << QString::number(a.DialUp)
      << QString::number(a.PPPShouldDisconnect) << QString::number(a.PPPAutoConnect)
      << QString::number(a.DisconnectAlways) << a.DefaultUnit;
    using namespace GlobalStuff;
    // The flags are cast so that the braced list has the single type int, which the loop needs to
    // deduce its element type.
    for (int v :
         {int(ComputerUTC), int(UTCConvertOK), int(ShouldFloat), UTCOffset, int(UpdAppStart),
          int(AutoImageDL), int(GlobalUseProxy), UpdMinute, UpdInterval, NextImageNumber, ProxyPort,
          ProxyType, CMTop, CMLeft, CMWidth, CMHeight, FloatTop, FloatLeft, FloatIndexTowCity})
      d << QString::number(v);
    // The password is part of the text although the file does not carry it, so tests that compare
    // two dumps set it by hand after each load.
    d << ProxyAddress << ProxyLoginName << ProxyLoginPassword;
    for (const auto& host : Preferences::HostSettings()) d << *host.value;
    for (const auto& c : a.arrCity) {
      // A window counts only as present or absent, since its address changes from load to load.
      // RadarMag goes in with four decimals, more than the two the writer saves, so a value cut by
      // a save would show.
      d << c->CityList << c->CurrentTempUnit << c->WindChillUnit << c->WindUnit << c->BarometerUnit
        << c->DewPointUnit << c->VisibilityUnit << c->SunTypeUnit << c->SunTimeDescUnit
        << c->TrendUnit << c->Longitude << c->Latitude << c->FCSTURL << c->CRURL << c->CRName
        << c->DockStuff.DockTitle << c->DockStuff.FontFace << c->DockStuff.FontColor.name()
        << QString::number(c->RadarMag, 'f', 4) << QString::number(bool(c->NewCityPTR));
      for (int v : {c->CityUTCOffset,
                    c->RadarTop,
                    c->RadarLeft,
                    c->RadarWidth,
                    c->RadarHeight,
                    int(c->DLAllRadar),
                    int(c->ExcludeHazAlert),
                    int(c->DoesDLS),
                    int(c->HomeCity),
                    int(c->PrefOverride),
                    int(c->DLExclude),
                    int(c->DLOnAppStart),
                    int(c->CCOk),
                    int(c->ForecastOK),
                    int(c->SpecialStatementsOK),
                    c->RadarType,
                    c->DLUpdMinutes,
                    c->DLUpdateInterval,
                    c->CurrentTab,
                    c->Top,
                    c->Left,
                    c->DockStuff.FontSize,
                    c->DockStuff.BoxThickness,
                    int(c->DockStuff.ShowIcon),
                    c->DockStuff.Line1,
                    c->DockStuff.Line2,
                    c->DockStuff.Line1Offset,
                    c->DockStuff.Line2Offset})
        d << QString::number(v);
      // Each event slot contributes its script, the script's mode and its sound, empty slots
      // included, so a name that moved to another slot changes the text.
      for (int k = 0; k < cCity::kEventSlots; ++k)
        d << c->ScriptName[size_t(k)] << QString::number(c->ScriptMode[size_t(k)])
          << c->SoundName[size_t(k)];
    }
    for (const auto& im : ImageStuff::arrImage) {
      // Dereferenced for custom and radar images as well, so each image in the list must own a
      // SatInfo, whatever its type.
      const SatInfo& si = *im->ImageSatInfo;
      // Seventeen significant digits tell two different doubles apart, so a scale that lost its
      // last bit on the way through the file would show.
      d << im->Description << im->ImageID << im->Type << im->URL << im->RadarCode
        << QString::number(im->ImageHeight) << QString::number(im->ImageWidth)
        << QString::number(im->ImageTop) << QString::number(im->ImageLeft)
        << QString::number(im->Rotation) << QString::number(im->ImageScale, 'g', 17)
        << QString::number(im->ImageUpdateMinutes) << QString::number(im->ShouldDownload)
        << si.SatSat << si.SatWidth << si.SatLong << si.SatLat << si.SatMap << si.SatZoom
        << si.SatType << si.SatPalette << si.SatColor << si.SatQuality << si.SatURL << si.SatHeight;
    }
    // Values may hold the separator themselves, as CityList does. That does no harm here, because
    // the text is never split again.
    return d.join(QLatin1Char('|'));
  }

  // The test framework builds a new fixture for each test, so hooks set on it by one test are gone
  // in the next.
  FakeShell shell;
  // Points at the store SetUp installed. A test that installs another store has to keep its own
  // pointer to that one.
  MemoryCredentialStore* Store = nullptr;
  // Owns the windows made through the MakeCityWindow hook. It only grows during a test's load, so
  // pointers handed to cities stay good until ClearCities.
  std::vector<std::unique_ptr<FakeWindow>> Windows;
  QStringList Alerts;
  // Needed beside MiniCity, because the mini window may open without a city: a null MiniCity alone
  // would not tell that from a window that did not open.
  bool MiniOpened = false;
  bool MiniFloating = false;
  cCity* MiniCity = nullptr;
};

// The counts name the last index, not the number of sections: CityCount=2 stands for City0, City1
// and City2. The cities cover the window states visible, docked and invisible, and the images the
// types custom, Radar and satellite. Many keys are left out on purpose, so the same text also
// shows which defaults fill them.
const QString kThreeCities = QStringLiteral(
    "[System]\nCityCount=2\nImageCount=2\nComputerUTC=FALSE\nUTCConvertOK=TRUE\nUTCOffset=330\n"
    "UpdAppStart=TRUE\nUpdMinute=15\nUpdInterval=30\nTimeout=45\nVersion=1.0\n"
    "NextImageNumber=7\nAutoImageDL=TRUE\nOKToCheckVersion=FALSE\nShouldFloat=FALSE\n"
    "DialUp=TRUE\nPPPDisconnect=TRUE\nDisconnectAlways=FALSE\nPPPAutoConnect=TRUE\n"
    "UseProxy=TRUE\nProxyAddress=proxy.example\nProxyPort=3128\nProxyType=6\n"
    "ProxyLoginName=me\nObservationHost=127.0.0.1:8080/obs\n"
    "\n[City0]\nCityList=miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121\nTop=10\nLeft=20\n"
    "SelectedTab=2\nTempUnit=C\nRadarTop=5\nRadarLeft=6\nRadarMag=0.75\nWindowState=visible\n"
    "HomeCity=TRUE\nFCSTURL=http://x.test/f?a=1&b=2\nScriptName03=My Script.scpt\n"
    "ScriptMode03=TRUE\nSoundName02=Glass\nDockFontColor=255:128:0\nDockTitle=Home\n"
    "\n[City1]\nCityList=nyz072|KNYC|New York, NY|KOKX|OKX|NYC061\nWindowState=docked\n"
    "UTCOffset=-300\nDLUpdateInterval=15\nDLUpdMinutes=5\nPrefOverride=TRUE\n"
    "\n[City2]\nCityList=No Code|EGLL|London|No Code|No Code|No Code\nWindowState=invisible\n"
    "CCOk=FALSE\nShowDockIcon=FALSE\nBoxThickness=0\n"
    "\n[Floater]\nTop=100\nLeft=200\nVisible=TRUE\n"
    "\n[CityManager]\nTop=60\nLeft=70\nWidth=600\nHeight=400\nVisible=TRUE\n"
    "\n[Image0]\nDescription=Mine\nImageID=img1\nType=custom\nURL=http://x.test/a.gif\n"
    "ImageHeight=100\nImageWidth=200\nImageTop=1\nImageLeft=2\nRotation=1\nImageScale=1.5\n"
    "ImageUpdateMinutes=30\n"
    "\n[Image1]\nDescription=Radar\nImageID=img2\nType=Radar\nURL=\nImageScale=1\n"
    "radarcode=GRR\n"
    "\n[Image2]\nDescription=Sat\nImageID=img3\nType=satellite\nURL=http://s.test/\n"
    "SatColor=1\nSatZoom=4\nSatURL=http://s.test/q\n");

// With no file at all, the load builds its defaults in memory and creates a file holding only the
// comment line. The settings themselves reach the disk with the first save, not with the load.
TEST_F(PrefsTest, FirstRunBuildsTheDefaultsAndWritesOnlyTheStoresNewFile) {
  Load();
  EXPECT_EQ(FileBytes(), (prefFileItem::CommentLine() + "\r\r").toUtf8());
  EXPECT_TRUE(Backups().isEmpty());
  using namespace GlobalStuff;
  // "Let the computer calculate the offset" is on: the test clock's zone.
  EXPECT_EQ(UTCOffset, -240);
  // ResetState set these four to false, so true can only come from the load.
  EXPECT_TRUE(ComputerUTC && UTCConvertOK && ShouldFloat && app().OKToCheckVersion);
  EXPECT_EQ(UpdMinute, 10);
  EXPECT_EQ(UpdInterval, 60);
  EXPECT_EQ(ProxyAddress, "127.0.0.1");
  EXPECT_EQ(ProxyPort, 1080);
  EXPECT_EQ(ProxyType, 4);
  EXPECT_EQ(app().TimeoutInSeconds, 20);
  EXPECT_EQ(app().HomeCityName, "Muskegon, MI");
  // The City Manager has no position yet: it cascades when it opens.
  EXPECT_EQ(QList<int>({CMTop, CMLeft, CMWidth, CMHeight}), QList<int>({0, 0, 507, 320}));
  EXPECT_FALSE(CMVisible);
  EXPECT_EQ(QList<int>({FloatTop, FloatLeft}), QList<int>({50, 50}));
  EXPECT_FALSE(MiniOpened);
  // The standard image only.
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_EQ(ImageStuff::arrImage[0]->ImageID, "W00001");
  // The standard image has a fixed identifier and does not use up a number, so the counter is
  // still 0 beside W00001.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 0);
  ASSERT_EQ(app().arrCity.size(), 1);
  cCity& c = city(0);
  // These are the six parts of a CityList, in the order the file stores them between the bars;
  // City0 in kThreeCities spells out the same city.
  EXPECT_EQ(QStringList({c.NWAZone, c.ICAOCode, c.Title, c.RadarCode, c.CWA, c.FIPS}),
            QStringList({"miz050", "KMKG", "Muskegon, MI", "KGRR", "GRR", "MIC121"}));
  EXPECT_TRUE(c.HomeCity);
  EXPECT_TRUE(c.NewCityPTR);
  // The first run's own values, not the fallbacks for missing keys. A city read from a file
  // without DockTitle shows its station code, and one without BoxThickness gets 3, as the test
  // that reads kThreeCities expects.
  EXPECT_EQ(c.DockStuff.DockTitle, "Musk");
  EXPECT_EQ(c.DockStuff.BoxThickness, 2);
  // The address is put together from the city's parts: the zone in capitals, the county code as it
  // stands and the title up to its comma.
  EXPECT_EQ(c.FCSTURL,
            "http://forecast.weather.gov/forecasts/MIZ050.php?warncounty=MIC121&city=Muskegon");
  EXPECT_TRUE(app().NextAutoUpdateDate.has_value());
}

// Loads, saves, loads and saves once more. The two dumps must match, which shows that nothing is
// lost on the way, and so must the two saved files, which shows that the defaults filled in by the
// first save do not shift again with the second.
TEST_F(PrefsTest, RoundTripKeepsEverySettingAndSavesTheSameBytesTwice) {
  // A file that takes the offset from the clock reads the clock's offset.
  Clock::Set(2007, 3, 14, 10, 37, 25, -300);
  // The empty text stands for the first run: that round deletes the file instead of writing one.
  for (const QString& text : {kThreeCities, QString()}) {
    SCOPED_TRACE(text.left(30).toStdString());
    if (text.isEmpty())
      QFile::remove(PrefPath()); // first run
    else
      WriteFile(text);
    Load();
    // ResetState empties the password and the file does not carry it, so it is set after both
    // loads to keep it from making the dumps differ.
    GlobalStuff::ProxyLoginPassword = QStringLiteral("s3cret");
    const QString first = Dump();
    ASSERT_TRUE(GlobalStuff::WritePref());
    const QByteArray saved = FileBytes();
    Load();
    GlobalStuff::ProxyLoginPassword = QStringLiteral("s3cret");
    EXPECT_EQ(Dump().toStdString(), first.toStdString());
    ASSERT_TRUE(GlobalStuff::WritePref());
    EXPECT_EQ(FileBytes().toStdString(), saved.toStdString());
    // Neither of the two starts counts as damage, so no copy may appear.
    EXPECT_TRUE(Backups().isEmpty());
  }
}

TEST_F(PrefsTest, ReadsTheFileAsTheKeysSay) {
  // Values are checked in pairs where possible, a key that is present against the same key missing
  // in another section, so that a reader giving the default for everything would fail.
  WriteFile(kThreeCities);
  Load();
  EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join("\n").toStdString();
  ASSERT_EQ(app().arrCity.size(), 3);
  EXPECT_EQ(GlobalStuff::UTCOffset, 330);
  EXPECT_EQ(GlobalStuff::ObservationHost, "127.0.0.1:8080/obs");
  // The file names only ObservationHost. A host without a key keeps its default, one by one and
  // not as a group.
  EXPECT_EQ(GlobalStuff::RegionalHost, "radar.weather.gov");
  EXPECT_EQ(city(0).RadarMag, 0.75);
  EXPECT_EQ(city(0).ScriptName[3], "My Script.scpt");
  EXPECT_EQ(city(0).SoundName[2], "Glass");
  EXPECT_EQ(city(0).SoundName[3], "None");
  EXPECT_EQ(city(0).DockStuff.FontColor, QColor(255, 128, 0));
  EXPECT_EQ(city(1).DockStuff.DockTitle, "KNYC");
  EXPECT_EQ(city(1).DockStuff.BoxThickness, 3);
  // An explicit 0 is kept and is not taken for a missing key, which gives 3 as in City1.
  EXPECT_EQ(city(2).DockStuff.BoxThickness, 0);
  EXPECT_FALSE(city(2).DockStuff.ShowIcon);
  EXPECT_FALSE(city(2).CCOk);
  EXPECT_EQ(city(0).Top, 10);
  EXPECT_EQ(city(1).Top, 50);
  // A docked city has a window as well, and its state is kept in StartUpState. Only the invisible
  // one starts without a window.
  EXPECT_TRUE(city(0).NewCityPTR && city(1).NewCityPTR);
  EXPECT_FALSE(city(2).NewCityPTR);
  EXPECT_EQ(city(1).StartUpState, "docked");
  EXPECT_EQ(app().HomeCityName, "Muskegon, MI");
  EXPECT_TRUE(MiniOpened);
  // Follows ShouldFloat=FALSE in the file. The window is tied to City0 because that section has
  // HomeCity=TRUE.
  EXPECT_FALSE(MiniFloating);
  EXPECT_EQ(MiniCity, &city(0));
  // The unit for the program stays "F" although City0 has TempUnit=C: a city's choice belongs to
  // that city only.
  EXPECT_EQ(app().DefaultUnit, "F");
  ASSERT_EQ(ImageStuff::arrImage.size(), 3);
  const cImage& custom = *ImageStuff::arrImage[0];
  EXPECT_EQ(custom.URL, "http://x.test/a.gif");
  EXPECT_EQ(QList<int>({custom.ImageTop, custom.ImageLeft, custom.ImageWidth, custom.ImageHeight,
                        custom.Rotation, custom.ImageUpdateMinutes}),
            QList<int>({1, 2, 200, 100, 1, 30}));
  EXPECT_EQ(custom.ImageScale, 1.5);
  // A radar image's address is rebuilt from its code, whatever the file held.
  EXPECT_EQ(ImageStuff::arrImage[1]->URL, "radar.weather.gov/ridge/lite/N0R/GRR_0.png");
  const SatInfo& sat = *ImageStuff::arrImage[2]->ImageSatInfo;
  // A satellite key that the file does not hold comes back as an empty text, here SatSat.
  EXPECT_EQ(QStringList({sat.SatColor, sat.SatZoom, sat.SatURL, sat.SatSat}),
            QStringList({"1", "4", "http://s.test/q", ""}));
  for (const auto& image : ImageStuff::arrImage) EXPECT_FALSE(image->ShouldDownload);
}

// One line of the table below: the file's text without its comment line, a function that fetches
// one value after the load, and that value as text. Comparing texts lets numbers, flags and names
// share one table.
struct Row {
  const char* file;
  std::function<QString(PrefsTest&)> got;
  const char* expected;
};

// Flags follow their default. One that is on by default goes off only for "false", so
// ShouldFloat=no stays 1; one that is off goes on only for "true" in either case, so DialUp=yes
// stays 0. Numbers are read in whole, cut to their range or replaced: UpdInterval=99999 becomes
// 10080 and UpdInterval=0 becomes 60, while UpdMinute=75 is kept as written and 12.9 becomes 12.
TEST_F(PrefsTest, ReaderRowsAndBadValues) {
  // Returns a function that reads the setting when it is called. The table is built before the
  // first load, so reading here at once would give the reset values.
  auto sys = [](const char* key) {
    return [key](PrefsTest&) -> QString {
      using namespace GlobalStuff;
      // These are labels of the table, not always keys of the file: "Width" and "Top" mean the
      // City Manager's, and "Cities" and "Host" stand for the number of cities and RegionalHost.
      const QString k = QString::fromLatin1(key);
      if (k == "ShouldFloat") return QString::number(ShouldFloat);
      if (k == "DialUp") return QString::number(App::Instance().DialUp);
      if (k == "Width") return QString::number(CMWidth);
      if (k == "Top") return QString::number(CMTop);
      if (k == "ProxyPort") return QString::number(ProxyPort);
      if (k == "ProxyType") return QString::number(ProxyType);
      if (k == "UTCOffset") return QString::number(UTCOffset);
      if (k == "UpdInterval") return QString::number(UpdInterval);
      if (k == "UpdMinute") return QString::number(UpdMinute);
      if (k == "NextImageNumber") return QString::number(NextImageNumber);
      if (k == "Timeout") return QString::number(App::Instance().TimeoutInSeconds);
      if (k == "Cities") return QString::number(App::Instance().arrCity.size());
      if (k == "Host") return RegionalHost;
      // No row expects a question mark, so a label missing from the list above makes its row fail
      // instead of passing by chance.
      return QStringLiteral("?");
    };
  };
  auto c0 = [](std::function<QString(cCity&)> f) {
    return [f](PrefsTest& t) -> QString {
      // A load that gave no city makes the row fail with "none" in the message, where indexing the
      // empty list would end the run.
      return t.app().arrCity.isEmpty() ? QStringLiteral("none") : f(t.city(0));
    };
  };
  // The count rows show that sections decide: CityCount=-5 over two sections gives 2 cities, and
  // CityCount=5000 with only City3 gives 1. A key is matched whole, so RadarTop=7 leaves Top at
  // 50. Colour parts are held within 0 to 255 and a missing or unreadable one is 0, so 300:-5:x
  // becomes #ff0000. In a CityList only the bad parts are emptied and the others keep their
  // places. A script name that looks like a path is emptied, a sound name like that becomes
  // "None".
  const std::vector<Row> rows = {
      {"[System]\nShouldFloat=no", sys("ShouldFloat"), "1"},
      {"[System]\nShouldFloat=false", sys("ShouldFloat"), "0"},
      {"[System]\nDialUp=True", sys("DialUp"), "1"},
      {"[System]\nDialUp=yes", sys("DialUp"), "0"},
      {"[CityManager]\nWidth=300", sys("Width"), "507"},
      {"[CityManager]\nWidth=640", sys("Width"), "640"},
      {"[CityManager]\nTop=99999", sys("Top"), "50"},
      {"[System]\nProxyPort=", sys("ProxyPort"), "1080"},
      {"[System]\nProxyPort=abc", sys("ProxyPort"), "1080"},
      {"[System]\nProxyPort=99999999999", sys("ProxyPort"), "1080"},
      {"[System]\nProxyType=9", sys("ProxyType"), "4"},
      {"[System]\nUTCOffset=-300\nComputerUTC=FALSE", sys("UTCOffset"), "-300"},
      {"[System]\nUTCOffset=-300\nComputerUTC=TRUE", sys("UTCOffset"), "-240"},
      {"[System]\nUTCOffset=5000", sys("UTCOffset"), "0"},
      {"[System]\nUpdInterval=0", sys("UpdInterval"), "60"},
      {"[System]\nUpdInterval=-5", sys("UpdInterval"), "60"},
      {"[System]\nUpdInterval=99999", sys("UpdInterval"), "10080"},
      {"[System]\nUpdMinute=75", sys("UpdMinute"), "75"},
      {"[System]\nUpdMinute=-10", sys("UpdMinute"), "-10"},
      {"[System]\nUpdMinute=2147483647", sys("UpdMinute"), "2147483647"},
      {"[System]\nUpdMinute=99999999999", sys("UpdMinute"), "0"},
      {"[System]\nNextImageNumber=99999", sys("NextImageNumber"), "99999"},
      {"[System]\nNextImageNumber=100000", sys("NextImageNumber"), "0"},
      {"[System]\nNextImageNumber=2147483647", sys("NextImageNumber"), "0"},
      {"[System]\nNextImageNumber=-1", sys("NextImageNumber"), "0"},
      {"[System]\nUpdMinute=12.9", sys("UpdMinute"), "12"},
      {"[System]\nTimeout=3", sys("Timeout"), "20"},
      {"[System]\nTimeout=1e9", sys("Timeout"), "3600"},
      {"[System]\nRegionalHost=evil host/;rm", sys("Host"), "radar.weather.gov"},
      {"[System]\nRegionalHost=127.0.0.1:99999", sys("Host"), "radar.weather.gov"},
      {"[System]\nRegionalHost=127.0.0.1:8080/p", sys("Host"), "127.0.0.1:8080/p"},
      {"[System]\nCityCount=-1", sys("Cities"), "0"},
      {"[System]\nCityCount=-5\n[City0]\n[City1]", sys("Cities"), "2"},
      {"[System]\nCityCount=99999999999", sys("Cities"), "0"},
      {"[System]\nCityCount=abc", sys("Cities"), "0"},
      {"[System]\nCityCount=abc\n[City0]\n[City1]", sys("Cities"), "2"},
      {"[System]\nCityCount=5000\n[City3]", sys("Cities"), "1"},
      {"[System]\nCityCount=0", sys("Cities"), "0"},
      {"[City0]\nTempUnit=fc", c0([](cCity& c) { return c.CurrentTempUnit; }), "F"},
      {"[City0]\nTempUnit=FCX", c0([](cCity& c) { return c.CurrentTempUnit; }), "FCX"},
      {"[City0]\nTop=0", c0([](cCity& c) { return QString::number(c.Top); }), "0"},
      {"[City0]\nRadarTop=7", c0([](cCity& c) { return QString::number(c.Top); }), "50"},
      {"[City0]\nDockFontColor=255:128", c0([](cCity& c) { return c.DockStuff.FontColor.name(); }),
       "#ff8000"},
      {"[City0]\nDockFontColor=300:-5:x", c0([](cCity& c) { return c.DockStuff.FontColor.name(); }),
       "#ff0000"},
      {"[City0]\nShowDockIcon=false",
       c0([](cCity& c) { return QString::number(c.DockStuff.ShowIcon); }), "0"},
      {"[City0]\nShowDockIcon=no",
       c0([](cCity& c) { return QString::number(c.DockStuff.ShowIcon); }), "1"},
      {"[City0]\nBoxThickness=",
       c0([](cCity& c) { return QString::number(c.DockStuff.BoxThickness); }), "3"},
      {"[City0]\nWindowState=", c0([](cCity& c) { return QString::number(bool(c.NewCityPTR)); }),
       "1"},
      {"[City0]\nWindowState=Docked",
       c0([](cCity& c) -> QString { return QString::number(bool(c.NewCityPTR)) + c.StartUpState; }),
       "1Docked"},
      {"[City0]\nWindowState=invisible",
       c0([](cCity& c) { return QString::number(bool(c.NewCityPTR)); }), "0"},
      {"[City0]\nWindowState=hidden",
       c0([](cCity& c) { return QString::number(bool(c.NewCityPTR)); }), "0"},
      {"[City0]\nSelectedTab=9", c0([](cCity& c) { return QString::number(c.CurrentTab); }), "0"},
      {"[City0]\nRadarMag=nan", c0([](cCity& c) { return QString::number(c.RadarMag); }), "0"},
      {"[City0]\nRadarMag=1e308", c0([](cCity& c) { return QString::number(c.RadarMag); }), "0"},
      {"[City0]\nRadarMag=1.50", c0([](cCity& c) { return QString::number(c.RadarMag); }), "1.5"},
      {"[City0]\nDLUpdateInterval=0",
       c0([](cCity& c) { return QString::number(c.DLUpdateInterval); }), "60"},
      {"[City0]\nDLUpdMinutes=60", c0([](cCity& c) { return QString::number(c.DLUpdMinutes); }),
       "60"},
      {"[City0]\nDLUpdMinutes=-10", c0([](cCity& c) { return QString::number(c.DLUpdMinutes); }),
       "-10"},
      {"[City0]\nDLUpdMinutes=2147483647",
       c0([](cCity& c) { return QString::number(c.DLUpdMinutes); }), "2147483647"},
      {"[City0]\nDLUpdMinutes=99999999999",
       c0([](cCity& c) { return QString::number(c.DLUpdMinutes); }), "0"},
      {"[City0]\nCityList=../x|KMKG|T|a b|GRR|MIC121", c0([](cCity& c) { return c.CityList; }),
       "|KMKG|T||GRR|MIC121"},
      {"[City0]\nScriptName00=../../bin/sh", c0([](cCity& c) { return c.ScriptName[0]; }), ""},
      {"[City0]\nSoundName00=/etc/passwd", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nSoundName00=ding (2)", c0([](cCity& c) { return c.SoundName[0]; }), "ding (2)"},
      {"[City0]\nSoundName00=Gl\u00f6ckchen", c0([](cCity& c) { return c.SoundName[0]; }),
       "Gl\u00f6ckchen"},
      {"[City0]\nSoundName00=..", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nSoundName00=.hidden", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nSoundName00=a..b", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nSoundName00=a\\b", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nSoundName00=a\tb", c0([](cCity& c) { return c.SoundName[0]; }), "None"},
      {"[City0]\nCCOk=0", c0([](cCity& c) { return QString::number(c.CCOk); }), "1"},
      {"[City0]\nHomeCity=yes", c0([](cCity& c) { return QString::number(c.HomeCity); }), "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // Both texts are taken as UTF-8, because some rows hold letters outside ASCII. Load resets the
    // state, so a row cannot pass on the value of the row before it.
    WriteFile(QString::fromUtf8(row.file));
    Load();
    EXPECT_EQ(row.got(*this), QString::fromUtf8(row.expected));
  }
}

// The new file of a first run that ended before its first save holds only
// the comment line: the next start is a first run again, not a file of no
// city and default settings.
TEST_F(PrefsTest, ACommentOnlyFileIsAFirstRunAgain) {
  // Writes the same bytes that the first-run test finds on the disk after a load without a save.
  WriteFile(QString());
  Load();
  // On, as on a first run. Together with the city and the standard image below, this tells a first
  // run from a file read with no cities in it.
  EXPECT_TRUE(GlobalStuff::ComputerUTC);
  EXPECT_EQ(GlobalStuff::UpdInterval, 60);
  EXPECT_EQ(GlobalStuff::CMWidth, 507);
  ASSERT_EQ(app().arrCity.size(), 1);
  EXPECT_EQ(city(0).Title, "Muskegon, MI");
  EXPECT_TRUE(city(0).NewCityPTR);
  EXPECT_EQ(app().HomeCityName, "Muskegon, MI");
  EXPECT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_FALSE(Preferences::LastLoad().damaged);
  EXPECT_TRUE(Backups().isEmpty());
  // The load counts as complete, so a later save is allowed to replace the file.
  EXPECT_TRUE(Preferences::LoadFinished());
}

TEST_F(PrefsTest, HomeCityLastReadWinsAndTheMiniWindowIsBoundsChecked) {
  // City1 and City3 both claim to be the home city; they are read in index order, so City3 wins
  // and its index 3 goes to FloatIndexTowCity. City0 and City2 are empty sections and still count,
  // or the index would be lower. "Visible=x" opens the mini window, since only "false" keeps it
  // closed, and it floats because the missing ShouldFloat defaults to on.
  WriteFile("[System]\nCityCount=3\n[City0]\n[City1]\nCityList=a|B|One|c|d|e\nHomeCity=TRUE\n"
            "[City2]\n[City3]\nCityList=a|B|Three|c|d|e\nHomeCity=true\n[Floater]\nVisible=x");
  Load();
  EXPECT_EQ(app().HomeCityName, "Three");
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 3);
  EXPECT_EQ(MiniCity, &city(3));
  EXPECT_TRUE(MiniFloating);

  // With no city to show, the mini window still opens but is given a null city, not an index into
  // an empty list.
  WriteFile("[System]\nCityCount=-1\n[Floater]\nTop=5\nLeft=6\nVisible=TRUE");
  Load();
  EXPECT_TRUE(MiniOpened);
  EXPECT_EQ(MiniCity, nullptr);
  EXPECT_EQ(GlobalStuff::FloatTop, 5);

  // A mini window that stays closed still has its position read, so the next save does not lose
  // it.
  WriteFile("[System]\nCityCount=-1\n[Floater]\nTop=5\nVisible=false");
  Load();
  EXPECT_FALSE(MiniOpened);
  EXPECT_EQ(GlobalStuff::FloatTop, 5);
}

// Lists are compared, not sets, so a key that is missing, added or out of its place fails. The
// states set up before the save then show how single values are written.
TEST_F(PrefsTest, WriterKeysAndSectionsInOrder) {
  WriteFile(kThreeCities);
  Load();
  WindowOf(city(0))->Collapsed = true; // docked
  WindowOf(city(1))->Collapsed = true;
  WindowOf(city(1))->Visible = false; // visibility wins: invisible
  // City2 was loaded as invisible and has no window yet. The new one comes through the
  // MakeCityWindow hook and starts out visible.
  city(2).CreateWindow();             // visible
  city(0).RadarMag = 1;
  city(1).CityUTCOffset = -300;
  // The writer asks the shell whether the City Manager is open, so this hook decides the "Visible"
  // saved in its section.
  shell.on.CityManagerVisible = [] { return true; };
  ASSERT_TRUE(GlobalStuff::WritePref());
  const QString text = QString::fromUtf8(FileBytes());
  EXPECT_EQ(Sections(text), QStringList({"System", "City0", "City1", "City2", "Floater",
                                         "CityManager", "Image0", "Image1", "Image2"}));
  using namespace PrefKeys;
  QStringList system = {
      CityCount,        ImageCount,   ComputerUTC, UTCConvertOK,  UTCOffset,        UpdAppStart,
      UpdMinute,        UpdInterval,  Timeout,     Version,       NextImageNumber,  AutoImageDL,
      OKToCheckVersion, ShouldFloat,  DialUp,      PPPDisconnect, DisconnectAlways, PPPAutoConnect,
      UseProxy,         ProxyAddress, ProxyPort,   ProxyType,     ProxyLoginName};
  // The host keys close the section in the order of HostSettings, so a host added there needs no
  // change here.
  for (const auto& host : Preferences::HostSettings()) system << host.key;
  EXPECT_EQ(KeysOf(text, "System"), system);
  QStringList cityKeys = {"CityList",
                          "Top",
                          "Left",
                          "SelectedTab",
                          "TempUnit",
                          "WindUnit",
                          "DPUnit",
                          "WCUnit",
                          "BarometerUnit",
                          "VisibilityUnit",
                          "SunTypeUnit",
                          "SunTimeDescUnit",
                          "TrendUnit",
                          "Longitude",
                          "Latitude",
                          "UTCOffset",
                          "FCSTURL",
                          "RadarTop",
                          "RadarLeft",
                          "RadarWidth",
                          "RadarHeight",
                          "RadarMag",
                          "DLAllRadar",
                          "ExcludeHazAlert",
                          "WindowState",
                          "DoesDLS",
                          "HomeCity",
                          "DLExclude",
                          "PrefOverride",
                          "DLOnAppStart",
                          "DLUpdateInterval",
                          "DLUpdMinutes",
                          "ShowRadar",
                          "CCOk",
                          "ForecastOK",
                          "SpecialStatementsOK",
                          "RadarCustomURL",
                          "RadarCustomName",
                          "DockTitle",
                          "DockFontFace",
                          "DockFontSize",
                          "DockFontColor",
                          "BoxThickness",
                          "ShowDockIcon",
                          "DockLine1",
                          "DockLine2",
                          "DockOffset1",
                          "DockOffset2"};
  // Scripts are written as pairs, each name followed by its mode, while the sounds come after them
  // in a run of their own. CityNumber ends the section.
  for (int k = 0; k <= 8; ++k)
    cityKeys << QString("ScriptName0%1").arg(k) << QString("ScriptMode0%1").arg(k);
  for (int k = 0; k <= 8; ++k) cityKeys << QString("SoundName0%1").arg(k);
  cityKeys << "CityNumber";
  // 48 listed names, 9 pairs for the scripts, 9 sounds and CityNumber: 48 + 18 + 9 + 1 = 76. This
  // guards the expected list itself before it is used three times.
  ASSERT_EQ(cityKeys.size(), 76);
  for (const char* s : {"City0", "City1", "City2"}) EXPECT_EQ(KeysOf(text, s), cityKeys);
  EXPECT_EQ(KeysOf(text, "Floater"), QStringList({"Top", "Left", "Visible"}));
  EXPECT_EQ(KeysOf(text, "CityManager"),
            QStringList({"Top", "Left", "Width", "Height", "Visible"}));
  // An image has 11 common keys. A radar image adds radarcode, which makes 12, and a satellite
  // image adds the 12 fields of SatInfo, which makes 23.
  EXPECT_EQ(KeysOf(text, "Image0").size(), 11);
  EXPECT_EQ(KeysOf(text, "Image1").size(), 12);
  EXPECT_EQ(KeysOf(text, "Image1").last(), "radarcode");
  EXPECT_EQ(KeysOf(text, "Image2").size(), 23);
  prefFileItem& pf = *GlobalStuff::PrefFile;
  EXPECT_EQ(pf.readItem("City0", "WindowState"), "docked");
  EXPECT_EQ(pf.readItem("City1", "WindowState"), "invisible");
  EXPECT_EQ(pf.readItem("City2", "WindowState"), "visible");
  // RadarMag is saved with two decimals even for a whole number.
  EXPECT_EQ(pf.readItem("City0", "RadarMag"), "1.00");
  EXPECT_EQ(pf.readItem("City1", "RadarMag"), "0.00");
  EXPECT_EQ(pf.readItem("City1", "UTCOffset"), "-300");
  // The file has ComputerUTC=FALSE, so the offset it gave is saved back and the clock's -240 plays
  // no part.
  EXPECT_EQ(pf.readItem("System", "UTCOffset"), "330");
  EXPECT_EQ(pf.readItem("City0", "DockFontColor"), "255:128:0");
  EXPECT_EQ(pf.readItem("CityManager", "Visible"), "TRUE");
  EXPECT_EQ(pf.readItem("Floater", "Visible"), "FALSE"); // hook opens no real window
  EXPECT_EQ(pf.readItem("City0", "FCSTURL"), "http://x.test/f?a=1&b=2");
  EXPECT_EQ(pf.readItem("Image1", "Type"), "Radar");

  // No images: "ImageCount" is -1 and nothing follows CityManager.
  for (int i = 0; i < ImageStuff::arrImage.size(); ++i) PrefsRemovals::NoteImageRemoved();
  // The loop above has noted one removal for each of the three images, so the notes and the
  // emptied list agree when the save runs.
  ImageStuff::arrImage.clear();
  ASSERT_TRUE(GlobalStuff::WritePref());
  // The count is the index of the last section, which for an empty list is one below 0.
  EXPECT_EQ(pf.readItem("System", "ImageCount"), "-1");
  EXPECT_EQ(Sections(QString::fromUtf8(FileBytes())).last(), "CityManager");
}

// A city's number names its radar files, so it is saved with the city and
// comes back as it was; a file without it numbers the cities by their
// sections, and no two cities ever share one.
TEST_F(PrefsTest, CityNumbersComeBackAndNeverRepeat) {
  // Traced by section: City0 keeps 7; City1 has no number and takes its index 1; City2 asks for 7,
  // which is taken, and gets 8, one past the highest; City3 has the negative -4 and takes its
  // index 3; City4 keeps 2. City2 could not fall back to its own index, because City4 holds it.
  WriteFile(QStringLiteral("[System]\nCityCount=4\n[City0]\nCityNumber=7\n[City1]\n"
                           "[City2]\nCityNumber=7\n[City3]\nCityNumber=-4\n[City4]\n"
                           "CityNumber=2"));
  Load();
  // Reads the list each time it is called, so the same check serves before and after the second
  // load.
  auto numbers = [&] {
    QList<int> n;
    for (const auto& c : app().arrCity) n << c->CityNumber;
    return n;
  };
  EXPECT_EQ(numbers(), QList<int>({7, 1, 8, 3, 2}));
  ASSERT_TRUE(GlobalStuff::WritePref());
  // The number saved is the settled one, so the next load meets no clash and nothing is renumbered
  // again.
  EXPECT_EQ(GlobalStuff::PrefFile->readItem("City2", "CityNumber"), "8");
  Load();
  EXPECT_EQ(numbers(), QList<int>({7, 1, 8, 3, 2}));
}

// Older files hold the password as encoded text. The load decodes it, hands it to the credential
// store and takes the key out of the file at once, without waiting for a save; the rest of the
// file stays.
TEST_F(PrefsTest, PasswordGoesToTheStoreOnlyAndALegacyOneMovesThere) {
  WriteFile("[System]\nCityCount=-1\nProxyLoginPassword=cGFzcw==\nProxyLoginName=me");
  Load();
  EXPECT_EQ(GlobalStuff::ProxyLoginPassword, "pass");
  EXPECT_EQ(Store->Read(CredentialStore::ProxyPasswordKey()).value_or(""), "pass");
  EXPECT_FALSE(FileBytes().contains("ProxyLoginPassword"));
  EXPECT_TRUE(FileBytes().contains("ProxyLoginName=me"));
  EXPECT_FALSE(testsupport::LogContents().contains("cGFzcw"));
  // The search ends in a quote mark so that it finds the value itself and does not trip over
  // longer words that begin with the same letters.
  EXPECT_FALSE(testsupport::LogContents().contains("pass\""));

  GlobalStuff::ProxyLoginPassword = QStringLiteral("Geheim-42");
  ASSERT_TRUE(GlobalStuff::WritePref());
  const QByteArray bytes = FileBytes();
  EXPECT_FALSE(bytes.contains("Geheim-42"));
  // The encoded form is looked for as well as the plain one. White space round the encoded text is
  // trimmed off, as it could make the search miss a match.
  EXPECT_FALSE(bytes.contains(B64methods::base64_encode("Geheim-42").trimmed().toUtf8()));
  EXPECT_FALSE(bytes.contains("ProxyLoginPassword"));
  EXPECT_EQ(Store->Read(CredentialStore::ProxyPasswordKey()).value_or(""), "Geheim-42");
}

// The platform's store as the Secret Service behaves: a read asked before the
// file was read answers while the load waits for the file's password to be
// stored, with what the store held before.
class LateAnsweringStore : public MemoryCredentialStore {
public:
  // Keeps the request instead of answering it, which holds the answer back until Store is called.
  void ReadLater(const QString& key, ReadDone done) override {
    m_key = key;
    m_waiting = std::move(done);
  }
  bool Store(const QString& key, const QString& secret) override {
    // The waiting request is taken out before it is called, so it is answered once, even if the
    // answer leads to another Store. It reads the old value because the new one is stored only on
    // the next line.
    if (ReadDone answer = std::exchange(m_waiting, {})) answer(Read(m_key));
    return MemoryCredentialStore::Store(key, secret);
  }

private:
  QString m_key;
  // Holds one request; a second ReadLater before the answer would replace the first.
  ReadDone m_waiting;
};

TEST_F(PrefsTest, APasswordInTheFileIsThePasswordOfTheRunThatReadsIt) {
  auto platform = std::make_unique<LateAnsweringStore>();
  // The old password is put in while the store is still held here, before it moves into the
  // SessionCredentialStore. No read is waiting yet, so this call answers nobody.
  platform->Store(CredentialStore::ProxyPasswordKey(), QStringLiteral("stored-before"));
  CredentialStore::SetInstance(std::make_unique<SessionCredentialStore>(std::move(platform)));
  WriteFile("[System]\nCityCount=-1\nProxyLoginPassword=cGFzcw==\nProxyLoginName=me");
  // As the start-up asks, before it reads the file.
  net::LoadProxyPasswordLater();
  Load();
  EXPECT_EQ(net::ProxyPassword(), "pass");
  EXPECT_EQ(CredentialStore::Instance().Read(CredentialStore::ProxyPasswordKey()).value_or(""),
            "pass");
  ASSERT_TRUE(GlobalStuff::WritePref());
  EXPECT_FALSE(FileBytes().contains("ProxyLoginPassword"));
  // Asked again after the save, because a save also hands the password to the store and could
  // bring the old one back.
  EXPECT_EQ(net::ProxyPassword(), "pass");
  EXPECT_EQ(CredentialStore::Instance().Read(CredentialStore::ProxyPasswordKey()).value_or(""),
            "pass");
}

// A key that decodes to nothing is no password: the stored one stays, in the
// store and for the run.
TEST_F(PrefsTest, APasswordKeyThatDecodesToNothingLeavesTheStoredOne) {
  auto store = std::make_unique<MemoryCredentialStore>();
  store->Store(CredentialStore::ProxyPasswordKey(), QStringLiteral("stored-before"));
  // Kept to look into the store later, since CredentialStore owns it from the next line on.
  MemoryCredentialStore* raw = store.get();
  CredentialStore::SetInstance(std::move(store));
  // The first equals sign ends the key and the other three are the value, which is padding with
  // nothing to decode.
  WriteFile("[System]\nCityCount=-1\nProxyLoginPassword====");
  Load();
  EXPECT_EQ(net::ProxyPassword(), "stored-before");
  // The key leaves the file even though it gave no password, and the save that follows must not
  // store an empty one over the old.
  EXPECT_FALSE(FileBytes().contains("ProxyLoginPassword"));
  ASSERT_TRUE(GlobalStuff::WritePref());
  EXPECT_EQ(raw->Read(CredentialStore::ProxyPasswordKey()).value_or(""), "stored-before");
}

// Turns down each attempt to store a secret, as a platform's store may when it is locked. Reading
// is left as it was and finds nothing, since nothing gets in.
class RefusingStore : public MemoryCredentialStore {
public:
  bool Store(const QString&, const QString&) override { return false; }
};

TEST_F(PrefsTest, ALegacyPasswordTheStoreRefusesStaysInMemoryOnly) {
  CredentialStore::SetInstance(std::make_unique<RefusingStore>());
  WriteFile("[System]\nCityCount=-1\nProxyLoginPassword=cGFzcw==");
  Load();
  EXPECT_EQ(GlobalStuff::ProxyLoginPassword, "pass");
  // The key is removed although the store refused, so the password lasts for this run only. That
  // is why the log must say it has to be entered again.
  EXPECT_FALSE(FileBytes().contains("ProxyLoginPassword"));
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains("must be entered again"));
  EXPECT_FALSE(log.contains("cGFzcw"));
}

// A path that holds no preferences file the program can read is told
// plainly, with its reason, in the notice of a damaged file; the program
// starts as on a first run and writes nothing over the path, and a save
// refused at quit says so on standard error too.
TEST_F(PrefsTest, AnUnreadableFileIsToldPlainlyAndNeverSavedOver) {
  const QString path = PrefPath();
  // A folder beside the preferences folder that is not created here. A link into it leads nowhere,
  // and the check at the end of the loop sees whether a save wrote through that link.
  const QString elsewhere = QDir::cleanPath(path + "/../../elsewhere");
  // Writes the bytes as they are, without the comment line and line ends that WriteFile would add.
  const auto put = [&](const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  };
  QByteArray junk;
  // The same bytes on every run. 7919 is odd, so 256 steps in a row visit each byte value once,
  // and 4096 bytes hold each value 16 times, control characters and CR among them.
  for (int i = 0; i < 4096; ++i) junk.append(char((i * 7919 + 13) % 256));
  // Without an opening bracket no line can pass for a section header, which is what makes this
  // junk unlike a preferences file.
  junk.replace('[', '{');
  struct Case {
    const char* what;
    std::function<bool()> make; // false: the case cannot be made here
    // Part of the sentence the notice has to contain, so each case is told with its own cause and
    // not with one common phrase.
    const char* reason;
  } cases[] = {
      {"a folder",
       [&] {
         QDir().mkpath(path);
         QFile f(path + "/inside");
         return f.open(QIODevice::WriteOnly) && f.write("kept") == 4;
       },
       "is a folder"},
      {"a link to nowhere", [&] { return QFile::link(elsewhere + "/missing", path); },
       "link to nowhere"},
      {"binary junk", [&] { return put(junk), true; }, "not a preferences file"},
      {"keys without any section", [&] { return put("CityCount=2\rTop=5\r"), true; },
       "not a preferences file"},
      {"only sections of no kind the program keeps",
       [&] { return put("[Colours]\rBackground=blue\r\r[Fonts]\rSize=12\r"), true; },
       "not a preferences file"},
      {"a file its owner may not read",
       [&] {
         put(kThreeCities.toUtf8());
         QFile::setPermissions(path, QFileDevice::WriteOwner);
         return ::geteuid() != 0; // the superuser reads it all the same
       },
       "permission denied"},
  };
  // What stands at the path, to the last byte.
  const auto snapshot = [&] {
    // Records the link's target, whether a folder stands there, and the contents, in one text that
    // can be compared before and after. Hex keeps binary bytes readable in a failure message.
    const QFileInfo info(path);
    QString seen = info.symLinkTarget() + u'|' + QString::number(info.isDir());
    if (info.isDir())
      seen += QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',') +
              QString::fromLatin1(testsupport::ReadFile(path + "/inside"));
    else
      seen += QString::fromLatin1(testsupport::ReadFile(path).toHex());
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(path).removeRecursively();
    QFile::remove(path);
    if (!c.make()) continue;
    // Taken before the load, so the comparison at the end covers the load and both refused saves.
    const QString before = snapshot();
    testsupport::ClearLog();
    Load();
    // The first-run state: the default city with its window.
    EXPECT_TRUE(Preferences::LoadFinished());
    ASSERT_EQ(app().arrCity.size(), 1);
    EXPECT_EQ(city(0).Title, "Muskegon, MI");
    EXPECT_TRUE(city(0).NewCityPTR);
    EXPECT_EQ(ImageStuff::arrImage.size(), 1);
    EXPECT_FALSE(MiniOpened);
    EXPECT_EQ(GlobalStuff::UpdInterval, 60);
    const QString notice = Preferences::DamageNotice();
    // The notice must name the path and the reason, and the log must hold the same notice word for
    // word.
    EXPECT_TRUE(notice.contains(path)) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QString::fromLatin1(c.reason))) << notice.toStdString();
    const QString log = testsupport::LogContents();
    EXPECT_TRUE(log.contains(notice)) << log.toStdString();
    // The case is recognised for what it is, not met as an exception that somebody caught.
    EXPECT_FALSE(log.contains("RUNTIME EXCEPTION")) << log.toStdString();
    EXPECT_TRUE(Alerts.isEmpty());

    // The program runs on defaults now, and saving them would replace a file it could not read.
    // The refusal holds for the whole run, not only at quit.
    EXPECT_FALSE(GlobalStuff::WritePref());
    // From here the save counts as part of quitting, when standard error is one more place to tell
    // the user. The flag sits on the one App object and ResetState leaves it alone, so it is put
    // back below.
    app().QuitBegun = true;
    // Each capture has to be ended by GetCapturedStderr before another can begin, so nothing
    // between the two may leave the loop.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GlobalStuff::WritePref());
    const std::string err = testing::internal::GetCapturedStderr();
    app().QuitBegun = false;
    EXPECT_NE(err.find("not saved"), std::string::npos) << err;
    EXPECT_NE(err.find(path.toStdString()), std::string::npos) << err;
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/missing"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QDir(path).removeRecursively();
    QFile::remove(path);
  }
}

// A store whose call lets another save in, as a nested event loop would.
class ReentrantStore : public MemoryCredentialStore {
public:
  bool Store(const QString& key, const QString& secret) override {
    ++Calls;
    // Only the first call starts another save. The save that runs afterwards also comes through
    // here, and without the count it would start one more.
    if (Calls == 1) {
      // This runs inside the outer WritePref, so the writer sees a second request before the first
      // has written its file.
      NestedAnswer = GlobalStuff::WritePref();
      FileDuringWait = testsupport::ReadFile(PrefPath());
    }
    return MemoryCredentialStore::Store(key, secret);
  }
  int Calls = 0;
  // Starts as true, so the test's expectation of false holds only if the nested call really was
  // made and refused.
  bool NestedAnswer = true;
  QByteArray FileDuringWait;
};

TEST_F(PrefsTest, ASaveAskedForDuringTheStoresWaitRunsAfterIt) {
  Load();
  auto store = std::make_unique<ReentrantStore>();
  ReentrantStore* raw = store.get();
  CredentialStore::SetInstance(std::move(store));
  EXPECT_TRUE(GlobalStuff::WritePref());
  EXPECT_FALSE(raw->NestedAnswer);
  // One call from the save that was asked for and one from the save that had been put off. With 1,
  // the nested request would have been forgotten.
  EXPECT_EQ(raw->Calls, 2);
  // While the store is busy the file is still as the first run left it: the password is handed
  // over before a byte of the new file takes its place.
  EXPECT_EQ(raw->FileDuringWait, (prefFileItem::CommentLine() + "\r\r").toUtf8());
}

// A save also runs at quit, where nobody may be asked anything: a failure is
// logged, never shown in a window that waits.
TEST_F(PrefsTest, ASaveThatFailsKeepsTheFileAndOnlyLogs) {
  WriteFile(kThreeCities);
  Load();
  const QByteArray before = FileBytes();
  // The hook runs just before the new file would take the old one's place, and false stops the
  // save there. That is the last moment at which the old file can still be kept.
  GlobalStuff::PrefFile->BeforeCommit = [](const QString&) { return false; };
  // Makes the state differ from the file, so an unchanged file proves that nothing was written.
  city(0).Top = 999;
  EXPECT_FALSE(GlobalStuff::WritePref());
  EXPECT_EQ(FileBytes(), before);
  // Taken away again, so that the next failure can come only from the file's permissions.
  GlobalStuff::PrefFile->BeforeCommit = {};

  // A file made read-only after the load.
  testsupport::ClearLog();
  QFile(PrefPath()).setPermissions(QFileDevice::ReadOwner);
  EXPECT_FALSE(GlobalStuff::WritePref());
  EXPECT_EQ(FileBytes(), before);
  QFile(PrefPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join("\n").toStdString();
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains("WritePref: the preferences were not saved")) << log.toStdString();
  EXPECT_TRUE(log.contains(PrefPath()));
}

// Throws while the chosen section is read.
class FailingPrefFile : public prefFileItem {
public:
  QString readItem(const QString& section, const QString& key) const override {
    // Thrown from inside a read, so the load stops in the middle of a section, with the sections
    // before it already taken in.
    if (section == FailIn) throw RuntimeException(QStringLiteral("injected"));
    return prefFileItem::readItem(section, key);
  }
  // Can be changed after the object is in use. The test clears it to let reads succeed again
  // without swapping the object.
  QString FailIn;
};

// A load cut short by a failure has not taken the file in: no save of this
// run may replace it.
TEST_F(PrefsTest, APartialLoadIsNeverSavedOver) {
  WriteFile(kThreeCities);
  const QByteArray original = FileBytes();
  // Load is not used here, because it would put a plain prefFileItem in place. The reset comes
  // first and the failing file is installed over what it left.
  ResetState();
  auto failing = std::make_shared<FailingPrefFile>();
  failing->FailIn = QStringLiteral("City1");
  GlobalStuff::PrefFile = failing;
  GlobalStuff::ReadPref();
  // The exception does not come out of ReadPref; it ends in the log under that name, and the
  // program goes on with what it has.
  EXPECT_TRUE(testsupport::LogContents().contains("ReadPref"));
  ASSERT_EQ(app().arrCity.size(), 2); // City0 and the failing one, no empty slot
  for (const auto& c : app().arrCity) EXPECT_TRUE(c);
  EXPECT_FALSE(Preferences::LastLoad().completed);
  EXPECT_FALSE(Preferences::LoadFinished());
  EXPECT_EQ(app().DefaultUnit, "F");
  // [System] was read before the cities, so its values are in force although the load did not
  // finish.
  EXPECT_EQ(app().TimeoutInSeconds, 45);

  // Reading works again from here, so a refusal can only come from the load that was cut short,
  // not from the file object.
  failing->FailIn.clear();
  testsupport::ClearLog();
  EXPECT_FALSE(GlobalStuff::WritePref());
  // A removal by the user, noted as the program does it, does not make the partial load whole. A
  // save now would drop City1 and City2 from the file.
  app().arrCity.removeLast();
  PrefsRemovals::NoteCityRemoved();
  EXPECT_FALSE(GlobalStuff::WritePref());
  EXPECT_EQ(FileBytes(), original);
  EXPECT_TRUE(Alerts.isEmpty());
  EXPECT_TRUE(testsupport::LogContents().contains("has not been read in whole"));
}

TEST_F(PrefsTest, TheApplicationReachesTheReaderAndWriterThroughItsHooks) {
  shell.on.ReadPref = [] { GlobalStuff::ReadPref(); };
  shell.on.WritePref = [] { return GlobalStuff::WritePref(); };
  // Only resets. The load that follows has to come through TheShell, which is the way the rest of
  // the program reaches the reader and writer without naming them.
  ResetState();
  TheShell().ReadPref();
  EXPECT_EQ(app().arrCity.size(), 1);
  EXPECT_TRUE(TheShell().WritePref());
  EXPECT_TRUE(FileBytes().contains("[City0]"));
}

// CityCount=2 promises City0 to City2 and only City0 is there. The missing cities are not made up;
// the file is copied aside by the load, and the save after it adds no second copy.
TEST_F(PrefsTest, CountsBeyondTheSectionsAreDamage) {
  WriteFile("[System]\nCityCount=2\n[City0]\nCityList=a|B|T|c|d|e\nWindowState=invisible");
  Load();
  EXPECT_EQ(app().arrCity.size(), 1);
  EXPECT_TRUE(Preferences::LastLoad().damaged);
  EXPECT_EQ(Backups().size(), 1);
  EXPECT_TRUE(GlobalStuff::WritePref());
  EXPECT_EQ(Backups().size(), 1);
}

TEST_F(PrefsTest, BinaryBytesNeitherCrashNorHang) {
  QDir().mkpath(prefFileItem::PreferencesFolder());
  QByteArray junk;
  for (int i = 0; i < 4096; ++i) junk.append(char((i * 7919) % 256));
  // Turns each bracket in the junk into the start of a city header, so the reader meets many
  // headers with broken names and numbers behind a [System] section that looks sound.
  junk.replace("[", "[City");
  QFile f(PrefPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[System]\rCityCount=3\r" + junk);
  f.close();
  Load();
  // Only an upper bound. What the junk happens to yield is not fixed here, just that it does not
  // swell into a huge list.
  EXPECT_LE(app().arrCity.size(), 1000);
  // The answer is not looked at. The point is that the writer gets through a state read from junk
  // and leaves a file that can be loaded again.
  GlobalStuff::WritePref();
  const QString first = Dump();
  Load();
  EXPECT_EQ(app().DefaultUnit, "F");
  (void)first;
}

} // namespace

namespace {
// A damaged file is one whose structure or counts do not hold together. Single bad values are not
// damage: they are replaced and named in the log, so a case may have reasons to log and still
// expect no copy.
struct FixtureCase {
  const char* file;
  // A damaged file is backed up beside itself before the first save.
  bool damaged;
  // Reasons the load must log.
  std::vector<const char*> logged;
};
} // namespace

// Every fixture file through load, save and load again: the second load gives
// the settings of the first and a second save the same bytes; a damaged file
// leaves its reasons in the log and a backup beside it.
TEST_F(PrefsTest, FixtureFilesSurviveLoadSaveLoad) {
  // The file that holds only a comment is a first run again and so expects no copy, despite its
  // name. The entries under "logged" are keys or sections that the log must mention, not whole
  // messages.
  const FixtureCase cases[] = {
      {"written-three-cities.prefs", false, {}},
      {"legacy-password.prefs", false, {}},
      {"old-without-newer-keys.prefs", false, {}},
      {"old-top-after-radartop.prefs", false, {}},
      {"lf-line-ends.prefs", false, {}},
      {"crlf-line-ends.prefs", false, {}},
      {"damaged-comment-only.prefs", false, {}},
      {"damaged-cut-inside-section.prefs", true, {}},
      {"damaged-citycount-minus1.prefs", true, {"CityCount"}},
      {"damaged-citycount-minus5.prefs", true, {"CityCount"}},
      {"damaged-citycount-huge.prefs", true, {"CityCount"}},
      {"damaged-citycount-abc.prefs", true, {"CityCount"}},
      {"damaged-counts-beyond-sections.prefs", true, {"CityCount", "ImageCount"}},
      {"damaged-empty-imagecount.prefs", true, {"ImageCount"}},
      {"damaged-bad-numbers.prefs",
       false,
       {"ProxyPort", "[City0] RadarMag", "[City0] Top", "SelectedTab", "ImageScale", "Rotation"}},
      {"damaged-path-like-names.prefs",
       false,
       {"ScriptName03", "ScriptName04", "SoundName05", "ImageID", "radarcode", "CityList"}},
      {"damaged-binary.prefs", true, {}},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    // Copies from the case before would count in this one, since only their presence is checked.
    for (const QString& b : Backups())
      QFile::remove(QDir(prefFileItem::PreferencesFolder()).filePath(b));
    QDir().mkpath(prefFileItem::PreferencesFolder());
    // QFile::copy does not overwrite, so the path has to be free.
    QFile::remove(PrefPath());
    ASSERT_TRUE(QFile::copy(testsupport::FixturePath(QStringLiteral("prefs/roundtrip/") + c.file),
                            PrefPath()));
    // The copy takes over the permissions of the fixture file. From a read-only source tree it
    // would be read-only too, and the save below would fail.
    QFile(PrefPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Taken before the load, because a load may already change the file when it moves a password
    // out of it.
    const QByteArray original = FileBytes();
    testsupport::ClearLog();
    // A first run takes the standard offset; the second load reads the clock's.
    Clock::Set(2007, 3, 14, 10, 37, 25,
               c.file == std::string("damaged-comment-only.prefs") ? -300 : -240);
    Load();
    GlobalStuff::ProxyLoginPassword = QStringLiteral("s3cret");
    const QString first = Dump();
    // Read before the save, so the reasons have to come from the load.
    const QString log = testsupport::LogContents();
    for (const char* reason : c.logged)
      EXPECT_TRUE(log.contains(QString::fromLatin1(reason))) << reason << "\n" << log.toStdString();
    ASSERT_TRUE(GlobalStuff::WritePref()) << Alerts.join("\n").toStdString();
    const QByteArray saved = FileBytes();
    const QStringList backups = Backups();
    EXPECT_EQ(!backups.isEmpty(), c.damaged);
    if (!backups.isEmpty()) {
      EXPECT_EQ(testsupport::ReadFile(QDir(prefFileItem::PreferencesFolder()).filePath(backups[0])),
                c.file == std::string("legacy-password.prefs") ? FileBytes() : original);
    }
    Load();
    GlobalStuff::ProxyLoginPassword = QStringLiteral("s3cret");
    EXPECT_EQ(Dump().toStdString(), first.toStdString());
    ASSERT_TRUE(GlobalStuff::WritePref());
    // What the first load replaced or left out has been settled by the first save, so the second
    // pass has nothing more to change.
    EXPECT_EQ(FileBytes().toStdString(), saved.toStdString());
  }
}

// Numbers are written and read with a point whatever the user's locale says.
TEST_F(PrefsTest, RoundTripUnderADecimalCommaLocale) {
  WriteFile(kThreeCities);
  QString first;
  QByteArray saved;
  {
    // The locale holds for this block only and ends with the object. Both loads and the save
    // inside run under it.
    testsupport::DecimalCommaLocale comma;
    // Such a locale may not be available on a machine. Skipping keeps that from looking like a
    // passed check.
    if (!comma.Active()) GTEST_SKIP() << "localedef could not build a decimal-comma locale";
    Load();
    first = Dump();
    ASSERT_TRUE(GlobalStuff::WritePref());
    saved = FileBytes();
    Load();
    EXPECT_EQ(Dump().toStdString(), first.toStdString());
  }
  // A number written by the locale's rule would read 0,75 here.
  EXPECT_TRUE(saved.contains("RadarMag=0.75"));
  EXPECT_TRUE(saved.contains("ImageScale=1.5"));
  // The file written under the comma locale is read once more outside it and must give the same
  // settings, so it can move between users.
  Load();
  EXPECT_EQ(Dump().toStdString(), first.toStdString());
}

namespace {

// How a header line is written: from the section's name and whether a
// section of that name came before it in the file.
using HeaderForm = QByteArray (*)(const QByteArray& name, bool again);

// A preferences file of the given shape, as a user, an older program or a
// damage may leave it: the city of section i is titled "Town i", the image of
// section i has the identifier "C" and i in five digits; a second section of
// one index holds "Town i again" and "D" and i.
struct Shape {
  const char* name;
  QByteArray system;     // the header's name; empty for no such section
  const char* cityCount; // nullptr: no such key
  const char* imageCount;
  QList<int> cities; // section indices in file order; one may stand twice
  QList<int> images;
  // What the first load should report. After a save the same file must load without damage,
  // whatever stands here.
  bool damaged;
  const char* logged = nullptr; // said once in the log
  const char* ends = "\r";
  bool latin1 = false;     // city 0 is titled "Zürich" in Latin-1 bytes
  QByteArrayList odd = {}; // more sections, each holding a key
  // When null, the header is the plain name in brackets.
  HeaderForm header = nullptr;
};

QByteArray Title(const Shape& s, int i, bool again = false) {
  // The hex escape ends at the letter r, which is no hex digit, so it stands for one byte. In
  // UTF-8 that byte alone is not valid, which is what the case is about.
  const QByteArray title =
      s.latin1 && i == 0 ? QByteArray("Z\xFCrich") : "Town " + QByteArray::number(i);
  return again ? title + " again" : title;
}

QString ImageId(int i, bool again = false) {
  // For example i = 7 gives "C00007", and "D00007" for the second section of that index. The fixed
  // width suits the largest index used here, 10001.
  return QString(QLatin1Char(again ? 'D' : 'C')) +
         QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
}

QByteArray Header(const Shape& s, const QByteArray& name, bool again = false) {
  return s.header ? s.header(name, again) : "[" + name + "]";
}

// What a load gives: the first section of each index in index order, then
// each second one in file order.
template <typename Item> QStringList Expected(const QList<int>& indices, const Item& item) {
  // For {0, 1, 2, 1} this gives items 0, 1, 2 and then the second 1; for {0, 4, 0} it gives 0, 4
  // and then the second 0. Repeated sections go last because the reader gives them new indices
  // after the highest one.
  QList<int> first;
  QStringList again;
  for (int i : indices) {
    if (first.contains(i))
      again << item(i, true);
    else
      first << i;
  }
  // The order in the file does not count for the first sections, only their index does.
  std::sort(first.begin(), first.end());
  QStringList out;
  for (int i : first) out << item(i, false);
  return out + again;
}

QByteArray MakeFile(const Shape& s) {
  // Everything is built with \n and turned into the wanted line ends at the very end, so the
  // header forms and the parts below need not know about them.
  QByteArray t = prefFileItem::CommentLine().toUtf8() + "\n";
  // Without a name the whole section is left out, its settings with it, so the check later does
  // not look for them.
  if (!s.system.isEmpty()) {
    t += "\n" + Header(s, s.system) + "\n";
    if (s.cityCount) t += "CityCount=" + QByteArray(s.cityCount) + "\n";
    if (s.imageCount) t += "ImageCount=" + QByteArray(s.imageCount) + "\n";
    t += "UTCOffset=330\nUpdMinute=75\nProxyAddress=proxy.example\nUseProxy=TRUE\n"
         "RegionalHost=127.0.0.1:8080/r\n";
  }
  QList<int> seen;
  for (int i : s.cities) {
    // True from the second time an index comes up. It changes the title and is passed to the
    // header form, which may spell the repeated header in another way.
    const bool again = seen.contains(i);
    seen << i;
    t += "\n" + Header(s, "City" + QByteArray::number(i), again) + "\nCityList=miz050|K" +
         QByteArray::number(i) + "|" + Title(s, i, again) +
         "|KGRR|GRR|MIC121\nWindowState=invisible\n";
  }
  // Always written once, so a shape that lists Floater or CityManager among its odd sections gets
  // a second one.
  t +=
      "\n" + Header(s, "Floater") + "\nVisible=FALSE\n\n" + Header(s, "CityManager") + "\nTop=60\n";
  // These are passed to the header form as repeated. A form that spoils only repeated headers,
  // such as the one without the closing bracket, therefore leaves the rest of the file whole.
  for (const QByteArray& name : s.odd)
    t += "\n" + Header(s, name, true) + "\nCityList=a|B|Odd|c|d|e\n";
  // Cities and images are numbered apart: City1 does not make Image1 a repeated section.
  seen.clear();
  for (int i : s.images) {
    const bool again = seen.contains(i);
    seen << i;
    t += "\n" + Header(s, "Image" + QByteArray::number(i), again) + "\nDescription=Pic " +
         QByteArray::number(i) + "\nImageID=" + ImageId(i, again).toUtf8() +
         "\nType=custom\nURL=http://x.test/" + QByteArray::number(i) + "\n";
  }
  t.replace("\n", s.ends);
  return t;
}

void PutFile(const QByteArray& bytes) {
  // Unlike WriteFile, this puts down the bytes as they come, since a Shape already holds its
  // comment line, its line ends and perhaps bytes that are not UTF-8.
  QDir().mkpath(prefFileItem::PreferencesFolder());
  QFile f(PrefPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QList<int> Range(int from, int to) {
  // Both ends belong to the range: 0 to 59 gives 60 values. It is empty when the end lies before
  // the start.
  QList<int> out;
  for (int i = from; i <= to; ++i) out << i;
  return out;
}

} // namespace

// The sections in the file are the truth: every city and image section comes
// back, in index order, whatever the counts say, and none is made up; a file
// whose counts or header disagree with its sections is copied aside when it is
// read, once however often it is read, and the save then just saves.
TEST_F(PrefsTest, EverySectionComesBackWhateverTheCountsSay) {
  const QList<int> three = {0, 1, 2};
  // Counts name the last index, so a gap is no damage: cities 0, 2 and 5 go with CityCount=5. A
  // repeated section is read under the index after the highest: a second City1 beside City0 to
  // City2 becomes City3, and a second City0 beside City4 becomes City5. Blanks, tabs and lower
  // case in a header change nothing. [City01] is not a city section, since its number has a
  // leading zero; it is named in the log and its city does not come back.
  const std::vector<Shape> shapes = {
      {"whole, CR", "System", "2", "2", three, three, false},
      {"whole, LF", "System", "2", "2", three, three, false, nullptr, "\n"},
      {"whole, CR LF", "System", "2", "2", three, three, false, nullptr, "\r\n"},
      {"Latin-1 bytes", "System", "2", "2", three, three, false, nullptr, "\r", true},
      {"gaps in the numbering", "System", "5", "7", {0, 2, 5}, {1, 7}, false},
      {"damaged header", "Sy$tem", "2", "2", three, three, true,
       "no [System] section; the settings of [Sy$tem] are read in its place"},
      {"no [System]",
       "",
       nullptr,
       nullptr,
       three,
       {0, 1},
       true,
       "no [System] section; its settings take their defaults"},
      {"counts missing", "System", nullptr, nullptr, three, three, true, "has no CityCount"},
      {"counts 0", "System", "0", "0", three, three, true, "CityCount=0 names City0 as the last"},
      {"counts low", "System", "1", "1", three, three, true, "ImageCount=1 names Image1"},
      {"counts high", "System", "75", "9", Range(0, 59), three, true,
       "CityCount=75 names City75 as the last city section, but the file holds 60 city "
       "sections (City0 to City59)"},
      {"count far above one section",
       "System",
       "999",
       "-1",
       {0},
       {},
       true,
       "CityCount=999 names City999"},
      {"count past the cap", "System", "6000", "2", three, three, true, "CityCount=6000"},
      {"count -1 over sections", "System", "-1", "2", three, three, true,
       "CityCount=-1 names no city section"},
      {"odd numbering",
       "System",
       "1",
       "2",
       {0, 1},
       three,
       true,
       "[City01]",
       "\r",
       false,
       {"City01"}},
      // Headers as a hand or another program writes them.
      {"lower-case headers",
       "System",
       "2",
       "2",
       three,
       three,
       false,
       nullptr,
       "\r",
       false,
       {},
       [](const QByteArray& name, bool) -> QByteArray { return "[" + name.toLower() + "]"; }},
      {"a blank after the header",
       "System",
       "2",
       "2",
       three,
       three,
       false,
       nullptr,
       "\r",
       false,
       {},
       [](const QByteArray& name, bool) -> QByteArray { return "[" + name + "] "; }},
      {"a blank before the name",
       "System",
       "2",
       "2",
       three,
       three,
       false,
       nullptr,
       "\n",
       false,
       {},
       [](const QByteArray& name, bool) -> QByteArray { return "[ " + name + "]"; }},
      {"a tab after the header",
       "System",
       "2",
       "2",
       three,
       three,
       false,
       nullptr,
       "\r\n",
       false,
       {},
       [](const QByteArray& name, bool) -> QByteArray { return "[" + name + "]\t"; }},
      {"blanks and tabs all round",
       "System",
       "2",
       "2",
       three,
       three,
       false,
       nullptr,
       "\r",
       true,
       {},
       [](const QByteArray& name, bool) -> QByteArray { return " \t[\t" + name + "  ]\t "; }},
      // Two sections of one name: each city and image comes back.
      {"a second City1 and Image1",
       "System",
       "2",
       "2",
       {0, 1, 2, 1},
       {0, 1, 1, 2},
       true,
       "the sections [City1], [Image1] stand a second time; they are read as [City3], [Image3]"},
      {"[city1] beside [City1]",
       "System",
       "1",
       "-1",
       {0, 1, 1},
       {},
       true,
       "the sections [city1] stand a second time; they are read as [City2]",
       "\r",
       false,
       {},
       [](const QByteArray& name, bool again) -> QByteArray {
         // Only the repeated header is in lower case, so the clash shows that names are compared
         // without regard to case.
         return "[" + (again ? name.toLower() : name) + "]";
       }},
      {"a second [ City0 ] past a gap",
       "System",
       "4",
       "-1",
       {0, 4, 0},
       {},
       true,
       "the sections [City0] stand a second time; they are read as [City5]",
       "\r",
       false,
       {},
       [](const QByteArray& name, bool again) -> QByteArray {
         // Only the repeated header has blanks inside its brackets. It still names City0, and the
         // gap between 0 and 4 is not filled with it.
         return again ? QByteArray("[ " + name + " ]") : QByteArray("[" + name + "]");
       }},
      {"a second [System], [Floater] and [CityManager]",
       "System",
       "2",
       "2",
       three,
       three,
       true,
       "the sections [System], [Floater], [CityManager] stand a second time; only the first of "
       "each is read",
       "\r",
       false,
       {"System", "Floater", "CityManager"}},
      {"a header cut short",
       "System",
       "2",
       "2",
       three,
       three,
       true,
       "the file holds 1 item lines outside any section",
       "\r",
       false,
       {"City9"},
       [](const QByteArray& name, bool again) -> QByteArray {
         // Without its closing bracket this line opens no section. The CityList below it then
         // belongs to none and is the one item line the log counts.
         return again ? QByteArray("[" + name) : QByteArray("[" + name + "]");
       }},
      {"a section of no kind the program keeps",
       "System",
       "2",
       "2",
       three,
       three,
       true,
       "the sections [Extra] are of no kind the program keeps; they are not read",
       "\r",
       false,
       {"Extra"}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    for (const QString& b : Backups())
      QFile::remove(QDir(prefFileItem::PreferencesFolder()).filePath(b));
    PutFile(MakeFile(s));
    const QByteArray original = FileBytes();
    // The damage flag is a parameter because the same check runs twice: with the shape's own value
    // after the first load and with false after the save.
    auto check = [&](bool damaged) {
      QStringList titles;
      for (const auto& c : app().arrCity) titles << c->Title;
      EXPECT_EQ(titles, Expected(s.cities, [&](int i, bool again) {
                  return QString::fromLatin1(Title(s, i, again));
                }));
      QStringList ids;
      for (const auto& im : ImageStuff::arrImage) ids << im->ImageID;
      EXPECT_EQ(ids, Expected(s.images, ImageId));
      EXPECT_EQ(Preferences::LastLoad().damaged, damaged);
      // A file without [System] holds none of these settings, so there is nothing that could have
      // survived.
      if (!s.system.isEmpty()) {
        // The settings survive a damaged header or count.
        EXPECT_EQ(GlobalStuff::ProxyAddress, "proxy.example");
        EXPECT_EQ(GlobalStuff::UTCOffset, 330);
        EXPECT_EQ(GlobalStuff::UpdMinute, 75);
        EXPECT_EQ(GlobalStuff::RegionalHost, "127.0.0.1:8080/r");
      }
    };
    testsupport::ClearLog();
    Load();
    check(s.damaged);
    // Copied when read, before anything could write over it.
    ASSERT_EQ(Backups().size(), s.damaged ? 1 : 0);
    if (s.damaged) {
      const QString copy = QDir(prefFileItem::PreferencesFolder()).filePath(Backups()[0]);
      EXPECT_EQ(testsupport::ReadFile(copy), original);
      EXPECT_TRUE(Preferences::DamageNotice().contains(copy));
      EXPECT_EQ(Preferences::LastLoad().backupPath, copy);
    } else {
      EXPECT_TRUE(Preferences::DamageNotice().isEmpty());
    }
    if (s.logged) {
      const QString log = testsupport::LogContents();
      // Exactly one: the reason must be told, and told once, even where several sections share it.
      EXPECT_EQ(log.count(QString::fromUtf8(s.logged)), 1) << log.toStdString();
    }
    // A second start on the same file makes no second copy.
    Load();
    EXPECT_EQ(Backups().size(), s.damaged ? 1 : 0);
    // Two loads have not touched the file itself. Only the copy was added.
    EXPECT_EQ(FileBytes(), original);

    // The save writes counts that fit the sections and gives repeated sections their own index, so
    // the load after it finds the same cities and images in the same order and no damage.
    ASSERT_TRUE(GlobalStuff::WritePref());
    EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join("\n").toStdString();
    Load();
    check(false);
    EXPECT_EQ(Backups().size(), s.damaged ? 1 : 0);
  }
}

TEST_F(PrefsTest, TwoThousandCitiesAndTenThousandImagesComeBackWhole) {
  const Shape big = {"big", "System", "1999", "9999", Range(0, 1999), Range(0, 9999), false};
  PutFile(MakeFile(big));
  // The first round reads the file built here and the second the file the writer made from it, so
  // both sides are tried at full size.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Load();
    // Stops the test on a wrong number, before the loops below index into lists that may be too
    // short.
    ASSERT_EQ(app().arrCity.size(), 2000);
    ASSERT_EQ(ImageStuff::arrImage.size(), 10000);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(city(i).Title, QStringLiteral("Town %1").arg(i));
    for (int i = 0; i < 10000; ++i)
      ASSERT_EQ(ImageStuff::arrImage[i]->ImageID,
                QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
    EXPECT_FALSE(Preferences::LastLoad().damaged);
    ASSERT_TRUE(GlobalStuff::WritePref());
  }
  EXPECT_TRUE(Backups().isEmpty());
}

// The reader takes at most the cap and the writer writes no more than it.
TEST_F(PrefsTest, SectionsPastTheCapAreKeptInTheCopyAndNeverWritten) {
  // Images 0 to 10001 are 10002 sections, two more than the cap of 10000. C09999 is therefore the
  // last one read, and Image10000 and Image10001 remain only in the copy made by the load.
  const Shape over = {"over", "System", "0", "10001", {0}, Range(0, 10001), true};
  PutFile(MakeFile(over));
  testsupport::ClearLog();
  Load();
  EXPECT_EQ(ImageStuff::arrImage.size(), GlobalStuff::kMaxImages);
  EXPECT_EQ(ImageStuff::arrImage.last()->ImageID, "C09999");
  EXPECT_TRUE(Preferences::LastLoad().damaged);
  EXPECT_EQ(Backups().size(), 1);
  EXPECT_TRUE(testsupport::LogContents().contains(
      "more than the 10000 the program keeps; Image10000 to Image10001 are not read"));
  ASSERT_TRUE(GlobalStuff::WritePref());
  // 10000 images are written as Image0 to Image9999, and the count names the last.
  EXPECT_EQ(GlobalStuff::PrefFile->readItem("System", "ImageCount"), "9999");

  const QByteArray saved = FileBytes();
  // One image more than the cap. The writer turns down the whole save instead of dropping the
  // surplus, so the file stays as it was.
  ImageStuff::arrImage.append(std::make_shared<cImage>());
  testsupport::ClearLog();
  EXPECT_FALSE(GlobalStuff::WritePref());
  EXPECT_EQ(FileBytes(), saved);
  EXPECT_TRUE(testsupport::LogContents().contains("more than the 5000 cities and 10000 images"));
  EXPECT_TRUE(Alerts.isEmpty());
}

// Every name the sound list offers comes back; names that could lead out of
// a folder do not.
TEST_F(PrefsTest, SoundNamesAndTheUpdateMinuteComeBackAsChosen) {
  WriteFile("[System]\nCityCount=0\nImageCount=-1\nUpdMinute=75\n[City0]\nWindowState=invisible");
  Load();
  const QStringList names = {"ding (2)", "Gl\u00f6ckchen", "Bell, long",
                             "\u9234",   "x-y_z.1",        "None"};
  // Each name gets its own slot from 0 on, so a name that is lost or changed can be told by its
  // index.
  for (int k = 0; k < names.size(); ++k) city(0).SoundName[size_t(k)] = names[k];
  ASSERT_TRUE(GlobalStuff::WritePref());
  // The CRs on both sides make this match the whole line. Without the last one, a value such as
  // 750 would match as well.
  EXPECT_TRUE(FileBytes().contains("\rUpdMinute=75\r"));
  Load();
  EXPECT_EQ(GlobalStuff::UpdMinute, 75);
  for (int k = 0; k < names.size(); ++k) EXPECT_EQ(city(0).SoundName[size_t(k)], names[k]);
  // The loads write the name of a key they had to correct into the log, so its absence shows that
  // none of the six names was turned down.
  EXPECT_FALSE(testsupport::LogContents().contains("SoundName"));
}

// Update minutes outside the hour are kept and saved back as written; the
// schedule alone brings them within one interval.
TEST_F(PrefsTest, UpdateMinutesComeBackAsWrittenAndStillScheduleWithinAnInterval) {
  // Five past two in the afternoon lies exactly on a step of the five-minute cities, which shows
  // whether the present minute counts as the next update.
  Clock::Set(2007, 3, 14, 14, 5, 0, -240);
  WriteFile("[System]\nCityCount=2\nImageCount=-1\nUpdMinute=10080\nUpdInterval=60\n"
            "[City0]\nWindowState=invisible\nPrefOverride=TRUE\nDLUpdMinutes=10080\n"
            "DLUpdateInterval=60\n"
            "[City1]\nWindowState=invisible\nPrefOverride=TRUE\nDLUpdMinutes=2147483647\n"
            "DLUpdateInterval=5\n"
            "[City2]\nWindowState=invisible\nPrefOverride=TRUE\nDLUpdMinutes=-10\n"
            "DLUpdateInterval=5");
  Load();
  ASSERT_EQ(app().arrCity.size(), 3);
  EXPECT_EQ(GlobalStuff::UpdMinute, 10080);
  const int minutes[] = {10080, 2147483647, -10};
  // The minute is taken modulo the interval. 10080 is 168 times 60, so it falls on the hour:
  // 15:00. 2147483647 leaves 2 when divided by 5, so the first such minute after 14:05 is 14:07.
  // -10 leaves 0, and as 14:05 itself is not later than now, the next is 14:10.
  const char* const next[] = {"2007-03-14 15:00:00", "2007-03-14 14:07:00", "2007-03-14 14:10:00"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(city(i).DLUpdMinutes, minutes[i]) << i;
    // Checked with ASSERT since the next line looks into the optional date.
    ASSERT_TRUE(city(i).NextUpdateDate) << i;
    EXPECT_EQ(city(i).NextUpdateDate->SQLDateTime(), QString::fromLatin1(next[i])) << i;
  }
  ASSERT_TRUE(app().NextAutoUpdateDate);
  EXPECT_EQ(app().NextAutoUpdateDate->SQLDateTime(), QStringLiteral("2007-03-14 15:00:00"));
  ASSERT_TRUE(GlobalStuff::WritePref());
  const QByteArray bytes = FileBytes();
  // The schedule worked with the reduced minute, yet the file still gets the number as the user
  // wrote it.
  EXPECT_TRUE(bytes.contains("\rUpdMinute=10080\r"));
  EXPECT_TRUE(bytes.contains("\rDLUpdMinutes=10080\r"));
  EXPECT_TRUE(bytes.contains("\rDLUpdMinutes=2147483647\r"));
  EXPECT_TRUE(bytes.contains("\rDLUpdMinutes=-10\r"));
  Clock::Clear();
}

// A save cut short (the process killed) leaves "<file>.saving-XXXXXX" beside
// the file, or beside the file a link leads to; the next start removes exactly
// those, and never a copy a person made, whatever its name.
TEST_F(PrefsTest, StartUpRemovesOnlyTheTemporariesOfASaveCutShort) {
  const QDir folder(prefFileItem::PreferencesFolder());
  // A folder beside the preferences folder, where the link's target lies in the second round. In
  // the first round it has nothing to do with the preferences file and must be left alone.
  const QDir elsewhere(QDir::cleanPath(folder.filePath("../dotfiles")));
  QDir().mkpath(elsewhere.path());
  const QString base = prefFileItem::DefaultFileName();
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "the file is a link" : "the file is a file");
    QFile::remove(PrefPath());
    if (linked) {
      // The target is made first so that the link leads to a file. The link is relative and
      // resolves from the folder it stands in.
      QFile f(elsewhere.filePath("stratovane.prefs"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.close();
      ASSERT_TRUE(QFile::link("../dotfiles/stratovane.prefs", PrefPath()));
    }
    // Opens the path and so writes through the link: in the second round the text lands in the
    // target and the link stays a link.
    WriteFile(kThreeCities);
    // What a save cut short leaves, whatever its letters.
    const QStringList stale = {base + ".saving-abcdef", base + ".saving-x9Y8z7",
                               base + ".saving-Ab3dE9"};
    // Copies a person made keep their names, whatever their shape.
    const QStringList others = {base + ".BACKUP",         base + ".MyCopy",
                                base + ".OLD123",         base + ".before",
                                base + ".AbC123",         base + ".x9Y8z7",
                                base + ".ABCDEF",         base + ".AbC12",
                                base + ".AbC1234",        base + ".bak20261217-130200",
                                base + ".Ab-123",         base + ".backup",
                                base + ".copy01",         "other.StratovaneX.AbC123",
                                base + "AbC123",          base + ".saving-abc",
                                base + ".saving-abcdefg", "stratovane.prefs.saving-abcdef"};
    // Both folders get the same files in both rounds. A name qualifies only with the file's own
    // name, ".saving-" and exactly six letters or digits: three or seven characters, or another
    // file's name in front, are left alone.
    for (const QDir& where : {folder, elsewhere}) {
      for (const QString& name : stale + others) {
        QFile f(where.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(68, 'x'));
      }
    }
    // The name fits the pattern, with six characters after the dash, but it is a folder. A save
    // leaves files, so this must still stand after the load.
    ASSERT_TRUE(folder.mkpath(base + ".saving-Dir123"));
    testsupport::ClearLog();
    Load();
    for (const QDir& where : {folder, elsewhere}) {
      SCOPED_TRACE(where.path().toStdString());
      // The preferences folder always; the link's folder when it is one.
      const bool cleaned = where.path() == folder.path() || linked;
      for (const QString& name : stale)
        EXPECT_EQ(!where.exists(name), cleaned) << name.toStdString();
      for (const QString& name : others) EXPECT_TRUE(where.exists(name)) << name.toStdString();
      // Each folder that was cleaned shows in the log with the path of what was removed, and a
      // folder that was left alone does not.
      EXPECT_EQ(testsupport::LogContents().contains(where.filePath(stale[0])), cleaned);
    }
    EXPECT_TRUE(QFileInfo(folder.filePath(base + ".saving-Dir123")).isDir());
    EXPECT_EQ(app().arrCity.size(), 3);
    // Cleaning up and loading must not replace the link with a plain file.
    EXPECT_EQ(linked, QFileInfo(PrefPath()).isSymLink());
    // Both folders are emptied of the test's files, since the next round creates them afresh and
    // checks which ones are gone.
    for (const QDir& where : {folder, elsewhere})
      for (const QString& name : stale + others) QFile::remove(where.filePath(name));
    folder.rmdir(base + ".saving-Dir123");
  }
  QFile::remove(PrefPath());
}

// A store that lets a quit in while the load waits for it, as a nested
// event loop would.
class QuitDuringLoadStore : public MemoryCredentialStore {
public:
  bool Store(const QString& key, const QString& secret) override {
    // Only the first call asks for a save, so the saves made later in the test pass through
    // without starting another.
    if (!Asked) {
      Asked = true;
      Answer = GlobalStuff::WritePref();
    }
    return MemoryCredentialStore::Store(key, secret);
  }
  bool Asked = false;
  // True at first, so that false in the test proves the save was asked for during the load and
  // refused.
  bool Answer = true;
};

TEST_F(PrefsTest, AQuitBeforeTheLoadHasFinishedWritesNothing) {
  WriteFile(kThreeCities);
  const QByteArray original = FileBytes();
  // Before any load.
  EXPECT_FALSE(Preferences::LoadFinished());
  // ResetState has run but no load has, so memory holds nothing but reset values. Saving now would
  // put them over three cities.
  EXPECT_FALSE(GlobalStuff::WritePref());
  EXPECT_EQ(FileBytes(), original);

  // During the load: an older file's password goes to the store, which waits.
  WriteFile("[System]\nCityCount=-1\nImageCount=-1\nProxyLoginPassword=cGFzcw==");
  auto store = std::make_unique<QuitDuringLoadStore>();
  QuitDuringLoadStore* raw = store.get();
  CredentialStore::SetInstance(std::move(store));
  testsupport::ClearLog();
  Load();
  EXPECT_FALSE(raw->Answer);
  EXPECT_TRUE(testsupport::LogContents().contains("has not been read in whole"));
  // The refused save did not spoil the load: it went on to its end, and from then on saving is
  // allowed.
  EXPECT_TRUE(Preferences::LoadFinished());
  EXPECT_TRUE(GlobalStuff::WritePref());
  EXPECT_TRUE(Alerts.isEmpty());
}

// A damaged file that cannot be saved (read-only) is copied once, however
// often the program starts on it, and the quit's save only logs.
TEST_F(PrefsTest, ADamagedReadOnlyFileIsCopiedOnceAndNeverAsked) {
  // CityCount=75 over the single City0 is the damage. The file is made read-only next, so no save
  // can put the count right and each start meets the same damage.
  WriteFile("[System]\nCityCount=75\nImageCount=-1\n[City0]\nWindowState=invisible");
  QFile(PrefPath()).setPermissions(QFileDevice::ReadOwner);
  const QByteArray original = FileBytes();
  for (int start = 0; start < 3; ++start) {
    Load();
    EXPECT_EQ(app().arrCity.size(), 1);
    EXPECT_TRUE(Preferences::LastLoad().damaged);
    EXPECT_FALSE(GlobalStuff::WritePref());
  }
  // Three starts and one copy. Without recognising that a copy of these bytes is already there,
  // each start would add another.
  EXPECT_EQ(Backups().size(), 1);
  EXPECT_EQ(FileBytes(), original);
  EXPECT_TRUE(Alerts.isEmpty());
  QFile(PrefPath()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The Images page across restarts: a city's radar pictures stay with it when
// another city is deleted or the list is reordered, and no city ever shows
// another's picture. The real reader, writer, City Manager commands and city
// window, with a test Radar folder.

#include "CityWindowFixtures.h"
#include "CityWindowPagesFixtures.h"
#include "city/RadarProducts.h"
#include "citysetup/CityManagerCommands.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace citywindowtest;

namespace {

#define S QStringLiteral

QString PrefPath() {
  return QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
}

// Three cities of one radar site, each showing "Base - Short"; written as a
// file of an earlier version, without the cities' numbers.
const QString kThreeCities = S(
    "[System]\rCityCount=2\rImageCount=-1\r"
    "\r[City0]\rCityList=miz050|KMKG|Alpha|KGRR|GRR|MIC121\rWindowState=invisible\rShowRadar=1\r"
    "\r[City1]\rCityList=miz051|KMKG|Beta|KGRR|GRR|MIC121\rWindowState=invisible\rShowRadar=1\r"
    "\r[City2]\rCityList=miz052|KMKG|Gamma|KGRR|GRR|MIC121\rWindowState=invisible\rShowRadar=1\r");

class RadarFilesRestart : public CityWindowTest {
protected:
  void SetUp() override {
    CityWindowTest::SetUp();
    ASSERT_TRUE(m_radar.isValid());
    CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
    m_savedRadarFI = App::Instance().RadarFI;
    App::Instance().RadarFI = m_radar.path();
    shell.on.ShowAlert = [](const QString&, const QString&) {};
    QDir().mkpath(prefFileItem::PreferencesFolder());
    QFile file(PrefPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((prefFileItem::CommentLine() + QLatin1Char('\r') + kThreeCities).toUtf8());
  }
  void TearDown() override {
    Forget();
    GlobalStuff::PrefFile.reset();
    CredentialStore::SetInstance(nullptr);
    App::Instance().RadarFI = m_savedRadarFI;
    QFile::remove(PrefPath());
    CityWindowTest::TearDown();
  }

  // The program ends: its windows close, its cities are gone, nothing is
  // removed from the Radar folder.
  void Forget() {
    for (const QPointer<wNewCity>& w : m_windows) delete w.data();
    m_windows.clear();
    m_cities.clear();
    App::Instance().arrCity.clear();
    App::Instance().HighestCityNumber = -1;
  }
  // A start: the file read as the program reads it.
  void Start() {
    Forget();
    GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
    GlobalStuff::ReadPref();
  }
  std::shared_ptr<cCity> City(const QString& title) {
    for (const auto& city : App::Instance().arrCity)
      if (city->Title == title) return city;
    return nullptr;
  }
  // What the city's Images page shows when its window opens.
  QSize Shown(const QString& title) {
    const auto city = City(title);
    if (!city) return {};
    wNewCity* w = Open(city);
    if (!w) return {};
    w->MakeRadarList();
    EXPECT_EQ(w->Get<QComboBox>(S("pmRadarType"))->currentIndex(), 1);
    return w->ThePicture.size();
  }
  // A picture as the city's download step stores it.
  void Download(const QString& title, const QSize& size) {
    const auto city = City(title);
    ASSERT_TRUE(city);
    const QString name = RadarProducts::ProductFileName(city->CityNumber, city->RadarCode, 1);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(WritePng(QDir(m_radar.path()).filePath(name), size));
  }

  const QSize kNotice{346, 252};
  QTemporaryDir m_radar;
  QString m_savedRadarFI;
};

TEST_F(RadarFilesRestart, ADeletedCitysPicturesReachNoOtherCity) {
  Start();
  ASSERT_EQ(App::Instance().arrCity.size(), 3);
  Download(S("Alpha"), QSize(600, 550));
  Download(S("Gamma"), QSize(120, 90));
  EXPECT_EQ(Shown(S("Alpha")), QSize(600, 550));
  EXPECT_EQ(Shown(S("Beta")), kNotice);
  EXPECT_EQ(Shown(S("Gamma")), QSize(120, 90));

  ASSERT_EQ(CityManagerCommands::DeleteCity(0), CityManagerCommands::DeleteResult::Deleted);
  ASSERT_TRUE(GlobalStuff::WritePref());
  Start();
  ASSERT_EQ(App::Instance().arrCity.size(), 2);
  // Beta took Alpha's place in the list, not its pictures; Gamma keeps its own.
  EXPECT_EQ(Shown(S("Beta")), kNotice);
  EXPECT_EQ(Shown(S("Gamma")), QSize(120, 90));
  Download(S("Beta"), QSize(200, 100));
  EXPECT_EQ(Shown(S("Beta")), QSize(200, 100));

  // A new city finds no picture either, whatever was left in the folder.
  App::Instance().NewCity(S("miz053"), S("KMKG"), S("Delta"), S("KGRR"), S("ZZZ"), S("MIC121"), 0,
                          false, S("0"), S("0"), QString(), false);
  City(S("Delta"))->RadarType = 1;
  EXPECT_EQ(Shown(S("Delta")), kNotice);
}

TEST_F(RadarFilesRestart, PicturesFollowTheirCityThroughAReorder) {
  Start();
  Download(S("Alpha"), QSize(600, 550));
  Download(S("Gamma"), QSize(120, 90));
  ASSERT_TRUE(CityManagerCommands::Reorder({2, 1, 0}));
  ASSERT_TRUE(GlobalStuff::WritePref());
  Start();
  EXPECT_EQ(App::Instance().arrCity.first()->Title, S("Gamma"));
  EXPECT_EQ(Shown(S("Gamma")), QSize(120, 90));
  EXPECT_EQ(Shown(S("Beta")), kNotice);
  EXPECT_EQ(Shown(S("Alpha")), QSize(600, 550));
}

} // namespace

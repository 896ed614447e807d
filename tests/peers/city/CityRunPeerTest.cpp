// Whole download runs of a US and a non-US city against the fixture server,
// and, for every step a good run requests, a run in which that one step's
// answer is faulted.

#include "CityTestSupport.h"
#include "PeerSupport.h"

#include "TestSupport.h"
#include "city/CityTimer.h"
#include "city/TrendData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>

namespace {

const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
const QString kLondon = QStringLiteral("ZZZZZ|EGLL|London|ZZZZ|ZZZZZZ|ZZZZZZ");
const QList<int> kUsSteps{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17};

// The end of the fixture file name each step asks for ("/" written "_").
QString VictimOf(int step) {
  static const std::map<int, QString> names{
      {0, "ver.txt"},
      {1, "KMKG_sum.txt"},
      {2, "KMKG.1.txt"},
      {3, "stations_KMKG.TXT"},
      {4, "KMKG.TREND"},
      {5, "zoneid-MIZ050"},
      {6, "TextType-2"},
      {7, "MIZ050.php__warncounty-MIC121"},
      {8, "showsigwx.php__warnzone-MIZ050_warncounty-MIC121"},
      {10, "N0R_GRR_0.png"},
      {11, "N0Z_GRR_0.png"},
      {12, "NCR_GRR_0.png"},
      {13, "N0S_GRR_0.png"},
      {14, "N0V_GRR_0.png"},
      {15, "N1P_GRR_0.png"},
      {16, "NTP_GRR_0.png"},
      {17, "GRR19_0.gif"},
  };
  return names.at(step);
}

class CityRunPeer : public CityTest {
protected:
  void SetUp() override {
    CityTest::SetUp();
    peers::UseRoute(peers::Route::Direct);
    GlobalStuff::VersionChecked = false;
  }
  void TearDown() override {
    peers::FlushDeletes();
    CityTest::TearDown();
  }

  QString Base(const QString& scenario) const {
    return QStringLiteral("127.0.0.1:") + QString::number(peers::Get().Http) + u'/' + scenario;
  }
  void PointAt(cCity& city, const QString& scenario) {
    const QString base = Base(scenario);
    GlobalStuff::ObservationHost = GlobalStuff::RegionalHost = GlobalStuff::IntlForecastHost =
        GlobalStuff::ZoneForecastHost = GlobalStuff::HazardHost = base;
    GlobalStuff::VerCheckSites = QStringList{base + "/ver.txt", base + "/ver.txt"};
    if (!city.FCSTURL.isEmpty())
      city.FCSTURL =
          QStringLiteral("http://") + base + QStringLiteral("/MapClick.php?zoneid=MIZ050");
    if (!city.CRURL.isEmpty())
      city.CRURL = QStringLiteral("http://") + base + QStringLiteral("/data/nids/GRR19_0.gif");
  }
  // Starts a run and waits for its end.
  void Run(cCity& city) {
    city.StartDownLoad();
    ASSERT_TRUE(peers::WaitUntil([&] { return !city.ImDownloading; }, 60000));
    peers::FlushDeletes();
  }
  std::map<QString, QByteArray> RadarFiles() const {
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(Radar.path()).entryList(QDir::Files))
      files[name] = testsupport::ReadFile(QDir(Radar.path()).filePath(name));
    return files;
  }
};

int ErroringCount(const QString& log, int step) {
  const QRegularExpression re(QStringLiteral("Erroring %1(?![0-9])").arg(step));
  int n = 0;
  for (auto it = re.globalMatch(log); it.hasNext(); it.next()) ++n;
  return n;
}

void ExpectRunEnded(cCity& city, FakeCityWindow& window) {
  EXPECT_FALSE(city.ImDownloading);
  EXPECT_EQ(city.myCityTimer->GetMode(), Timer::ModeMultiple);
  EXPECT_TRUE(window.Codes.contains(97));
  ASSERT_TRUE(city.LastUpdateDate);
  ASSERT_TRUE(city.NextUpdateDate);
  EXPECT_GT(city.NextUpdateDate->TotalSeconds(), Date().TotalSeconds());
}

} // namespace

TEST_F(CityRunPeer, GoodUsRunWithEverySwitch) {
  auto city = MakeCity(kMuskegon, 4);
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, "ok");
  Run(*city);
  for (int step : kUsSteps)
    if (step > 0) {
      EXPECT_EQ(city->DLStatus[step], "green") << step;
    }
  EXPECT_TRUE(GlobalStuff::VersionChecked);
  EXPECT_TRUE(GlobalStuff::VerText.startsWith("appver|3.0"));
  EXPECT_TRUE(city->CurrConditions.contains("KMKG 141435Z"));
  EXPECT_TRUE(city->CurrConditions2.contains("KMKG 141355Z"));
  EXPECT_TRUE(city->CurrConditions3.contains("KMKG 141455Z"));
  EXPECT_EQ(city->MyTrendData->TrendTable.size(), 2);
  EXPECT_TRUE(city->TheForecast.contains("Zone Forecast"));
  EXPECT_TRUE(city->AllAlerts.contains("Hazardous Weather Outlook"));
  const QDir radar(Radar.path());
  EXPECT_EQ(testsupport::ReadFile(radar.filePath("4kgrr10")),
            testsupport::ReadFile(testsupport::FixturePath("city/ridge/lite/N0R/GRR_0.png")));
  EXPECT_EQ(testsupport::ReadFile(radar.filePath("4kgrr70")),
            testsupport::ReadFile(testsupport::FixturePath("city/ridge/lite/NTP/GRR_0.png")));
  EXPECT_EQ(testsupport::ReadFile(radar.filePath("City4Custom")),
            testsupport::ReadFile(testsupport::FixturePath("city/data/nids/GRR19_0.gif")));
  EXPECT_EQ(RadarFiles().size(), 8u) << "no temporary file is left";
  ExpectRunEnded(*city, *w);
}

TEST_F(CityRunPeer, GoodNonUsRun) {
  GlobalStuff::VersionChecked = true;
  auto city = MakeCity(kLondon, 2);
  city->FCSTURL.clear();
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, "ok");
  Run(*city);
  for (int step : {1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17})
    EXPECT_EQ(city->DLStatus[step], "green") << step;
  for (int step : {2, 3, 6, 7, 8}) EXPECT_EQ(city->DLStatus[step], "green") << step;
  EXPECT_TRUE(city->CurrConditions.contains("EGLL 141420Z"));
  EXPECT_TRUE(city->TheForecast.contains("London Forecast"));
  EXPECT_TRUE(QFile::exists(QDir(Radar.path()).filePath("2zzzz10")));
  ExpectRunEnded(*city, *w);
}

struct FaultCase {
  QString fault;
  int step;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.fault.toStdString() << " at step " << c.step;
}

class CityFaultPeer : public CityRunPeer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CityFaultPeer, OneFaultedStepFailsAloneAndTheRunEnds) {
  const FaultCase c = GetParam();
  if (c.fault == "stall") app().TimeoutInSeconds = 1;
  auto city = MakeCity(kMuskegon, 7);
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, "ok");
  Run(*city);
  ASSERT_EQ(city->DLStatus[c.step == 0 ? 1 : c.step], "green");
  const auto goodFiles = RadarFiles();
  const QString trend = city->RawTrend;
  const double tableMin = city->MyTrendData->TableMin;
  const QString forecast = city->TheForecast;
  const QString alerts = city->AllAlerts;
  const QStringList reports{city->CurrConditions, city->CurrConditions2, city->CurrConditions3};

  if (c.step == 0) {
    GlobalStuff::VersionChecked = false;
    GlobalStuff::VerCheckedIndex = 0;
  }
  PointAt(*city, c.fault + u'~' + VictimOf(c.step));
  w->Codes.clear();
  testsupport::ClearLog();
  Run(*city);
  const QString log = testsupport::LogContents();

  if (c.step == 0) {
    const bool error = c.fault == "stall" || c.fault == "cut";
    const bool errorPage = c.fault == "404" || c.fault == "500";
    EXPECT_EQ(ErroringCount(log, 0), error ? 1 : 0) << log.toStdString();
    EXPECT_EQ(GlobalStuff::VerCheckedIndex, errorPage ? 1 : 0);
    EXPECT_EQ(GlobalStuff::VersionChecked, !error && !errorPage);
  } else {
    EXPECT_EQ(city->DLStatus[c.step], "red");
    EXPECT_EQ(ErroringCount(log, c.step), 1) << log.toStdString();
  }
  for (int step : kUsSteps)
    if (step > 0 && step != c.step) {
      EXPECT_EQ(city->DLStatus[step], "green") << step;
    }
  EXPECT_EQ(RadarFiles(), goodFiles);
  EXPECT_EQ(city->RawTrend, trend);
  EXPECT_EQ(city->MyTrendData->TableMin, tableMin);
  // Steps 5-7 all feed the forecast text, each replacing the one before: a
  // failed step 7 leaves step 6's page.
  if (c.step == 7)
    EXPECT_TRUE(city->TheForecast.contains("TONIGHT...CLEAR. LOWS AROUND 25.") &&
                !city->TheForecast.contains("Zone Forecast"));
  else
    EXPECT_EQ(city->TheForecast, forecast);
  EXPECT_EQ(city->AllAlerts, alerts);
  const QStringList now{city->CurrConditions, city->CurrConditions2, city->CurrConditions3};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(now[i], c.step == i + 1 ? QString() : reports[i]) << "report " << i + 1;
  ExpectRunEnded(*city, *w);
}

std::vector<FaultCase> AllFaults() {
  std::vector<FaultCase> cases;
  for (const char* fault : {"stall", "404", "500", "cut", "garbage"})
    for (int step : kUsSteps) cases.push_back({QString::fromLatin1(fault), step});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, CityFaultPeer, ::testing::ValuesIn(AllFaults()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return "f" + info.param.fault.toStdString() + "_step" +
                                  std::to_string(info.param.step);
                         });

TEST_F(CityRunPeer, RetiringDuringAStalledRadarStepEndsItsDownload) {
  app().TimeoutInSeconds = 1;
  auto city = MakeCity(kMuskegon, 9);
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, "stall~N0R_GRR_0.png");
  city->StartDownLoad();
  ASSERT_TRUE(peers::WaitUntil([&] { return city->CurrentDownloadNumber == 10; }, 30000));
  peers::Settle(200);
  w->Codes.clear();
  testsupport::ClearLog();
  city->Retire();
  peers::Settle(2500);
  EXPECT_FALSE(testsupport::LogContents().contains("Erroring"));
  EXPECT_FALSE(w->Codes.contains(97));
  EXPECT_TRUE(RadarFiles().empty());
  EXPECT_EQ(city->CurrentDownloadNumber, 10);
}

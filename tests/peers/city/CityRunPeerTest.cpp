// Whole download runs of a US and a non-US city against the fixture server,
// and, for every step a good run requests, a run in which that one step's
// answer is faulted.

#include "CityTestSupport.h"
#include "FileFaults.h"
#include "PeerSupport.h"

#include "TestSupport.h"
#include "app/ConditionIcons.h"
#include "city/CityRequests.h"
#include "city/CityTimer.h"
#include "city/TrendData.h"
#include "parse/ForecastPages.h"
#include "parse/MetarDecoder.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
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
  void PointAt(cCity& city, const QString& scenario) { PointAtBase(city, Base(scenario)); }
  // `base`: host and port, then the scenario.
  void PointAtBase(cCity& city, const QString& base) {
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

// Steps 6 and 7 ask for a page only while this run's pages gave no forecast:
// whole error pages at the steps before them make them ask.
QString BaseOf(int step) {
  if (step == 6) return "errorpage~" + VictimOf(5);
  if (step == 7) return "errorpage~" + VictimOf(5) + "+errorpage~" + VictimOf(6);
  return "ok";
}
QList<int> RedInBase(int step) {
  if (step == 6) return {5};
  if (step == 7) return {5, 6};
  return {};
}

// A city fixture page as the download socket hands it over (line ends CR).
QString CityPage(const QString& name) {
  return txt::ToCR(
      QString::fromUtf8(testsupport::ReadFile(testsupport::FixturePath("city/" + name))));
}

void ExpectPeriods(const cCity& city, const ForecastPages::ForecastResult& expected) {
  ASSERT_TRUE(expected.GaveForecast);
  EXPECT_EQ(city.FCSTList.size(), expected.Periods.size());
  EXPECT_FALSE(ForecastPages::ForecastChanged(expected.Periods, city.FCSTList));
  for (qsizetype i = 0; i < std::min(city.FCSTList.size(), expected.Periods.size()); ++i)
    EXPECT_EQ(city.FCSTList[i].POP, expected.Periods[i].POP) << i;
}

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
  EXPECT_TRUE(city->CurrConditions.contains("KMKG 141235Z"));
  EXPECT_TRUE(city->CurrConditions2.contains("KMKG 141355Z"));
  EXPECT_TRUE(city->CurrConditions3.contains("KMKG 141455Z"));
  EXPECT_EQ(city->MyTrendData->TrendTable.size(), 2);
  // Step 5's point forecast gives enough periods: steps 6 and 7 ask nothing.
  ExpectPeriods(*city, ForecastPages::ParseGRIDFCST(CityPage("MapClick.php__zoneid-MIZ050"),
                                                    "MIC121", &GlobalStuff::ReturnIcon));
  EXPECT_EQ(city->FIPS, "MIC121");
  EXPECT_TRUE(w->Codes.contains(1));
  // The first two reports are over 65 minutes old, step 3's is the freshest.
  EXPECT_EQ(city->BestConditionNumber, 3);
  EXPECT_FALSE(city->UseAltConditions);
  EXPECT_EQ(city->ICAODateObj->SQLDateTime(), "2007-03-14 14:55:00");
  EXPECT_DOUBLE_EQ(city->CurrentTemp, MetarDecoder::CToF(6));
  EXPECT_EQ(city->WinDirection, 270);
  EXPECT_EQ(city->WindSpeed, 11);
  EXPECT_EQ(city->CardinalWindDirectionShort, "W");
  EXPECT_FALSE(city->ObsText.isEmpty());
  EXPECT_TRUE(w->Codes.contains(0));
  EXPECT_TRUE(city->ScriptChange[2]);
  EXPECT_TRUE(city->ScriptChange[3]);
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
  ExpectPeriods(
      *city, ForecastPages::ParseForignFCST(CityPage("cgi-bin/findweather/getForecast__query-EGLL"),
                                            "ZZZZZZ", &GlobalStuff::ReturnIcon));
  EXPECT_TRUE(city->ScriptChange[3]);
  EXPECT_EQ(city->WinDirection, 240);
  EXPECT_EQ(city->CardinalWindDirection, "West Southwest");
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
  // Long enough that the other steps' answers, from a busy server, come
  // within it.
  if (c.fault == "stall") app().TimeoutInSeconds = 3;
  auto city = MakeCity(kMuskegon, 7);
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, BaseOf(c.step));
  Run(*city);
  ASSERT_EQ(city->DLStatus[c.step == 0 ? 1 : c.step], "green");
  const QList<ForecastDay> periods = city->FCSTList;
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
  PointAt(*city, BaseOf(c.step) + u'+' + c.fault + u'~' + VictimOf(c.step));
  w->Codes.clear();
  testsupport::ClearLog();
  Run(*city);
  const QString log = testsupport::LogContents();

  const bool over = c.fault.startsWith("over");
  if (over) {
    // One line names the answer's size and its step's limit.
    const QString limit =
        QStringLiteral("past its limit of %1 bytes").arg(CityRequests::StepAnswerLimit(c.step));
    EXPECT_EQ(log.count(limit), 1) << log.toStdString();
  }
  if (c.step == 0) {
    const bool error = c.fault == "stall" || c.fault == "cut" || over;
    const bool errorPage = c.fault == "404" || c.fault == "500";
    EXPECT_EQ(ErroringCount(log, 0), error ? 1 : 0) << log.toStdString();
    // Any failure of the location moves the check on to the next one.
    EXPECT_EQ(GlobalStuff::VerCheckedIndex, error || errorPage ? 1 : 0);
    EXPECT_EQ(GlobalStuff::VersionChecked, !error && !errorPage);
  } else {
    EXPECT_EQ(city->DLStatus[c.step], "red");
    EXPECT_EQ(ErroringCount(log, c.step), 1) << log.toStdString();
  }
  for (int step : kUsSteps)
    if (step > 0 && step != c.step) {
      EXPECT_EQ(city->DLStatus[step], RedInBase(c.step).contains(step) ? "red" : "green") << step;
    }
  EXPECT_EQ(RadarFiles(), goodFiles);
  EXPECT_EQ(city->RawTrend, trend);
  EXPECT_EQ(city->MyTrendData->TableMin, tableMin);
  // A failed forecast step keeps the periods; the fall-back pages it makes
  // the run ask for then bring their own. Every other fault leaves the run as
  // it was: the same forecast again raises no forecast event.
  EXPECT_FALSE(city->FCSTList.isEmpty());
  if (c.step < 5 || c.step > 7) {
    EXPECT_EQ(city->TheForecast, forecast);
  }
  if (c.step < 5 || c.step >= 7) {
    EXPECT_FALSE(ForecastPages::ForecastChanged(periods, city->FCSTList));
    EXPECT_FALSE(city->ScriptChange[3]);
  }
  EXPECT_EQ(city->AllAlerts, alerts);
  const QStringList now{city->CurrConditions, city->CurrConditions2, city->CurrConditions3};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(now[i], c.step == i + 1 ? QString() : reports[i]) << "report " << i + 1;
  ExpectRunEnded(*city, *w);
}

TEST_F(CityRunPeer, ForecastEventAndTheFallbackToTheZonePage) {
  GlobalStuff::VersionChecked = true;
  auto city = MakeCity(kMuskegon, 5);
  FakeCityWindow* w = OpenWindow(*city);
  PointAt(*city, "ok");
  Run(*city);
  EXPECT_TRUE(city->ScriptChange[3]);
  const QList<ForecastDay> pointPeriods = city->FCSTList;
  ASSERT_GT(pointPeriods.size(), 4);
  // An identical second run: no forecast event.
  Run(*city);
  EXPECT_FALSE(city->ScriptChange[3]);
  EXPECT_FALSE(ForecastPages::ForecastChanged(pointPeriods, city->FCSTList));

  const QString errors = "errorpage~" + VictimOf(5) + "+errorpage~" + VictimOf(6);
  struct Case {
    const char* name;
    QString scenario;
    bool zoneTaken;
  } cases[] = {
      // Error pages everywhere: the periods stand and the three steps fail.
      {"error pages at steps 5 to 7", errors + "+errorpage~" + VictimOf(7), false},
      // An error page at step 5 (and at step 6, which its failure makes the run
      // ask for) keeps the periods until step 7's zone page brings new ones.
      {"error pages at steps 5 and 6", errors, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointAt(*city, c.scenario);
    w->Codes.clear();
    testsupport::ClearLog();
    Run(*city);
    const QString log = testsupport::LogContents();
    EXPECT_EQ(city->DLStatus[5], "red");
    EXPECT_EQ(city->DLStatus[6], "red");
    EXPECT_EQ(city->DLStatus[7], c.zoneTaken ? "green" : "red");
    // Step 5 fails alike in both cases: the log tells it the first time only.
    const bool first = &c == &cases[0];
    EXPECT_EQ(log.contains("City 5 step 5 failed: "), first) << log.toStdString();
    EXPECT_EQ(ErroringCount(log, 5), first ? 1 : 0);
    EXPECT_EQ(city->FIPS, "MIC121");
    if (c.zoneTaken) {
      ExpectPeriods(
          *city, ForecastPages::ParseZONEFCST(CityPage("forecasts/MIZ050.php__warncounty-MIC121"),
                                              "MIC121", &GlobalStuff::ReturnIcon));
      EXPECT_TRUE(city->ScriptChange[3]);
      EXPECT_TRUE(w->Codes.contains(1));
    } else {
      EXPECT_FALSE(ForecastPages::ForecastChanged(pointPeriods, city->FCSTList));
      EXPECT_FALSE(city->ScriptChange[3]);
      EXPECT_FALSE(w->Codes.contains(1));
    }
    ExpectRunEnded(*city, *w);
  }
}

std::vector<FaultCase> AllFaults() {
  std::vector<FaultCase> cases;
  for (const char* fault : {"stall", "404", "500", "cut", "garbage"})
    for (int step : kUsSteps) cases.push_back({QString::fromLatin1(fault), step});
  // An answer one byte over its step's limit: declared by its length for the
  // reports, chunked for the pages, running to the close for the pictures.
  for (int step : kUsSteps) {
    const char* mode = step <= 4 ? "overlen" : step <= 8 ? "overchunk" : "overclose";
    cases.push_back(
        {QString::fromLatin1(mode) + QString::number(CityRequests::StepAnswerLimit(step) + 1),
         step});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, CityFaultPeer, ::testing::ValuesIn(AllFaults()),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
      return QStringLiteral("f%1_step%2").arg(info.param.fault).arg(info.param.step).toStdString();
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

TEST_F(CityRunPeer, AFullOrReadOnlyRadarFolderIsLoggedWithTheSystemsReason) {
  struct Case {
    const char* name;
    // Spoils the Radar folder after a good run; the errno its writes meet.
    std::function<std::shared_ptr<void>(int* error)> spoil;
  } cases[] = {
      {"read-only",
       [&](int* error) {
         *error = EACCES;
         return std::make_shared<testsupport::ReadOnlyFolder>(Radar.path());
       }},
      {"full",
       [&](int* error) {
         // Whatever room the good run left is taken by another file.
         *error = ENOSPC;
         QFile filler(QDir(Radar.path()).filePath(QStringLiteral(".filler")));
         EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
         const QByteArray block(4096, 'f');
         while (filler.write(block) == block.size() && filler.flush()) {
         }
         return std::shared_ptr<void>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<testsupport::FullFolder> room;
    if (&c == &cases[1]) {
      room = std::make_shared<testsupport::FullFolder>(Radar.path(), 256 * 1024);
      if (!room->Mounted()) GTEST_SKIP() << "no file system can be mounted here";
    }
    auto city = MakeCity(kMuskegon, 6);
    FakeCityWindow* w = OpenWindow(*city);
    PointAt(*city, "ok");
    Run(*city);
    const auto goodFiles = RadarFiles();
    ASSERT_FALSE(goodFiles.empty());
    int error = 0;
    auto spoiled = c.spoil(&error);
    testsupport::ClearLog();
    Run(*city);
    const QString log = testsupport::LogContents();
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    for (int step = 10; step <= 17; ++step) {
      SCOPED_TRACE(step);
      EXPECT_EQ(city->DLStatus[step], "red");
      const QRegularExpression line(QStringLiteral("City 6 step %1 failed: [^\\n]*").arg(step));
      const QString logged = line.match(log).captured();
      EXPECT_TRUE(logged.contains(reason)) << log.toStdString();
      EXPECT_TRUE(logged.contains(Radar.path())) << logged.toStdString();
      EXPECT_FALSE(logged.contains(QStringLiteral("not a picture")));
    }
    spoiled.reset();
    QFile::remove(QDir(Radar.path()).filePath(QStringLiteral(".filler")));
    // The old pictures stay, and nothing half-written is left beside them.
    EXPECT_EQ(RadarFiles(), goodFiles);
    EXPECT_EQ(QDir(Radar.path()).entryList(QDir::Files | QDir::Hidden).size(),
              qsizetype(goodFiles.size()));
    // The same failure on the next run is only counted; a good run then
    // tells how often it came back.
    spoiled = c.spoil(&error);
    testsupport::ClearLog();
    Run(*city);
    EXPECT_FALSE(testsupport::LogContents().contains(QStringLiteral("step 10 failed")));
    EXPECT_EQ(ErroringCount(testsupport::LogContents(), 10), 0);
    spoiled.reset();
    QFile::remove(QDir(Radar.path()).filePath(QStringLiteral(".filler")));
    testsupport::ClearLog();
    Run(*city);
    EXPECT_EQ(city->DLStatus[10], "green");
    EXPECT_TRUE(
        testsupport::LogContents().contains(QStringLiteral("City 6 step 10 failed again 1 time: ")))
        << testsupport::LogContents().toStdString();
    Q_UNUSED(w);
    city->Retire();
  }
}

namespace {
// Waits until no city of `cities` is downloading any more, then lets the
// objects they left for deletion go.
bool allRunsEnd(const std::vector<std::shared_ptr<cCity>>& cities) {
  const bool ended = peers::WaitUntil(
      [&] {
        for (const auto& city : cities)
          if (city->ImDownloading) return false;
        return true;
      },
      90000);
  peers::FlushDeletes();
  return ended;
}
} // namespace

TEST_F(CityRunPeer, RunsWhoseEveryStepStallsKeepNothing) {
  // Every step of every city stalls until its time-out. Two first rounds make
  // what is made once (the second is the first whose failures come again);
  // the fifty runs after them leave the heap as it was, where a hundred bytes
  // kept by each run would show as five thousand.
  app().TimeoutInSeconds = 1;
  GlobalStuff::VersionChecked = true;
  std::vector<std::shared_ptr<cCity>> cities;
  for (int i = 0; i < 25; ++i) {
    auto city = MakeCity(kMuskegon, i);
    PointAt(*city, "stall");
    cities.push_back(city);
  }
  const auto round = [&] {
    for (const auto& city : cities) city->StartDownLoad();
    return allRunsEnd(cities);
  };
  ASSERT_TRUE(round());
  const QString log = testsupport::LogContents();
  EXPECT_GE(log.count(QStringLiteral("nothing received for 1 s")), 25 * 8) << log.toStdString();
  ASSERT_TRUE(round());
  // The fake shell keeps the name of every call; that is the test's own.
  shell.Calls = QStringList();
  const size_t warm = testsupport::LiveHeapBytes();
  ASSERT_TRUE(round());
  ASSERT_TRUE(round());
  shell.Calls = QStringList();
  const size_t after = testsupport::LiveHeapBytes();
  EXPECT_LT(double(after) - double(warm), 2.0 * 1024)
      << "from " << warm << " to " << after << " bytes";
}

TEST_F(CityRunPeer, RunsOfEveryOutcomeKeepNothing) {
  // Each round gives every step of every city an answer of its own kind, in
  // turn: served well, stalling, cut off mid-answer, garbage, HTTP 500 and
  // the service's error page, each kind at another step every round. Two
  // rounds whose every connection is refused then fail alike (logged, then
  // counted), and a round served well throughout tells the counts. A first
  // turn makes what is made once; the turn after it leaves the heap as it
  // was.
  app().TimeoutInSeconds = 1;
  int closedPort = 0;
  {
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    closedPort = s.serverPort();
  }
  const QStringList kinds{"ok", "stall", "cut", "garbage", "500", "errorpage"};
  QStringList bases;
  for (qsizetype shift = 0; shift < kinds.size(); ++shift) {
    QStringList faults;
    for (qsizetype i = 0; i < kUsSteps.size(); ++i) {
      const int step = kUsSteps[i];
      const QString& kind = kinds[(i + shift) % kinds.size()];
      if (step > 0 && kind != "ok") faults << kind + u'~' + VictimOf(step);
    }
    bases << Base(faults.join(u'+'));
  }
  const QString refused = QStringLiteral("127.0.0.1:%1/ok").arg(closedPort);
  bases << refused << refused << Base("ok");

  std::vector<std::shared_ptr<cCity>> cities;
  for (int i = 0; i < 20; ++i) cities.push_back(MakeCity(kMuskegon, i));
  const auto round = [&](const QString& base) {
    GlobalStuff::VersionChecked = true;
    for (const auto& city : cities) {
      PointAtBase(*city, base);
      city->StartDownLoad();
    }
    return allRunsEnd(cities);
  };
  const auto turn = [&] {
    for (const QString& base : bases)
      if (!round(base)) return false;
    return true;
  };
  ASSERT_TRUE(turn());
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("nothing received for 1 s"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("failed again 1 time: "))) << log.toStdString();
  // The fake shell keeps the name of every call; that is the test's own.
  shell.Calls = QStringList();
  const size_t warm = testsupport::LiveHeapBytes();
  ASSERT_TRUE(turn());
  shell.Calls = QStringList();
  const size_t after = testsupport::LiveHeapBytes();
  EXPECT_LT(double(after) - double(warm), 8.0 * 1024)
      << "from " << warm << " to " << after << " bytes";
}

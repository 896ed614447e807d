// The program's quit against a host that refuses every connection: what the
// cities' runs only counted reaches the log before the process ends.

#include "CityTestSupport.h"
#include "PeerSupport.h"

#include "FakeShell.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <map>

namespace {

// Starts with an emptied log, so every line the test later reads was written by its own downloads
// or by the quit.
class QuitPeer : public CityTest {
protected:
  void SetUp() override {
    CityTest::SetUp();
    peers::UseRoute(peers::Route::Direct);
    testsupport::ClearLog();
  }
  void TearDown() override {
    peers::FlushDeletes();
    CityTest::TearDown();
  }
};

} // namespace

TEST_F(QuitPeer, TenFailingCitiesLogEachFailureOnceAndTheirCountsAtQuit) {
  // A port nothing listens on: every step is refused at once.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  // The port is read while the probe still listens, since a closed QTcpServer reports port 0.
  const QString base = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  // These hosts are shared by all cities; the two URLs set on each city below carry the same
  // refused address themselves.
  GlobalStuff::ObservationHost = GlobalStuff::RegionalHost = GlobalStuff::IntlForecastHost =
      GlobalStuff::ZoneForecastHost = GlobalStuff::HazardHost = base;
  std::vector<std::shared_ptr<cCity>> cities;
  for (int i = 0; i < 10; ++i) {
    auto city = MakeCity(QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121"), i);
    city->FCSTURL =
        QStringLiteral("http://") + base + QStringLiteral("/MapClick.php?zoneid=MIZ050");
    city->CRURL = QStringLiteral("http://") + base + QStringLiteral("/data/nids/GRR19_0.gif");
    cities.push_back(city);
  }
  constexpr int kRuns = 25;
  for (int run = 0; run < kRuns; ++run) {
    for (const auto& city : cities) city->StartDownLoad();
    // A run counts only when all ten cities have stopped downloading, so no city is started again
    // in mid-run and each failing step fails once per run.
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
          for (const auto& city : cities)
            if (city->ImDownloading) return false;
          return true;
        },
        30000))
        << "run " << run;
    peers::FlushDeletes();
  }
  // Each step's failure once, and nothing more while it lasts.
  const QString during = testsupport::LogContents();
  // Captures a subject such as "City 3 step 1" and its reason up to the line end. A "failed again"
  // line does not match, because the colon must follow "failed" directly.
  const QRegularExpression failed(QStringLiteral("(City \\d+ step \\d+) failed: ([^\\n]*)"));
  std::map<QString, QString> reasons;
  for (auto it = failed.globalMatch(during); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // emplace refuses a key already present, so a second line for the same city and step fails
    // here.
    EXPECT_TRUE(reasons.emplace(m.captured(1), m.captured(2)).second)
        << m.captured(1).toStdString() << " logged twice";
  }
  // Ten cities with at least eight failing steps each make 80 subjects, which keeps the loop over
  // them below from passing on an empty map.
  ASSERT_GE(reasons.size(), 10u * 8) << during.toStdString();
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(reasons.count(QStringLiteral("City %1 step 1").arg(i))) << i;
  EXPECT_FALSE(during.contains(QStringLiteral("failed again")));

  app().Event_Close();
  // Cutting at the earlier length leaves just what the quit appended.
  const QString after = testsupport::LogContents().mid(during.size());
  for (const auto& [subject, reason] : reasons) {
    const QString line =
        subject + QStringLiteral(" failed again %1 times: ").arg(kRuns - 1) + reason + u'\n';
    // The first of the 25 failures was logged in full, so the count at quit is 24, with the same
    // reason.
    EXPECT_EQ(after.count(line), 1) << line.toStdString() << after.toStdString();
  }
  EXPECT_EQ(after.count(QStringLiteral("failed again")), qsizetype(reasons.size()));
  EXPECT_FALSE(after.contains(QStringLiteral(" failed: ")));
}

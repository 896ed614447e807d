// The city's own statement parse and end-of-run scripts: what the city feeds
// in from its fields and takes back into them.

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "UserScriptFiles.h"
#include "app/GlobalStuff.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

// One statement as the page carries it: the heading names its kind, and the text holds the expiry
// group.
QString Block(const QString& heading, const QString& text) {
  return QStringLiteral("<h3>") + heading + QStringLiteral("</h3><pre>") + text +
         QStringLiteral("</pre><hr>\n");
}

class CityEventsTest : public CityTest {
protected:
  void SetUp() override {
    CityTest::SetUp();
    // 2026-03-15 12:00 UTC on a computer at UTC+9; the city is at -300.
    const QDateTime utc(QDate(2026, 3, 15), QTime(12, 0, 0), Qt::UTC);
    // The computer's clock reads 21:00 at +540 minutes. With the city at -300, an expiry worked
    // out with either offset by mistake would miss the UTC times expected below.
    Clock::Set(utc.addSecs(9 * 3600), 9 * 60);
    GlobalStuff::UTCConvertOK = true;
    city = MakeCity(QStringLiteral("MIZ050|KGRR|Grand Rapids|GRR|GRR|026081"));
    window = OpenWindow(*city);
  }
  void TearDown() override {
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::ScriptsFI.clear();
    // The tests' hooks capture their local variables by reference. Those are gone by now, so the
    // hooks are removed before the base class tears down.
    shell.on.SetDockTile = nullptr;
    shell.on.ResetDockTile = nullptr;
    shell.on.MakeErrorWindow = nullptr;
    CityTest::TearDown();
  }
  // Lists the raised slots in ascending order, so one comparison also catches flags that should
  // have stayed down.
  QList<int> raisedFlags() const {
    QList<int> flags;
    for (int k = 0; k < cCity::kEventSlots; ++k)
      if (city->ScriptChange[k]) flags << k;
    return flags;
  }
  void parse(const QString& page) {
    city->AllAlerts = page;
    city->ParseAlerts();
  }

  std::shared_ptr<cCity> city;
  FakeCityWindow* window = nullptr;
};

// The group between the dashes is day, hour and minute in UTC: 151800 is the 15th at 18:00. All
// four lie after the noon set in SetUp.
const QString kFloodA = Block(QStringLiteral("FLASH FLOOD WARNING"), QStringLiteral("A -151800-"));
const QString kFloodB = Block(QStringLiteral("Flood Watch"), QStringLiteral("B -152000-"));
const QString kTornado = Block(QStringLiteral("Tornado Warning"), QStringLiteral("T -151300-"));
const QString kOutlook =
    Block(QStringLiteral("Hazardous Weather Outlook"), QStringLiteral("H -160000-"));

} // namespace

TEST_F(CityEventsTest, ParseAlertsFillsTheCityAndTellsItsWindow) {
  parse(kFloodA + kFloodB + kTornado);
  ASSERT_EQ(city->FloodStatements.size(), 2);
  // The later block on the page comes first in the list. The expiry dates follow the same order,
  // so equal indexes belong together.
  EXPECT_TRUE(city->FloodStatements[0].startsWith(QStringLiteral("Flood Watch|B ")));
  // The capitals of the page's heading are turned into title case, while the text is kept as it
  // was.
  EXPECT_EQ(city->FloodStatements[1], QStringLiteral("Flash Flood Warning|A -151800-"));
  ASSERT_EQ(city->FloodExpDate.size(), 2);
  EXPECT_EQ(city->FloodExpDate[0].SQLDateTime(), QStringLiteral("2026-03-15 20:00:00"));
  EXPECT_EQ(city->FloodExpDate[1].SQLDateTime(), QStringLiteral("2026-03-15 18:00:00"));
  ASSERT_EQ(city->TornadoString.size(), 1);
  EXPECT_EQ(window->Codes.count(3), 1);
  // The first parse with floods and a tornado in force.
  EXPECT_EQ(raisedFlags(), (QList<int>{7, 8}));

  // The same page again raises nothing; raised flags are never cleared here.
  city->ScriptChange.fill(false);
  parse(kFloodA + kFloodB + kTornado);
  EXPECT_EQ(raisedFlags(), QList<int>{});
  EXPECT_EQ(window->Codes.count(3), 2);
  parse(kFloodB + kFloodA + kTornado);
  // The same two floods in another order count as a change, while the single tornado statement
  // stays equal.
  EXPECT_EQ(raisedFlags(), QList<int>{8});
  parse(QString(kFloodB + kFloodA + kTornado).toLower());
  // Flag 8 still stands from the reordering above, so this shows that lower-case text does not
  // raise the tornado flag.
  EXPECT_EQ(raisedFlags(), QList<int>{8});

  // A page without statements empties the lists and flags what had entries.
  city->ScriptChange.fill(false);
  parse(QStringLiteral("<html>No active statements</html>"));
  EXPECT_TRUE(city->FloodStatements.isEmpty() && city->TornadoExpDate.isEmpty());
  EXPECT_EQ(raisedFlags(), (QList<int>{7, 8}));
  // Five parses, five messages: the window is told each time, whether or not anything changed.
  EXPECT_EQ(window->Codes.count(3), 5);
}

TEST_F(CityEventsTest, ParseAlertsFollowsTheCitysSwitches) {
  city->ExcludeHazAlert = true;
  parse(kOutlook + kFloodA);
  // With the switch on, the outlook goes to this list instead of SpecialStatements, and it raises
  // no flag.
  EXPECT_EQ(city->NonAlertStatements.size(), 1);
  EXPECT_TRUE(city->SpecialStatements.isEmpty());
  EXPECT_EQ(raisedFlags(), QList<int>{8});

  GlobalStuff::UTCConvertOK = false;
  city->ScriptChange.fill(false);
  parse(kOutlook + kFloodA);
  EXPECT_TRUE(city->NonAlertStatements.isEmpty() && city->NonAlertExpDate.isEmpty());
  EXPECT_TRUE(city->FloodStatements.isEmpty() && city->FloodExpDate.isEmpty());
  // Without time conversion the statements are not taken in. Going from one flood to none is
  // itself a change, hence the flag.
  EXPECT_EQ(raisedFlags(), QList<int>{8});
  EXPECT_EQ(window->Codes.count(3), 2);
}

TEST_F(CityEventsTest, CheckScriptsRunsTheCitysScripts) {
  // Each script leaves a marker file in this folder, which is how the test sees that it ran.
  QTemporaryDir markers;
  GlobalStuff::ScriptsFI = testsupport::TempHome() + QStringLiteral("/city-scripts");
  const QString ran0 = markers.path() + QStringLiteral("/ran0");
  const QString ran3 = markers.path() + QStringLiteral("/ran3");
  ASSERT_TRUE(
      testsupport::WriteMarkerScript(GlobalStuff::ScriptsFI, QStringLiteral("done.sh"), ran0));
  ASSERT_TRUE(testsupport::WriteMarkerScript(GlobalStuff::ScriptsFI,
                                             QStringLiteral("new forecast.sh"), ran3));
  city->ScriptName[0] = QStringLiteral("done.sh");
  city->ScriptName[3] = QStringLiteral("new forecast.sh");
  city->ScriptMode[3] = true;

  // The forecast did not change: only "Update Complete" runs.
  city->CheckScripts();
  EXPECT_TRUE(testsupport::WaitForFile(ran0));
  // Removed so that the file can only reappear if the script runs a second time.
  QFile::remove(ran0);
  // It changed: only the forecast script runs.
  city->ScriptChange[3] = true;
  city->CheckScripts();
  EXPECT_TRUE(testsupport::WaitForFile(ran3));
  // Scripts run alongside the test, so one started by mistake gets a moment to write its marker
  // before its absence is checked.
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(ran0));

  // A refused name writes its reason to the log and opens no window.
  int windows = 0;
  shell.on.MakeErrorWindow = [&windows]() -> ErrorWindowInterface* {
    ++windows;
    return nullptr;
  };
  testsupport::ClearLog();
  // The name leads out of the scripts folder, so it is refused although a file name like it was
  // used above.
  city->ScriptName[3] = QStringLiteral("../done.sh");
  city->CheckScripts();
  EXPECT_FALSE(testsupport::LogContents().isEmpty());
  EXPECT_EQ(windows, 0);
}

TEST_F(CityEventsTest, HomeCityTileIsBlueDuringTheRunAndRedAfterIt) {
  QList<QImage> tiles;
  int resets = 0;
  shell.on.SetDockTile = [&tiles](const QImage& picture) { tiles << picture; };
  shell.on.ResetDockTile = [&resets] { ++resets; };
  CapturedRequests r;
  // A statement in force is what the red tile after the run stands for.
  city->FloodStatements << QStringLiteral("Flood Warning|text");
  city->StartDownLoad();
  EXPECT_TRUE(tiles.isEmpty());

  // Set only after the start, so the run began without a tile and the single one counted below
  // comes from its end.
  city->HomeCity = true;
  city->CancelDownload();
  // Cancelling leaves the request open, and the run ends once this answer arrives.
  r.Page(QStringLiteral("no report here"));
  ASSERT_FALSE(city->ImDownloading);
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles.last().pixel(0, 0), qRgb(255, 0, 0));

  city->StartDownLoad();
  ASSERT_EQ(tiles.size(), 2);
  // Blue wins while a run is going on, although the flood statement is still there.
  EXPECT_EQ(tiles.last().pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(tiles.last().pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(resets, 0);
}

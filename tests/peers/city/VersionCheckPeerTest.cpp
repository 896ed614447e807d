// The version check over HTTP: a city's real download run, whose step 0
// fetches the version file from the fixture server, with a recording version
// window. A repeating timer runs throughout, to see that nothing blocks the
// event loop.

#include "CityTestSupport.h"
#include "PeerSupport.h"

#include "app/VersionCheck.h"

#include <QElapsedTimer>
#include <QTimer>
#include <vector>

namespace {

// The zone and the radar site in this record, miz050 and GRR, match the MIZ050 and GRR19 in the
// addresses the test sets by hand below.
const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");

// Shown and ClosedUnseen are separate flags, so a test can tell a window that showed its notice
// from one that was discarded, and both from one that met neither end.
class RecordingVersionWindow : public QObject, public VersionWindowInterface {
public:
  void SetDownloadURL(const QString& url) override { Url = url; }
  void ShowNotice(const QString& notice) override {
    Notice = notice;
    Shown = true;
  }
  void CloseUnseen() override { ClosedUnseen = true; }
  QString Url;
  QString Notice;
  bool Shown = false;
  bool ClosedUnseen = false;
};

class VersionCheckPeer : public CityTest {
protected:
  // The version-check state is static and outlives a city, so it is put back here: nothing checked
  // yet, and index 0 so that the first location is asked.
  void SetUp() override {
    CityTest::SetUp();
    peers::UseRoute(peers::Route::Direct);
    GlobalStuff::VersionChecked = false;
    GlobalStuff::VerCheckedIndex = 0;
    GlobalStuff::VerText.clear();
    GlobalStuff::ThreadVerWindow = nullptr;
    App::Instance().Version = QStringLiteral("same");
    App::Instance().OKToCheckVersion = true;
    App::Instance().TimeoutInSeconds = 5;
    VersionWindows.clear();
    // The fixture owns each window and the caller gets a bare pointer. Holding them by unique_ptr
    // keeps that address valid when the vector grows, and lets the test read a window after the
    // download has ended.
    shell.on.MakeVersionWindow = [this]() -> VersionWindowInterface* {
      VersionWindows.push_back(std::make_unique<RecordingVersionWindow>());
      return VersionWindows.back().get();
    };
  }
  // The shared window pointer is cleared while the windows still exist, since they live on in
  // VersionWindows until the next SetUp or the end of the fixture.
  void TearDown() override {
    GlobalStuff::ThreadVerWindow = nullptr;
    peers::FlushDeletes();
    CityTest::TearDown();
  }
  QString Base(const QString& scenario) const {
    return QStringLiteral("127.0.0.1:") + QString::number(peers::Get().Http) + u'/' + scenario;
  }
  std::vector<std::unique_ptr<RecordingVersionWindow>> VersionWindows;
};

TEST_F(VersionCheckPeer, StepZeroThroughTheWholeRoad) {
  // One download run per case: was a window made, was its notice shown, is the check finished, and
  // which location is next. For 404 the answers are no, no, no and 1: the run moves the index on
  // but does not ask the second location itself, which would have made a window.
  struct Case {
    const char* name;
    const char* first;
    bool window;
    bool shown;
    bool checked;
    int index;
  } cases[] = {
      {"newer", "ok/version/newer.txt", true, true, true, 0},
      {"same", "ok/version/same.txt", true, false, true, 0},
      {"older", "ok/version/older.txt", true, true, true, 0},
      {"html", "ok/version/page.html", true, false, true, 0},
      {"binary", "garbage/version/newer.txt", true, false, true, 0},
      {"404", "404/version/newer.txt", false, false, false, 1},
      // A location that does not answer gives way to the next, as one
      // without the file does.
      {"stall", "stall/version/newer.txt", false, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run for each case, so that an index of 1 or a finished check cannot carry over into the next
    // one.
    SetUp();
    auto city = MakeCity(kMuskegon);
    const QString ok = Base(QStringLiteral("ok"));
    // All other downloads go to the working scenario, which leaves the version file as the only
    // thing that differs between cases.
    GlobalStuff::ObservationHost = GlobalStuff::RegionalHost = GlobalStuff::IntlForecastHost =
        GlobalStuff::ZoneForecastHost = GlobalStuff::HazardHost = ok;
    city->FCSTURL = QStringLiteral("http://") + ok + QStringLiteral("/MapClick.php?zoneid=MIZ050");
    city->CRURL = QStringLiteral("http://") + ok + QStringLiteral("/data/nids/GRR19_0.gif");
    GlobalStuff::VerCheckSites =
        QStringList{Base(QString::fromLatin1(c.first)), Base("ok/version/newer.txt")};

    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0;
    // Each tick measures the time since the one before. If the loop were held up for 4 s, the next
    // tick would find a gap of about 4000 instead of about 20.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, clock.elapsed() - last);
      last = clock.elapsed();
    });
    clock.start();
    ticker.start(20);
    city->StartDownLoad();
    // A run that never ends leaves the test here, because the checks below only make sense on a
    // finished download.
    ASSERT_TRUE(peers::WaitUntil([&] { return !city->ImDownloading; }, 60000));
    ticker.stop();
    // A wait inside the event loop would last the 5 s period of the stalled
    // location; a busy machine's pauses stay well below that.
    EXPECT_LT(longestGap, 3000);

    EXPECT_EQ(!VersionWindows.empty(), c.window);
    if (!VersionWindows.empty()) {
      const auto& w = *VersionWindows.back();
      EXPECT_EQ(w.Shown, c.shown);
      // A window that was made must end in exactly one way: shown, or closed without having been
      // seen.
      EXPECT_EQ(w.ClosedUnseen, !c.shown);
      if (c.shown) {
        EXPECT_TRUE(w.Notice.startsWith("A new version of Stratovane is available."));
      }
      if (QLatin1String(c.name) == QLatin1String("newer")) {
        EXPECT_EQ(w.Notice, QStringLiteral("A new version of Stratovane is available.\r"
                                           "Version 9.0 is available for download.\r"
                                           "To get the new version visit...\r"
                                           "http://example.org/download\r"
                                           "Faster radar loops.\rNew moon pictures.\r"));
      }
    }
    EXPECT_EQ(GlobalStuff::VersionChecked, c.checked);
    EXPECT_EQ(GlobalStuff::VerCheckedIndex, c.index);
    TearDown();
  }
}

} // namespace

// Both viewers load their frames from the fixture server through the real
// sockets: the image viewer's animation socket and the radar viewer's
// downloader per frame. Faults of the server's city route pick the frame
// that fails ("404~N0R_LOT_5.png": the third frame asked for, since the
// newest file comes first).

#include "PeerSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/ServiceHosts.h"
#include "app/UiHooks.h"
#include "city/cCity.h"
#include "images/SatelliteQuery.h"
#include "images/cImage.h"
#include "images/gui/CScroller.h"
#include "images/gui/wBigImage.h"
#include "images/gui/wBigRadar.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture frames carry their number as a black bar of 3 x (n + 1) pixels.
int FrameNumber(const QImage& frame) {
  int n = 0;
  while (n * 3 < frame.width() && frame.pixel(n * 3, 0) == qRgb(0, 0, 0)) ++n;
  return n - 1;
}

// The mosaic and satellite fixtures carry theirs as a dark bar of step x (n + 1)
// pixels, sampled in the middle of each step (the JPEGs are not exact).
int BarNumber(const QImage& frame, int step, int y) {
  int n = 0;
  while (n * step + step / 2 < frame.width() && qGray(frame.pixel(n * step + step / 2, y)) < 80)
    ++n;
  return n - 1;
}

const QString kFrameFailed = QStringLiteral(
    "Animation Alert|There was an error while loading the animation.\rTry increasing "
    "Stratovane's memory");
const QString kRadarFailed =
    QStringLiteral("Animation Error|There was an error while loading the animation.");
const QString kBeginFailed =
    QStringLiteral("Animation Error|There was an error while beginning the animation.");
const QString kOneFrame =
    QStringLiteral("Animation Error|Not enough memory to load more than one frame.");

class ViewerLoadingPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    peers::UseRoute(peers::Route::Direct);
    App::Instance().TimeoutInSeconds = 1;
    // The sockets' temporary files land here, so that none can hide.
    ASSERT_TRUE(temp.isValid());
    m_oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    folder = testsupport::TempHome() + QStringLiteral("/Radar");
    QDir().mkpath(folder);
    App::Instance().RadarFI = folder;
    UiHooks::ShowAlert = [this](const QString& m, const QString& e) {
      alerts.append(m + QLatin1Char('|') + e);
    };
    wBigImage::MakeFrameSocket = nullptr;
    wBigRadar::MakeFrameRequests = nullptr;
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    peers::FlushDeletes();
    UiHooks::ShowAlert = nullptr;
    qputenv("TMPDIR", m_oldTemp);
    App::Instance().TimeoutInSeconds = 20;
  }

  QString Host(const QString& scenario) {
    return QStringLiteral("127.0.0.1:%1/").arg(peers::Get().Http) + scenario;
  }

  int TemporaryFiles() const {
    return int(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden).size());
  }

  // An image viewer of a radar site image, its Animate pressed.
  wBigImage* AnimateSite(const QString& scenario) {
    GlobalStuff::RegionalHost = Host(scenario);
    auto image = std::make_shared<cImage>();
    image->Type = QStringLiteral("radar");
    image->ImageID = QStringLiteral("C00001");
    image->RadarCode = QStringLiteral("KLOT");
    image->ImageLeft = image->ImageTop = 30;
    image->ImageWidth = 400;
    image->ImageHeight = 340;
    image->ImageScale = 1.0;
    QImage still(60, 40, QImage::Format_RGB32);
    still.fill(Qt::darkBlue);
    still.save(folder + QStringLiteral("/C00001"), "PNG");
    images.append(image);
    wBigImage* v = wBigImage::OpenFor(image);
    v->pbAnimate_Action();
    return v;
  }

  // An image viewer of a mosaic or satellite image, its Animate pressed.
  wBigImage* Animate(const QString& type, const QString& scenario, const QString& code = {}) {
    GlobalStuff::RegionalHost = Host(scenario);
    GlobalStuff::SatelliteHost = Host(scenario);
    auto image = std::make_shared<cImage>();
    image->Type = type;
    image->ImageID = QStringLiteral("C00002");
    image->RadarCode = code;
    SatInfo& info = *image->ImageSatInfo;
    info.SatSat = QStringLiteral("G");
    info.SatLat = QStringLiteral("40");
    info.SatLong = QStringLiteral("-90");
    info.SatMap = info.SatZoom = QStringLiteral("1");
    info.SatType = QStringLiteral("ir");
    info.SatPalette = QStringLiteral("p");
    info.SatColor = QStringLiteral("c");
    info.SatQuality = QStringLiteral("90");
    info.SatWidth = QStringLiteral("80");
    info.SatHeight = QStringLiteral("40");
    info.SatURL = GlobalStuff::MakeSatURL(info);
    image->ImageLeft = image->ImageTop = 30;
    image->ImageWidth = 400;
    image->ImageHeight = 340;
    image->ImageScale = 1.0;
    QImage still(60, 40, QImage::Format_RGB32);
    still.fill(Qt::darkBlue);
    still.save(folder + QStringLiteral("/C00002"), "PNG");
    images.append(image);
    wBigImage* v = wBigImage::OpenFor(image);
    v->pbAnimate_Action();
    return v;
  }

  // A radar viewer of a city whose frames are at the scenario's N0R/LOT.
  wBigRadar* AnimateRadar(const QString& scenario) {
    auto city = std::make_shared<cCity>();
    city->RadarBaseURL = Host(scenario) + QStringLiteral("/ridge/lite/N0R/LOT");
    cities.append(city);
    QImage still(60, 40, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    wBigRadar* v =
        wBigRadar::OpenForCity(city, still, QStringLiteral("Chicago"), QRect(20, 20, 630, 440));
    v->pbAnimate_Action();
    return v;
  }

  static bool Ended(const AnimationPlayback& p) { return p.AllLoaded || !p.Animating; }

  QTemporaryDir temp;
  QString folder;
  QStringList alerts;
  QList<std::shared_ptr<cImage>> images;
  QList<std::shared_ptr<cCity>> cities;

private:
  QByteArray m_oldTemp;
};

TEST_F(ViewerLoadingPeerTest, ImageViewerSiteLoop) {
  struct Case {
    const char* scenario;
    int plays; // 0: back at the still picture
    QStringList alerts;
  };
  const Case cases[] = {
      {"ok", 8, {}},
      {"404~N0R_LOT_5.png", 2, {kFrameFailed}},
      {"stall~N0R_LOT_5.png", 2, {kFrameFailed}},
      {"garbage~N0R_LOT_3.png", 4, {}},
      {"garbage~N0R_LOT_7.png", 0, {kOneFrame}},
      {"cut~N0R_LOT_6.png", 0, {kFrameFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    alerts.clear();
    wBigImage* v = AnimateSite(QString::fromLatin1(c.scenario));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 10000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      EXPECT_EQ(p.AnimationLoop.size(), c.plays);
      EXPECT_EQ(p.TotalFrames, c.plays);
      EXPECT_EQ(FrameNumber(p.AnimationLoop.first()), 7);
      EXPECT_EQ(FrameNumber(p.AnimationLoop.last()), 8 - c.plays);
      EXPECT_EQ(v->pbAnimate->text(), "Stop");
    } else {
      EXPECT_EQ(v->pbAnimate->text(), "Animate");
      EXPECT_TRUE(v->pbAnimate->isEnabled());
      EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), QColor(Qt::darkBlue).rgb());
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ImageViewerMosaicLoop) {
  wBigImage* v = Animate(QStringLiteral("radar"), QStringLiteral("ok"), QStringLiteral("spla"));
  AnimationPlayback& p = v->Playback();
  ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 10000));
  EXPECT_TRUE(alerts.isEmpty());
  ASSERT_EQ(p.AnimationLoop.size(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(BarNumber(p.AnimationLoop.at(i), 5, 1), i);
  EXPECT_EQ(v->pbAnimate->text(), "Stop");
  v->close();
  peers::FlushDeletes();

  struct Case {
    const char* scenario;
    const char* code;
    QString alert;
  };
  const Case failing[] = {
      {"ok", "NATL", kOneFrame},                                 // a loop of one image
      {"404~Loop_southplains_loop.gif", "SPLA", kBeginFailed},   // no loop
      {"garbage~Loop_southplains_loop.gif", "SPLA", kOneFrame},  // no GIF
      {"stall~Loop_southplains_loop.gif", "SPLA", kBeginFailed}, // silence
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.scenario);
    alerts.clear();
    v = Animate(QStringLiteral("radar"), QString::fromLatin1(c.scenario),
                QString::fromLatin1(c.code));
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(v->Playback()); }, 10000));
    EXPECT_EQ(alerts, QStringList{c.alert});
    EXPECT_EQ(v->pbAnimate->text(), "Animate");
    EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), QColor(Qt::darkBlue).rgb());
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ImageViewerSatelliteLoop) {
  struct Case {
    const char* scenario;
    int plays; // 0: back at the still picture
    QStringList alerts;
  };
  const Case cases[] = {
      {"ok", 10, {}},
      {"garbage~sat_f3.jpg", 3, {}},
      {"404~sat_f3.jpg", 3, {kFrameFailed}},
      {"500~past-1", 0, {kBeginFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    alerts.clear();
    wBigImage* v = Animate(QStringLiteral("satellite"), QString::fromLatin1(c.scenario));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 15000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      ASSERT_EQ(p.AnimationLoop.size(), c.plays);
      // The oldest picture in front.
      for (int i = 0; i < c.plays; ++i)
        EXPECT_EQ(BarNumber(p.AnimationLoop.at(i), 6, 3), c.plays - 1 - i);
    } else {
      EXPECT_EQ(v->pbAnimate->text(), "Animate");
      EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), QColor(Qt::darkBlue).rgb());
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ClosingTheImageViewerMidRequestLeavesNothing) {
  QPointer<wBigImage> v = AnimateSite(QStringLiteral("stall~N0R_LOT_5.png"));
  ASSERT_TRUE(peers::WaitUntil([&] { return v->Playback().AnimationLoop.size() == 2; }));
  peers::Settle(200);
  v->close();
  peers::FlushDeletes();
  EXPECT_FALSE(v);
  peers::Settle(1500); // past the watchdog's period
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(ViewerLoadingPeerTest, RadarViewerLoop) {
  struct Case {
    const char* scenario;
    int plays; // 0: back at the still picture
    QStringList alerts;
  };
  const Case cases[] = {
      {"ok", 8, {}},
      {"errorpage~N0R_LOT_4.png", 3, {}},
      {"stall~N0R_LOT_4.png", 3, {kRadarFailed}},
      {"garbage~N0R_LOT_7.png", 0, {kRadarFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    alerts.clear();
    wBigRadar* v = AnimateRadar(QString::fromLatin1(c.scenario));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 10000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      EXPECT_EQ(p.AnimationLoop.size(), c.plays);
      EXPECT_EQ(FrameNumber(p.AnimationLoop.first()), 7);
      EXPECT_EQ(p.FrameTimer().GetMode(), Timer::ModeMultiple);
    } else {
      EXPECT_EQ(p.FrameTimer().GetMode(), Timer::ModeOff);
      EXPECT_EQ(v->pbAnimate->text(), "Animate");
      EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), QColor(Qt::darkGreen).rgb());
    }
    peers::Settle(100);
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ClosingTheRadarViewerMidLoadRequestsNothingMore) {
  QPointer<wBigRadar> v = AnimateRadar(QStringLiteral("stall~N0R_LOT_4.png"));
  ASSERT_TRUE(peers::WaitUntil([&] { return v->Playback().AnimationLoop.size() == 3; }));
  auto city = cities.last();
  v->close();
  peers::FlushDeletes();
  EXPECT_FALSE(v);
  EXPECT_EQ(city->BigRadarPTR.get(), nullptr);
  peers::Settle(1500);
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(TemporaryFiles(), 0);
}

} // namespace

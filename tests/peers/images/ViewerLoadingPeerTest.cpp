// Both viewers load their frames from the fixture server's image routes
// through the real sockets: the image viewer's animation socket and the
// radar viewer's downloader per frame. The site code, the mosaic code or the
// satellite value picks the fault (see the server's tables).

#include "FakeShell.h"
#include "ImagePeerSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/ServiceHosts.h"
#include "city/cCity.h"
#include "images/GifLoop.h"
#include "images/SatelliteQuery.h"
#include "images/cImage.h"
#include "images/gui/CScroller.h"
#include "images/gui/wBigImage.h"
#include "images/gui/wBigRadar.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether `frame` shows the fixture picture `name`.
bool Shows(const QImage& frame, const QString& name) {
  const QImage fixture = QImage::fromData(imagepeers::Fixture(name));
  return !fixture.isNull() && frame.convertToFormat(QImage::Format_ARGB32) ==
                                  fixture.convertToFormat(QImage::Format_ARGB32);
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
    // Long enough that every frame's answer, from a busy server, comes
    // within it.
    App::Instance().TimeoutInSeconds = 3;
    // The sockets' temporary files land here, so that none can hide.
    ASSERT_TRUE(temp.isValid());
    m_oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    folder = testsupport::TempHome() + QStringLiteral("/Radar");
    QDir().mkpath(folder);
    App::Instance().RadarFI = folder;
    GlobalStuff::RegionalHost = imagepeers::Host();
    GlobalStuff::SatelliteHost = imagepeers::Host();
    shell.on.ShowAlert = [this](const QString& m, const QString& e) {
      alerts.append(m + QLatin1Char('|') + e);
    };
    wBigImage::MakeFrameSocket = nullptr;
    wBigRadar::MakeFrameRequests = nullptr;
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    peers::FlushDeletes();
    qputenv("TMPDIR", m_oldTemp);
    App::Instance().TimeoutInSeconds = 20;
  }

  int TemporaryFiles() const { return int(imagepeers::FilesIn(temp.path()).size()); }

  // An image viewer of a radar or satellite image, its Animate pressed.
  // `code` is the radar code, or the satellite value of the query.
  wBigImage* Animate(const QString& type, const QString& code) {
    auto image = std::make_shared<cImage>();
    image->Type = type;
    image->ImageID = QStringLiteral("C00001");
    image->RadarCode = code;
    SatInfo& info = *image->ImageSatInfo;
    info.SatSat = code;
    info.SatLat = QStringLiteral("40");
    info.SatLong = QStringLiteral("-90");
    info.SatWidth = QStringLiteral("48");
    info.SatHeight = QStringLiteral("32");
    info.SatURL = GlobalStuff::MakeSatURL(info);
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

  // A radar viewer of a city whose frames are the product's at `site`.
  wBigRadar* AnimateRadar(const QString& product, const QString& site) {
    auto city = std::make_shared<cCity>();
    city->RadarBaseURL =
        imagepeers::Host() + QStringLiteral("/ridge/lite/") + product + QLatin1Char('/') + site;
    cities.append(city);
    QImage still(60, 40, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    wBigRadar* v =
        wBigRadar::OpenForCity(city, still, QStringLiteral("Chicago"), QRect(20, 20, 630, 440));
    v->pbAnimate_Action();
    return v;
  }

  static bool Ended(const AnimationPlayback& p) { return p.AllLoaded || !p.Animating; }

  void ExpectBackAtStill(wBigImage* v) {
    EXPECT_EQ(v->pbAnimate->text(), "Animate");
    EXPECT_TRUE(v->pbAnimate->isEnabled());
    EXPECT_EQ(v->stFrame->text(), "00/00");
    EXPECT_TRUE(v->Playback().AnimationLoop.isEmpty());
    EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), QColor(Qt::darkBlue).rgb());
  }

  FakeShell shell;
  QTemporaryDir temp;
  QString folder;
  QStringList alerts;
  QList<std::shared_ptr<cImage>> images;
  QList<std::shared_ptr<cCity>> cities;

private:
  QByteArray m_oldTemp;
};

struct LoadCase {
  const char* code;
  int plays; // 0: back at the still picture
  QStringList alerts;
};

TEST_F(ViewerLoadingPeerTest, ImageViewerSiteLoop) {
  const LoadCase cases[] = {
      {"KLOT", 8, {}},
      {"klot", 8, {}},
      {"LOT", 8, {}},
      {"NP5", 4, {}},             // the fifth frame is no picture
      {"NP1", 0, {kOneFrame}},    // the first frame is no picture
      {"E03", 2, {kFrameFailed}}, // the third frame answers 404
      {"S03", 2, {kFrameFailed}}, // the third frame stalls
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.code);
    alerts.clear();
    wBigImage* v = Animate(QStringLiteral("radar"), QString::fromLatin1(c.code));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 30000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      ASSERT_EQ(p.AnimationLoop.size(), c.plays);
      EXPECT_EQ(p.TotalFrames, c.plays);
      // The newest file first.
      for (int i = 0; i < c.plays; ++i)
        EXPECT_TRUE(Shows(p.AnimationLoop.at(i), QStringLiteral("frame-N0R-%1.png").arg(7 - i)))
            << i;
      EXPECT_EQ(v->pbAnimate->text(), "Stop");
    } else {
      ExpectBackAtStill(v);
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ATruncatedJpegFrameNeverHangs) {
  wBigImage* v = Animate(QStringLiteral("radar"), QStringLiteral("JPG"));
  ASSERT_TRUE(peers::WaitUntil([&] { return Ended(v->Playback()); }, 30000));
  // Whatever the reader makes of it, loading ended and nothing was left.
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(ViewerLoadingPeerTest, ImageViewerMosaicLoop) {
  const LoadCase cases[] = {
      {"SPLA", 12, {}},
      {"spla", 12, {}},
      {"CGRL", 12, {}},            // chunked
      {"SROC", 12, {}},            // ended by the close
      {"PACN", 0, {kOneFrame}},    // a loop of one image
      {"NROC", 0, {kBeginFailed}}, // 404
      {"SESM", 0, {kBeginFailed}}, // stalls
      {"SMIS", 0, {kOneFrame}},    // an HTML page
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.code);
    alerts.clear();
    wBigImage* v = Animate(QStringLiteral("radar"), QString::fromLatin1(c.code));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 30000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      EXPECT_EQ(p.AnimationLoop.size(), c.plays);
      EXPECT_EQ(p.TotalFrames, c.plays);
      EXPECT_EQ(v->pbAnimate->text(), "Stop");
    } else {
      ExpectBackAtStill(v);
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }

  // A damaged loop plays the frames before the damage.
  alerts.clear();
  wBigImage* v = Animate(QStringLiteral("radar"), QStringLiteral("UMIS"));
  ASSERT_TRUE(peers::WaitUntil([&] { return Ended(v->Playback()); }, 30000));
  const auto whole = GifLoop::FromBytes(imagepeers::Fixture(QStringLiteral("loop-damaged.gif")));
  ASSERT_TRUE(whole);
  if (whole->Count() >= 2) {
    EXPECT_EQ(v->Playback().AnimationLoop.size(), whole->Count());
    EXPECT_TRUE(alerts.isEmpty());
  }
}

TEST_F(ViewerLoadingPeerTest, ImageViewerSatelliteLoop) {
  const LoadCase cases[] = {
      {"GOES", 10, {}},
      {"p4bad", 3, {}},                  // the fourth picture is no picture
      {"p3gone", 2, {kFrameFailed}},     // the third picture answers 404
      {"page3stall", 2, {kBeginFailed}}, // the third page stalls
      {"page500", 0, {kBeginFailed}},
      {"noimg", 0, {kBeginFailed}},
      {"at", 0, {kBeginFailed}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.code);
    alerts.clear();
    wBigImage* v = Animate(QStringLiteral("satellite"), QString::fromLatin1(c.code));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 30000));
    EXPECT_EQ(alerts, c.alerts);
    if (c.plays) {
      ASSERT_EQ(p.AnimationLoop.size(), c.plays);
      // The oldest picture in front.
      for (int i = 0; i < c.plays; ++i)
        EXPECT_TRUE(Shows(p.AnimationLoop.at(i), QStringLiteral("sat-%1.jpg").arg(c.plays - 1 - i)))
            << i;
    } else {
      ExpectBackAtStill(v);
    }
    EXPECT_EQ(TemporaryFiles(), 0);
    v->close();
    peers::FlushDeletes();
  }
}

TEST_F(ViewerLoadingPeerTest, ClosingTheImageViewerMidRequestLeavesNothing) {
  QPointer<wBigImage> v = Animate(QStringLiteral("radar"), QStringLiteral("S03"));
  ASSERT_TRUE(peers::WaitUntil([&] { return v->Playback().AnimationLoop.size() == 2; }));
  peers::Settle(200);
  v->close();
  peers::FlushDeletes();
  EXPECT_FALSE(v);
  peers::Settle(3500); // past the watchdog's period
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(ViewerLoadingPeerTest, RadarViewerLoop) {
  struct Case {
    const char* product;
    const char* site;
    int plays; // 0: back at the still picture
    QStringList alerts;
  };
  const Case cases[] = {
      {"N0Z", "LOT", 8, {}},
      {"N0R", "E04", 3, {}},             // the fourth answer is an error page
      {"N0R", "S04", 3, {kRadarFailed}}, // the fourth frame stalls
      {"N0R", "NP1", 0, {kRadarFailed}}, // the first frame is no picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    alerts.clear();
    wBigRadar* v = AnimateRadar(QString::fromLatin1(c.product), QString::fromLatin1(c.site));
    AnimationPlayback& p = v->Playback();
    ASSERT_TRUE(peers::WaitUntil([&] { return Ended(p); }, 30000));
    EXPECT_EQ(alerts, c.alerts);
    const QString kind = QString::fromLatin1(c.product) == "N0R" ? "N0R" : "other";
    if (c.plays) {
      ASSERT_EQ(p.AnimationLoop.size(), c.plays);
      for (int i = 0; i < c.plays; ++i)
        EXPECT_TRUE(
            Shows(p.AnimationLoop.at(i), QStringLiteral("frame-%1-%2.png").arg(kind).arg(7 - i)))
            << i;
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
  QPointer<wBigRadar> v = AnimateRadar(QStringLiteral("N0R"), QStringLiteral("S04"));
  ASSERT_TRUE(peers::WaitUntil([&] { return v->Playback().AnimationLoop.size() == 3; }));
  auto city = cities.last();
  v->close();
  peers::FlushDeletes();
  EXPECT_FALSE(v);
  EXPECT_EQ(city->BigRadarPTR.get(), nullptr);
  peers::Settle(3500); // past the watchdog's period
  EXPECT_TRUE(alerts.isEmpty());
  EXPECT_EQ(TemporaryFiles(), 0);
}

} // namespace

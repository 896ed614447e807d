// The city radar viewer's loop loading against scripted frame requests.

#include "images/RadarFrameLoader.h"
#include "FakeShell.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Makes a small non-null picture that carries its number both as a shade of green and as text, so
// a test can tell which answer ended up where in the loop.
QImage Frame(int index) {
  QImage frame(5, 5, QImage::Format_ARGB32);
  frame.fill(qRgb(0, index * 20, 0));
  frame.setText(QStringLiteral("index"), QString::number(index));
  return frame;
}

// Counts the returns to the still picture and ignores the other calls, so no window is needed.
class Viewer : public PlaybackDisplay {
public:
  void ShowPicture(const QImage&) override {}
  void ControlsChanged() override {}
  void StartLoader() override {}
  void ShowStill() override { ++stills; }
  int stills = 0;
};

// Records requests without answering them. The test plays the network by calling GotPICT or
// BadPICT itself, which fixes the order of events.
class Requests : public RadarFrameRequests {
public:
  bool RequestFrame(const QString& url, int trackingIndex) override {
    // A refused request leaves no trace in the lists, so their size counts accepted requests
    // alone.
    if (noFile) return false;
    urls.append(url);
    indexes.append(trackingIndex);
    return true;
  }
  QStringList urls;
  QList<int> indexes;
  bool noFile = false;
};

const QString kLoadFailed =
    QStringLiteral("Animation Error|There was an error while loading the animation.");

// Joins a real AnimationPlayback and RadarFrameLoader to a fake viewer and fake requests. SetUp
// stops just after Animate is pressed; each test starts the loading with GotDIR.
class RadarFrameLoaderTest : public ::testing::Test {
protected:
  // The alert hook and the request object must be in place before loading starts; message and
  // explanation are joined with a bar so one string can be compared.
  void SetUp() override {
    shell.on.ShowAlert = [this](const QString& m, const QString& e) {
      alerts.append(m + QLatin1Char('|') + e);
    };
    playback.SetUp(true);
    loader.SetRequests(&requests);
    playback.pbAnimate_Action();
  }

  // The state after a load that produced no loop: timer off, frames dropped, the Animate button
  // usable again and the still shown exactly once.
  void ExpectBackAtStill() {
    EXPECT_FALSE(playback.Animating);
    EXPECT_TRUE(playback.AnimationLoop.isEmpty());
    EXPECT_TRUE(playback.Controls().AnimateEnabled);
    EXPECT_EQ(playback.Controls().AnimateCaption, "Animate");
    EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
    EXPECT_EQ(viewer.stills, 1);
  }

  // Declaration order matters: playback takes the viewer's address and loader takes playback, so
  // each must be built before its user and destroyed after it.
  FakeShell shell;
  QString base = QStringLiteral("radar.test/ridge/lite/N0Z/LOT");
  Viewer viewer;
  AnimationPlayback playback{ViewerKind::Radar, &viewer};
  // The address comes through a callback instead of a copy, so a test can change base in the
  // middle of a load.
  RadarFrameLoader loader{playback, [this] { return base; }};
  Requests requests;
  QStringList alerts;
};

TEST_F(RadarFrameLoaderTest, EightFramesOfTheChosenProductNewestFileFirst) {
  loader.GotDIR();
  EXPECT_EQ(playback.Controls().FrameLabel, "00/08");
  for (int i = 0; i < 8; ++i) {
    // One request is open at a time: answer i brings request i + 1, until the eighth.
    ASSERT_EQ(requests.urls.size(), i + 1);
    // File numbers count down while frames count up: the first request is for _7 and the last for
    // _0.
    EXPECT_EQ(requests.urls.last(), base + QStringLiteral("_%1.png").arg(7 - i));
    EXPECT_EQ(requests.indexes.last(), i == 0 ? 200 : 300);
    loader.GotPICT(Frame(i));
    if (i < 7) {
      EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("0%1/08").arg(i + 1));
    }
  }
  EXPECT_TRUE(playback.AllLoaded);
  EXPECT_EQ(playback.TotalFrames, 8);
  // Frames stay in the order they arrived, so the answer to _7 comes first in the loop.
  EXPECT_EQ(playback.AnimationLoop.first().text("index"), "0");
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeMultiple);
  EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(RadarFrameLoaderTest, ProductChosenMidLoadAppliesToTheFramesNotYetRequested) {
  loader.GotDIR();
  // The third frame has been asked for; the product changes before it comes.
  for (int i = 0; i < 2; ++i) loader.GotPICT(Frame(i));
  base = QStringLiteral("radar.test/ridge/lite/NCR/LOT");
  for (int i = 2; i < 8; ++i) loader.GotPICT(Frame(i));
  ASSERT_EQ(requests.urls.size(), 8);
  // Request 2 went out with file 7 - 2 = 5 before the change, so it keeps the old product; request
  // 3 is the first to read the new one.
  EXPECT_EQ(requests.urls.at(2), "radar.test/ridge/lite/N0Z/LOT_5.png");
  EXPECT_EQ(requests.urls.at(3), "radar.test/ridge/lite/NCR/LOT_4.png");
  EXPECT_EQ(requests.urls.at(7), "radar.test/ridge/lite/NCR/LOT_0.png");
}

// A load cut short after at least one good frame still plays. A null picture ends it silently,
// while BadPICT also raises an alert.
TEST_F(RadarFrameLoaderTest, LoadingEndsWithTheFramesSoFar) {
  struct Case {
    const char* name;
    int good;
    bool failed;
    QStringList alerts;
  };
  const Case cases[] = {
      {"fourth answer an error page", 3, false, {}},
      {"fourth request stalls", 3, true, {kLoadFailed}},
      {"second answer no picture", 1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own viewer, playback and loader; the alert list is shared through the
    // shell, so it is cleared below.
    Viewer v;
    AnimationPlayback p(ViewerKind::Radar, &v);
    RadarFrameLoader l(p, [this] { return base; });
    Requests r;
    l.SetRequests(&r);
    alerts.clear();
    p.SetUp(true);
    p.pbAnimate_Action();
    l.GotDIR();
    for (int i = 0; i < c.good; ++i) l.GotPICT(Frame(i));
    if (c.failed)
      l.BadPICT();
    else
      l.GotPICT(QImage());
    // The good frames plus the request that failed; nothing is asked for after it.
    EXPECT_EQ(r.urls.size(), c.good + 1);
    EXPECT_EQ(alerts, c.alerts);
    EXPECT_TRUE(p.AllLoaded);
    EXPECT_EQ(p.TotalFrames, c.good);
    EXPECT_EQ(p.FrameTimer().GetMode(), Timer::ModeMultiple);
    // A second answer for the same request changes nothing.
    l.GotPICT(Frame(9));
    EXPECT_EQ(p.AnimationLoop.size(), c.good);
  }
}

// With no frame at all there is nothing to play, so even a null picture raises the alert here,
// unlike in the later-frame cases above.
TEST_F(RadarFrameLoaderTest, FirstFrameNoPictureGoesBackToTheStill) {
  loader.GotDIR();
  loader.GotPICT(QImage());
  EXPECT_EQ(alerts, QStringList{kLoadFailed});
  ExpectBackAtStill();
}

// A refusal of the very first request has its own message, about beginning the animation.
TEST_F(RadarFrameLoaderTest, NoTemporaryFile) {
  requests.noFile = true;
  loader.GotDIR();
  EXPECT_EQ(alerts, QStringList{QStringLiteral(
                        "Animation Error|There was an error while beginning the animation.")});
  ExpectBackAtStill();
}

TEST_F(RadarFrameLoaderTest, NoTemporaryFileForALaterFramePlaysTheFramesSoFar) {
  loader.GotDIR();
  loader.GotPICT(Frame(0));
  requests.noFile = true;
  // This answer is kept before the request for the third frame is refused, hence two frames in the
  // loop.
  loader.GotPICT(Frame(1));
  EXPECT_EQ(alerts, QStringList{kLoadFailed});
  EXPECT_TRUE(playback.AllLoaded);
  EXPECT_EQ(playback.TotalFrames, 2);
}

// Answers that arrive after closing are dropped: no further request and no alert. The two requests
// counted are those made before Close.
TEST_F(RadarFrameLoaderTest, ClosedViewerRequestsNothingMore) {
  loader.GotDIR();
  loader.GotPICT(Frame(0));
  loader.Close();
  playback.Close();
  loader.GotPICT(Frame(1));
  loader.BadPICT();
  EXPECT_EQ(requests.urls.size(), 2);
  EXPECT_TRUE(alerts.isEmpty());
}

} // namespace

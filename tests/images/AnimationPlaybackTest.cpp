/*
 * Drives AnimationPlayback through loading, looping, rocking, stepping, speed changes and closing,
 * and checks what reaches the viewer, the controls, the alerts and the log. A test sets the player
 * up, presses Animate, hands in numbered frames and ends the loading, after which playback can
 * start. Most tests then call the tick handler by hand, so the sequence of frames does not depend
 * on real time. Each frame carries its index as image text, and the fake viewer records that
 * index, which turns playback into a list of numbers to compare. The viewer is declared before the
 * player because the player is given a pointer to it.
 */
#include "images/AnimationPlayback.h"
#include "FakeShell.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The viewer as a recording: what was shown, how often the loader started,
// and whether it went back to its still picture.
class FakeViewer : public PlaybackDisplay {
public:
  // The hook runs before the frame is recorded, so a hook that throws leaves no entry in the list,
  // as if the drawing itself had failed.
  void ShowPicture(const QImage& frame) override {
    if (onShow) onShow();
    shown.append(frame.text(QStringLiteral("index")).toInt());
  }
  void ControlsChanged() override { ++changes; }
  void StartLoader() override { ++loaderStarts; }
  void ShowStill() override { ++stills; }

  QList<int> shown;
  int changes = 0;
  int loaderStarts = 0;
  int stills = 0;
  std::function<void()> onShow;
};

// The index travels as image text, which copies of the QImage keep, so a frame can be recognised
// wherever it ends up. The tests read the text and not the red value, which only has room for 0 to
// 255.
QImage Frame(int index) {
  QImage frame(4, 3, QImage::Format_ARGB32);
  frame.fill(qRgb(index, 0, 0));
  frame.setText(QStringLiteral("index"), QString::number(index));
  return frame;
}

// Collects alerts as "message|explanation" strings. The handler captures this object's address, so
// an instance must stay where it was built: a copy's handler would still write to the original.
struct Alerts {
  Alerts() {
    shell.on.ShowAlert = [this](const QString& message, const QString& explanation) {
      shown.append(message + QLatin1Char('|') + explanation);
      // Runs while the alert still counts as open, after it was recorded, so a test can change the
      // player's state before the alert call returns to it.
      if (during) during();
    };
  }
  FakeShell shell;
  QStringList shown;
  std::function<void()> during;
};

// A viewer that loaded `frames` frames and plays them.
void LoadAndPlay(AnimationPlayback& playback, int frames) {
  // The order matters: the frames belong to a load that the Animate press has begun, and ending
  // the load starts the timer. The player is then left on the last frame, so the first tick wraps
  // round to frame 0.
  playback.SetUp(true);
  playback.pbAnimate_Action();
  playback.TotalFrames = frames;
  for (int i = 0; i < frames; ++i) playback.AddFrame(Frame(i));
  playback.AllRadarDone();
}

// The arrow label while both speeds are available. The F gives way to a space when a press can go
// no faster, and the S when a press can go no slower.
const QString kFS = QStringLiteral("F\rS");

} // namespace

TEST(AnimationPlayback, AnimateLoadsThenPlaysFromTheFirstFrame) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Radar, &viewer);
  EXPECT_EQ(playback.FrameTimer().objectName(), QStringLiteral("BigRadarTimer"));
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
  EXPECT_EQ(playback.FrameTimer().Period(), 1000);
  playback.SetUp(true);
  playback.pbAnimate_Action();
  // Held by reference on purpose: the later checks on c expect to see the player's current
  // controls, not a snapshot from this moment.
  const PlaybackControls& c = playback.Controls();
  EXPECT_EQ(c.AnimateCaption, QStringLiteral("Loading"));
  EXPECT_FALSE(c.AnimateEnabled);
  EXPECT_FALSE(c.RockEnabled);
  EXPECT_FALSE(c.ArrowsEnabled);
  EXPECT_EQ(c.LALabel, kFS);
  EXPECT_EQ(c.ArrowsHelpTag, QStringLiteral("Up = Faster, Down = Slower"));
  EXPECT_TRUE(playback.Animating);
  EXPECT_EQ(viewer.loaderStarts, 1);
  playback.pbAnimate_Action(); // disabled while loading: nothing
  EXPECT_EQ(viewer.loaderStarts, 1);

  playback.TotalFrames = 8;
  playback.AddFrame(Frame(0));
  EXPECT_EQ(c.FrameLabel, QStringLiteral("01/08"));
  playback.AddFrame(Frame(1));
  playback.AddFrame(Frame(2));
  EXPECT_EQ(c.FrameLabel, QStringLiteral("03/08"));
  for (int i = 3; i < 8; ++i) playback.AddFrame(Frame(i));
  // While frames arrive, the current picture follows the newest one, here index 7 of 0 to 7.
  EXPECT_EQ(playback.CurrentPicture.text(QStringLiteral("index")), QStringLiteral("7"));
  playback.AllRadarDone();
  EXPECT_TRUE(playback.AllLoaded);
  EXPECT_EQ(c.AnimateCaption, QStringLiteral("Stop"));
  EXPECT_TRUE(c.AnimateEnabled && c.RockEnabled && c.ArrowsEnabled);
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeMultiple);
  EXPECT_EQ(playback.CurrentFrame, 7);

  viewer.shown.clear();
  playback.BigRadarTimer_Action();
  EXPECT_EQ(c.FrameLabel, QStringLiteral("01/08"));
  // With the tick above this makes nine ticks over eight frames, so the last one proves the wrap
  // from 7 back to 0.
  for (int i = 0; i < 8; ++i) playback.BigRadarTimer_Action();
  EXPECT_EQ(viewer.shown, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
  // The tick leaves the radar viewer's current picture alone.
  EXPECT_EQ(playback.CurrentPicture.text(QStringLiteral("index")), QStringLiteral("7"));
}

TEST(AnimationPlayback, SpeedArrowsStopAtTheirBounds) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  LoadAndPlay(playback, 3);
  Timer& timer = playback.FrameTimer();
  // Each press takes 10 ms off the period: 1000 - 99 x 10 = 10, the lower bound. Reaching the
  // bound keeps the label whole; only the next press, which cannot move, blanks the F.
  for (int i = 0; i < 99; ++i) playback.laUpAndDown_Up();
  EXPECT_EQ(timer.Period(), 10);
  EXPECT_EQ(playback.Controls().LALabel, kFS);
  playback.laUpAndDown_Up();
  EXPECT_EQ(timer.Period(), 10);
  EXPECT_EQ(playback.Controls().LALabel, QStringLiteral(" \rS"));
  playback.laUpAndDown_Down();
  EXPECT_EQ(timer.Period(), 20);
  EXPECT_EQ(playback.Controls().LALabel, kFS);

  timer.SetPeriod(1000);
  // The same at the slow end: 1000 + 200 x 10 = 3000. Setting the period directly first gives the
  // count a known start.
  for (int i = 0; i < 200; ++i) playback.laUpAndDown_Down();
  EXPECT_EQ(timer.Period(), 3000);
  EXPECT_EQ(playback.Controls().LALabel, kFS);
  playback.laUpAndDown_Down();
  EXPECT_EQ(timer.Period(), 3000);
  EXPECT_EQ(playback.Controls().LALabel, QStringLiteral("F\r "));

  // The period survives Stop and Animate.
  playback.pbAnimate_Action();
  // Stopping turns the arrows from speed into stepping, and the label changes with them.
  EXPECT_EQ(playback.Controls().LALabel, QStringLiteral("+\r-"));
  playback.pbAnimate_Action();
  EXPECT_EQ(timer.Period(), 3000);
  EXPECT_EQ(timer.GetMode(), Timer::ModeMultiple);
  // The image viewer's arrows never carry a help tag.
  EXPECT_TRUE(playback.Controls().ArrowsHelpTag.isEmpty());
}

TEST(AnimationPlayback, SteppingWhileStopped) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Radar, &viewer);
  LoadAndPlay(playback, 8);
  playback.pbAnimate_Action(); // stop, on 08/08 (the last index)
  EXPECT_EQ(playback.Controls().AnimateCaption, QStringLiteral("Animate"));
  EXPECT_FALSE(playback.Controls().RockEnabled);
  EXPECT_TRUE(playback.Controls().ArrowsEnabled);
  EXPECT_EQ(playback.Controls().ArrowsHelpTag,
            QStringLiteral("Up = Ahead 1 frame, Down = Back 1 frame"));
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
  // Stepping wraps at both ends: up from index 7 gives 0, and down from 0 gives 7 again. Unlike a
  // tick, a step also replaces the radar viewer's current picture.
  playback.laUpAndDown_Up();
  EXPECT_EQ(playback.CurrentFrame, 0);
  EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("01/08"));
  EXPECT_EQ(playback.CurrentPicture.text(QStringLiteral("index")), QStringLiteral("0"));
  playback.laUpAndDown_Down();
  EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("08/08"));
  EXPECT_EQ(playback.CurrentFrame, 7);
  // A step back moves the frame only; the direction used for playing stays forward.
  EXPECT_TRUE(playback.DirectionUp);
  EXPECT_EQ(playback.FrameTimer().Period(), 1000); // stepping is not speed
}

TEST(AnimationPlayback, RockTurnsAtBothEnds) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  LoadAndPlay(playback, 3);
  // Loading left the player on index 2, where the first tick would already turn round. Starting
  // from 0 shows a full forward run first.
  playback.CurrentFrame = 0;
  playback.pbRock_Action();
  EXPECT_EQ(playback.Controls().RockCaption, QStringLiteral("Loop"));
  viewer.shown.clear();
  for (int i = 0; i < 9; ++i) playback.BigRadarTimer_Action();
  // The tick that finds itself at an end only reverses and draws the same frame again, which is
  // why 2 and 0 appear twice. The ninth tick is such a turn at 2, so the direction is now
  // backward.
  EXPECT_EQ(viewer.shown, (QList<int>{1, 2, 2, 1, 0, 0, 1, 2, 2}));
  EXPECT_FALSE(playback.DirectionUp);

  // Stop while rocking backward, then Animate: on backward, "Loop" kept,
  // "00/00" until the first tick.
  playback.pbAnimate_Action();
  playback.pbAnimate_Action();
  EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("00/00"));
  EXPECT_EQ(playback.Controls().RockCaption, QStringLiteral("Loop"));
  playback.BigRadarTimer_Action();
  EXPECT_EQ(viewer.shown.last(), 1);

  // "Loop" while rocking backward: the next tick goes forward.
  playback.pbRock_Action();
  EXPECT_EQ(playback.Controls().RockCaption, QStringLiteral("Rock"));
  playback.BigRadarTimer_Action();
  EXPECT_EQ(viewer.shown.last(), 2);
}

TEST(AnimationPlayback, FrameLabels) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  LoadAndPlay(playback, 120);
  // Loading ends on index 119, so the first tick shows index 0 and the hundredth shows index 99,
  // labelled 100. The total has three digits here, while smaller numbers are padded to two.
  for (int i = 0; i < 100; ++i) playback.BigRadarTimer_Action();
  EXPECT_EQ(playback.Controls().FrameLabel, QStringLiteral("100/120"));

  AnimationPlayback mosaic(ViewerKind::Image, &viewer);
  mosaic.SetUp(true);
  mosaic.pbAnimate_Action();
  mosaic.ShowPercent(7);
  EXPECT_EQ(mosaic.Controls().FrameLabel, QStringLiteral("7%"));
  // Percentages above 100 are held at 100. Once frames arrive, the frame count takes the place of
  // the percentage.
  mosaic.ShowPercent(250);
  EXPECT_EQ(mosaic.Controls().FrameLabel, QStringLiteral("100%"));
  mosaic.TotalFrames = 12;
  for (int i = 0; i < 12; ++i) mosaic.AddFrame(Frame(i));
  EXPECT_EQ(mosaic.Controls().FrameLabel, QStringLiteral("12/12"));
}

TEST(AnimationPlayback, TooFewFramesGoBackToTheStillPicture) {
  // One way a load can end: how many of the announced frames arrived, whether a failure came with
  // it, and what must follow. The image viewer needs two frames to play and the radar viewer only
  // one. A reported failure does not prevent playing when enough frames arrived, and its text
  // replaces the too-few-frames alert instead of adding a second one.
  struct Case {
    ViewerKind kind;
    int frames;
    std::optional<PlaybackAlert> failure;
    bool plays;
    QStringList alerts;
  };
  const PlaybackAlert bad{QStringLiteral("Animation Alert"),
                          QStringLiteral("There was an error while loading the animation.")};
  const QString imageFew =
      QStringLiteral("Animation Error|Not enough memory to load more than one frame.");
  const QString radarFew =
      QStringLiteral("Animation Error|There was an error while loading the animation.");
  const QString badText = bad.Message + QLatin1Char('|') + bad.Explanation;
  const Case cases[] = {
      {ViewerKind::Image, 0, std::nullopt, false, {imageFew}},
      {ViewerKind::Image, 1, std::nullopt, false, {imageFew}},
      {ViewerKind::Image, 2, std::nullopt, true, {}},
      {ViewerKind::Image, 1, bad, false, {badText}},
      {ViewerKind::Image, 2, bad, true, {badText}},
      {ViewerKind::Radar, 0, std::nullopt, false, {radarFew}},
      {ViewerKind::Radar, 1, std::nullopt, true, {}},
      {ViewerKind::Radar, 0, bad, false, {badText}},
      {ViewerKind::Radar, 3, bad, true, {badText}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so alerts from one row cannot count towards the next.
    Alerts alerts;
    FakeViewer viewer;
    AnimationPlayback playback(c.kind, &viewer);
    playback.SetUp(true);
    playback.pbAnimate_Action();
    // Announces more frames than any row delivers. When playback starts anyway, the total must
    // shrink to the number that arrived.
    playback.TotalFrames = 8;
    for (int i = 0; i < c.frames; ++i) playback.AddFrame(Frame(i));
    playback.AllRadarDone(c.failure);
    const PlaybackControls& ctl = playback.Controls();
    SCOPED_TRACE(testing::Message()
                 << int(c.kind) << " frames " << c.frames << " failure " << c.failure.has_value());
    EXPECT_EQ(alerts.shown, c.alerts);
    EXPECT_EQ(playback.AllLoaded, c.plays);
    EXPECT_EQ(playback.FrameTimer().GetMode(), c.plays ? Timer::ModeMultiple : Timer::ModeOff);
    if (c.plays) {
      EXPECT_EQ(ctl.AnimateCaption, QStringLiteral("Stop"));
      EXPECT_EQ(playback.TotalFrames, c.frames);
      EXPECT_EQ(viewer.stills, 0);
    } else {
      EXPECT_EQ(ctl.AnimateCaption, QStringLiteral("Animate"));
      EXPECT_TRUE(ctl.AnimateEnabled);
      EXPECT_FALSE(ctl.RockEnabled);
      EXPECT_FALSE(ctl.ArrowsEnabled);
      EXPECT_EQ(ctl.FrameLabel, QStringLiteral("00/00"));
      EXPECT_TRUE(playback.AnimationLoop.isEmpty());
      EXPECT_FALSE(playback.Animating);
      EXPECT_EQ(viewer.stills, 1);
    }
    // Loading ends once.
    playback.AllRadarDone(c.failure);
    // The second call must leave the list as it was; handling it again would repeat the alert in
    // the rows that raise one.
    EXPECT_EQ(alerts.shown, c.alerts);
    if (!c.plays) {
      // Ticks and steps on no frames do nothing; a new attempt loads again.
      playback.BigRadarTimer_Action();
      playback.laUpAndDown_Up();
      playback.pbAnimate_Action();
      // One start came from the first press and one from this retry, which shows that a failed
      // load leaves Animate usable.
      EXPECT_EQ(viewer.loaderStarts, 2);
    }
  }
}

TEST(AnimationPlayback, NothingReachesAClosedViewer) {
  Alerts alerts;
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  playback.SetUp(true);
  playback.pbAnimate_Action();
  playback.AddFrame(Frame(0));
  playback.AddFrame(Frame(1));
  // The viewer closes while the failure's alert is up.
  alerts.during = [&] { playback.Close(); };
  // Two frames would be enough to play despite the failure, so the checks below depend on the
  // player noticing, once the alert returns, that it was closed meanwhile.
  playback.AllRadarDone(PlaybackAlert{QStringLiteral("Animation Alert"), QStringLiteral("x")});
  EXPECT_FALSE(playback.AllLoaded);
  EXPECT_EQ(playback.FrameTimer().GetMode(), Timer::ModeOff);
  // Taken after closing, so that the comparison below counts only notifications caused by the late
  // calls.
  const int changes = viewer.changes;
  EXPECT_FALSE(playback.AddFrame(Frame(2)));
  playback.BigRadarTimer_Action();
  playback.pbAnimate_Action();
  EXPECT_EQ(viewer.changes, changes);
  EXPECT_EQ(viewer.stills, 0);
  EXPECT_EQ(viewer.loaderStarts, 1);
}

TEST(AnimationPlayback, FailuresAreReportedWithTheirLocation) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  LoadAndPlay(playback, 2);
  // The exception must be caught inside the tick and end up in the log; if it escaped, the test
  // would fail at the call.
  viewer.onShow = [] { throw std::runtime_error("canvas gone"); };
  testsupport::ClearLog();
  playback.BigRadarTimer_Action();
  // Both viewers' ticks report under the radar timer's name.
  EXPECT_TRUE(
      testsupport::LogContents().contains(QStringLiteral("wBigImage:BigRadarTimer:Action")));
  viewer.onShow = nullptr;
  playback.pbAnimate_Action();
  // Only indexes 0 and 1 exist, so drawing index 5 has to be reported as a failure under its own
  // method name.
  playback.CurrentFrame = 5;
  testsupport::ClearLog();
  playback.DrawFrame();
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("wBigImage:DrawFrame")));
}

TEST(AnimationPlayback, TheTimerTicksOnItsOwn) {
  FakeViewer viewer;
  AnimationPlayback playback(ViewerKind::Image, &viewer);
  EXPECT_EQ(playback.FrameTimer().objectName(), QStringLiteral("BigImageTimer"));
  LoadAndPlay(playback, 3);
  for (int i = 0; i < 99; ++i) playback.laUpAndDown_Up(); // 10 ms
  viewer.shown.clear();
  QElapsedTimer clock;
  clock.start();
  // Timer events arrive only while events are processed. The five-second limit ends the loop if
  // the timer never fires, and the check after it then fails instead of the test hanging.
  while (viewer.shown.size() < 4 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_GE(viewer.shown.size(), 4);
  // More than four ticks may have arrived by now, so only the first four are compared.
  EXPECT_EQ(viewer.shown.mid(0, 4), (QList<int>{0, 1, 2, 0}));
}

TEST(BigRadarTimer, ControlProperties) {
  BigRadarTimer timer(QStringLiteral("BigImageTimer"));
  EXPECT_EQ(timer.GetMode(), Timer::ModeOff);
  EXPECT_EQ(timer.Period(), 1000);
  timer._SetIndex(3);
  EXPECT_EQ(timer._Index(), 3);
  // Has no parent, so the test alone decides when it dies. The timer must refer to it without
  // owning it, or the delete below would free it a second time.
  auto* window = new QObject;
  timer._SetWindow(window);
  EXPECT_EQ(timer.Window(), window);
  delete window;
  EXPECT_EQ(timer.Window(), nullptr); // the reference empties with its window
}

/*
 * Runs a viewer's loop as a small state machine: AllLoaded and the Animate button's caption
 * together decide whether a press loads, plays or stops. Loading goes from pbAnimate_Action
 * through the display's StartLoader to the methods that take in frames, which end in arrived,
 * until AllRadarDone starts the timer or returns to the still picture. While playing, timer ticks
 * move CurrentFrame; while stopped, the arrows move it and call DrawFrame. Control changes go into
 * m_controls first and are then announced through changed, so the display reads a complete state.
 */
#include "images/AnimationPlayback.h"

#include "app/GlobalStuff.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <algorithm>

namespace {
const QString kAnimate = QStringLiteral("Animate");
const QString kStop = QStringLiteral("Stop");
const QString kFasterSlower = QStringLiteral("F\rS");
const QString kPlusMinus = QStringLiteral("+\r-");
} // namespace

AnimationPlayback::AnimationPlayback(ViewerKind kind, PlaybackDisplay* display)
    : m_kind(kind), m_display(display),
      m_timer(kind == ViewerKind::Radar ? QStringLiteral("BigRadarTimer")
                                        : QStringLiteral("BigImageTimer")) {
  // The timer is also the connection's context object, so the connection ends with this object's
  // own member and the captured pointer is not used after it.
  QObject::connect(&m_timer, &Timer::action, &m_timer, [this] { BigRadarTimer_Action(); });
}

QString AnimationPlayback::WindowName() const {
  return m_kind == ViewerKind::Radar ? QStringLiteral("wBigRadar") : QStringLiteral("wBigImage");
}

// Joins the window name and `what` into the location under which a failure in `body` is reported,
// such as "wBigRadar:DrawFrame".
template <typename F> void AnimationPlayback::guarded(const char* what, F&& body) {
  ErrorReport::Guarded(WindowName() + QLatin1String(what), std::forward<F>(body));
}

void AnimationPlayback::changed() {
  if (m_display && !m_closed) m_display->ControlsChanged();
}

void AnimationPlayback::show(const QImage& frame) {
  // A GIF frame that found no memory leaves the canvas as it is.
  if (m_display && !m_closed && !frame.isNull()) m_display->ShowPicture(frame);
}

void AnimationPlayback::frameLabel(int shown, int total) {
  m_controls.FrameLabel = txt::Format(shown, QStringLiteral("00")) + QLatin1Char('/') +
                          txt::Format(total, QStringLiteral("00"));
}

// The caption is the playing state itself, with no separate flag, so changing its text also
// changes what the arrows do.
bool AnimationPlayback::Playing() const { return txt::Equals(m_controls.AnimateCaption, kStop); }

// Leaves the captions, the frames held and the timer as they are; backToStill is the fuller reset.
void AnimationPlayback::SetUp(bool canAnimate) {
  AllLoaded = false;
  DirectionUp = true;
  CurrentFrame = -1;
  RockMe = false;
  m_controls.AnimateEnabled = canAnimate;
  m_controls.RockEnabled = false;
  m_controls.ArrowsEnabled = false;
  changed();
}

void AnimationPlayback::pbAnimate_Action() {
  guarded(":pbAnimate:Action", [&] {
    if (m_closed) return;
    const QString caption = m_controls.AnimateCaption;
    // During a load the caption is "Loading", which matches none of the three branches, so further
    // presses do nothing.
    if (!AllLoaded && txt::Equals(caption, kAnimate)) {
      m_controls.AnimateEnabled = false;
      m_controls.ArrowsEnabled = false;
      m_controls.AnimateCaption = QStringLiteral("Loading");
      m_controls.RockEnabled = false;
      m_controls.LALabel = kFasterSlower;
      Animating = true;
      if (m_kind == ViewerKind::Radar)
        m_controls.ArrowsHelpTag = QStringLiteral("Up = Faster, Down = Slower");
      changed();
      // Comes last so that frames or an early end reported from inside the call meet the loading
      // state; AllRadarDone ignores a call made while Animating is false.
      if (m_display) m_display->StartLoader();
    } else if (AllLoaded && txt::Equals(caption, kAnimate)) {
      if (AnimationLoop.isEmpty()) return;
      m_timer.SetMode(Timer::ModeMultiple);
      m_controls.AnimateCaption = kStop;
      m_controls.RockEnabled = true;
      if (m_kind == ViewerKind::Radar)
        m_controls.ArrowsHelpTag = QStringLiteral("Up = Faster, Down = Slower");
      m_controls.LALabel = kFasterSlower;
      m_controls.FrameLabel = QStringLiteral("00/00");
      changed();
    } else if (AllLoaded && txt::Equals(caption, kStop)) {
      m_timer.SetMode(Timer::ModeOff);
      m_controls.AnimateCaption = kAnimate;
      m_controls.RockEnabled = false;
      if (m_kind == ViewerKind::Radar)
        m_controls.ArrowsHelpTag = QStringLiteral("Up = Ahead 1 frame, Down = Back 1 frame");
      m_controls.LALabel = kPlusMinus;
      changed();
    }
  });
}

void AnimationPlayback::pbRock_Action() {
  guarded(":pbRock:Action", [&] {
    if (m_closed) return;
    RockMe = !RockMe;
    if (RockMe) {
      m_controls.RockCaption = QStringLiteral("Loop");
    } else {
      m_controls.RockCaption = QStringLiteral("Rock");
      // Without this, a loop left while rocking backward would go on running down to frame 0
      // before it turned.
      DirectionUp = true;
    }
    changed();
  });
}

void AnimationPlayback::laUpAndDown_Down() {
  guarded(":laUpAndDown:Down", [&] {
    if (m_closed) return;
    if (Playing()) {
      // A longer period plays slower. From 2990 the press gives 3000 and keeps both letters; the
      // next gives 3010, which is cut to 3000 and blanks the S.
      int period = m_timer.Period() + kPeriodStep;
      m_controls.LALabel = kFasterSlower;
      if (period > kMaxPeriod) {
        m_controls.LALabel = QStringLiteral("F\r ");
        period = kMaxPeriod;
      }
      m_timer.SetPeriod(period);
      changed();
    } else {
      if (AnimationLoop.isEmpty()) return;
      // Stepping back wraps: from frame 0, or from -1 when none has been chosen, it goes to the
      // last frame.
      int f = CurrentFrame - 1;
      if (f < 0) f = int(AnimationLoop.size()) - 1;
      CurrentFrame = f;
      DrawFrame();
    }
  });
}

void AnimationPlayback::laUpAndDown_Up() {
  guarded(":laUpAndDown:Up", [&] {
    if (m_closed) return;
    if (Playing()) {
      // The mirror of the slower step: 20 becomes 10 with both letters kept, and the next press
      // stays at 10 and blanks the F.
      int period = m_timer.Period() - kPeriodStep;
      m_controls.LALabel = kFasterSlower;
      if (period < kMinPeriod) {
        m_controls.LALabel = QStringLiteral(" \rS");
        period = kMinPeriod;
      }
      m_timer.SetPeriod(period);
      changed();
    } else {
      if (AnimationLoop.isEmpty()) return;
      int f = CurrentFrame + 1;
      if (f > int(AnimationLoop.size()) - 1) f = 0;
      CurrentFrame = f;
      DrawFrame();
    }
  });
}

void AnimationPlayback::BigRadarTimer_Action() {
  // Both viewers' ticks report under the radar timer's name.
  guarded(":BigRadarTimer:Action", [&] {
    if (m_closed || AnimationLoop.isEmpty()) return;
    const int last = int(AnimationLoop.size()) - 1;
    int f = CurrentFrame + (DirectionUp ? 1 : -1);
    // Rocking shows each end frame for two ticks, since the turn stays on the same index: three
    // frames run 0, 1, 2, 2, 1, 0, 0, 1.
    if (f < 0) {
      f = 0;
      DirectionUp = true;
    }
    if (f > last) {
      if (RockMe) {
        DirectionUp = false;
        f = last;
      } else {
        f = 0;
        LastFramePause = !LastFramePause;
      }
    }
    CurrentFrame = f;
    frameLabel(f + 1, TotalFrames);
    changed();
    show(AnimationLoop.at(f));
  });
}

void AnimationPlayback::DrawFrame() {
  guarded(":DrawFrame", [&] {
    if (m_closed || AnimationLoop.isEmpty()) return;
    // CurrentFrame is a public field and starts at -1, so it is checked here rather than trusted
    // to the arrows' wrapping.
    if (CurrentFrame < 0 || CurrentFrame >= AnimationLoop.size())
      throw OutOfBoundsException(
          QStringLiteral("frame %1 of %2").arg(CurrentFrame).arg(AnimationLoop.size()));
    const QImage frame = AnimationLoop.at(CurrentFrame);
    if (m_kind == ViewerKind::Radar) CurrentPicture = frame;
    frameLabel(CurrentFrame + 1, int(AnimationLoop.size()));
    changed();
    show(frame);
  });
}

// Runs after the frame has joined AnimationLoop, because the label takes its count from the loop's
// size: the third of 12 frames shows "03/12".
void AnimationPlayback::arrived(const QImage& frame) {
  if (m_kind == ViewerKind::Radar) CurrentPicture = frame;
  frameLabel(int(AnimationLoop.size()), TotalFrames);
  changed();
  show(frame);
}

bool AnimationPlayback::AddFrame(const QImage& frame) {
  if (m_closed || frame.isNull()) return false;
  AnimationLoop.append(frame);
  arrived(frame);
  return true;
}

bool AnimationPlayback::InsertFrameAtFront(const QImage& frame) {
  if (m_closed || frame.isNull()) return false;
  AnimationLoop.prepend(frame);
  arrived(frame);
  return true;
}

bool AnimationPlayback::ReadGifFrame() {
  // Held here too: the frames stay alive through the display's calls.
  const std::shared_ptr<AnimatedGIF::FrameStore> gif = AnimationLoop.Gif();
  if (m_closed || !gif) return false;
  // ReadNext raises the store's count itself, so nothing is appended here; an append would drop
  // the GIF.
  const QImage frame = gif->ReadNext();
  if (frame.isNull()) return false;
  arrived(frame);
  return true;
}

void AnimationPlayback::ShowPercent(int percent) {
  if (m_closed) return;
  m_controls.FrameLabel =
      txt::Format(std::clamp(percent, 0, 100), QStringLiteral("##0")) + QLatin1Char('%');
  changed();
}

void AnimationPlayback::ShowCount(int shown, int total) {
  if (m_closed) return;
  frameLabel(shown, total);
  changed();
}

void AnimationPlayback::backToStill() {
  m_timer.SetMode(Timer::ModeOff);
  AnimationLoop.clear();
  CurrentFrame = -1;
  AllLoaded = false;
  Animating = false;
  TotalFrames = 0;
  RockMe = false;
  DirectionUp = true;
  m_controls.AnimateCaption = kAnimate;
  m_controls.AnimateEnabled = true;
  m_controls.RockCaption = QStringLiteral("Rock");
  m_controls.RockEnabled = false;
  m_controls.ArrowsEnabled = false;
  m_controls.LALabel = kPlusMinus;
  m_controls.FrameLabel = QStringLiteral("00/00");
  changed();
  if (m_display) m_display->ShowStill();
}

void AnimationPlayback::AllRadarDone(const std::optional<PlaybackAlert>& failure) {
  guarded(":AllRadarDone", [&] {
    // Only a load under way ends, and only once.
    if (m_closed || AllLoaded || !Animating) return;
    if (failure) {
      GlobalStuff::ShowStandardAlert(failure->Message, failure->Explanation);
      // The alert was modal: the window may have closed meanwhile.
      if (m_closed) return;
    }
    // A load that broke off still plays when enough frames came: one is enough for the radar
    // viewer, while the image viewer with one goes back to its still picture.
    if (AnimationLoop.size() < FramesNeeded()) {
      if (!failure) {
        GlobalStuff::ShowStandardAlert(
            QStringLiteral("Animation Error"),
            m_kind == ViewerKind::Image
                ? QStringLiteral("Not enough memory to load more than one frame.")
                : QStringLiteral("There was an error while loading the animation."));
        if (m_closed) return;
      }
      backToStill();
      return;
    }
    // Starting on the last frame makes the first forward tick wrap to the beginning: with 10
    // frames, 9 becomes 10, then 0, labelled "01/10".
    CurrentFrame = int(AnimationLoop.size()) - 1;
    AllLoaded = true;
    m_controls.AnimateCaption = kStop;
    m_controls.AnimateEnabled = true;
    m_controls.RockEnabled = true;
    m_controls.ArrowsEnabled = true;
    // Replaces the expected total with the number that arrived, so the label of a shortened loop
    // counts to its real end.
    TotalFrames = CurrentFrame + 1;
    m_timer.SetMode(Timer::ModeMultiple);
    changed();
  });
}

void AnimationPlayback::Close() {
  m_timer.SetMode(Timer::ModeOff);
  // Later calls test this flag, and AllRadarDone tests it again after each alert, because the
  // window can close while one is open.
  m_closed = true;
  m_display = nullptr;
  AnimationLoop.clear();
  CurrentPicture = QImage();
}

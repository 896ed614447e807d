#pragma once
// A viewer's animation without its widgets: the frames, the playing state,
// what the Animate and Rock buttons, the little arrows and the two labels
// show, and the frame timer. The viewer owns one, forwards its control
// handlers to the methods of the same names, and shows what the display
// interface asks for. The radar viewer and the image viewer differ only in
// the points ViewerKind selects.

#include "images/AnimationFrames.h"
#include "images/BigRadarTimer.h"

#include <QImage>
#include <QString>
#include <optional>

enum class ViewerKind {
  Radar, // wBigRadar: one frame is enough to play; arrows carry help tags
  Image, // wBigImage: two frames needed; no help tags
};

// What the animation controls show. CR separates the two letters of LALabel.
struct PlaybackControls {
  QString AnimateCaption = QStringLiteral("Animate");
  bool AnimateEnabled = true;
  QString RockCaption = QStringLiteral("Rock");
  bool RockEnabled = false;
  bool ArrowsEnabled = false;
  QString ArrowsHelpTag;
  QString LALabel = QStringLiteral("+\r-");
  QString FrameLabel = QStringLiteral("00/00");
};

// A failure's alert, shown when loading ends.
struct PlaybackAlert {
  QString Message;
  QString Explanation;
};

// The viewer as the playback reaches it.
class PlaybackDisplay {
public:
  virtual ~PlaybackDisplay() = default;
  // Puts a frame on the canvas (its AttachPicture).
  virtual void ShowPicture(const QImage& frame) = 0;
  // The controls changed: show PlaybackControls again.
  virtual void ControlsChanged() = 0;
  // Animate's first press: start loading the frames.
  virtual void StartLoader() = 0;
  // Loading ended with too few frames: show the still picture again.
  virtual void ShowStill() = 0;
};

class AnimationPlayback {
public:
  AnimationPlayback(ViewerKind kind, PlaybackDisplay* display);
  AnimationPlayback(const AnimationPlayback&) = delete;
  AnimationPlayback& operator=(const AnimationPlayback&) = delete;

  ViewerKind Kind() const { return m_kind; }
  // "wBigRadar" or "wBigImage": the start of every location text.
  QString WindowName() const;
  // Frames needed to play: one for the radar viewer, two for the image viewer.
  int FramesNeeded() const { return m_kind == ViewerKind::Radar ? 1 : 2; }

  // The set-up of a viewer (InitAnimationButtons, InitBigImage): nothing
  // loaded, first frame none, forward, looping; Rock and the arrows disabled;
  // Animate enabled when the viewer can animate.
  void SetUp(bool canAnimate);

  // The control handlers.
  void pbAnimate_Action();
  void pbRock_Action();
  void laUpAndDown_Down();
  void laUpAndDown_Up();
  void BigRadarTimer_Action();
  void DrawFrame();

  // Loading. A frame arriving while loading: appended (or, for satellite
  // loops, put in front), shown, counted in the label against TotalFrames.
  // Refused (false) after Close or for a null picture.
  bool AddFrame(const QImage& frame);
  bool InsertFrameAtFront(const QImage& frame);
  // Loading a GIF loop that AnimationLoop holds (SetGif): reads its next
  // frame, then shows and counts it as AddFrame does. False when reading has
  // ended, or after Close.
  bool ReadGifFrame();
  // The download's progress in the frame label, 0% to 100%.
  void ShowPercent(int percent);
  // The frame label as "shown/total", each with at least two digits.
  void ShowCount(int shown, int total);
  // The end of loading. With enough frames they play, after the failure's
  // alert if there was one. With fewer: one alert (the failure's own, else
  // the viewer's "Animation Error") and the viewer goes back to its still
  // picture with Animate enabled, no frames and Animating cleared.
  void AllRadarDone(const std::optional<PlaybackAlert>& failure = std::nullopt);

  // The window closes: the timer stops, the frames go and nothing more
  // reaches the display.
  void Close();
  bool IsClosed() const { return m_closed; }

  BigRadarTimer& FrameTimer() { return m_timer; }
  const PlaybackControls& Controls() const { return m_controls; }
  bool Playing() const;

  // The animation fields, by their names in the viewers.
  bool AllLoaded = false;
  AnimationFrames AnimationLoop;
  int CurrentFrame = -1;
  bool DirectionUp = true;
  bool RockMe = false;
  bool Animating = false;
  int TotalFrames = 0;
  bool LastFramePause = true;
  // Radar viewer: the frame last put on the canvas by DrawFrame or a frame's
  // arrival.
  QImage CurrentPicture;

  static inline constexpr int kMinPeriod = 10;
  static inline constexpr int kMaxPeriod = 3000;
  static inline constexpr int kPeriodStep = 10;

private:
  template <typename F> void guarded(const char* what, F&& body);
  void changed();
  void show(const QImage& frame);
  void arrived(const QImage& frame);
  void frameLabel(int shown, int total);
  void backToStill();

  ViewerKind m_kind;
  PlaybackDisplay* m_display;
  BigRadarTimer m_timer;
  PlaybackControls m_controls;
  bool m_closed = false;
};

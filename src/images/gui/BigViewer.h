#pragma once
// What the image viewer and the city's radar viewer share: the canvas, the
// scale controls, the animation controls and their playback, the placing of
// the controls when the window is resized (the canvas follows all four
// edges, the control row the bottom edge), Ctrl+W, and the storing of the
// geometry and scale into the record a subclass shows.

#include "images/AnimationPlayback.h"
#include "platform/gui/NumberField.h"

#include <QImage>
#include <QRect>

#include <QWidget>

class CScroller;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace WindowBuilder {
class LittleArrows;
}

// Where a viewer's controls sit in its layout size; bottom-row controls keep
// their distance from the bottom edge.
struct ViewerLayout {
  QSize Size;
  QRect Canvas;
  QRect Animate;
  QRect Rock;
  QRect Frame;
  QRect Arrows;
  QRect ArrowsLabel;
  QRect Separator;
  QRect ScalePopup;
  QRect ScaleField;
  QRect Rotate; // empty: no Rotate button
  bool FitWindowItem = false;
};

class BigViewer : public QWidget, protected PlaybackDisplay {
  Q_OBJECT
public:
  ~BigViewer() override;

  // The one place a scale factor is applied: bounded, shown in the popup and
  // the field, kept in CurrentScale and the record, handed to the canvas.
  void SetTheScale(double scale);
  void pmScale_Change();
  // A key typed into efScale (13 Return, 3 Enter apply it): true when the
  // key was consumed.
  bool efScale_KeyDown(int characterCode);
  // The scale field's rule: a percentage, "%" allowed at its end.
  static NumberField::Rule ScaleRule();

  // The animation controls' handlers.
  void pbAnimate_Action() { m_playback.pbAnimate_Action(); }
  void pbRock_Action() { m_playback.pbRock_Action(); }
  void laUpAndDown_Down() { m_playback.laUpAndDown_Down(); }
  void laUpAndDown_Up() { m_playback.laUpAndDown_Up(); }
  void DrawFrame() { m_playback.DrawFrame(); }

  AnimationPlayback& Playback() { return m_playback; }
  const AnimationPlayback& Playback() const { return m_playback; }
  CScroller* Canvas() const { return m_canvas; }

  // The window's content rectangle in screen coordinates: the geometry the
  // records keep.
  QRect StoredGeometry() const { return geometry(); }

  double CurrentScale = 1.0;
  // Set while the opener places and sizes the window: moves and resizes
  // then store and redraw nothing.
  bool JustOpened = false;

  // The controls, by their names.
  QLineEdit* efScale = nullptr;
  QComboBox* pmScale = nullptr;
  QLineEdit* efRadarDummy = nullptr;
  QPushButton* pbAnimate = nullptr;
  QPushButton* pbRock = nullptr;
  QLabel* stLALabel = nullptr;
  WindowBuilder::LittleArrows* laUpAndDown = nullptr;
  QLabel* stFrame = nullptr;
  QFrame* Separator1 = nullptr;
  QPushButton* pbRotate = nullptr;

protected:
  BigViewer(ViewerKind kind, const ViewerLayout& layout, QWidget* parent = nullptr);

  // The start of every location text: "wBigImage" or "wBigRadar".
  QString Name() const { return m_playback.WindowName(); }

  // The record's copy of the scale.
  virtual void StoreScale(double scale) = 0;
  // The window moved (position) or was resized (size), outside the opening.
  virtual void StorePosition(const QRect& geometry) = 0;
  virtual void StoreSize(const QRect& geometry) = 0;
  // The window closes: the subclass's own part of the close.
  virtual void Event_Close() = 0;

  // PlaybackDisplay: frames go to the canvas, controls are shown again.
  void ShowPicture(const QImage& frame) override;
  void ControlsChanged() override;

  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

public:
  // Ctrl+W ("w" or "W" with Ctrl held) closes the window: true when
  // the key was handled.
  bool Event_KeyDown(const QString& key, bool ctrlKey);

private:
  void placeControls();

  ViewerLayout m_layout;
  AnimationPlayback m_playback;
  CScroller* m_canvas = nullptr;
  bool m_closed = false;
};

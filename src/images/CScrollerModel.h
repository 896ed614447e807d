#pragma once
// The picture canvas without its widget: scale, pan offsets and the drawing
// geometry. The canvas widget owns one, asks PaintMe where to draw and feeds
// it the mouse. Offsets are in scaled (canvas) pixels and persist across
// pictures, scales and turns; each paint clamps them to the current limits.

#include <QRect>
#include <QSize>
#include <optional>

// What PaintMe draws: the source rectangle of the picture scaled into the
// destination rectangle of the canvas.
struct CanvasPaint {
  QRect Destination;
  QRect Source;
};

class CScrollerModel {
public:
  // Scale 1.0 and offsets 0, as the canvas opens.
  void Event_Open();

  // Sets the scale as given; the geometry reads it through
  // ScaleRules::Bounded, so no factor can break a paint.
  void SetScale(double scale) { CurrentScale = scale; }

  // Recomputes the scaled size and the pan limits for a picture of `picture`
  // size on a canvas of `canvas` size, clamps the offsets (upper bound
  // first, then 0) and gives the rectangles. Nothing (and no change) without
  // a picture; limits and offsets but no rectangles on an empty canvas.
  std::optional<CanvasPaint> PaintMe(QSize picture, QSize canvas);

  // Mouse-down at (x, y) starts a drag from the current offsets.
  void MouseDown(int x, int y);
  // A drag to (x, y): the offsets follow the pointer from the mouse-down,
  // clamped to the limits of the last paint. The canvas then paints.
  void MouseDrag(int x, int y);

  double CurrentScale = 1.0;
  int PTop = 0;
  int PLeft = 0;
  int MaxLeft = 0;
  int MaxTop = 0;
  int VPictW = 0;
  int VPictH = 0;
  int StartX = 0;
  int StartY = 0;
  int OrigTop = 0;
  int OrigLeft = 0;

  // An offset clamped to 0 .. max (0 when max < 0), the upper bound first.
  static int ClampOffset(qint64 offset, int max);
};

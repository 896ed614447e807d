#pragma once
// The picture canvas of both viewers: one picture at a scale, centred on an
// axis where it is smaller than the canvas, panned by dragging where it is
// larger. The geometry lives in CScrollerModel; this widget feeds it the
// mouse and the canvas size and draws what it says. Every paint erases the
// canvas first, so nothing of an earlier, larger picture stays around a
// smaller one.

#include "images/CScrollerModel.h"

#include <QImage>
#include <QWidget>

class CScroller : public QWidget {
  Q_OBJECT
public:
  explicit CScroller(QWidget* parent = nullptr);

  // Shows `picture` (a null picture: none) at the current scale and offsets.
  void AttachPicture(const QImage& picture);
  // Recomputes the scaled size and limits for the current canvas size and
  // draws again.
  void PaintMe();
  // The factor as given; the geometry bounds it.
  void SetScale(double scale);
  // Turns or mirrors the shown picture (modes 1 to 5); with no picture, or
  // no memory for the turned one, the canvas keeps what it has and answers
  // false.
  bool RotatePict(int mode);
  // The same, keeping the picture's depth.
  bool RotatePictSlow(int mode);

  const QImage& MyOrigPict() const { return m_picture; }
  const CScrollerModel& Model() const { return m_model; }
  double CurrentScale() const { return m_model.CurrentScale; }
  // The rectangles of the last paint, for the canvas's own drawing and tests.
  std::optional<CanvasPaint> Geometry();

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool replaceWithTurned(const QImage& turned);

  CScrollerModel m_model;
  QImage m_picture;
  bool m_dragging = false;
};

/*
 * Draws one picture through the geometry that CScrollerModel computes, and turns mouse drags into
 * offsets of that model. A change of picture, scale, size or offset goes through PaintMe, which
 * refreshes the model's limits and requests a repaint. The paint event then asks the model again
 * for the visible source and its destination. The picture is kept unscaled, so scale changes lose
 * no detail.
 */
#include "images/gui/CScroller.h"

#include "app/Resources.h"
#include "images/PictureRotation.h"
#include "platform/ErrorReport.h"

#include <QMouseEvent>
#include <QPainter>

CScroller::CScroller(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  // Event_Open: scale 1.0, offsets 0.
  ErrorReport::Guarded(QStringLiteral("CScroller:Open"), [&] { m_model.Event_Open(); });
}

void CScroller::AttachPicture(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("CScroller:AttachPicture"), [&] {
    m_picture = picture;
    PaintMe();
  });
}

void CScroller::PaintMe() {
  ErrorReport::Guarded(QStringLiteral("CScroller:PaintMe"), [&] {
    // The limits follow the canvas at once, so a drag right after a resize
    // clamps against the new ones; the drawing itself is the paint event's.
    if (!m_picture.isNull()) m_model.PaintMe(m_picture.size(), size());
    // Requests a paint event rather than drawing now; several requests may end in one repaint.
    update();
  });
}

void CScroller::SetScale(double scale) {
  ErrorReport::Guarded(QStringLiteral("CScroller:SetScale"), [&] {
    // The factor is kept even without a picture and applies to the next one attached.
    m_model.SetScale(scale);
    PaintMe();
  });
}

bool CScroller::replaceWithTurned(const QImage& turned) {
  // A null result means the turn failed; the shown picture is replaced after this test and so
  // survives.
  if (turned.isNull()) return false;
  m_picture = turned;
  PaintMe();
  return true;
}

bool CScroller::RotatePict(int mode) {
  if (m_picture.isNull()) return false;
  return replaceWithTurned(PictureRotation::RotatePict(m_picture, mode));
}

bool CScroller::RotatePictSlow(int mode) {
  if (m_picture.isNull()) return false;
  return replaceWithTurned(PictureRotation::RotatePictSlow(m_picture, mode));
}

// Not a plain getter: it runs the model's PaintMe with the current sizes, and gives nothing
// without a picture.
std::optional<CanvasPaint> CScroller::Geometry() {
  if (m_picture.isNull()) return std::nullopt;
  return m_model.PaintMe(m_picture.size(), size());
}

void CScroller::paintEvent(QPaintEvent*) {
  ErrorReport::Guarded(QStringLiteral("CScroller:Paint"), [&] {
    QPainter painter(this);
    // Erased at every paint: the window's white background.
    painter.fillRect(rect(), Qt::white);
    const auto paint = Geometry();
    if (!paint) return;
    // Only the visible part of the picture is scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(paint->Destination), m_picture, QRectF(paint->Source));
  });
}

void CScroller::enterEvent(QEnterEvent*) {
  ErrorReport::Guarded(QStringLiteral("CScroller:MouseEnter"), [&] {
    // The pointer can come back in while the button is still held, so the closed hand is kept
    // during a drag.
    setCursor(m_dragging ? Resources::ClosedHand() : Resources::OpenHand());
  });
}

void CScroller::mousePressEvent(QMouseEvent* event) {
  const bool handled = ErrorReport::Guarded(QStringLiteral("CScroller:MouseDown"), false, [&] {
    const QPoint p = event->position().toPoint();
    m_model.MouseDown(p.x(), p.y());
    m_dragging = true;
    setCursor(Resources::ClosedHand());
    return true;
  });
  if (handled)
    event->accept();
  else
    event->ignore();
}

void CScroller::mouseMoveEvent(QMouseEvent* event) {
  // Movement without a press first has no starting point to measure from.
  if (!m_dragging) return;
  ErrorReport::Guarded(QStringLiteral("CScroller:MouseDrag"), [&] {
    const QPoint p = event->position().toPoint();
    m_model.MouseDrag(p.x(), p.y());
    // Recomputes with the new offsets and asks for the repaint that shows them.
    PaintMe();
  });
}

void CScroller::mouseReleaseEvent(QMouseEvent*) {
  ErrorReport::Guarded(QStringLiteral("CScroller:MouseUp"), [&] {
    m_dragging = false;
    setCursor(Resources::OpenHand());
  });
}

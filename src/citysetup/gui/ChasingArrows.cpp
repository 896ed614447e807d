/*
 * Draws two opposite arcs that turn while the widget is visible; showing it starts the timer and
 * hiding it stops it. Twelve ticks of 80 ms make a full turn.
 */
#include "citysetup/gui/ChasingArrows.h"

#include <QPainter>

ChasingArrows::ChasingArrows(QWidget* parent) : QWidget(parent) {
  m_turn.setInterval(80);
  connect(&m_turn, &QTimer::timeout, this, [this] {
    m_angle = (m_angle + 30) % 360;
    update();
  });
  setVisible(false);
}

void ChasingArrows::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::WindowText), 2));
  const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
  // Angles are in sixteenths of a degree, counter-clockwise, so negating turns clockwise.
  p.drawArc(box, -m_angle * 16, 120 * 16);
  p.drawArc(box, (180 - m_angle) * 16, 120 * 16);
}

void ChasingArrows::showEvent(QShowEvent*) { m_turn.start(); }

void ChasingArrows::hideEvent(QHideEvent*) { m_turn.stop(); }

#include "windows/gui/LinkLabel.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void LinkLabel::setUnderline(bool on) {
  QFont f = font();
  f.setUnderline(on);
  setFont(f);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  if (isLink()) setUnderline(true);
  QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
  if (isLink()) setUnderline(false);
  QLabel::leaveEvent(event);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  // The click is not claimed: the underline stays as the pointer left it.
  if (Clicked) Clicked();
  event->ignore();
}

/*
 * Stacks two flat arrow buttons in one widget and passes their clicks on as the signals up and
 * down; the lower button takes the odd pixel, so a height of 23 splits into 11 and 12.
 */
#include "citysetup/gui/LittleArrows.h"

#include <QToolButton>

LittleArrows::LittleArrows(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {m_up, m_down}) b->setAutoRaise(true);
  connect(m_up, &QToolButton::clicked, this, &LittleArrows::up);
  connect(m_down, &QToolButton::clicked, this, &LittleArrows::down);
}

void LittleArrows::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  m_down->setGeometry(0, half, width(), height() - half);
}

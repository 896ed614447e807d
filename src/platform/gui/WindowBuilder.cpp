#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QScreen>

namespace WindowBuilder {

QFont SystemFont(int pixelSize) {
  QFont f = QApplication::font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  return f;
}

void SetFixedContentSize(QWidget* window, int width, int height) {
  window->setFixedSize(width, height);
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace WindowBuilder

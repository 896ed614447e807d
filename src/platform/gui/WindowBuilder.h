#pragma once
// Windows are laid out as their control tables give them: every control at
// its left, top, width and height in the window's content, no layouts. Font
// sizes are pixel sizes; the Mac's system font is the default sans font.

#include <QFont>
#include <QWidget>

namespace WindowBuilder {

// Creates a T under `parent` at the given place and shows it.
template <typename T, typename... Args>
T* Place(QWidget* parent, int left, int top, int width, int height, Args&&... args) {
  auto* w = new T(std::forward<Args>(args)..., parent);
  w->setGeometry(left, top, width, height);
  w->show();
  return w;
}

// The system font at a pixel size (0 keeps the default size).
QFont SystemFont(int pixelSize = 0);

// A fixed-size top-level window of the given content size, centred on the
// primary screen.
void SetFixedContentSize(QWidget* window, int width, int height);
void CentreOnScreen(QWidget* window);

} // namespace WindowBuilder

#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace WindowPlacement {

namespace {

// Positions this close count as one spot.
constexpr int kSameSpot = 4;
// The windows opened here, oldest first; closed ones drop out as they go.
constexpr qsizetype kRemembered = 64;

QList<QPointer<QWidget>>& Opened() {
  static QList<QPointer<QWidget>> opened;
  return opened;
}

// The other windows opened here that a person sees now, newest first.
QList<QWidget*> Shown(const QWidget* except, const QWidget* replaced = nullptr) {
  QList<QWidget*> shown;
  const QList<QPointer<QWidget>>& opened = Opened();
  for (auto it = opened.crbegin(); it != opened.crend(); ++it) {
    QWidget* w = it->data();
    if (w && w != except && w != replaced && w->isVisible() && !w->isMinimized()) shown << w;
  }
  return shown;
}

void Remember(QWidget* window) {
  QList<QPointer<QWidget>>& opened = Opened();
  opened.removeIf([window](const QPointer<QWidget>& w) { return !w || w.data() == window; });
  opened.append(window);
  if (opened.size() > kRemembered) opened.removeFirst();
}

// The window's own menu bar: a child bar at the top of its content.
const QMenuBar* MenuBarOf(const QWidget* window) {
  const QMenuBar* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  return bar && !bar->isHidden() ? bar : nullptr;
}

int MenuBarHeight(const QWidget* window) {
  const QMenuBar* bar = MenuBarOf(window);
  return bar ? bar->height() : 0;
}

// A window that stays above the others: what it covers stays covered.
bool Floats(const QWidget* window) {
  return window->windowType() == Qt::Tool ||
         window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QRect AvailableArea(const QWidget* near) {
  const QScreen* screen = near ? near->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The strip of a shown window that must stay in sight: its title bar and its
// menu bar.
QRect TopStrip(const QWidget* w) {
  const QRect frame = w->frameGeometry();
  const int height = (w->geometry().top() - frame.top()) + MenuBarHeight(w);
  return QRect(frame.left(), frame.top(), frame.width(), std::max(1, height));
}

// The frame a window would have with its content's top left at `content`.
QRect FrameAt(const QWidget* window, QPoint content) {
  const int title = TitleBarHeight();
  return QRect(content - QPoint(0, title), window->size() + QSize(0, title));
}

// The cascade spot as if `replaced` were gone already.
QPoint CascadeSpotBeside(const QWidget* window, const QWidget* replaced) {
  // A window floating above the others is no step of the cascade: the next
  // window goes beside the last one under it.
  const QList<QWidget*> others = Shown(window, replaced);
  const QWidget* last = nullptr;
  for (const QWidget* w : others)
    if (!Floats(w)) {
      last = w;
      break;
    }
  const QRect area = AvailableArea(last);
  const int title = TitleBarHeight();
  QPoint spot = area.topLeft() + QPoint(kFirstSpot, kFirstSpot);
  if (last) {
    spot = last->geometry().topLeft() + QPoint(title, title);
    if (!MenuBarOf(window)) spot.ry() += MenuBarHeight(last);
  }
  // A spot another window already stands at is passed by.
  for (int i = 0; i < others.size(); ++i) {
    const bool taken = std::any_of(others.cbegin(), others.cend(), [&](const QWidget* w) {
      return (w->geometry().topLeft() - spot).manhattanLength() <= kSameSpot;
    });
    if (!taken) break;
    spot += QPoint(title, title);
  }
  // A cascade that would leave the screen starts again at its top left.
  if (!area.contains(FrameAt(window, spot))) spot = area.topLeft() + QPoint(0, title);
  // A window larger than the screen keeps its title bar on it.
  const int right = std::max(area.left(), area.left() + area.width() - window->width());
  const int bottom = std::max(area.top() + title, area.top() + area.height() - window->height());
  return QPoint(std::clamp(spot.x(), area.left(), right),
                std::clamp(spot.y(), area.top() + title, bottom));
}

} // namespace

int TitleBarHeight() {
  // A frame whose top edge is thinner than a line of text is a border only
  // (the offscreen platform's, or none at all without a window manager).
  const int line = QFontMetrics(QApplication::font()).height();
  for (const QWidget* w : Shown(nullptr)) {
    const int title = w->geometry().top() - w->frameGeometry().top();
    if (title >= line) return title;
  }
  const QStyle* style = QApplication::style();
  return style ? std::max(1, style->pixelMetric(QStyle::PM_TitleBarHeight)) : 24;
}

void Open(QWidget* window, std::optional<QPoint> stored, Origin origin, const QWidget* replacing) {
  if (!window) return;
  bool cascade = !stored;
  if (stored) {
    const QList<QWidget*> shown = Shown(window, replacing);
    for (const QWidget* other : shown) {
      const QPoint theirs =
          origin == Origin::Frame ? other->frameGeometry().topLeft() : other->geometry().topLeft();
      if ((theirs - *stored).manhattanLength() <= kSameSpot) cascade = true;
    }
    if (!cascade && Floats(window)) {
      const QRect frame = origin == Origin::Frame
                              ? QRect(*stored, window->size() + QSize(0, TitleBarHeight()))
                              : FrameAt(window, *stored);
      for (const QWidget* other : shown)
        if (frame.intersects(TopStrip(other))) cascade = true;
    }
  }
  if (cascade)
    window->setGeometry(QRect(CascadeSpotBeside(window, replacing), window->size()));
  else if (origin == Origin::Frame)
    window->move(*stored);
  else
    window->setGeometry(QRect(*stored, window->size()));
  Remember(window);
}

} // namespace WindowPlacement

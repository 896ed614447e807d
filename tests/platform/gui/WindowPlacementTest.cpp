// Where new windows open: the cascade, the screen's edges, stored positions
// kept, and the spots that would hide another window.

#include "platform/gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using WindowPlacement::Origin;

namespace {

// Keeps the windows of one test alive until it ends, because those already open are what the next
// placement has to reckon with. Each test gets a fresh fixture, so none of them carry over.
class WindowPlacementTest : public ::testing::Test {
protected:
  // Neither places nor shows the window, so a test can add a menu bar first. The fixture owns the
  // result; the pointer stays valid as the vector grows, since only the unique_ptr moves.
  QWidget* Make(QSize size, Qt::WindowFlags flags = Qt::Window) {
    windows.push_back(std::make_unique<QWidget>(nullptr, flags));
    QWidget* w = windows.back().get();
    w->resize(size);
    return w;
  }
  // Placement comes before show(), so the window appears at its final spot. No stored position
  // means that the cascade chooses one.
  QWidget* OpenAt(QSize size, std::optional<QPoint> stored, Origin origin = Origin::Content,
                  Qt::WindowFlags flags = Qt::Window) {
    QWidget* w = Make(size, flags);
    WindowPlacement::Open(w, stored, origin);
    w->show();
    return w;
  }
  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // The content plus a title bar of the height the placement code reckons with, not the frame the
  // platform reports. Content at top 100 with a title bar of 20 gives a frame from 80.
  static QRect Frame(const QWidget* w) {
    const int title = WindowPlacement::TitleBarHeight();
    return QRect(w->geometry().topLeft() - QPoint(0, title), w->size() + QSize(0, title));
  }
  std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(WindowPlacementTest, WindowsWithoutAPlaceCascadeByATitleBarAndStayOnTheScreen) {
  const int step = WindowPlacement::TitleBarHeight();
  // With a step of 0 the cascade would stand still and the comparisons below would say nothing.
  ASSERT_GT(step, 0);
  QWidget* first = OpenAt({300, 200}, std::nullopt);
  EXPECT_EQ(first->geometry().topLeft(),
            Area().topLeft() + QPoint(WindowPlacement::kFirstSpot, WindowPlacement::kFirstSpot));
  QWidget* previous = first;
  bool wrapped = false;
  // Enough windows to run into the screen's edge, which the check after the loop confirms.
  for (int i = 0; i < 40; ++i) {
    QWidget* next = OpenAt({300, 200}, std::nullopt);
    const QPoint moved = next->geometry().topLeft() - previous->geometry().topLeft();
    if (moved != QPoint(step, step)) {
      // Only at the screen's edge does the cascade start again.
      wrapped = true;
      EXPECT_LT(moved.y(), 0) << i;
    }
    EXPECT_TRUE(Area().contains(Frame(next))) << i;
    previous = next;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(WindowPlacementTest, AWindowBelowAMenuBarLeavesTheMenuBarInSight) {
  QWidget* withMenus = Make({400, 300});
  auto* bar = new QMenuBar(withMenus);
  bar->addMenu(QStringLiteral("File"));
  bar->setGeometry(0, 0, 400, 24);
  WindowPlacement::Open(withMenus, QPoint(100, 100), Origin::Content);
  withMenus->show();
  const int step = WindowPlacement::TitleBarHeight();
  QWidget* plain = OpenAt({200, 150}, std::nullopt);
  // The menu bar's height is added to the usual step. The new title bar then starts at 100 + 24,
  // the first row below the bar, which covers rows 100 to 123.
  EXPECT_EQ(plain->geometry().topLeft(), QPoint(100 + step, 100 + step + 24));
  EXPECT_FALSE(Frame(plain).intersects(QRect(100, 100, 400, 24)));
}

TEST_F(WindowPlacementTest, StoredPositionsStayUnlessTheyWouldHideAnotherWindow) {
  QWidget* city = Make({400, 300});
  auto* bar = new QMenuBar(city);
  bar->setGeometry(0, 0, 400, 24);
  WindowPlacement::Open(city, QPoint(50, 50), Origin::Content);
  city->show();

  // A case that is not kept has to end up somewhere else and with its frame clear of the menu bar.
  struct Case {
    const char* what;
    QPoint stored;
    Origin origin;
    Qt::WindowFlags flags;
    bool kept;
  };
  const Case cases[] = {
      {"elsewhere", {420, 330}, Origin::Content, Qt::Window, true},
      {"overlapping, but not on the same spot", {80, 90}, Origin::Content, Qt::Window, true},
      {"on the very spot of another", {50, 50}, Origin::Content, Qt::Window, false},
      {"on the very spot, by its frame", {50, 50}, Origin::Frame, Qt::Window, false},
      {"floating over the menu bar", {60, 50}, Origin::Frame, Qt::Tool, false},
      {"floating on top, over the menu bar",
       {200, 60},
       Origin::Frame,
       Qt::Window | Qt::WindowStaysOnTopHint,
       false},
      {"floating below the menu bar", {60, 120}, Origin::Frame, Qt::Tool, true},
  };
  for (const Case& c : cases) {
    QWidget* w = OpenAt({120, 90}, c.stored, c.origin, c.flags);
    // The stored point is the corner of the frame or of the content, depending on the origin, so
    // it has to be compared with pos() or geometry() to match.
    const QPoint at = c.origin == Origin::Frame ? w->pos() : w->geometry().topLeft();
    if (c.kept) {
      EXPECT_EQ(at, c.stored) << c.what;
    } else {
      EXPECT_NE(at, c.stored) << c.what;
      EXPECT_FALSE(Frame(w).intersects(QRect(50, 50, 400, 24))) << c.what;
    }
    // Hidden again, so that only city stands in the way of the next case.
    w->hide();
  }
  // Kept as stored even off the screen's usable area: the owner decides.
  QWidget* far = OpenAt({120, 90}, QPoint(5000, 5000));
  EXPECT_EQ(far->geometry().topLeft(), QPoint(5000, 5000));
  far->hide();
  // The window a new one replaces hides nothing.
  QWidget* old = OpenAt({120, 90}, QPoint(600, 400));
  QWidget* replacement = Make({120, 90});
  // Passing old excludes it from the check. Otherwise this would be the very spot of another
  // window, and the new one would be moved.
  WindowPlacement::Open(replacement, QPoint(600, 400), Origin::Content, old);
  EXPECT_EQ(replacement->geometry().topLeft(), QPoint(600, 400));
}

TEST_F(WindowPlacementTest, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt) {
  QWidget* huge = OpenAt(Area().size() + QSize(200, 200), std::nullopt);
  const int title = WindowPlacement::TitleBarHeight();
  // It cannot fit, so the content starts one title bar below the top of the usable area and the
  // frame begins exactly at its corner.
  EXPECT_EQ(huge->geometry().topLeft(), Area().topLeft() + QPoint(0, title));
}

TEST_F(WindowPlacementTest, TheCascadeGoesOnFromTheLastWindowThatDoesNotFloat) {
  const int step = WindowPlacement::TitleBarHeight();
  QWidget* document = OpenAt({300, 200}, QPoint(200, 150));
  // Opened last, but as a tool window it must not become the point from which the cascade goes on.
  OpenAt({100, 120}, QPoint(700, 400), Origin::Frame, Qt::Tool);
  QWidget* next = OpenAt({300, 200}, std::nullopt);
  EXPECT_EQ(next->geometry().topLeft(), document->geometry().topLeft() + QPoint(step, step));
}

TEST_F(WindowPlacementTest, TheCascadePassesASpotAnotherWindowHolds) {
  const int step = WindowPlacement::TitleBarHeight();
  QWidget* document = OpenAt({300, 200}, QPoint(200, 150));
  const QPoint next = document->geometry().topLeft() + QPoint(step, step);
  // A floating window is no starting point for the cascade but still occupies its spot, here
  // exactly the next one.
  OpenAt({100, 120}, next, Origin::Content, Qt::Tool);
  QWidget* cascaded = OpenAt({300, 200}, std::nullopt);
  // One further step: from (200, 150) the new window moves two title bars right and down instead
  // of one.
  EXPECT_EQ(cascaded->geometry().topLeft(), next + QPoint(step, step));
}

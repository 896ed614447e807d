// The city window listener on a real top-level widget under the offscreen
// platform.

#include "city/gui/CWE.h"
#include "app/Resources.h"
#include "city/cCity.h"
#include "city/gui/DockTile.h"
#include "platform/Date.h"

#include "FakeShell.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tests show, hide or minimise a plain widget and read the effects off the window, the city
// and the dock tile. The listener is a plain pointer that the fixture itself does not delete.
class CWETest : public ::testing::Test {
protected:
  void SetUp() override {
    Clock::Set(2026, 6, 15, 12, 0, 0, -300);
    // Routes the shell's dock calls to the real tile, so that the tests can compare the picture it
    // ends up with.
    shell.on.SetDockTile = [](const QImage& picture) { DockTile::Instance().SetPicture(picture); };
    shell.on.ResetDockTile = [] { DockTile::Instance().Reset(); };
    DockTile::Instance().Reset();
    city = std::make_shared<cCity>();
    city->ICAOCode = QStringLiteral("KGRR");
    city->CurrentTemp = 41;
    city->CurrentTempUnit = city->WindChillUnit = QStringLiteral("F");
    city->WindChill = city->HeatIndex = kMissingValue;
    city->DayCheckString = QStringLiteral("day");
    window = std::make_unique<QWidget>();
    window->resize(300, 200);
    listener = new CWE(window.get());
    listener->Listen(window.get());
    listener->MyCity = city;
    listener->MyWindow = window.get();
  }
  void TearDown() override {
    window.reset();
    Clock::Clear();
  }
  // Lets what the show queued run.
  static void settle() {
    // Several passes, because handling one queued event may post another that a single pass could
    // leave waiting.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  static QImage programIcon() { return Resources::ProgramIcon(QSize(128, 128)); }

  FakeShell shell;
  std::shared_ptr<cCity> city;
  std::unique_ptr<QWidget> window;
  CWE* listener = nullptr;
};

} // namespace

TEST_F(CWETest, DockedWindowIsMinimisedAtItsFirstShow) {
  for (const char* state : {"docked", "Docked", "DOCKED"}) {
    // gtest has already run SetUp once, so the first pass replaces the window and city built
    // there. Each spelling needs a new window, since the state is used up by the first show.
    SetUp();
    city->StartUpState = QString::fromLatin1(state);
    // Asking for the id creates the native window; before that windowHandle() is null and there
    // would be nothing to connect to.
    window->winId();
    bool minimisedAtShow = false;
    QObject::connect(window->windowHandle(), &QWindow::visibleChanged, [&](bool visible) {
      if (visible) minimisedAtShow = window->windowHandle()->windowStates() & Qt::WindowMinimized;
    });
    window->show();
    // Before the window system shows it, so that it opens minimised.
    EXPECT_TRUE(minimisedAtShow) << state;
    EXPECT_TRUE(window->isMinimized()) << state;
    EXPECT_TRUE(city->StartUpState.isEmpty()) << state;
    settle();
    EXPECT_TRUE(window->isMinimized()) << state;
    EXPECT_TRUE(window->isVisible()) << state;

    // Later showings leave the window's state alone.
    window->setWindowState(Qt::WindowNoState);
    window->hide();
    window->show();
    settle();
    EXPECT_FALSE(window->isMinimized()) << state;
    // Destroys the window while minimisedAtShow, which the lambda holds by reference, still
    // exists. gtest's own TearDown then finds an empty pointer, which reset() accepts.
    TearDown();
  }
}

TEST_F(CWETest, VisibleWindowIsNeverMinimised) {
  city->StartUpState = QStringLiteral("visible");
  window->show();
  settle();
  EXPECT_FALSE(window->isMinimized());
  window->hide();
  window->show();
  settle();
  EXPECT_FALSE(window->isMinimized());
  // Unlike "docked", this value is not used up by the show.
  EXPECT_EQ(city->StartUpState, QStringLiteral("visible"));
}

TEST_F(CWETest, MinimisingRedrawsTheTileOnlyForTheHomeCity) {
  window->show();
  settle();
  window->showMinimized();
  settle();
  EXPECT_EQ(DockTile::Instance().Picture(), programIcon());
  EXPECT_TRUE(city->DockPicture.isNull());

  // Back to normal first, so that the next showMinimized() is a real change of state and reaches
  // the listener again.
  window->showNormal();
  settle();
  city->HomeCity = true;
  window->showMinimized();
  settle();
  ASSERT_FALSE(city->DockPicture.isNull());
  EXPECT_EQ(DockTile::Instance().Picture(), city->DockPicture);
  // The minimised home window stays minimised and on the taskbar.
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  // Redrawing the dock directly must neither restore nor hide the window.
  city->UpdateCityDock();
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(CWETest, ListenerWithoutCityReportsAndGoesOn) {
  listener->MyCity.reset();
  // Empties the log so that the two locations found below can only come from this test's show and
  // minimise.
  testsupport::ClearLog();
  window->show();
  window->showMinimized();
  settle();
  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("wNewCity:CWE:WindowShown")));
  EXPECT_TRUE(log.contains(QStringLiteral("wNewCity:CWE:WindowCollapsed")));
}

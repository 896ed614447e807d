// Where the program's new windows open when they keep no position of their
// own: city windows, the City Manager, image viewers and the floating mini
// window, each beside the one before it and on the screen.

#include "CityWindowFixtures.h"

#include "citysetup/gui/wCityManager.h"
#include "images/cImage.h"
#include "images/gui/wBigImage.h"
#include "platform/gui/WindowPlacement.h"
#include "program/gui/Menu.h"
#include "windows/gui/MiniWindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>

using namespace citywindowtest;

namespace {

class NewWindowPlacesTest : public CityWindowTest {
protected:
  void SetUp() override {
    CityWindowTest::SetUp();
    // As the program makes them: every city window carries the menu bar.
    shell.on.MakeCityWindow = [](cCity& city) -> CityWindowInterface* {
      auto* window = new wNewCity(city);
      Menu::Instance().InstallIn(window);
      return window;
    };
    App::Instance().RadarFI = testsupport::TempHome() + QStringLiteral("/Radar");
    wBigImage::MakeFrameSocket = [](wBigImage&) -> std::unique_ptr<ImageFrameRequests> {
      return nullptr;
    };
    shell.on.OpenMiniWindow = [](bool floating, cCity* city) { MiniWindow::Open(floating, city); };
    shell.on.CloseMiniWindow = [](bool floating) { MiniWindow::CloseKind(floating); };
    shell.on.ShowFloatCity = [] { MiniWindow::ShowFloatCity(); };
    shell.on.UpdateFloat = [] { MiniWindow::UpdateFloat(); };
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!qobject_cast<wNewCity*>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GlobalStuff::CityManagerPTR = nullptr;
    wBigImage::MakeFrameSocket = nullptr;
    CityWindowTest::TearDown();
  }
  static std::shared_ptr<cImage> Image(const QString& description) {
    // As every way of making an image stores them.
    auto image = std::make_shared<cImage>();
    image->Type = QStringLiteral("custom");
    image->ImageID = QStringLiteral("C0000") + QString::number(++s_images);
    image->Description = description;
    image->ImageTop = 60;
    image->ImageLeft = 30;
    image->ImageWidth = 400;
    image->ImageHeight = 340;
    image->ImageScale = 1.0;
    return image;
  }
  static bool OnScreen(const QWidget* w) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int title = WindowPlacement::TitleBarHeight();
    return area.contains(
        QRect(w->geometry().topLeft() - QPoint(0, title), w->size() + QSize(0, title)));
  }
  static QRect MenuBarOf(const QWidget* w) {
    const auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar ? QRect(w->geometry().topLeft(), bar->size()) : QRect();
  }
  static inline int s_images = 0;
};

} // namespace

TEST_F(NewWindowPlacesTest, NewWindowsCascadeFromTheLastOneAndStayOnTheScreen) {
  const int step = WindowPlacement::TitleBarHeight();

  // Two new cities: the second window one title bar down and right.
  wNewCity* first = Open(MissingCity());
  ASSERT_NE(first, nullptr);
  const QRect menus = MenuBarOf(first);
  ASSERT_GT(menus.height(), 0);
  wNewCity* second = Open(MissingCity());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->geometry().topLeft() - first->geometry().topLeft(), QPoint(step, step));
  EXPECT_TRUE(OnScreen(first));
  EXPECT_TRUE(OnScreen(second));

  // The City Manager, with no position of its own yet, opens below the
  // second city window's menu bar.
  GlobalStuff::CMLeft = GlobalStuff::CMTop = 0;
  wCityManager* manager = wCityManager::Open();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->geometry().topLeft(),
            second->geometry().topLeft() + QPoint(step, step + menus.height()));
  EXPECT_TRUE(OnScreen(manager));

  // Two viewers whose images keep the same default position do not open on
  // one spot, and each names its image.
  wBigImage* lake = wBigImage::OpenFor(Image(QStringLiteral("Lake picture")));
  wBigImage* lakes = wBigImage::OpenFor(Image(QStringLiteral("Great Lakes")));
  ASSERT_TRUE(lake && lakes);
  EXPECT_EQ(lake->geometry().topLeft(), QPoint(30, 60));
  EXPECT_EQ(lakes->geometry().topLeft(), QPoint(30 + step, 60 + step));
  EXPECT_EQ(lake->windowTitle(), QStringLiteral("Lake picture"));
  EXPECT_EQ(lakes->windowTitle(), QStringLiteral("Great Lakes"));
  EXPECT_TRUE(OnScreen(lakes));
  lake->grab().save(testsupport::OutputPath(QStringLiteral("viewer-titled.png")));
}

TEST_F(NewWindowPlacesTest, TheFloatingMiniWindowLeavesTheCityWindowsMenuBarInSight) {
  auto city = MissingCity();
  city->Left = city->Top = 50;
  wNewCity* window = Open(city);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->geometry().topLeft(), QPoint(50, 50));
  const QRect menus = MenuBarOf(window);
  // The first run's place of the mini window.
  GlobalStuff::FloatLeft = GlobalStuff::FloatTop = 50;
  TheShell().OpenMiniWindow(true, city.get());
  auto* floater = dynamic_cast<QWidget*>(GlobalStuff::FloatPTR.get());
  ASSERT_NE(floater, nullptr);
  EXPECT_FALSE(floater->frameGeometry().intersects(menus));
  EXPECT_TRUE(OnScreen(floater));
  // The place it opened at is the place it keeps.
  EXPECT_EQ(QPoint(GlobalStuff::FloatLeft, GlobalStuff::FloatTop),
            floater->frameGeometry().topLeft());
  floater->close();
}

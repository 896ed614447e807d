// The tray icon with the program's own shell: a left click does what the
// program's reopen event does (the home city's window shows, brought back
// when minimised), and the right click keeps the menu.

#include "TestSupport.h"
#include "app/App.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "city/gui/DockTile.h"
#include "program/gui/Menu.h"
#include "program/gui/ProgramShell.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The program's own shell, except that no alert may come up.
class TestShell : public ProgramShell {
public:
  void QuitApplication() override {}
  void ShowAlert(const QString& m, const QString& e) override {
    ADD_FAILURE() << "alert: " << m.toStdString() << " " << e.toStdString();
  }
};

std::shared_ptr<cCity> AddCity(const QString& title, bool home) {
  auto city = std::make_shared<cCity>();
  city->CityNumber = int(App::Instance().arrCity.size());
  city->CityList = QStringLiteral("miz050|KMKG|") + title + QStringLiteral("|KGRR|GRR|MIC121");
  city->Latitude = QStringLiteral("43.17");
  city->Longitude = QStringLiteral("-86.24");
  city->CityUTCOffset = -300;
  city->HomeCity = home;
  App::Instance().arrCity.append(city);
  city->DoCity();
  return city;
}

QWidget* WindowOf(const cCity& city) { return dynamic_cast<QWidget*>(city.NewCityPTR.get()); }

// The shell in the App's place for the test, the cities and windows gone after.
struct InPlace {
  TestShell shell;
  Shell* previous = App::Instance().SwapShell(&shell);
  ~InPlace() {
    for (const auto& city : App::Instance().arrCity)
      if (QWidget* w = WindowOf(*city)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& city : App::Instance().arrCity) city->Retire();
    App::Instance().arrCity.clear();
    App::Instance().SwapShell(previous);
  }
};

} // namespace

TEST(TrayIcon, ALeftClickShowsTheHomeCitysWindow) {
  const InPlace inPlace;
  const auto other = AddCity(QStringLiteral("Grand Rapids, MI"), false);
  const auto home = AddCity(QStringLiteral("Muskegon, MI"), true);
  QSystemTrayIcon* tray = DockTile::Instance().TrayIcon();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->contextMenu(), Menu::Instance().TrayMenu()) << "the right click's menu";

  // Only the left click (Trigger) opens a window.
  for (const auto why :
       {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
    Q_EMIT tray->activated(why);
  EXPECT_FALSE(home->NewCityPTR);
  Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
  QWidget* window = WindowOf(*home);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(other->NewCityPTR) << "only the home city's window";

  // A minimised window comes back, and no second one is made.
  window->showMinimized();
  Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(WindowOf(*home), window);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

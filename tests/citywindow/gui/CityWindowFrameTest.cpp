/*
 * Builds the city window straight from its description table and checks what comes out: size,
 * flags, places, page visibility, fonts and clicks. Each test makes its own BuiltCityWindow, whose
 * constructor runs Build and so fills the registry before the test looks up a control by name and
 * index. The tests then turn pages through the tab panel's SetValue and read the widgets. Two of
 * them show the window for real, because clicks, focus and pictures need it; the last one also
 * saves pictures of five pages.
 */
#include "citywindow/CityWindowTable.h"

#include "TestSupport.h"
#include "app/gui/NamedPicture.h"
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace WindowDescription;
using namespace WindowBuilder;

namespace {

// The city window as its table builds it, with no window class around it.
struct BuiltCityWindow {
  // Declared before Registry, so it is destroyed after it: the registry goes first, then the
  // window with its child widgets.
  QWidget Window;
  Controls Registry;
  // What Build returned. It is true while the window itself is still hidden, so it does not stand
  // in for isVisible().
  bool Visible = false;
  explicit BuiltCityWindow(const EventHandlers& handlers = {}) {
    SetPictureLookup(&NamedPicture);
    Visible = Build(&Window, CityWindowTable::Description(), Registry, handlers);
  }
  TabPanel* Tabs() const { return Registry.Get<TabPanel>(QStringLiteral("tpCurrentConditions")); }
};

} // namespace

TEST(CityWindowFrame, BuildsAtItsFixedSizeWithoutShowing) {
  BuiltCityWindow w;
  EXPECT_TRUE(w.Visible);
  EXPECT_FALSE(w.Window.isVisible());
  EXPECT_EQ(w.Window.size(), QSize(492, 345));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(w.Window.minimumSize(), w.Window.maximumSize());
  EXPECT_EQ(w.Window.windowTitle(), QStringLiteral("New City"));
  const Qt::WindowFlags f = w.Window.windowFlags();
  EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  // Changes with the table: a control added or removed there needs a new number here.
  EXPECT_EQ(w.Registry.All().size(), 126);
}

TEST(CityWindowFrame, ControlsSitWhereTheTableSaysOnTheirPages) {
  BuiltCityWindow w;
  TabPanel* tabs = w.Tabs();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->Bar()->count(), 6);
  const QStringList titles = {"Conditions",    "Trend",  "Forecast",
                              "Ext. Forecast", "Alerts", "Images"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->Bar()->tabText(i), titles[i]);
  EXPECT_EQ(tabs->Value(), 0);

  // Takes every control from the table itself, so a new one is checked without a change here. It
  // must have all five values read below, since the results of Find are used without a null check.
  for (const ControlDescription& d : CityWindowTable::Description().Controls) {
    auto* widget = qobject_cast<QWidget*>(w.Registry.Find(d.Name, d.Index));
    ASSERT_NE(widget, nullptr) << d.Name.toStdString();
    const QRect expected(Find(d.Values, QStringLiteral("Left"))->Int(),
                         Find(d.Values, QStringLiteral("Top"))->Int(),
                         Find(d.Values, QStringLiteral("Width"))->Int(),
                         Find(d.Values, QStringLiteral("Height"))->Int());
    EXPECT_EQ(WindowBounds(widget), expected) << d.Name.toStdString() << d.Index;
    const qint32 page = Find(d.Values, QStringLiteral("TabPanelIndex"))->Int();
    // Page numbers in the table start at 1 and leave 0 for the window itself: a TabPanelIndex of 5
    // means Page(4), the Alerts page.
    EXPECT_EQ(widget->parentWidget(), page == 0 ? &w.Window : tabs->Page(page - 1))
        << d.Name.toStdString();
  }

  QObject* icon7 = w.Registry.Find(QStringLiteral("FIcon"), 7);
  ASSERT_NE(icon7, nullptr);
  EXPECT_EQ(IndexOf(icon7), 7);
  EXPECT_EQ(static_cast<QWidget*>(icon7)->parentWidget(), tabs->Page(CityWindowTable::ExtForecast));
  // A control array answers only with an index; its bare name finds nothing, just like an unknown
  // name.
  EXPECT_EQ(w.Registry.Find(QStringLiteral("FIcon")), nullptr);
  EXPECT_EQ(w.Registry.Find(QStringLiteral("stNothing")), nullptr);
}

TEST(CityWindowFrame, OnlyTheSelectedPageShows) {
  BuiltCityWindow w;
  auto shows = [&w](const char* name) {
    // isVisibleTo tells whether the control would show if the window did. The window is not shown
    // in this test, so isVisible() would be false for all controls.
    return w.Registry.Get<QWidget>(QString::fromLatin1(name))->isVisibleTo(&w.Window);
  };
  // Counts down because the panel starts at 0: the first step, to 5, is then a real page change.
  for (int value = 5; value >= 0; --value) {
    w.Tabs()->SetValue(value);
    EXPECT_TRUE(shows("stStatus")) << value;  // frame
    EXPECT_TRUE(shows("bUpdateMe")) << value; // frame
    EXPECT_EQ(shows("stTemp"), value == 0) << value;
    EXPECT_EQ(shows("lbTrendData"), value == 1) << value;
    EXPECT_EQ(shows("pmRadarType"), value == 5) << value;
    // Created hidden, and hidden on their own page too.
    EXPECT_FALSE(shows("cAlertPicture"));
    EXPECT_FALSE(shows("ScrollBar1"));
  }
  EXPECT_FALSE(w.Registry.Get<QWidget>(QStringLiteral("bbSpecialStmts"))->isEnabled());
  EXPECT_EQ(w.Registry.Get<QComboBox>(QStringLiteral("pmRadarType"))->count(), 8);
  EXPECT_EQ(w.Registry.Get<QLabel>(QStringLiteral("stObsText"))->text(),
            QStringLiteral("No Data Loaded"));
  EXPECT_EQ(w.Registry.Get<QLabel>(QStringLiteral("stTemp"))->font().pixelSize(), 24);
  const QFont small = w.Registry.Get<QLabel>(QStringLiteral("stFDesc"), 1)->font();
  const QFont usual = w.Registry.Get<QLabel>(QStringLiteral("stFDesc"), 2)->font();
  // QFont::pixelSize() is -1 for a font sized in points, so the small system font is compared
  // through QFontInfo, which gives the size really used.
  EXPECT_LT(QFontInfo(small).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
  EXPECT_EQ(usual.pixelSize(), 11);
}

// The badge overlaps the tab panel's top edge; the panel, made after it,
// must not take its clicks.
TEST(CityWindowFrame, TheBadgeTakesItsClicksOverThePanel) {
  // Declared before the window, as the handler keeps a reference to it for as long as the window
  // lives.
  QList<QPoint> clicks;
  BuiltCityWindow w({{QStringLiteral("cAlertPicture_MouseDown"), [&clicks](ControlEvent& e) {
                        clicks << QPoint(e.X, e.Y);
                        return true;
                      }}});
  auto* badge = w.Registry.Get<QWidget>(QStringLiteral("cAlertPicture"));
  badge->show();
  w.Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Window, 30000));
  // (10, 20) in the window lies on the badge and inside the panel's bounds:
  // a click there goes to the badge.
  EXPECT_EQ(w.Window.childAt(10, 20), badge);
  // The point is in the badge's own coordinates, and the handler must get the same numbers, not
  // window coordinates.
  QTest::mouseClick(w.Window.childAt(10, 20), Qt::LeftButton, {}, QPoint(3, 13));
  EXPECT_EQ(clicks, QList<QPoint>{QPoint(3, 13)});
}

// Pictures of the built frame on the Conditions and the Alerts page, for a
// person to look at.
TEST(CityWindowFrame, SavesPicturesOfTheBuiltWindow) {
  BuiltCityWindow w;
  w.Registry.Get<QWidget>(QStringLiteral("cAlertPicture"))->show();
  w.Window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Window, 30000));
  // No control takes the keys from the window as it comes to the front.
  w.Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Window, 30000));
  for (int page = 0; page < 6; ++page) {
    w.Tabs()->SetValue(page);
    QWidget* focus = QApplication::focusWidget();
    // The message reads focus only when the check fails, and then focus is not null.
    EXPECT_TRUE(focus == nullptr || focus == &w.Window)
        << page << " " << focus->objectName().toStdString();
  }
  // Sample texts in the forecast cells show their boxes and fonts; the
  // second short text uses the small system font.
  for (qint32 i = 0; i < 5; ++i) {
    // The carriage return is the line break in the window's texts, so these cells show two lines.
    SetText(w.Registry.Find(QStringLiteral("stFT"), i), QStringLiteral("Tuesday\rNight"));
    SetText(w.Registry.Find(QStringLiteral("stFDesc"), i), QStringLiteral("Chance\rShowers"));
    SetText(w.Registry.Find(QStringLiteral("stFTemp1"), i), QStringLiteral("Lo 45\u00B0F"));
    SetText(w.Registry.Find(QStringLiteral("stFTemp2"), i), QStringLiteral("Hi 62\u00B0F"));
  }
  const struct {
    int page;
    const char* file;
  } shots[] = {{CityWindowTable::Conditions, "citywindow-frame-conditions.png"},
               {CityWindowTable::Trend, "citywindow-frame-trend.png"},
               {CityWindowTable::Forecast, "citywindow-frame-forecast.png"},
               {CityWindowTable::Alerts, "citywindow-frame-alerts.png"},
               {CityWindowTable::Images, "citywindow-frame-images.png"}};
  for (const auto& shot : shots) {
    w.Tabs()->SetValue(shot.page);
    // grab() draws the window into a pixmap measured in device pixels, so the size matches only at
    // a scale factor of 1.
    const QPixmap picture = w.Window.grab();
    EXPECT_EQ(picture.size(), QSize(492, 345));
    EXPECT_TRUE(picture.save(testsupport::OutputPath(QString::fromLatin1(shot.file))));
  }
}

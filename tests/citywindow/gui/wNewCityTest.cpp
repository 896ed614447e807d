/*
 * Opens real city windows on prepared cities and checks what a person would see and what the city
 * keeps. A test fills in the city, calls Open, then drives the window by mouse, keys, direct
 * handler calls or UpdateTab codes, and reads back control texts, bounds, pixels and the city's
 * unit codes. Data changed on the city after opening shows once a code or an update method makes
 * the window read it again. Two subclasses watch the window from inside; UseWindowClass has to
 * come before Open for them to be the class that is made. GlobalStuff and the clock are shared
 * state, so tests that depend on them set them first.
 */
#include "CityWindowFixtures.h"

#include "app/ConditionIcons.h"
#include "app/Resources.h"
#include "citywindow/CityWindowTable.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace citywindowtest;
using WindowBuilder::TabPanel;

namespace {

const QString CR = QStringLiteral("\r");
// Decodes as UTF-8 because some expected texts hold the degree sign, as in "-4.5 °F"; a Latin-1
// conversion would turn it into two wrong characters.
QString Q(const char* s) { return QString::fromUtf8(s); }

// A window that records the calls the frame makes of the pages (and of the
// moon's repaint) before doing what the window does.
class WatchedWindow : public wNewCity {
public:
  using wNewCity::wNewCity;
  // Names in the order of the calls, repeats included. Tests clear it just before a step so that
  // the calls made while opening do not count.
  QStringList Calls;
  // The page overrides, from here to UpdateRadarTab, record the call and stop there: they do not
  // call wNewCity, so the pages they stand for stay unfilled in a WatchedWindow. PaintMoon is the
  // one that goes on to the base class.
  void MakeRadarList() override { Calls << Q("MakeRadarList"); }
  void UpdateMinMax() override { Calls << Q("UpdateMinMax"); }
  void UpdateFCSTTab() override { Calls << Q("UpdateFCSTTab"); }
  void UpdateFCSTExtTab() override { Calls << Q("UpdateFCSTExtTab"); }
  void UpdateAllFCSTGraphics() override { Calls << Q("UpdateAllFCSTGraphics"); }
  void UpdateTrendTab() override { Calls << Q("UpdateTrendTab"); }
  void UpdateAlerts() override { Calls << Q("UpdateAlerts"); }
  void UpdateRadarTab() override { Calls << Q("UpdateRadarTab"); }
  void PaintMoon(QPainter* g) override {
    // A null painter is a request to repaint; a call with a painter is the drawing itself, whose
    // timing depends on the window system. Recording the requests alone keeps Calls predictable.
    if (!g) Calls << Q("PaintMoon");
    wNewCity::PaintMoon(g);
  }
};

// A window that is moved while Init runs (from a page method Init calls).
class MovedDuringInit : public wNewCity {
public:
  using wNewCity::wNewCity;
  // What the city held right after the move in mid-Init; the test can look at it only once Open
  // has returned.
  QPoint StoredDuringInit;
  void MakeRadarList() override {
    // The handler is called by hand after the move, so it surely runs while Init is still under
    // way; Qt may hold back the move event of a window that is not yet shown.
    setGeometry(333, 333, width(), height());
    Event_Moved();
    StoredDuringInit = QPoint(MyCity->Left, MyCity->Top);
  }
};

// Looks the control up by its object name and lets WindowBuilder find the text, so one helper
// serves labels and buttons alike.
QString TextOf(const wNewCity& w, const char* name) {
  return WindowBuilder::Text(w.Control(QString::fromLatin1(name)));
}
// For checks of state, bounds or font, where the control's exact class does not matter.
QWidget* Widget(const wNewCity& w, const char* name) {
  return w.Get<QWidget>(QString::fromLatin1(name));
}
// Everything a code could change that a person sees.
QStringList Snapshot(const wNewCity& w) {
  QStringList s{w.windowTitle()};
  // Goes through the registry rather than a list of names, so a control added later is covered
  // without a change here.
  for (QObject* c : w.Registry().All()) {
    s << c->objectName() + Q("=") + WindowBuilder::Text(c);
    // Registered objects need not be widgets, hence the cast. The two flags are joined, so "10" is
    // an enabled control that is hidden. isVisibleTo asks about the control within the window and
    // does not depend on the window itself being shown.
    if (auto* widget = qobject_cast<QWidget*>(c))
      s << QString::number(widget->isEnabled()) + QString::number(widget->isVisibleTo(&w));
  }
  return s;
}
// RGB32 has no transparency, so pixels can be compared with plain opaque colours.
QImage Render(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// ---- lifecycle

TEST_F(CityWindowTest, StoredPositionsOpenOnAScreen) {
  // Each coordinate is judged by itself: from (-5, 120) the left edge falls back to 50 while the
  // top stays 120. Zero, negative and far too large values all fall back to 50. The lowest int is
  // written as a subtraction because 2147483648 does not fit an int literal.
  const struct {
    int left, top, x, y;
  } cases[] = {
      {0, 0, 50, 50},           {-5, 120, 50, 120},
      {40, 120, 40, 120},       {2147483647, 10, 50, 10},
      {40, 2147483647, 40, 50}, {-2147483647 - 1, -2147483647 - 1, 50, 50},
  };
  for (const auto& c : cases) {
    auto city = MissingCity();
    city->Left = c.left;
    city->Top = c.top;
    wNewCity* w = Open(city);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(c.x, c.y)) << c.left << "," << c.top;
    // Closing writes the corrected place back, so a city that came with an unusable position
    // leaves with the one its window really had.
    w->close();
    EXPECT_EQ(city->Left, c.x);
    EXPECT_EQ(city->Top, c.y);
  }
}

// Follows one window through its life: a move during Init, a move while open, a move just before
// closing, and the link between city and window being cut.
TEST_F(CityWindowTest, MovesStoreOnlyAfterOpeningAndCloseStoresAndUnlinks) {
  UseWindowClass<MovedDuringInit>();
  auto city = DayCity();
  auto* w = static_cast<MovedDuringInit*>(Open(city));
  ASSERT_NE(w, nullptr);
  // The move to (333, 333) made inside Init did not reach the city, which still holds its own
  // (120, 100). Otherwise placing the window while it is built could overwrite the stored
  // position.
  EXPECT_EQ(w->StoredDuringInit, QPoint(120, 100));
  EXPECT_FALSE(w->JustOpened);
  EXPECT_EQ(city->NewCityPTR.get(), static_cast<CityWindowInterface*>(w));
  // With opening over, the same kind of move does reach the city, this time through Qt's own
  // events and not through a direct call.
  w->setGeometry(220, 230, w->width(), w->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(QPoint(city->Left, city->Top), QPoint(220, 230));
  // Events are not processed by hand between this move and the close; the city must hold (300,
  // 310) once the window has closed.
  w->setGeometry(300, 310, w->width(), w->height());
  // Ctrl+W closes as the close box does.
  QPointer<wNewCity> watch(w);
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(QPoint(city->Left, city->Top), QPoint(300, 310));
  // The city loses its pointer at the close itself, before the window object is destroyed, so
  // nothing can reach a closing window through the city.
  EXPECT_EQ(city->NewCityPTR.get(), nullptr);
  EXPECT_FALSE(city->OpeningWindow);
  // The object is deleted through the event queue, and a deferred delete is not delivered by
  // ordinary event processing outside an event loop. It has to be sent explicitly before the
  // QPointer can be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  // Codes for a city without a window are dropped.
  city->UpdateWindow(WindowUpdate::Conditions);
}

TEST_F(CityWindowTest, InitSetsTheFrameFromTheCity) {
  UseWindowClass<WatchedWindow>();
  auto city = DayCity();
  // A download already running when the window opens must show at once: the button offers Cancel
  // and the radar controls are off.
  city->ImDownloading = true;
  // There are six pages, 0 to 5, so 9 is out of range. The window opens on page 0 and writes that
  // 0 back to the city.
  city->CurrentTab = 9;
  // This unit decides which of the two radio buttons starts checked; the second city below, with
  // its unit left alone, starts on English.
  city->TrendUnit = Q("m");
  auto* w = static_cast<WatchedWindow*>(Open(city));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), Q("Grand Rapids, MI"));
  EXPECT_EQ(TextOf(*w, "bUpdateMe"), Q("Cancel"));
  EXPECT_FALSE(Widget(*w, "pmRadarType")->isEnabled());
  EXPECT_FALSE(Widget(*w, "pbRadarRefresh")->isEnabled());
  EXPECT_EQ(w->Tabs()->Value(), 0);
  EXPECT_EQ(city->CurrentTab, 0);
  EXPECT_TRUE(w->Get<QRadioButton>(Q("rbMetric"))->isChecked());
  EXPECT_FALSE(w->Get<QRadioButton>(Q("rbEnglish"))->isChecked());
  const std::pair<const char*, const char*> menus[] = {
      {"bbSpecialStmts", "No Special Weather Statements"},
      {"bbTornado", "No Tornado Warnings"},
      {"bbThunderstorm", "No Thunderstorm Warnings"},
      {"bbFlood", "No Flood Statements."}};
  // With no statements each menu still holds one row saying so, and its MenuValue is 0, so the
  // buttons never open an empty menu here.
  for (const auto& [name, row] : menus) {
    auto* b = w->Get<QToolButton>(QString::fromLatin1(name));
    ASSERT_EQ(b->menu()->actions().size(), 1) << name;
    EXPECT_EQ(b->menu()->actions().at(0)->text(), Q(row));
    EXPECT_EQ(b->property("MenuValue").toInt(), 0);
  }
  EXPECT_EQ(TextOf(*w, "stStatus"), Q("Next Update: ") + city->NextUpdateDate->ShortDate() +
                                        Q(" @ ") + city->NextUpdateDate->ShortTime());
  // The badge sits 7 pixels in from the left, hidden, white made clear.
  auto* badge = w->Get<WindowBuilder::Canvas>(Q("cAlertPicture"));
  EXPECT_EQ(WindowBuilder::WindowBounds(badge).left(), 7);
  EXPECT_FALSE(badge->isVisible());
  // The whole list is compared, so opening asks the city to recalculate the sun data exactly once
  // and calls nothing else that the city records.
  EXPECT_EQ(city->Calls, QStringList{Q("RecalcSunData")});
  // Creation sends 0, 2, 1 (step 14 > 4), then 4, 94, 98, 99; 3 only past
  // step 25.
  EXPECT_EQ(w->Calls,
            (QStringList{"MakeRadarList", "UpdateMinMax", "UpdateMinMax", "UpdateTrendTab",
                         "UpdateFCSTTab", "UpdateFCSTExtTab", "UpdateRadarTab", "PaintMoon"}));
  EXPECT_TRUE(w->isVisible());

  // The counterpart with a valid page and no download: page 3 is kept, not reset.
  auto later = DayCity();
  later->CurrentTab = 3;
  wNewCity* w3 = Open(later);
  EXPECT_EQ(w3->Tabs()->Value(), 3);
  EXPECT_EQ(later->CurrentTab, 3);
  EXPECT_TRUE(w3->Get<QRadioButton>(Q("rbEnglish"))->isChecked());
  EXPECT_EQ(TextOf(*w3, "bUpdateMe"), Q("Update Now"));
  // A second request only shows the open window.
  later->CreateWindow();
  // The pointer is still the first window's, so a repeated request neither replaces it nor makes a
  // second one.
  EXPECT_EQ(later->NewCityPTR.get(), static_cast<CityWindowInterface*>(w3));
}

// The button's text is what UpdateMe decides by. Between the calls the test changes nothing but
// the caption, and the call recorded by the city changes with it.
TEST_F(CityWindowTest, UpdateNowStartsOrCancelsByItsCaption) {
  auto city = MissingCity();
  wNewCity* w = Open(city);
  auto* button = w->Get<QPushButton>(Q("bUpdateMe"));
  button->click();
  EXPECT_EQ(city->Calls.last(), Q("StartDownLoad"));
  for (const char* caption : {"Cancel", "Canceling"}) {
    button->setText(Q(caption));
    w->UpdateMe();
    EXPECT_EQ(city->Calls.last(), Q("CancelDownload")) << caption;
  }
  // Lower case on purpose: a start does not depend on the exact capitals of "Update Now".
  button->setText(Q("update now"));
  w->UpdateMe();
  EXPECT_EQ(city->Calls.last(), Q("StartDownLoad"));
}

TEST_F(CityWindowTest, ActivationSelectsTheFirstManagerRowOfTheTitle) {
  QTreeWidget list;
  for (const char* title : {"Lansing, MI", "grand rapids, mi", "Grand Rapids, MI"})
    list.addTopLevelItem(new QTreeWidgetItem(QStringList{Q(title)}));
  // Row 1 is chosen though row 2 matches letter for letter: the comparison ignores case and the
  // first match wins.
  wNewCity::SelectCityRow(&list, Q("Grand Rapids, MI"));
  EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), 1);
  list.setCurrentItem(list.topLevelItem(0));
  // A title that is not in the list leaves the current row, here row 0, as it was.
  wNewCity::SelectCityRow(&list, Q("Detroit, MI"));
  EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), 0);
  wNewCity::SelectCityRow(nullptr, Q("Detroit, MI"));
  // Without a City Manager activation changes nothing and fails nothing.
  auto city = DayCity();
  Open(city)->Event_Activate();
  EXPECT_FALSE(testsupport::LogContents().contains(Q("RUNTIME EXCEPTION")));
}

// ---- dispatch

TEST_F(CityWindowTest, UnknownCodesChangeNothing) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  // Taken once before the loop, so a change that any of the codes makes and leaves behind shows up
  // in this pass or a later one.
  const QStringList before = Snapshot(*w);
  // The casts below make values outside the codes the window acts on, including negative ones and
  // the lowest int. Each must be ignored, not treated as its nearest neighbour.
  for (int code : {-1, 5, 91, 100, 1000, -2147483647 - 1}) {
    w->UpdateTab(static_cast<WindowUpdate>(code));
    EXPECT_EQ(Snapshot(*w), before) << code;
  }
}

TEST_F(CityWindowTest, UTCClock) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  // Without a working UTC conversion the label says so instead of showing a time that may be
  // wrong.
  GlobalStuff::UTCConvertOK = false;
  w->UpdateTab(WindowUpdate::UTCClock);
  EXPECT_EQ(TextOf(*w, "stUTCOnRadar"), Q("UTC Time N/A"));
  GlobalStuff::UTCConvertOK = true;
  // 20:05 is chosen to cross midnight: the expected 01:05 is five hours later and carries the next
  // day's date, so a conversion that changed the hour but not the date would fail.
  Clock::Set(kYear, kMonth, kDay, 20, 5, 0, kOffset);
  w->UpdateTab(WindowUpdate::UTCClock);
  EXPECT_EQ(TextOf(*w, "stUTCOnRadar"), Q("Current UTC Time\n") +
                                            Date::FromFields(kYear, kMonth, kDay + 1).ShortDate() +
                                            Q(" @ 01:05"));
}

TEST_F(CityWindowTest, AlertBadgeFollowsTheFourLists) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  QWidget* badge = Widget(*w, "cAlertPicture");
  // Pointers to the city's own lists, so the loop below fills and empties the real members one at
  // a time.
  QStringList* lists[] = {&city->SpecialStatements, &city->TornadoString, &city->TStormString,
                          &city->FloodStatements};
  for (QStringList* list : lists) {
    *list = QStringList{Q("Heading|Text")};
    w->UpdateTab(WindowUpdate::Alerts);
    EXPECT_TRUE(badge->isVisible());
    // The warning list is emptied before the other statement is set: an outlook by itself must not
    // raise the badge. It also leaves the four lists clear for the next turn, while the outlook
    // stays in place through the later ones.
    list->clear();
    city->NonAlertStatements = QStringList{Q("Hazardous Weather Outlook|Text")};
    w->UpdateTab(WindowUpdate::Alerts);
    EXPECT_FALSE(badge->isVisible());
  }
}

TEST_F(CityWindowTest, TitleCodeRetitlesTheWindow) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  // The window keeps no link to the city's title; it takes the new text when the Title code
  // arrives.
  city->Title = Q("Kentwood, MI");
  w->UpdateTab(WindowUpdate::Title);
  EXPECT_EQ(w->windowTitle(), Q("Kentwood, MI"));
}

TEST_F(CityWindowTest, DownloadStateCodes) {
  UseWindowClass<WatchedWindow>();
  auto city = DayCity();
  auto* w = static_cast<WatchedWindow*>(Open(city));
  // Expected state after each code: the update button, then both radar controls, then the caption.
  // Canceling comes once after a start and once after a finish, and a start follows a cancel, so
  // each code must set the whole state itself and not rely on the one before.
  const struct {
    WindowUpdate code;
    bool button, radar;
    const char* caption;
  } cases[] = {{WindowUpdate::DownloadStarted, true, false, "Cancel"},
               {WindowUpdate::DownloadCanceling, false, true, "Canceling"},
               {WindowUpdate::DownloadFinished, true, true, "Update Now"},
               {WindowUpdate::DownloadCanceling, false, true, "Canceling"},
               {WindowUpdate::DownloadStarted, true, false, "Cancel"}};
  for (const auto& c : cases) {
    w->Calls.clear();
    w->UpdateTab(c.code);
    EXPECT_EQ(Widget(*w, "bUpdateMe")->isEnabled(), c.button) << static_cast<int>(c.code);
    EXPECT_EQ(Widget(*w, "pmRadarType")->isEnabled(), c.radar) << static_cast<int>(c.code);
    EXPECT_EQ(Widget(*w, "pbRadarRefresh")->isEnabled(), c.radar) << static_cast<int>(c.code);
    EXPECT_EQ(TextOf(*w, "bUpdateMe"), Q(c.caption));
    // Of these codes only DownloadFinished redraws the forecast graphics, when there can be new
    // data to draw.
    EXPECT_EQ(w->Calls.contains(Q("UpdateAllFCSTGraphics")),
              c.code == WindowUpdate::DownloadFinished);
  }
}

// ---- strip and status line

TEST_F(CityWindowTest, StripPixels) {
  auto city = MissingCity();
  city->DLStatus[1] = Q("green");
  city->DLStatus[2] = Q("yellow");
  city->DLStatus[3] = Q("red");
  city->DLStatus[4] = Q("");
  // Neither a known colour nor empty; it must be drawn white like a step without a status.
  city->DLStatus[5] = Q("blue");
  // The last step, in capitals, so the colour names are matched without regard to case.
  city->DLStatus[26] = Q("GREEN");
  wNewCity* w = Open(city);
  const QImage strip = Render(Widget(*w, "cUpdate"));
  // The width is 26 steps of 4 pixels plus a border pixel at each side: 26 * 4 + 2 = 106. Step n
  // covers x from 4n - 3 to 4n, so step 1 is 1 to 4 and step 26 is 101 to 104.
  ASSERT_EQ(strip.size(), QSize(106, 12));
  auto at = [&strip](int x, int y) { return QColor(strip.pixel(x, y)); };
  for (int y = 1; y <= 10; ++y) {
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(at(x, y), QColor(0, 255, 0)) << x << "," << y;
    EXPECT_EQ(at(5, y), QColor(255, 234, 24));
    EXPECT_EQ(at(9, y), QColor(255, 0, 0));
    EXPECT_EQ(at(13, y), QColor(255, 255, 255));
    EXPECT_EQ(at(17, y), QColor(255, 255, 255));
    // The last column of step 25, still white. Together with the next line it pins the edge of
    // step 26 to the pixel.
    EXPECT_EQ(at(100, y), QColor(255, 255, 255));
    for (int x = 101; x <= 104; ++x) EXPECT_EQ(at(x, y), QColor(0, 255, 0));
    EXPECT_EQ(at(0, y), QColor(0, 0, 0));
    EXPECT_EQ(at(105, y), QColor(0, 0, 0));
  }
  for (int x = 0; x < 106; ++x) {
    EXPECT_EQ(at(x, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(x, 11), QColor(0, 0, 0));
  }
}

TEST_F(CityWindowTest, StatusLineClicks) {
  auto city = DayCity();
  // Removed before opening, so the first click meets a city that was never updated and must show a
  // text in place of a date.
  city->LastUpdateDate.reset();
  wNewCity* w = Open(city);
  const QString next = Q("Next Update: ") + city->NextUpdateDate->ShortDate() + Q(" @ ") +
                       city->NextUpdateDate->ShortTime();
  EXPECT_EQ(TextOf(*w, "stStatus"), next);
  QTest::mouseClick(Widget(*w, "stStatus"), Qt::LeftButton);
  EXPECT_EQ(city->StatusUnit, Q("DL"));
  EXPECT_EQ(TextOf(*w, "stStatus"), Q("Not Updated Yet."));
  // Changing the date alone redraws nothing; the second click below is what brings the "last
  // update" form back with it.
  city->LastUpdateDate = Today(7, 30);
  QTest::mouseClick(Widget(*w, "stStatus"), Qt::LeftButton);
  EXPECT_EQ(city->StatusUnit, Q("DN"));
  EXPECT_EQ(TextOf(*w, "stStatus"), next);
  w->stStatus_MouseDown(0, 0);
  EXPECT_EQ(TextOf(*w, "stStatus"),
            Q("Last Update: ") + Today(7, 30).ShortDate() + Q(" @ ") + Today(7, 30).ShortTime());
  // A unit code that is neither DN nor DL: the click still counts as handled, the code is left
  // alone and the line shows the next update.
  city->StatusUnit = Q("ZZ");
  EXPECT_TRUE(w->stStatus_MouseDown(0, 0));
  EXPECT_EQ(city->StatusUnit, Q("ZZ"));
  EXPECT_EQ(TextOf(*w, "stStatus"), next);
  city->DLExclude = true;
  w->UpdateTab(WindowUpdate::StatusLine);
  EXPECT_EQ(TextOf(*w, "stStatus"), Q("Next Update: Manual"));
  // DLExclude is still true here, so a missing next update date takes precedence over "Manual".
  city->NextUpdateDate.reset();
  w->UpdateTab(WindowUpdate::StatusLine);
  EXPECT_EQ(TextOf(*w, "stStatus"), Q("Next Update: Not Calculated"));
}

// ---- keys

TEST_F(CityWindowTest, Keys) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  TabPanel* tabs = w->Tabs();
  // Left from page 0 wraps round to page 5, and Right brings it back. The city's CurrentTab
  // follows, since it is what the next window opens on.
  QTest::keyClick(w, Qt::Key_Left);
  EXPECT_EQ(tabs->Value(), 5);
  EXPECT_EQ(city->CurrentTab, 5);
  QTest::keyClick(w, Qt::Key_Right);
  EXPECT_EQ(tabs->Value(), 0);
  QTest::keyClick(w, Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(tabs->Value(), 5);
  QTest::keyClick(w, Qt::Key_Period, Qt::ControlModifier);
  EXPECT_EQ(tabs->Value(), 0);
  // Extra modifiers do not stop the arrow from turning the page.
  QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tabs->Value(), 1);
  QTest::keyClick(w, Qt::Key_Up);
  QTest::keyClick(w, Qt::Key_Down);
  EXPECT_EQ(tabs->Value(), 1);
  for (const char* key : {"w", "m", ",", ".", "W"})
    EXPECT_FALSE(w->Event_KeyDown(Q(key), false)) << key;
  // The letters and punctuation above are shortcuts only with Control; without it they neither
  // turn a page nor minimize or close the window.
  EXPECT_EQ(tabs->Value(), 1);
  EXPECT_FALSE(w->isMinimized());
  EXPECT_FALSE(w->Event_KeyDown(QString(QChar(3)), false));
  EXPECT_TRUE(city->Calls.filter(Q("Download")).isEmpty());
  EXPECT_FALSE(w->Event_KeyDown(QString(QChar(13)), false));
  EXPECT_EQ(city->Calls.last(), Q("StartDownLoad"));
  QTest::keyClick(w, Qt::Key_Return);
  // Two in all: one from character 13 passed in directly and one from the Return key. Character 3,
  // sent before them, therefore started none.
  EXPECT_EQ(city->Calls.filter(Q("StartDownLoad")).size(), 2);
  // Control held with no character must be let through and not taken for a shortcut.
  EXPECT_FALSE(w->Event_KeyDown(QString(), true));
  EXPECT_TRUE(w->Event_KeyDown(Q("M"), true));
  EXPECT_TRUE(w->isMinimized());
  EXPECT_TRUE(w->IsCollapsed());
  // Minimizing is not closing: the city stays linked to its window and can go on updating it.
  EXPECT_NE(city->NewCityPTR.get(), nullptr);
}

// ---- sky conditions

TEST_F(CityWindowTest, SkyConditionsForms) {
  auto city = DayCity();
  city->FullConditions = Q("Light Rain with Overcast Skies");
  city->Weather = Q("Light Rain");
  // Contains markup on purpose. Tooltips can be read by Qt as rich text, so the report must be
  // escaped or its tags would vanish into formatting.
  city->MyMetar->NewMETARString = Q("METAR KGRR 171253Z <b>bold</b> <img src=x>");
  wNewCity* w = Open(city);
  auto* field = w->Get<QPlainTextEdit>(Q("efSkyConditions"));
  // The brief form capitalizes each word: "with" in the city's text appears as "With".
  EXPECT_EQ(field->toPlainText(), Q("Light Rain With Overcast Skies"));
  EXPECT_EQ(field->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
  EXPECT_EQ(field->font().pixelSize(), 12);
  EXPECT_EQ(field->palette().color(QPalette::Base), QColor(0xE5, 0xE5, 0xE5));
  // The report shows as its own characters.
  EXPECT_TRUE(field->toolTip().contains(Q("&lt;b&gt;bold&lt;/b&gt; &lt;img src=x&gt;")));
  EXPECT_FALSE(field->toolTip().contains(Q("<b>")));

  // Heights are given in hundreds, so 12 is shown as 1,200 and 80 as 8,000.
  SetSky(*city, {Q("Few"), Q("Broken (CB)"), Q("Overcast")}, {12, 25, 80});
  // The click goes to the viewport because a QPlainTextEdit is a scroll area and its viewport is
  // the widget that receives the mouse.
  QTest::mouseClick(field->viewport(), Qt::LeftButton);
  EXPECT_EQ(city->SkyConditionsDisplay, 1);
  EXPECT_EQ(field->toPlainText(),
            Q("Light Rain\nFew @ 1,200\nBroken (CB) @ 2,500\nOvercast @ 8,000"));
  // The two forms differ in looks as well: the brief one is centred at 12 pixels, the detailed one
  // left-aligned at 10. Each switch has to set both properties again.
  EXPECT_EQ(field->document()->defaultTextOption().alignment(), Qt::AlignLeft);
  EXPECT_EQ(field->font().pixelSize(), 10);
  EXPECT_FALSE(Widget(*w, "ScrollBar1")->isVisible()); // ends on line 3
  EXPECT_TRUE(w->efSkyConditions_MouseDown(0, 0));
  EXPECT_EQ(city->SkyConditionsDisplay, 0);
  city->SkyConditionsDisplay = 7; // neither form: stays, shows the detailed one
  EXPECT_TRUE(w->efSkyConditions_MouseDown(0, 0));
  EXPECT_EQ(city->SkyConditionsDisplay, 7);
  EXPECT_TRUE(field->toPlainText().startsWith(Q("Light Rain\n")));
}

TEST_F(CityWindowTest, SkyScrollBarFromTheFourthLine) {
  auto city = DayCity();
  city->SkyConditionsDisplay = 1;
  city->Weather = Q("Light Rain");
  // Six layers below the weather line make seven lines, numbered 0 to 6.
  SetSky(*city, {Q("Few"), Q("Few"), Q("Scattered"), Q("Broken"), Q("Broken"), Q("Overcast")},
         {5, 10, 20, 40, 60, 80});
  wNewCity* w = Open(city);
  auto* field = w->Get<QPlainTextEdit>(Q("efSkyConditions"));
  auto* bar = w->Get<QScrollBar>(Q("ScrollBar1"));
  QCoreApplication::processEvents();
  ASSERT_TRUE(bar->isVisible()); // ends on line 6
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(3);
  EXPECT_EQ(field->verticalScrollBar()->value(), 3);
  // The brief form never scrolls, whatever the bar says.
  city->SkyConditionsDisplay = 0;
  // Each group of four letters becomes three and a space: twenty wide words in 80 characters that
  // can wrap, to make the brief text as tall as possible.
  city->FullConditions = QString(80, QLatin1Char('W')).replace(Q("WWWW"), Q("WWW "));
  w->UpdateSkyConditions();
  QCoreApplication::processEvents();
  // Whether this text overflows depends on the font in use, so the bar may rightly stay hidden;
  // the check applies only when it shows.
  if (bar->isVisible()) {
    bar->setValue(bar->maximum());
    EXPECT_EQ(field->verticalScrollBar()->value(), 0);
  }
}

// ---- values, wind and units

TEST_F(CityWindowTest, ConditionsValuesAndWindRows) {
  auto city = LongCity();
  wNewCity* w = Open(city);
  EXPECT_EQ(TextOf(*w, "stObsText"), city->ObsText);
  EXPECT_EQ(TextOf(*w, "stTemp"), Q("-4.5 °F (-20.3 °C)"));
  EXPECT_EQ(TextOf(*w, "stTemp2"), Q("-4.5 °F"));
  EXPECT_EQ(TextOf(*w, "stWindChillLabel"), Q("Wind Chill:"));
  EXPECT_EQ(TextOf(*w, "stWindChill"), Q("-27.0 °F (-32.8 °C)"));
  EXPECT_EQ(TextOf(*w, "stBarometer"), Q("986 hPa and Falling"));
  EXPECT_EQ(TextOf(*w, "stDewPoint"), Q("-11.0 °F (-23.9 °C)"));
  EXPECT_EQ(TextOf(*w, "stRH"), Q("100%"));
  EXPECT_EQ(TextOf(*w, "stVisibility"), Q("0.25 Miles"));
  EXPECT_EQ(TextOf(*w, "stWind"), Q("North Northwest at 101.9 KM/HR\nGusting at 144.5 KM/HR"));
  // Bounds in the window's own coordinates, so controls can be compared whatever their parent
  // widget is.
  auto bounds = [w](const char* name) { return WindowBuilder::WindowBounds(Widget(*w, name)); };
  // The long first line stands on one line, smaller; the gust line follows.
  EXPECT_EQ(bounds("stWind").height(), 30);
  EXPECT_EQ(bounds("stWind").top(), 94);
  // The usual size is 11 pixels. The first line is shrunk to fit before wrapping is considered.
  EXPECT_LT(Widget(*w, "stWind")->font().pixelSize(), 11);
  // One too wide even so wraps: three lines.
  city->WindSpeed = 999;
  w->UpdateWind();
  // 15 pixels to a line, so 45 is three lines: the speed line in two parts and the gust.
  EXPECT_EQ(bounds("stWind").height(), 45);
  // Each label must share the top of its value, and the rows stay 22 pixels apart: 146, 168, 190,
  // 212. Only the starting point moves with the height of the wind text.
  const std::pair<const char*, int> rows3[] = {
      {"StaticText7", 146}, {"stBarometer", 146}, {"StaticText8", 168}, {"stDewPoint", 168},
      {"StaticText9", 190}, {"stRH", 190},        {"StaticText4", 212}, {"stVisibility", 212}};
  for (const auto& [name, top] : rows3) EXPECT_EQ(bounds(name).top(), top) << name;

  // Without gusts the second line goes. Coming from the tallest layout, this checks that the rows
  // move back up and the font returns to full size.
  city->GustSpeed = 0;
  city->WindSpeed = 5;
  city->WindUnit = Q("DK");
  w->UpdateTab(WindowUpdate::Conditions);
  EXPECT_EQ(bounds("stWind").height(), 15);
  EXPECT_EQ(bounds("stVisibility").top(), 182);
  EXPECT_EQ(Widget(*w, "stWind")->font().pixelSize(), 11) << "a short wind at its own size";
  city->GustSpeed = 9;
  city->WindUnit = Q("DM");
  w->UpdateWind();
  EXPECT_EQ(bounds("stWind").height(), 30);
  // Two lines: the rows start at 133, and the fourth is again 3 * 22 lower, at 199.
  EXPECT_EQ(bounds("stBarometer").top(), 133);
  EXPECT_EQ(bounds("stVisibility").top(), 199);
  w->SetWindHeigth(4); // changes nothing
  EXPECT_EQ(bounds("stWind").height(), 30);

  // A wind the report did not give: empty, one line, the unit kept.
  city->WindSpeed = kMissingValue;
  city->WinDirection = kMissingValue;
  city->WindUnit = Q("XK");
  w->UpdateWind();
  EXPECT_EQ(TextOf(*w, "stWind"), QString());
  EXPECT_EQ(bounds("stWind").height(), 15);
  EXPECT_EQ(city->WindUnit, Q("XK"));
}

TEST_F(CityWindowTest, MissingValuesShowEmpty) {
  auto city = MissingCity();
  // Past step 1, so opening sends the Conditions code, and the missing values replace the
  // placeholder texts with empty ones.
  city->CurrentDownloadNumber = 27;
  wNewCity* w = Open(city);
  for (const char* name : {"stTemp", "stTemp2", "stWindChill", "stWind", "stBarometer",
                           "stDewPoint", "stRH", "stVisibility", "stObsText"})
    EXPECT_EQ(TextOf(*w, name), QString()) << name;
  EXPECT_EQ(TextOf(*w, "stWindChillLabel"), Q("Wind Chill:"));
  // A city whose download has not passed step 1 gets no code 0.
  auto fresh = MissingCity();
  // Here the texts the window was built with remain: some labels start with words, stTemp starts
  // empty.
  fresh->CurrentDownloadNumber = 1;
  wNewCity* w2 = Open(fresh);
  EXPECT_EQ(TextOf(*w2, "stObsText"), Q("No Data Loaded"));
  EXPECT_EQ(TextOf(*w2, "stTemp"), QString());
  EXPECT_EQ(TextOf(*w2, "stWind"), Q("N/A"));
}

// A city as its set-up leaves it, no value given by hand: before any refresh
// the window shows "N/A", after a run whose every step failed the wind, gust
// and visibility are as empty as the temperature; never a calm wind or a
// visibility of 0.
TEST_F(CityWindowTest, ACityNoReportHasFilledShowsItsWindAndVisibilityAsMissing) {
  // A plain cCity and not one of the prepared cities, so what shows comes from construction and
  // DoCity alone. The fields are set first because DoCity is the set-up step that follows them.
  auto city = std::make_shared<cCity>();
  city->CityList = Q("MIZ050|KGRR|Grand Rapids, MI|KGRR|GRR|MIC081");
  city->Latitude = Q("42.88");
  city->Longitude = Q("-85.52");
  city->CityUTCOffset = kOffset;
  city->DoCity();
  wNewCity* w = Open(city);
  ASSERT_NE(w, nullptr);
  // Waits until the window is really on the screen, so the picture saved below shows it drawn.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  for (const char* name : {"stWind", "stVisibility", "stBarometer", "stDewPoint", "stRH"})
    EXPECT_EQ(TextOf(*w, name), Q("N/A")) << name;
  EXPECT_TRUE(w->grab().save(testsupport::OutputPath(Q("citywindow-no-report-yet.png"))));

  city->CurrentDownloadNumber = 27; // the run went through every step
  w->UpdateTab(WindowUpdate::Conditions);
  for (const char* name : {"stTemp", "stWind", "stVisibility", "stBarometer", "stDewPoint", "stRH"})
    EXPECT_EQ(TextOf(*w, name), QString()) << name;
  EXPECT_TRUE(w->grab().save(testsupport::OutputPath(Q("citywindow-no-report-after-a-run.png"))));
  // With a temperature from elsewhere the wind still does not read as calm.
  city->CurrentTemp = 50;
  // One known value must not make the others look reported: a missing wind treated as 0 would read
  // as calm.
  w->UpdateTab(WindowUpdate::Conditions);
  EXPECT_EQ(TextOf(*w, "stWind"), QString());
  EXPECT_EQ(TextOf(*w, "stVisibility"), QString());
}

TEST_F(CityWindowTest, UnitClicksCycleAndRefresh) {
  UseWindowClass<WatchedWindow>();
  // Counts requests to refresh the floating window; the totals below show which clicks make one.
  int floats = 0;
  shell.on.UpdateFloat = [&floats] { ++floats; };
  auto city = DayCity();
  // The starting point for the temperature: clicks go FC, F, C, F. Once left, the combined form
  // does not come back in these clicks, unlike the three-way round of wind chill and dew point.
  city->CurrentTempUnit = Q("FC");
  auto* w = static_cast<WatchedWindow*>(Open(city));

  w->Calls.clear();
  QTest::mouseClick(Widget(*w, "stTemp"), Qt::LeftButton);
  EXPECT_EQ(city->CurrentTempUnit, Q("F"));
  EXPECT_EQ(TextOf(*w, "stTemp"), Q("34.0 °F"));
  // The second label takes the other scale from the main one: (34.0 - 32) / 1.8 = 1.1.
  EXPECT_EQ(TextOf(*w, "stTemp2"), Q("1.1 °C"));
  // The temperature unit is shared with the forecast pages, so they are refreshed too; the wind
  // chill clicks below refresh no page.
  EXPECT_EQ(w->Calls, (QStringList{"UpdateMinMax", "UpdateFCSTTab", "UpdateFCSTExtTab"}));
  EXPECT_EQ(floats, 1);
  w->stTemp_MouseDown(0, 0);
  EXPECT_EQ(city->CurrentTempUnit, Q("C"));
  w->stTemp_MouseDown(0, 0);
  EXPECT_EQ(city->CurrentTempUnit, Q("F"));

  w->Calls.clear();
  for (const char* unit : {"C", "FC", "F"}) {
    QTest::mouseClick(Widget(*w, "stWindChill"), Qt::LeftButton);
    EXPECT_EQ(city->WindChillUnit, Q(unit));
  }
  EXPECT_EQ(TextOf(*w, "stWindChill"), Q("24.4 °F"));
  // Three temperature clicks and three wind chill clicks.
  EXPECT_EQ(floats, 6);
  EXPECT_TRUE(w->Calls.isEmpty());

  for (const char* unit : {"C", "FC", "F"}) {
    w->stDewPoint_MouseDown(0, 0);
    EXPECT_EQ(city->DewPointUnit, Q(unit));
  }
  // The dew point has a unit of its own, and its clicks leave the temperature's unit alone.
  EXPECT_EQ(city->CurrentTempUnit, Q("F"));

  city->WindUnit = Q("DH");
  QTest::mouseClick(Widget(*w, "stWind"), Qt::LeftButton);
  EXPECT_EQ(city->WindUnit, Q("CM"));
  EXPECT_TRUE(TextOf(*w, "stWind").startsWith(Q("West Southwest at 17.3 MPH")));

  city->BarometerUnit = Q("im");
  QTest::mouseClick(Widget(*w, "stBarometer"), Qt::LeftButton);
  EXPECT_EQ(city->BarometerUnit, Q("MB"));
  EXPECT_EQ(TextOf(*w, "stBarometer"), Q("30.05 in. Hg and Rising"));
  // An empty code has no next one: it stays empty and the label goes blank.
  city->BarometerUnit.clear();
  w->stBarometer_MouseDown(0, 0);
  EXPECT_EQ(city->BarometerUnit, QString());
  EXPECT_EQ(TextOf(*w, "stBarometer"), QString());

  QTest::mouseClick(Widget(*w, "stVisibility"), Qt::LeftButton);
  EXPECT_EQ(city->VisibilityUnit, Q("VK"));
  EXPECT_EQ(TextOf(*w, "stVisibility"), Q("16.1 Km"));
  // Still 6, so clicks on dew point, wind, barometer and visibility do not refresh the floating
  // window.
  EXPECT_EQ(floats, 6);
}

// ---- almanac

TEST_F(CityWindowTest, AlmanacLabels) {
  UseWindowClass<WatchedWindow>();
  // The texts that depend on sun and moon data; they must be cleared together when that data
  // cannot be worked out.
  const char* labels[] = {"stSunType",   "stSunStart",    "stSunEnd",   "stSunTimeDesc",
                          "stMoonLabel", "stMoonPercent", "stMoonRise", "stMoonSet",
                          "stPhase1",    "stPhase2",      "stPhase3",   "stPhase4"};
  auto city = DayCity();
  auto* w = static_cast<WatchedWindow*>(Open(city));
  EXPECT_EQ(TextOf(*w, "stSunType"), Q("Sun"));
  EXPECT_EQ(TextOf(*w, "stSunStart"), Q("Rise: ") + city->MySunTime->Rise.ShortTime());
  EXPECT_EQ(TextOf(*w, "stSunTimeDesc"), Q("Your Local Time"));
  EXPECT_EQ(TextOf(*w, "stMoonLabel"), Q("Moon"));
  EXPECT_TRUE(TextOf(*w, "stMoonPercent").startsWith(Q("Illumination: ")));
  EXPECT_FALSE(TextOf(*w, "stPhase4").isEmpty());

  // Four clicks make a full round, ending on the kind it began with.
  for (const char* kind : {"Civil Twilight", "Nautical Twilight", "Astro. Twilight", "Sun"}) {
    QTest::mouseClick(Widget(*w, "stSunType"), Qt::LeftButton);
    EXPECT_EQ(TextOf(*w, "stSunType"), Q(kind));
  }
  EXPECT_EQ(city->SunTypeUnit, Q("ST"));

  // Drops the recalculation recorded while opening, so the next check sees just the one caused by
  // the click.
  city->Calls.clear();
  QTest::mouseClick(Widget(*w, "stSunTimeDesc"), Qt::LeftButton);
  EXPECT_EQ(city->SunTimeDescUnit, Q("CY"));
  // The times themselves depend on this choice, so the city has to recalculate them; a change of
  // caption would not be enough.
  EXPECT_EQ(city->Calls, QStringList{Q("RecalcSunData")});
  w->stSunTimeDesc_MouseDown(0, 0);
  EXPECT_EQ(city->SunTimeDescUnit, Q("LO"));

  GlobalStuff::UTCConvertOK = false;
  w->Calls.clear();
  w->UpdateTab(WindowUpdate::Almanac);
  for (const char* name : labels) EXPECT_EQ(TextOf(*w, name), QString()) << name;
  // No moon repaint is asked for either when the almanac is blank.
  EXPECT_TRUE(w->Calls.isEmpty());
  w->stSunType_MouseDown(0, 0); // codes still change
  EXPECT_EQ(city->SunTypeUnit, Q("CT"));

  GlobalStuff::UTCConvertOK = true;
  w->UpdateTab(WindowUpdate::Almanac);
  EXPECT_EQ(w->Calls, QStringList{Q("PaintMoon")});
  // Conversion works again here, so missing sun data is by itself enough to blank the labels.
  city->MySunTime.reset();
  w->Calls.clear();
  w->UpdateTab(WindowUpdate::Almanac);
  for (const char* name : labels) EXPECT_EQ(TextOf(*w, name), QString()) << name;
  EXPECT_TRUE(w->Calls.isEmpty());
}

// ---- pictures

TEST_F(CityWindowTest, ObservationIconFallsBackToTheQuestionMark) {
  const QImage question = Resources::ConditionPicture(Q("pQuestion"), QSize(128, 128));
  // Hands the window a painter on a transparent image, so the icon is compared alone, without the
  // window's background. The painter is ended before the image is returned.
  auto drawn = [](wNewCity* w) {
    QImage img(128, 128, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    w->UpdateObsGraphic(&p);
    p.end();
    return img;
  };
  for (const char* conditions : {"", "NOAA"}) {
    auto city = DayCity();
    city->FullConditions = Q(conditions);
    wNewCity* w = Open(city);
    EXPECT_EQ(drawn(w), question.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << conditions;
  }
  auto city = DayCity();
  wNewCity* w = Open(city);
  // The expected picture comes from the same lookup the program has, so the test checks the
  // drawing and not a fixed icon name.
  const QString icon = GlobalStuff::ReturnIcon(Q("day"), Q("Partly Cloudy"), Q("day"));
  EXPECT_EQ(drawn(w), Resources::ConditionPicture(icon, QSize(128, 128))
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(CityWindowTest, MoonPicture) {
  auto city = DayCity();
  wNewCity* w = Open(city);
  // The colour underneath shows where nothing was painted: a pixel that is still blue was left
  // alone.
  auto paint = [w](const QColor& under) {
    QImage img(61, 61, QImage::Format_RGB32);
    img.fill(under);
    QPainter p(&img);
    w->PaintMoon(&p);
    p.end();
    return img;
  };
  // No picture: the grey square.
  QImage img = paint(Qt::blue);
  EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(229, 229, 229));
  EXPECT_EQ(QColor(img.pixel(60, 60)), QColor(229, 229, 229));
  // A picture: its square (8, 8, 84) scaled onto (0, 0, 61); the red corner
  // mark outside that square is gone.
  const QImage moon = TestMoonPicture();
  GlobalStuff::MoonPicture = moon;
  img = paint(Qt::blue);
  EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(Qt::black));
  // (8, 30) comes from about (20, 50): the lit part of the disc.
  EXPECT_EQ(QColor(img.pixel(8, 30)), QColor(230, 230, 210));
  // The centre: 8 + 30.5 * 84 / 61 = 50 both across and down, which lies in the dark part of the
  // disc.
  EXPECT_EQ(QColor(img.pixel(30, 30)), QColor(40, 40, 40));
  // Any size of picture draws its fixed square.
  GlobalStuff::MoonPicture = QImage(3, 3, QImage::Format_ARGB32);
  GlobalStuff::MoonPicture.fill(Qt::white);
  // A 3 by 3 picture is smaller than the square taken from it. The pixels are not compared; the
  // log check at the end covers this call.
  paint(Qt::blue);
  // Not on the Conditions page: nothing at all.
  GlobalStuff::MoonPicture = QImage();
  w->Tabs()->SetValue(2);
  w->UpdateTab(WindowUpdate::Moon);
  img = paint(Qt::blue);
  // Blue remains, so PaintMoon leaves even the grey square out when another page is in front.
  EXPECT_EQ(QColor(img.pixel(30, 30)), QColor(Qt::blue));
  EXPECT_FALSE(testsupport::LogContents().contains(Q("RUNTIME EXCEPTION")));
}

// The window of each of the four cities, saved for a person to look at.
TEST_F(CityWindowTest, SavesPicturesOfFourCities) {
  const struct {
    const char* file;
    std::shared_ptr<ObservedCity> city;
    bool moon;
  } cases[] = {{"citywindow-conditions-day.png", DayCity(), true},
               {"citywindow-conditions-night.png", NightCity(), true},
               {"citywindow-conditions-missing.png", MissingCity(), false},
               {"citywindow-conditions-long.png", LongCity(), true}};
  for (const auto& c : cases) {
    // Shared by all windows, so it is set anew for each city before its window opens; otherwise
    // the missing city would show the moon of the one before.
    GlobalStuff::MoonPicture = c.moon ? TestMoonPicture() : QImage();
    wNewCity* w = Open(c.city);
    ASSERT_NE(w, nullptr);
    // Allows up to 30 seconds for the window to appear, so that a slow machine does not fail the
    // test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    const QImage picture = w->grab().toImage();
    // The window has one fixed size whatever the city's texts are. A grab is measured in device
    // pixels, so these numbers hold for a screen scale of 1.
    EXPECT_EQ(picture.size(), QSize(492, 345));
    EXPECT_TRUE(picture.save(testsupport::OutputPath(QString::fromLatin1(c.file))));
  }
  // Checked after all four windows, to catch an error that was logged while drawing but did not
  // stop the test.
  EXPECT_FALSE(testsupport::LogContents().contains(Q("RUNTIME EXCEPTION")));
}

// The city window's Trend, Forecast, Ext. Forecast, Alerts and Images pages
// on real windows of the offscreen platform.

#include "CityWindowFixtures.h"
#include "CityWindowPagesFixtures.h"

#include "app/ServiceHosts.h"
#include "city/CityRequests.h"
#include "city/RadarProducts.h"
#include "city/TrendData.h"
#include "citywindow/CityWindowTable.h"
#include "citywindow/gui/wNewCity.h"
#include "platform/gui/WindowBuilder.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "images/gui/wBigRadar.h"

using namespace citywindowtest;
using WindowBuilder::Listbox;

namespace {

// Decodes UTF-8, which the expected texts with a degree sign need.
QString S(const char* text) { return QString::fromUtf8(text); }

// Asking for the control makes its page if that is still unmade, so a check that a page is unmade
// has to come before this call.
QString TextOf(wNewCity* w, const char* name, qint32 index = WindowDescription::kNotInArray) {
  return WindowBuilder::Text(w->Control(S(name), index));
}

// Reads the text colour from the widget's palette; a colour set in some other way, such as a style
// sheet, would not be seen.
QColor ColourOf(wNewCity* w, const char* name, qint32 index) {
  return w->Get<QWidget>(S(name), index)->palette().color(QPalette::WindowText);
}

// isHidden() is the control's own flag. It gives the same answer when the window is not shown or
// another page is selected, where isVisible() would be false.
bool Shown(wNewCity* w, const char* name) { return !w->Get<QWidget>(S(name))->isHidden(); }

// Gives the texts from top to bottom as the list stands now, so comparing columns also checks the
// sort order.
QStringList Column(QTreeWidget* list, int column) {
  QStringList texts;
  for (int r = 0; r < list->topLevelItemCount(); ++r) texts << list->topLevelItem(r)->text(column);
  return texts;
}

// A click on a heading of the list, as the header reports it.
void ClickHeading(QTreeWidget* list, int column) { Q_EMIT list->header()->sectionClicked(column); }

// Sent directly, so the window's handler has run by the time this returns; no real pointer is
// moved.
void Enter(QWidget* w) {
  QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(w, &e);
}

// Picks entry `index` of a statement button's menu, as the user does.
void Choose(wNewCity* w, const char* button, int index) {
  QMenu* menu = w->Get<QToolButton>(S(button))->menu();
  // A failed ASSERT leaves only this helper; the calling test goes on with the old texts still in
  // place.
  ASSERT_NE(menu, nullptr);
  ASSERT_LT(index, menu->actions().size());
  menu->actions().at(index)->trigger();
}

// Returns the texts as the menu stores them, with a literal "&" doubled. The button must already
// have a menu, which an Alerts update gives it.
QStringList MenuTexts(wNewCity* w, const char* button) {
  QStringList texts;
  for (QAction* a : w->Get<QToolButton>(S(button))->menu()->actions()) texts << a->text();
  return texts;
}

// Catches the addresses the program hands to the browser.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  explicit UrlCatcher(QList<QUrl>& urls) : m_urls(urls) {
    // Qt calls the handler by its name, so Open has to stay a slot of that name. Only addresses
    // with the http scheme come here.
    QDesktopServices::setUrlHandler(S("http"), this, "Open");
  }
  // Without this the desktop services would keep a handler that no longer exists.
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(S("http")); }
public Q_SLOTS:
  void Open(const QUrl& url) { m_urls.append(url); }

private:
  // A reference to the test's list, which has to be declared before the catcher.
  QList<QUrl>& m_urls;
};

// A window subclass that watches the icon calls.
class IconWatcher : public wNewCity {
public:
  using wNewCity::wNewCity;
  // Notes only the calls without a painter, the requests to renew an icon. A call with a painter
  // is drawing and goes to the base class unrecorded.
  void UpdateFCSTGraphic(int i, QPainter* g = nullptr) override {
    if (!g) Asked << i;
    wNewCity::UpdateFCSTGraphic(i, g);
  }
  QList<int> Asked;
};

} // namespace

// Points the radar folder and the radar host, both shared by the whole program, at test values for
// one test and puts the old ones back afterwards. Nothing here opens a window; that is left to
// Open in each test, so a test can first set up its city and files.
class CityWindowPages : public CityWindowTest {
protected:
  void SetUp() override {
    CityWindowTest::SetUp();
    ASSERT_TRUE(m_radar.isValid());
    m_savedRadarFI = App::Instance().RadarFI;
    m_savedHost = GlobalStuff::RegionalHost;
    App::Instance().RadarFI = m_radar.path();
    GlobalStuff::RegionalHost = S("radar.test");
  }
  void TearDown() override {
    // Drops a starter that a test left behind, so that a later test's requests do not go to it.
    CityRequests::SetStarter({});
    App::Instance().RadarFI = m_savedRadarFI;
    GlobalStuff::RegionalHost = m_savedHost;
    // The base class goes last, the reverse of SetUp, so its own clean-up finds the restored
    // values.
    CityWindowTest::TearDown();
  }
  // Only joins the path. A test that needs the file writes it first, before the window looks for
  // it.
  QString RadarFile(const QString& name) const { return m_radar.filePath(name); }

  // googletest makes a new fixture object for each test, so each one starts with an empty folder,
  // which is removed with the object.
  QTemporaryDir m_radar;
  QString m_savedRadarFI;
  QString m_savedHost;
};

// ---- page controls ------------------------------------------------------------------------

TEST_F(CityWindowPages, AFreshWindowShowsThePagesOpeningState) {
  auto city = NewCity(S("Fresh"));
  city->CurrentDownloadNumber = 0;
  wNewCity* w = Open(city);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(TextOf(w, "stTrendRain3"), S("Waiting to download"));
  // The counts hold "0" although they are hidden: text and visibility are set apart from each
  // other, and both are checked.
  for (const char* count : {"stSpecialCount", "stTStormCount", "stTornadoCount", "stFloodCount"}) {
    EXPECT_EQ(TextOf(w, count), S("0"));
    EXPECT_FALSE(Shown(w, count));
  }
  for (const char* icon :
       {"cAlertPicture", "cAlertSpecial", "cAlertTStorm", "cAlertTornado", "cAlertFlood"})
    EXPECT_FALSE(Shown(w, icon)) << icon;
  for (const char* b : {"bbSpecialStmts", "bbThunderstorm", "bbTornado", "bbFlood"})
    EXPECT_FALSE(w->Get<QWidget>(S(b))->isEnabled()) << b;
  EXPECT_EQ(w->Get<QComboBox>(S("pmRadarType"))->currentText(), S("None"));

  auto* list = w->Get<Listbox>(S("lbTrendData"));
  // Column 6 holds each row's index in the trend table, which ties a sorted row to its entry. It
  // is hidden, and fixed so that the user cannot drag it open.
  EXPECT_EQ(list->header()->sectionResizeMode(6), QHeaderView::Fixed);
  EXPECT_TRUE(list->isColumnHidden(6));
  EXPECT_EQ(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_EQ(list->headerItem()->text(3), S("Baro."));

  // The forecast cells are members of their arrays, with their index.
  for (int i = 0; i < 10; ++i) {
    // The cast proves that the window made the member as its own class; a plain widget would not
    // have Index or the class's handlers.
    auto* icon = dynamic_cast<wNewCity::FIcon*>(w->Control(S("FIcon"), i));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Index, i);
    EXPECT_NE(dynamic_cast<wNewCity::stFDesc*>(w->Control(S("stFDesc"), i)), nullptr);
  }
  // A member made from its array's template takes member 0's index and place.
  const wNewCity::stFDesc fromTemplate(nullptr);
  EXPECT_EQ(fromTemplate.Index, 0);
  // The geometry is that of member 0 in the table, set even with no parent widget.
  EXPECT_EQ(fromTemplate.geometry(), QRect(33, 141, 64, 39));
  EXPECT_TRUE(fromTemplate.wordWrap());
}

// ---- trend --------------------------------------------------------------------------------

TEST_F(CityWindowPages, TrendRowsNewestFirstAndSortedByStoredValues) {
  auto city = NewCity(S("Trend"));
  // The values are picked for the sorts below: temperatures 10, 9 and 10 give a tie, and one dew
  // point and one pressure are missing.
  SetTrend(*city, {Row(Today(0, 15), 10, 5, 29.92, "S 5", "Clear"),
                   Row(OnDay(-1, 9), 9, -999, 30.01, "NW 12", "Fog"),
                   Row(OnDay(-2, 23), 10, 7, -999, "Calm", "Light Snow")});
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Trend);
  auto* list = w->Get<Listbox>(S("lbTrendData"));
  // The time column drops the minutes and counts the hour after midnight as 12, so 00:15 reads "12
  // AM".
  EXPECT_EQ(Column(list, 0), QStringList({S("12 AM Dec 17"), S("9 AM Dec 16"), S("11 PM Dec 15")}));
  EXPECT_EQ(Column(list, 6), QStringList({S("0"), S("1"), S("2")}));
  // The missing value -999 shows as an empty cell, never as a number; present dew points get one
  // decimal.
  EXPECT_EQ(Column(list, 2), QStringList({S("5.0"), S(""), S("7.0")}));
  EXPECT_EQ(Column(list, 3), QStringList({S("29.92"), S("30.01"), S("")}));

  // The first click on a heading sorts upwards, here oldest first, and a second click on the same
  // heading turns the order round.
  ClickHeading(list, 0);
  EXPECT_EQ(Column(list, 0), QStringList({S("11 PM Dec 15"), S("9 AM Dec 16"), S("12 AM Dec 17")}));
  ClickHeading(list, 0);
  EXPECT_EQ(Column(list, 6), QStringList({S("0"), S("1"), S("2")}));
  ClickHeading(list, 1);
  // Shows that numbers are compared, not texts: as texts, "10.0" would come before "9.0".
  EXPECT_EQ(Column(list, 1).first(), S("9.0"));
  ClickHeading(list, 2);
  EXPECT_EQ(Column(list, 6).first(), S("1")); // the missing dew point is the lowest
  ClickHeading(list, 4);
  EXPECT_EQ(Column(list, 4), QStringList({S("Calm"), S("NW 12"), S("S 5")}));

  // Equal values compare equal; a column past Baro. is left to the texts.
  int result = 7;
  // Entries 0 and 2 both have a temperature of 10. The result starts at 7, so a 0 proves that the
  // call wrote it.
  EXPECT_TRUE(w->lbTrendData_CompareRows(0, 2, 1, result));
  EXPECT_EQ(result, 0);
  // False means that the window has not decided, and the list then compares the cell texts.
  EXPECT_FALSE(w->lbTrendData_CompareRows(0, 2, 5, result));

  // After a sort, metric and back rewrite each row with its own entry.
  w->Get<QRadioButton>(S("rbMetric"))->click();
  EXPECT_EQ(city->TrendUnit, S("M"));
  // The item is kept across both unit changes below, so this also checks that rows are rewritten
  // in place and not made anew.
  QTreeWidgetItem* nw = list->findItems(S("9 AM Dec 16"), Qt::MatchExactly).value(0);
  ASSERT_NE(nw, nullptr);
  // Worked from the stored entry: (9 - 32) * 5 / 9 is -12.78, 30.01 inches of mercury are 1016.3
  // millibars, and 12 * 1.609 is 19.3.
  EXPECT_EQ(nw->text(1), S("-12.8"));
  EXPECT_EQ(nw->text(3), S("1016"));
  EXPECT_EQ(nw->text(4), S("NW 19.3"));
  w->Get<QRadioButton>(S("rbEnglish"))->click();
  EXPECT_EQ(nw->text(1), S("9.0"));
  EXPECT_EQ(nw->text(3), S("30.01"));
  EXPECT_EQ(nw->text(4), S("NW 12"));

  // A rebuild comes newest first again.
  w->UpdateTab(WindowUpdate::Trend);
  EXPECT_EQ(Column(list, 6), QStringList({S("0"), S("1"), S("2")}));
}

TEST_F(CityWindowPages, AnEmptyTrendUpdateKeepsTheRows) {
  auto city = NewCity(S("Trend"));
  SetTrend(*city, {Row(Today(7, 0), 30, 20, 30.0, "N 10 G20", "")});
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Trend);
  auto* list = w->Get<Listbox>(S("lbTrendData"));
  EXPECT_EQ(Column(list, 6), QStringList({S("0")}));
  // The wind column leaves out the gust: "N 10 G20" shows as "N 10".
  EXPECT_EQ(Column(list, 4), QStringList({S("N 10")}));
  SetTrend(*city,
           {Row(Today(8, 0), 31, 21, 30.0, "E 4", ""), Row(Today(7, 0), 30, 20, 30.0, "E 4", "")});
  w->UpdateTab(WindowUpdate::Trend);
  ASSERT_EQ(list->topLevelItemCount(), 2);

  // Emptied in place, so the city still has its TrendData object but no rows in it. That differs
  // from a city with an empty table from the start, whose list has no old rows to keep.
  city->MyTrendData->TrendTable.clear();
  city->MyTrendData->TableMin = 999;
  w->UpdateTab(WindowUpdate::Trend);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  // The summary lines still follow the update, although the list keeps its old rows.
  EXPECT_EQ(TextOf(w, "stTrendRain3"), S("No Precipitation Today or Yesterday"));
  // Rows without an entry sort by their texts, and a unit change leaves them.
  ClickHeading(list, 1);
  // The 31.0 row stood on top before the click, so this order comes from the sort.
  EXPECT_EQ(Column(list, 1), QStringList({S("30.0"), S("31.0")}));
  w->Get<QRadioButton>(S("rbMetric"))->click();
  // With a stored entry the metric text for 30.0 would be -1.1. The entries are gone, so there is
  // nothing to convert from and the text stays.
  EXPECT_EQ(Column(list, 1), QStringList({S("30.0"), S("31.0")}));
}

// A trend text of thousands of rows: the list holds the rows the table kept,
// the newest first.
TEST_F(CityWindowPages, TrendListHoldsOnlyTheKeptRows) {
  auto city = NewCity(S("Trend"));
  // Makes the TrendData object that the next step parses into.
  SetTrend(*city, {});
  QStringList rows;
  // arg() fills both places marked %1, so each row carries its number twice. The last one ends up
  // in column 5, where the checks below read it.
  for (int i = 0; i < 3000; ++i) rows << S("x:y:3|%1:70 (21):::W 5:row %1").arg(i);
  // Parses the text the way a download would, with the rows in the sixth part, after five carriage
  // returns.
  city->MyTrendData->BreakItDown(S("\r\r\r\r\r") + rows.join(QLatin1Char('#')));
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Trend);
  auto* list = w->Get<Listbox>(S("lbTrendData"));
  ASSERT_EQ(list->topLevelItemCount(), int(TrendData::kMaxRows));
  // The text runs from oldest to newest, and the table keeps its end. If the limit were 1000, the
  // list would run from "row 2999" down to "row 2000".
  EXPECT_EQ(list->topLevelItem(0)->text(5), S("row 2999"));
  EXPECT_EQ(list->topLevelItem(int(TrendData::kMaxRows) - 1)->text(5),
            S("row %1").arg(3000 - TrendData::kMaxRows));
}

TEST_F(CityWindowPages, TrendUnitsSummaryAndMinMaxLine) {
  auto city = NewCity(S("Trend"));
  // A lower-case "e" counts as English too, as the checked button shows right after Open.
  city->TrendUnit = S("e");
  SetTrend(*city, {Row(Today(7, 0), 68, 50, 29.92, "NW 12", "")});
  TrendData& d = *city->MyTrendData;
  // 41 and 68 are exactly 5 and 20 degrees Celsius, so no rounding enters the checks.
  d.TrendMin6 = 41;
  d.TrendMax6 = 68;
  d.TrendDate6 = Date::FromFields(kYear, 3, 7, 11, 55);
  d.Trace6 = 0.25;
  d.Trace6Date = d.TrendDate6;
  // Set by hand because SetTrend took both from the single row, which would make them 68 and 68.
  d.TableMin = 41;
  d.TableMax = 68;
  wNewCity* w = Open(city);
  EXPECT_TRUE(w->Get<QRadioButton>(S("rbEnglish"))->isChecked());
  w->UpdateTab(WindowUpdate::Trend);
  EXPECT_EQ(TextOf(w, "stTrend6Min"), S("Min: 41.0"));
  EXPECT_EQ(TextOf(w, "stTrend6Date"), S("6 hrs. pre 11:55 AM 03/07"));
  EXPECT_EQ(TextOf(w, "stTrendRain6"), S("0.25 in. : 6 hrs. pre 11:55 AM 03/07"));
  EXPECT_EQ(TextOf(w, "stTrend"), S("Min: 41.0 °F\nMax: 68.0 °F"));

  w->Get<QRadioButton>(S("rbMetric"))->click();
  EXPECT_EQ(TextOf(w, "stTrend6Min"), S("Min: 5.0"));
  // 0.25 inch * 25.4 is 6.35 mm. Only the amount is converted; the period and its date stay the
  // same.
  EXPECT_EQ(TextOf(w, "stTrendRain6"), S("6.35 mm : 6 hrs. pre 11:55 AM 03/07"));
  EXPECT_EQ(w->Get<Listbox>(S("lbTrendData"))->topLevelItem(0)->text(3), S("1013"));
  // The minimum/maximum line follows the temperature unit, not the trend's.
  EXPECT_EQ(TextOf(w, "stTrend"), S("Min: 41.0 °F\nMax: 68.0 °F"));
  city->CurrentTempUnit = S("C");
  // A Conditions update is enough to rewrite this line, since it depends on the city's temperature
  // unit.
  w->UpdateTab(WindowUpdate::Conditions);
  EXPECT_EQ(TextOf(w, "stTrend"), S("Min: 5.0 °C\nMax: 20.0 °C"));

  // While the window opens, a unit click does nothing.
  w->JustOpened = true;
  // Called directly, so the flag alone decides: the handler must leave the city's unit at "M" and
  // the texts in metric.
  w->rbEnglish_Action();
  w->JustOpened = false;
  EXPECT_EQ(city->TrendUnit, S("M"));
  EXPECT_EQ(TextOf(w, "stTrend6Min"), S("Min: 5.0"));

  // A city opened with an empty unit is metric.
  auto metric = NewCity(S("Metric"));
  // Cleared before Open, which picks the button from the city's unit.
  metric->TrendUnit.clear();
  wNewCity* m = Open(metric);
  EXPECT_TRUE(m->Get<QRadioButton>(S("rbMetric"))->isChecked());
}

// ---- forecast -----------------------------------------------------------------------------

TEST_F(CityWindowPages, ForecastPagesShowTheirPeriods) {
  auto city = NewCity(S("Forecast"));
  wNewCity* w = Open(city);
  // The first page shows periods 0 to 4 and the second 5 to 9. Three periods therefore leave the
  // second text field empty, and of twelve periods the last two are not shown.
  const struct {
    int periods;
    int filled;          // columns with a title
    const char* full;    // efFFullDesc
    const char* fullExt; // efFFullDesc2
  } cases[] = {{0, 0, "", ""},
               {3, 3, "Text of period 0", ""},
               {7, 7, "Text of period 0", "Text of period 5"},
               {12, 10, "Text of period 0", "Text of period 5"}};
  for (const auto& c : cases) {
    SetForecast(*city, c.periods);
    w->UpdateTab(WindowUpdate::Forecasts);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(TextOf(w, "stFT", i).isEmpty(), i >= c.filled) << c.periods << " " << i;
    // After an update each field holds the text of its page's first period, 0 or 5, without the
    // day's name in front.
    EXPECT_EQ(TextOf(w, "efFFullDesc"), S(c.full)) << c.periods;
    EXPECT_EQ(TextOf(w, "efFFullDesc2"), S(c.fullExt)) << c.periods;
  }

  // Temperature rows and their colours.
  city->FCSTList[0].LowTemp = 50;
  // The four periods cover each case: low only, high only, both and neither.
  city->FCSTList[0].HiTemp = kMissingValue;
  city->FCSTList[1].LowTemp = kMissingValue;
  city->FCSTList[1].HiTemp = 75;
  city->FCSTList[2].LowTemp = 50;
  city->FCSTList[2].HiTemp = 77;
  city->FCSTList[3].LowTemp = kMissingValue;
  city->FCSTList[3].HiTemp = kMissingValue;
  w->UpdateTab(WindowUpdate::Forecasts);
  EXPECT_EQ(TextOf(w, "stFTemp1", 0), S("Lo 50 °F"));
  EXPECT_EQ(ColourOf(w, "stFTemp1", 0), QColor(0, 0, 255));
  EXPECT_EQ(TextOf(w, "stFTemp2", 0), S(""));
  // With no low, the high moves up into the first temperature row and takes its red colour along;
  // the second row is used only when both are there.
  EXPECT_EQ(TextOf(w, "stFTemp1", 1), S("Hi 75 °F"));
  EXPECT_EQ(ColourOf(w, "stFTemp1", 1), QColor(255, 0, 0));
  EXPECT_EQ(TextOf(w, "stFTemp1", 3) + TextOf(w, "stFTemp2", 3), S(""));
  // A period without temperatures still shows its title.
  EXPECT_EQ(TextOf(w, "stFT", 3), S("Day 3"));
  city->CurrentTempUnit = S("C");
  w->UpdateTab(WindowUpdate::Forecasts);
  // 50 and 77 degrees Fahrenheit are exactly 10 and 25 degrees Celsius.
  EXPECT_EQ(TextOf(w, "stFTemp1", 2), S("Lo 10 °C"));
  EXPECT_EQ(TextOf(w, "stFTemp2", 2), S("Hi 25 °C"));
  EXPECT_EQ(ColourOf(w, "stFTemp2", 2), QColor(255, 0, 0));
  city->CurrentTempUnit = S("FC");
  w->UpdateTab(WindowUpdate::Forecasts);
  // With both units chosen for the city, the narrow forecast cells show Fahrenheit alone.
  EXPECT_EQ(TextOf(w, "stFTemp2", 2), S("Hi 77 °F"));
}

TEST_F(CityWindowPages, MouseOverShowsAPeriodsFullText) {
  auto city = NewCity(S("Forecast"));
  SetForecast(*city, 7);
  city->FCSTList[4].LongDayDesc = S("Tonight");
  city->FCSTList[4].LongDesc = S("Clear");
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Forecasts);
  // Any cell of a column passes the same index.
  for (const char* array : {"FIcon", "stFT", "stFDesc", "stFTemp1", "stFTemp2"}) {
    // Emptied before each turn, so that every kind of cell has to fill the field itself and cannot
    // pass on the text left by the one before.
    WindowBuilder::SetText(w->Control(S("efFFullDesc")), QString());
    Enter(w->Get<QWidget>(S(array), 4));
    EXPECT_EQ(TextOf(w, "efFFullDesc"), S("Tonight. Clear")) << array;
  }
  Enter(w->Get<QWidget>(S("stFT"), 5));
  // Indexes from 5 up write to the second page's field. The text shown is the long day name, a
  // full stop and the long description.
  EXPECT_EQ(TextOf(w, "efFFullDesc2"), S("Long 5. Text of period 5"));
  // Seven periods have the indexes 0 to 6, so cell 8 has none behind it and the text must stay.
  Enter(w->Get<QWidget>(S("stFT"), 8)); // no period 8
  EXPECT_EQ(TextOf(w, "efFFullDesc2"), S("Long 5. Text of period 5"));
  // The next forecast update puts period 0's text back.
  w->UpdateTab(WindowUpdate::Forecasts);
  EXPECT_EQ(TextOf(w, "efFFullDesc"), S("Text of period 0"));

  // Ctrl+A (with or without Shift) selects the whole field; "a" and Alt+A
  // are the field's own.
  auto* field = w->Get<QPlainTextEdit>(S("efFFullDesc"));
  w->show();
  const struct {
    Qt::KeyboardModifiers mods;
    bool selects;
  } keys[] = {{Qt::ControlModifier, true},
              {Qt::ControlModifier | Qt::ShiftModifier, true},
              {Qt::NoModifier, false},
              {Qt::AltModifier, false}};
  for (const auto& k : keys) {
    // Drops the selection made by the key before, which would otherwise count for the next one.
    field->moveCursor(QTextCursor::Start);
    QTest::keyClick(field, Qt::Key_A, k.mods);
    // Compares lengths because selectedText() gives a paragraph separator where the plain text has
    // a line feed.
    EXPECT_EQ(field->textCursor().selectedText().size() == field->toPlainText().size(), k.selects)
        << int(k.mods);
  }
}

TEST_F(CityWindowPages, IconsAndTheirChanceOfPrecipitation) {
  auto city = NewCity(S("Icons"));
  SetForecast(*city, 3);
  city->FCSTList[0].IconName = S("NOAA");
  city->FCSTList[0].POP = 0;
  city->FCSTList[1].IconName = S("NOAA");
  city->FCSTList[1].POP = 100;
  // Has to come before Open, which then makes the window as an IconWatcher.
  UseWindowClass<IconWatcher>();
  auto* w = dynamic_cast<IconWatcher*>(Open(city));
  ASSERT_NE(w, nullptr);
  // Forgets the requests made while the window opened.
  w->Asked.clear();
  w->UpdateTab(WindowUpdate::DownloadFinished);
  // All ten cells are asked for although there are three periods, so that cells without a period
  // are renewed as well.
  EXPECT_EQ(w->Asked, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Draws one icon into a white picture of its own. Passing a painter keeps the call out of Asked,
  // and a cell that draws nothing stays white.
  auto draw = [&](int i) {
    QImage cell(64, 64, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    QPainter p(&cell);
    w->UpdateFCSTGraphic(i, &p);
    return cell;
  };
  const QImage plain = draw(0), withPop = draw(1), none = draw(5);
  // The question mark, the same picture for both; "POP: 100%" lies over
  // the lower part of the second only.
  EXPECT_NE(plain, withPop);
  // The top 45 rows hold only the question mark and must be equal, so the difference lies in the
  // lower 19.
  EXPECT_EQ(plain.copy(0, 0, 64, 45), withPop.copy(0, 0, 64, 45));
  QImage white(64, 64, QImage::Format_ARGB32);
  white.fill(Qt::white);
  EXPECT_EQ(none, white);
  EXPECT_NE(plain, white);
}

// ---- alerts --------------------------------------------------------------------------------

TEST_F(CityWindowPages, AlertMenusCountsAndBadge) {
  auto city = NewCity(S("Alerts"));
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Alerts);
  // An empty kind still gets a menu with one line that says so, and its button is enabled; only
  // count and icons stay hidden.
  EXPECT_EQ(MenuTexts(w, "bbSpecialStmts"), QStringList({S("No Special Weather Statements")}));
  EXPECT_EQ(MenuTexts(w, "bbTornado"), QStringList({S("No Tornado Statements")}));
  EXPECT_EQ(MenuTexts(w, "bbThunderstorm"), QStringList({S("No Thunderstorm Statements")}));
  EXPECT_EQ(MenuTexts(w, "bbFlood"), QStringList({S("No Flood Statements")}));
  for (const char* b : {"bbSpecialStmts", "bbThunderstorm", "bbTornado", "bbFlood"})
    EXPECT_TRUE(w->Get<QWidget>(S(b))->isEnabled());
  EXPECT_FALSE(Shown(w, "stSpecialCount"));
  EXPECT_FALSE(Shown(w, "cAlertSpecial"));
  EXPECT_FALSE(Shown(w, "cAlertPicture"));

  // An entry is the heading, a bar and the text. Its expiry goes into a second list at the same
  // index, so the two lists must change together.
  AddStatement(city->SpecialStatements, city->SpecialExpDate, "Wind Advisory|Windy.", 20);
  AddStatement(city->SpecialStatements, city->SpecialExpDate, "Flood & Flash Flood Watch|Wet.", 21);
  AddStatement(city->NonAlertStatements, city->NonAlertExpDate,
               "Hazardous Weather Outlook|Outlook.", 22);
  w->UpdateTab(WindowUpdate::Alerts);
  // Non-alert statements share this menu and come after the special ones. The "&" is doubled
  // because a single one would mark a shortcut key.
  EXPECT_EQ(MenuTexts(w, "bbSpecialStmts"),
            QStringList({S("Wind Advisory"), S("Flood && Flash Flood Watch"),
                         S("Hazardous Weather Outlook")}));
  // Two special statements and one non-alert statement.
  EXPECT_EQ(TextOf(w, "stSpecialCount"), S("3"));
  EXPECT_TRUE(Shown(w, "stSpecialCount"));
  EXPECT_TRUE(Shown(w, "cAlertSpecial"));
  EXPECT_TRUE(Shown(w, "cAlertPicture"));
  // The "&" reaches the statement search as written.
  Choose(w, "bbSpecialStmts", 1);
  EXPECT_EQ(TextOf(w, "eWW"), S("Wet."));

  // Only non-alert statements: listed and counted, no badge.
  city->SpecialStatements.clear();
  // Cleared along with the statements, to keep both lists equally long.
  city->SpecialExpDate.clear();
  w->UpdateTab(WindowUpdate::Alerts);
  EXPECT_EQ(TextOf(w, "stSpecialCount"), S("1"));
  EXPECT_TRUE(Shown(w, "cAlertSpecial"));
  EXPECT_FALSE(Shown(w, "cAlertPicture"));

  // UTC conversion off: four empty, enabled menus; counts as they were.
  GlobalStuff::UTCConvertOK = false;
  // With the conversion off, the update empties the menus but does not touch the counts, so the
  // count from the update before is still shown below.
  w->UpdateTab(WindowUpdate::Alerts);
  for (const char* b : {"bbSpecialStmts", "bbThunderstorm", "bbTornado", "bbFlood"}) {
    EXPECT_TRUE(MenuTexts(w, b).isEmpty()) << b;
    EXPECT_TRUE(w->Get<QWidget>(S(b))->isEnabled());
  }
  EXPECT_TRUE(Shown(w, "stSpecialCount"));

  // The badge leads to the Alerts page.
  w->Tabs()->SetValue(1);
  w->cAlertPicture_MouseDown(3, 3);
  // Page values start at 0, so 4 is the Alerts page.
  EXPECT_EQ(w->Tabs()->Value(), 4);
}

TEST_F(CityWindowPages, ChosenStatementsAndTheirExpiry) {
  auto city = NewCity(S("Alerts"));
  // Expiries in UTC; the window's clock is 08:05 local, UTC-5.
  AddStatement(city->TStormString, city->TStormExpDate, "Severe Thunderstorm Warning|First.", 20);
  // Hour 29 carries over to 05:00 UTC on the next day. Five hours less is 00:00 local, which the
  // text calls midnight tonight.
  AddStatement(city->TStormString, city->TStormExpDate, "Severe Thunderstorm Warning|Second.", 29);
  // Only the first bar parts heading and text, so the text keeps the others. Hour 35 is 11:00 UTC
  // the next day, 6:00 AM local.
  AddStatement(city->TornadoString, city->TornadoExpDate, "Tornado Watch|A|B|C", 35);
  AddStatement(city->FloodStatements, city->FloodExpDate, "Flood Warning|", 20);
  AddStatement(city->SpecialStatements, city->SpecialExpDate, "Wind Advisory|Special.", 20);
  // The same heading as the special statement but in lower case, with its own text and expiry, to
  // show which of the two a choice finds.
  AddStatement(city->NonAlertStatements, city->NonAlertExpDate, "wind advisory|Outlook.", 21);
  wNewCity* w = Open(city);
  w->UpdateTab(WindowUpdate::Alerts);

  Choose(w, "bbThunderstorm", 1);
  // Both entries have the same heading, and the text and expiry shown are those of the later one.
  EXPECT_EQ(TextOf(w, "eWW"), S("Second."));
  EXPECT_EQ(TextOf(w, "stWWDate"),
            S("Severe Thunderstorm Warning Expires Tonight at Midnight Local Time"));
  EXPECT_TRUE(w->Get<QToolButton>(S("bbThunderstorm"))->isChecked());

  Choose(w, "bbTornado", 0);
  EXPECT_EQ(TextOf(w, "eWW"), S("A|B|C"));
  EXPECT_EQ(TextOf(w, "stWWDate"), S("Tornado Watch Expires Tomorrow at 6:00 AM Local Time"));
  EXPECT_TRUE(w->Get<QToolButton>(S("bbTornado"))->isChecked());
  EXPECT_FALSE(w->Get<QToolButton>(S("bbThunderstorm"))->isChecked());

  Choose(w, "bbSpecialStmts", 0);
  // The heading is matched without regard to case, and the later statement gives text and expiry:
  // 21:00 UTC is 4:00 PM local, where the first would give 3:00 PM. The heading shown is still the
  // menu's.
  EXPECT_EQ(TextOf(w, "eWW"), S("Outlook."));
  EXPECT_EQ(TextOf(w, "stWWDate"), S("Wind Advisory Expires Today at 4:00 PM Local Time"));

  Choose(w, "bbFlood", 0);
  EXPECT_EQ(TextOf(w, "eWW"), S(""));
  // A heading with nothing after the bar counts as no statement, in spite of its menu entry.
  EXPECT_EQ(TextOf(w, "stWWDate"), S("No Flood Statements in Effect."));
  // Adds up the checked buttons; after four choices only the last one may still be pressed.
  int pressed = 0;
  for (const char* b : {"bbSpecialStmts", "bbThunderstorm", "bbTornado", "bbFlood"})
    pressed += w->Get<QToolButton>(S(b))->isChecked();
  EXPECT_EQ(pressed, 1);

  GlobalStuff::UTCConvertOK = false;
  // No update has run since the switch, so the menus still have their entries, and a choice made
  // now shows the notice in place of the statement.
  Choose(w, "bbSpecialStmts", 0);
  EXPECT_EQ(TextOf(w, "stWWDate"),
            S("Feature not active until UTC to Local Time Conversion is turned on."));
  // The special and the flood notice differ in their wording, the one with quotation marks around
  // the tab's name, so each has its own check.
  EXPECT_TRUE(TextOf(w, "eWW").endsWith(S("On the \"Time\" tab check the box to allow UTC time "
                                          "to local time conversion.")));
  Choose(w, "bbFlood", 0);
  EXPECT_TRUE(TextOf(w, "eWW").endsWith(
      S("On the Time tab check the box to allow UTC time to local time conversion.")));
}

// ---- radar --------------------------------------------------------------------------------

TEST_F(CityWindowPages, RadarRowsFilesAndStems) {
  auto city = NewCity(S("Radar"));
  city->CityNumber = 1;
  city->RadarCode = S("KGRR");
  // The name is made of the city number, the radar code in lower case, the choice and a 0: city 1,
  // KGRR and choice 4 give "1kgrr40". It has no extension.
  ASSERT_TRUE(WritePng(RadarFile(S("1kgrr40")), QSize(600, 550)));
  ASSERT_TRUE(WritePng(RadarFile(S("City1Custom")), QSize(200, 100)));
  wNewCity* w = Open(city);
  auto* popup = w->Get<QComboBox>(S("pmRadarType"));
  auto* refresh = w->Get<QPushButton>(S("pbRadarRefresh"));
  EXPECT_EQ(popup->count(), 8);

  // Choosing a row does all the work at once: it stores the choice, builds the address from the
  // host, the product and the code without its first letter, and loads the file.
  popup->setCurrentIndex(4);
  EXPECT_EQ(city->RadarType, 4);
  EXPECT_EQ(city->RadarBaseURL, S("http://radar.test/ridge/lite/N0S/GRR"));
  EXPECT_EQ(w->ThePicture.size(), QSize(600, 550));
  EXPECT_TRUE(refresh->isEnabled());

  popup->setCurrentIndex(0);
  // "None" has no address, so there is nothing to refresh and the button goes off.
  EXPECT_EQ(city->RadarBaseURL, S(""));
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_EQ(w->ThePicture.size(), QSize(346, 252)); // the notice

  // A custom name and address add a ninth row, but only once MakeRadarList runs again.
  city->CRName = S("My Radar");
  city->CRURL = S("http://custom.test/radar.png");
  city->RadarType = 8;
  w->MakeRadarList();
  EXPECT_EQ(popup->count(), 9);
  EXPECT_EQ(popup->itemText(8), S("My Radar"));
  EXPECT_EQ(popup->currentIndex(), 8);
  // Empty for the custom image as well, whose full address is in CRURL; the refresh button is on
  // all the same.
  EXPECT_EQ(city->RadarBaseURL, S(""));
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_EQ(w->ThePicture.size(), QSize(200, 100));

  // A stored choice beyond the rows, or below them, selects "None".
  for (int stored : {12, -1}) {
    // The valid rows are 0 to 8 here. The fallback is also written back to the city, so its stored
    // choice matches the popup again.
    city->RadarType = stored;
    w->MakeRadarList();
    EXPECT_EQ(popup->currentIndex(), 0);
    EXPECT_EQ(city->RadarType, 0);
  }

  // An unreadable file is no picture; a radar code that is no plain name
  // reads nothing.
  QFile bad(RadarFile(S("1kgrr10")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<html>Not Found</html>");
  // Closed first, so that the text is on disk when the choice below reads the file.
  bad.close();
  popup->setCurrentIndex(1);
  // The file exists but is no image, which gives a null picture instead of the notice, and a click
  // then opens no viewer.
  EXPECT_TRUE(w->ThePicture.isNull());
  EXPECT_FALSE(w->cRadar_MouseDown(1, 1));
  city->RadarCode = S("../x");
  popup->setCurrentIndex(2);
  // Such a code would lead out of the radar folder if it became part of a file name. The notice is
  // shown, the address stays empty and the log mentions the code.
  EXPECT_EQ(w->ThePicture.size(), QSize(346, 252));
  EXPECT_EQ(city->RadarBaseURL, S(""));
  EXPECT_TRUE(testsupport::LogContents().contains(S("radar code")));

  // The help link: a bare host opens its page, anything else nothing.
  QList<QUrl> opened;
  UrlCatcher catcher(opened);
  w->StaticText1_MouseDown(1, 1);
  // A host with a path and a query is no bare host, so the second click adds nothing and the list
  // still has one address.
  GlobalStuff::RegionalHost = S("evil.test/path?x");
  w->StaticText1_MouseDown(1, 1);
  EXPECT_EQ(opened, QList<QUrl>({QUrl(S("http://radar.test/jetstream/remote/radarfaq.htm#more"))}));
  w->StaticText1_MouseEnter();
  EXPECT_TRUE(w->Get<QWidget>(S("StaticText1"))->font().underline());
  w->StaticText1_MouseExit();
  EXPECT_FALSE(w->Get<QWidget>(S("StaticText1"))->font().underline());
}

TEST_F(CityWindowPages, SingleRadarRefresh) {
  // Declared first, so it catches requests from the start and is destroyed after the other locals.
  CapturedStarts starts;
  auto city = NewCity(S("Refresh"));
  city->CityNumber = 3;
  city->RadarCode = S("KLWX");
  city->RadarType = 1;
  // The old picture, whose size differs from that of the one delivered later, so the checks can
  // tell them apart.
  ASSERT_TRUE(WritePng(RadarFile(S("3klwx10")), QSize(100, 100)));
  wNewCity* w = Open(city);
  auto* popup = w->Get<QComboBox>(S("pmRadarType"));
  auto* refresh = w->Get<QPushButton>(S("pbRadarRefresh"));
  auto* busy = w->Get<QWidget>(S("caRadarTab"));
  EXPECT_EQ(w->ThePicture.size(), QSize(100, 100));

  refresh->click();
  ASSERT_EQ(starts.Requests.size(), 1);
  // A copy, because the list grows with later requests and may move its elements.
  const CityRequest first = starts.Requests.last();
  EXPECT_TRUE(first.url.endsWith(S("/ridge/lite/N0R/LWX_0.png"))) << first.url.toStdString();
  EXPECT_EQ(first.trackingIndex, 500);
  // Only the start of the name is checked: the path of the request may carry more after the stem.
  EXPECT_TRUE(QFileInfo(first.file).fileName().startsWith(S("3klwx10")));
  // While a refresh runs, the city's flag is set, the busy sign shows, and both button and popup
  // are off, so neither a second request nor a change of choice can come between.
  EXPECT_TRUE(city->DownloadingSingleRadar);
  EXPECT_FALSE(busy->isHidden());
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_FALSE(popup->isEnabled());

  // A new file: the page shows it and is idle.
  ASSERT_TRUE(WritePng(first.file, QSize(120, 90)));
  // The test plays the download: it writes the file where the request wants it and only then
  // reports success, since the page reads the file during this call.
  first.receiver->FileDownloaded(200, QString(), first.file);
  EXPECT_EQ(w->ThePicture.size(), QSize(120, 90));
  EXPECT_FALSE(city->DownloadingSingleRadar);
  EXPECT_TRUE(busy->isHidden());
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_TRUE(popup->isEnabled());

  // A failure: idle with the old picture.
  refresh->click();
  ASSERT_EQ(starts.Requests.size(), 2);
  starts.Requests.last().receiver->SocketDownloadError(-10, QString());
  // The picture from the first refresh stays.
  EXPECT_EQ(w->ThePicture.size(), QSize(120, 90));
  EXPECT_TRUE(busy->isHidden());
  EXPECT_TRUE(refresh->isEnabled());

  // Choice 7 and the custom image.
  popup->setCurrentIndex(7);
  refresh->click();
  ASSERT_EQ(starts.Requests.size(), 3);
  EXPECT_TRUE(starts.Requests.last().url.endsWith(S("/ridge/lite/NTP/LWX_0.png")));
  EXPECT_TRUE(QFileInfo(starts.Requests.last().file).fileName().startsWith(S("3klwx70")));
  // Ends this request before the next one. Until then the button is disabled, and click() on a
  // disabled button does nothing.
  starts.Requests.last().receiver->SocketDownloadError(-10, QString());
  city->CRName = S("Custom");
  city->CRURL = S("http://custom.test/a.png?x=1");
  city->RadarType = 8;
  // Adds the custom row and selects it, as the city's choice was set without the popup.
  w->MakeRadarList();
  refresh->click();
  ASSERT_EQ(starts.Requests.size(), 4);
  // The custom address is used as it is, with its query, and gets no product path or "_0.png".
  EXPECT_EQ(starts.Requests.last().url, S("http://custom.test/a.png?x=1"));
  EXPECT_TRUE(QFileInfo(starts.Requests.last().file).fileName().startsWith(S("City3Custom")));

  // The window closed before the end: the city ends the refresh alone.
  const CityRequest pending = starts.Requests.last();
  delete w;
  // The receiver outlives the window. The flag has to be cleared here, or the city would look busy
  // for good.
  pending.receiver->SocketDownloadError(-10, QString());
  EXPECT_FALSE(city->DownloadingSingleRadar);
}

TEST_F(CityWindowPages, RefreshWithNothingToFetchStaysIdle) {
  CapturedStarts starts;
  auto city = NewCity(S("Refresh"));
  city->CityNumber = 3;
  city->RadarCode = S("KLWX");
  wNewCity* w = Open(city);
  auto* refresh = w->Get<QPushButton>(S("pbRadarRefresh"));
  // None, a value below the rows and one above them: no product belongs to any of these.
  for (int choice : {0, -1, 9}) {
    city->RadarType = choice;
    // Called directly, as a click on the disabled button would do nothing.
    w->pbRadarRefresh_Action();
    EXPECT_TRUE(starts.Requests.isEmpty()) << choice;
    EXPECT_TRUE(w->Get<QWidget>(S("caRadarTab"))->isHidden());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(w->Get<QWidget>(S("pmRadarType"))->isEnabled());
    EXPECT_FALSE(city->DownloadingSingleRadar);
  }
  // A product that cannot be fetched (no plain file name) is idle at once.
  city->RadarCode = S("../x");
  // The choice is a valid product this time, so the code alone keeps the request from starting.
  city->RadarType = 1;
  w->pbRadarRefresh_Action();
  EXPECT_TRUE(starts.Requests.isEmpty());
  EXPECT_TRUE(w->Get<QWidget>(S("caRadarTab"))->isHidden());
  EXPECT_TRUE(w->Get<QWidget>(S("pmRadarType"))->isEnabled());
}

TEST_F(CityWindowPages, TheRadarViewerOpensOnceAndIsFed) {
  auto city = NewCity(S("Viewer City"));
  city->CityNumber = 1;
  city->RadarCode = S("KGRR");
  city->RadarType = 1;
  // Below the smallest magnification; opening the viewer raises it to 0.01.
  city->RadarMag = 0.004;
  ASSERT_TRUE(WritePng(RadarFile(S("1kgrr10")), QSize(600, 550)));
  wNewCity* w = Open(city);
  // The viewer takes its first title from this window's title and adds " Radar".
  w->setWindowTitle(S("Viewer City"));
  ASSERT_TRUE(w->cRadar_MouseDown(5, 5));
  // A guarded pointer that turns null when the viewer is deleted, so the checks below do not read
  // a dead window.
  QPointer<wBigRadar> viewer = static_cast<wBigRadar*>(city->BigRadarPTR);
  ASSERT_FALSE(viewer.isNull());
  EXPECT_EQ(viewer->windowTitle(), S("Viewer City Radar"));
  EXPECT_DOUBLE_EQ(city->RadarMag, 0.01);
  EXPECT_EQ(viewer->geometry().size(), QSize(630, 440));
  // A second click only raises it.
  EXPECT_TRUE(w->cRadar_MouseDown(5, 5));
  // The city still points to the same viewer, so the second click made no new one.
  EXPECT_EQ(static_cast<wBigRadar*>(city->BigRadarPTR), viewer.data());
  city->Title = S("Renamed");
  w->UpdateTab(WindowUpdate::Title);
  EXPECT_EQ(viewer->windowTitle(), S("Renamed Radar"));
  // Every new picture of the page reaches it.
  w->Get<QComboBox>(S("pmRadarType"))->setCurrentIndex(0);
  // Choosing "None" puts the 346 by 252 notice on the page, and the open viewer gets that picture
  // too.
  EXPECT_EQ(viewer->CurrentPicture().size(), QSize(346, 252));
  // The viewer is a window of its own, deleted here by the test.
  delete viewer.data();
}

// ---- pictures -----------------------------------------------------------------------------

TEST_F(CityWindowPages, PicturesOfEveryPage) {
  struct Look {
    const char* name;
    std::shared_ptr<ObservedCity> city;
  };
  const Look looks[] = {
      {"day", DayCity()}, {"night", NightCity()}, {"missing", MissingCity()}, {"long", LongCity()}};
  for (const Look& look : looks) {
    // Before Open, so that the city's radar choice and its file are in place when the window first
    // looks for them.
    FillPages(*look.city, QString::fromLatin1(look.name), m_radar.path());
    wNewCity* w = Open(look.city);
    ASSERT_NE(w, nullptr);
    w->show();
    w->UpdateTab(WindowUpdate::Trend);
    w->UpdateTab(WindowUpdate::Forecasts);
    w->UpdateTab(WindowUpdate::Alerts);
    w->UpdateTab(WindowUpdate::Radar);
    w->UpdateTab(WindowUpdate::DownloadFinished);
    // True for "day" and "long". The night city has only a non-alert statement in this menu, so
    // its Alerts page is pictured with nothing chosen.
    if (!look.city->SpecialStatements.isEmpty()) Choose(w, "bbSpecialStmts", 0);
    const char* pages[] = {"trend", "forecast", "extforecast", "alerts", "images"};
    // Starts at 1 and leaves out the Conditions page, hence the page - 1 in the names: page 1 of
    // the day city becomes "citywindow-trend-day.png".
    for (int page = 1; page <= 5; ++page) {
      w->Tabs()->SetValue(page);
      const QImage shot = w->grab().toImage();
      EXPECT_EQ(shot.size(), QSize(492, 345));
      const QString file = testsupport::OutputPath(S("citywindow-") + S(pages[page - 1]) + u'-' +
                                                   QString::fromLatin1(look.name) + S(".png"));
      EXPECT_TRUE(shot.save(file)) << file.toStdString();
    }
    w->close();
  }
}

// The Trend, forecast and Alerts pages are made when they first show: each
// page of such a window looks as it does in a window whose pages were all
// made at once, after the same updates (among them a trend table emptied in
// place, as a made list keeps the rows it had, and statements listed while
// times are not converted, which keep the counts of the update before).
TEST_F(CityWindowPages, PagesMadeWhenShownLookAsPagesMadeAtOnce) {
  struct Look {
    const char* name;
    // Two cities with the same content, so that updates and emptied lists in one window do not
    // reach the other.
    std::shared_ptr<ObservedCity> whole, lazy;
    // The fixture's look, when it is not the name.
    const char* fill = nullptr;
  };
  const Look looks[] = {{"day", DayCity(), DayCity()},
                        {"night", NightCity(), NightCity()},
                        {"long", LongCity(), LongCity()},
                        {"missing", MissingCity(), MissingCity()},
                        {"day, then emptied unconverted", DayCity(), DayCity(), "day"}};
  for (const Look& look : looks) {
    // FillPages treats a look it does not know as the long one, so the last case has to pass "day"
    // and not its own name.
    const QString fill = QString::fromLatin1(look.fill ? look.fill : look.name);
    // Both cities of a pair have the same number and radar code and so share one radar file,
    // written twice with the same content.
    for (const auto& city : {look.whole, look.lazy}) {
      FillPages(*city, fill, m_radar.path());
      city->CurrentDownloadNumber = 5;
      // The night pair runs in metric, so a page made late has to pick up the unit as well.
      if (QLatin1String(look.name) == QLatin1String("night")) city->TrendUnit = S("M");
    }
    wNewCity* whole = Open(look.whole);
    wNewCity* lazy = Open(look.lazy);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(lazy, nullptr);
    // Asking for a control makes its page.
    whole->Control(S("stFT"), 0);
    // One control is enough for each page: stFT for Forecast, this field for Ext. Forecast, the
    // list for Trend and eWW for Alerts.
    whole->Control(S("efFFullDesc2"));
    whole->Control(S("lbTrendData"));
    whole->Control(S("eWW"));
    for (int page : {CityWindowTable::Trend, CityWindowTable::Forecast,
                     CityWindowTable::ExtForecast, CityWindowTable::Alerts}) {
      EXPECT_TRUE(whole->PageMade(page)) << look.name;
      EXPECT_FALSE(lazy->PageMade(page)) << look.name;
    }
    const bool emptied = QLatin1String(look.name) == QLatin1String("night");
    for (wNewCity* w : {whole, lazy}) {
      // Both windows get the same codes in the same order. Only then can a difference in looks
      // come from when the pages were made.
      for (WindowUpdate code : {WindowUpdate::Forecasts, WindowUpdate::Trend, WindowUpdate::Alerts,
                                WindowUpdate::DownloadFinished, WindowUpdate::Forecasts})
        w->UpdateTab(code);
      if (emptied && w->MyCity->MyTrendData) {
        // The list already made keeps its rows after this, so the late page must still show rows
        // that the city no longer has.
        w->MyCity->MyTrendData->TrendTable.clear();
        w->UpdateTab(WindowUpdate::Trend);
      }
      // Matches the plain "day" look alone; the last look has a longer name and goes through its
      // own steps below.
      if (QLatin1String(look.name) == QLatin1String("day")) {
        GlobalStuff::UTCConvertOK = false;
        w->UpdateTab(WindowUpdate::Alerts);
        // Switched back at once, since the flag is shared by the whole program and the second
        // window must go through the same updates.
        GlobalStuff::UTCConvertOK = true;
      }
      if (look.fill) {
        // The next run's parse without the conversion empties every list
        // before it sends its update; the page is then first shown with the
        // conversion still off.
        GlobalStuff::UTCConvertOK = false;
        // Statements and expiries are emptied together, five lists each, because they belong
        // together by index.
        cCity& c = *w->MyCity;
        for (QStringList* list : {&c.SpecialStatements, &c.NonAlertStatements, &c.TStormString,
                                  &c.TornadoString, &c.FloodStatements})
          list->clear();
        for (QList<Date>* list : {&c.SpecialExpDate, &c.NonAlertExpDate, &c.TStormExpDate,
                                  &c.TornadoExpDate, &c.FloodExpDate})
          list->clear();
        w->UpdateTab(WindowUpdate::Alerts);
        GlobalStuff::UTCConvertOK = true;
      }
      w->hide();
    }
    // Stays off while the pages are shown for the first time, so the late page cannot work out its
    // counts anew and needs those from the last converted update.
    if (look.fill) GlobalStuff::UTCConvertOK = false;
    // Updates alone must not make a page. These checks come before the loop, where selecting a
    // page makes it.
    EXPECT_FALSE(lazy->PageMade(CityWindowTable::Alerts)) << look.name;
    EXPECT_FALSE(lazy->PageMade(CityWindowTable::Forecast)) << look.name;
    EXPECT_FALSE(lazy->PageMade(CityWindowTable::Trend)) << look.name;
    for (int page = 0; page < 6; ++page) {
      whole->Tabs()->SetValue(page);
      lazy->Tabs()->SetValue(page);
      EXPECT_TRUE(lazy->PageMade(page)) << look.name << " " << page;
      // Compares the whole windows pixel by pixel, frame included.
      EXPECT_EQ(lazy->grab().toImage(), whole->grab().toImage()) << look.name << " " << page;
    }
    // By now every page is made, so reading controls by name no longer changes anything. These
    // checks also cover texts that a picture may cut off.
    for (const char* array : {"stFT", "stFDesc", "stFTemp1", "stFTemp2"})
      for (int i = 0; i < 10; ++i)
        EXPECT_EQ(TextOf(lazy, array, i), TextOf(whole, array, i)) << look.name << array << i;
    EXPECT_EQ(TextOf(lazy, "efFFullDesc2"), TextOf(whole, "efFFullDesc2")) << look.name;
    auto* lazyList = lazy->Get<QTreeWidget>(S("lbTrendData"));
    auto* wholeList = whole->Get<QTreeWidget>(S("lbTrendData"));
    ASSERT_EQ(lazyList->topLevelItemCount(), wholeList->topLevelItemCount()) << look.name;
    // Only the missing city has no rows; the emptied night list must still have its own.
    EXPECT_EQ(lazyList->topLevelItemCount() > 0, QLatin1String(look.name) != "missing");
    // Includes the hidden column 6, so the rows also refer to the same entries.
    for (int column = 0; column < 7; ++column)
      EXPECT_EQ(Column(lazyList, column), Column(wholeList, column)) << look.name << column;
    for (const char* button : {"bbSpecialStmts", "bbThunderstorm", "bbTornado", "bbFlood"})
      EXPECT_EQ(MenuTexts(lazy, button), MenuTexts(whole, button)) << look.name << button;
    for (const char* count : {"stSpecialCount", "stTStormCount", "stTornadoCount", "stFloodCount"})
      EXPECT_EQ(TextOf(lazy, count), TextOf(whole, count)) << look.name << count;
    if (look.fill) {
      // Counts and kind icons keep what the last converted update gave them.
      for (const char* shown : {"stSpecialCount", "cAlertSpecial", "stTStormCount", "cAlertTStorm"})
        EXPECT_TRUE(Shown(lazy, shown)) << shown;
      // The day city had one special statement before its lists were emptied.
      EXPECT_EQ(TextOf(lazy, "stSpecialCount"), S("1"));
      GlobalStuff::UTCConvertOK = true;
    }
  }
}

#include "CityWindowPagesTest.moc"

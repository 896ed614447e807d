// The City Manager: its cells, the sort keys, the reorder after a drag, Delete,
// Make Home, Ctrl+W and double-click, and its picture.

#include "citysetup/gui/wCityManager.h"
#include "CitySetupGuiSupport.h"
#include "FixtureReports.h"
#include "city/CityWindowInterface.h"
#include "citysetup/CityManagerCommands.h"
#include "citysetup/gui/wCityPref.h"
#include "prefs/PrefsRemovals.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

namespace cmd = CityManagerCommands;

namespace {

// Stands in for a city's window and counts what the manager does to it. It reports itself visible
// and not collapsed, and takes the other calls without effect.
class RecordingWindow : public QObject, public CityWindowInterface {
public:
  explicit RecordingWindow(cCity& c) : city(&c) {}
  void Init() override {}
  void UpdateTab(WindowUpdate) override {}
  void Show() override { ++shows; }
  void RepaintProgress() override {}
  void SetStatusText(const QString&) override {}
  void UpdateCityDock() override {}
  void RadarRefreshEnded() override {}
  bool IsVisible() const override { return true; }
  bool IsCollapsed() const override { return false; }
  // Closing cuts the city's link to the window but does not delete the object. The fixture owns it
  // through Windows, so a test can still read closes afterwards.
  void Close() override {
    ++closes;
    city->NewCityPTR = nullptr;
  }
  cCity* city;
  int shows = 0, closes = 0;
};

// Joins the real City Manager to the fake shell and counts what reaches the shell: dock tiles,
// preference writes and opened windows.
class ManagerTest : public SetupWindowTest {
protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    shell.on.SetDockTile = [this](const QImage&) { ++Tiles; };
    shell.on.MakeCityWindow = [this](cCity& c) -> CityWindowInterface* {
      Opened << c.Title;
      auto* w = new RecordingWindow(c);
      Windows << w;
      return w;
    };
    shell.on.WritePref = [this] {
      ++Writes;
      // Reports success without writing a file, so the code under test goes on as after a good
      // save.
      return true;
    };
    shell.on.OpenCityManager = [] { wCityManager::Open(); };
    shell.on.UpdateManager = [] { wCityManager::UpdateOpenManager(); };
    shell.on.CityManagerVisible = [] { return wCityManager::Shown(); };
    // The removal count and the index below are shared by the whole process. Values left by an
    // earlier test would upset the checks here.
    PrefsRemovals::Reset();
    GlobalStuff::FloatIndexTowCity = 0;
  }
  void TearDown() override {
    // The manager goes first, while the cities, their windows and the hooks it may call still
    // exist. The cast gives null when none is open.
    if (auto* m = dynamic_cast<wCityManager*>(GlobalStuff::CityManagerPTR.get())) m->close();
    qDeleteAll(Windows);
    // The hooks capture this fixture, and its counters are destroyed before the shell, which
    // belongs to the base class. Emptying them keeps a late call from touching dead members.
    shell.on.SetDockTile = {};
    shell.on.MakeCityWindow = {};
    shell.on.OpenCityManager = {};
    shell.on.UpdateManager = {};
    shell.on.CityManagerVisible = {};
    shell.on.WritePref = {};
    SetupWindowTest::TearDown();
  }
  // The order of the city list itself. RowIndexes gives the order shown, and comparing the two
  // tells a sort, which moves only rows, from a drag, which moves both.
  QStringList Titles() const {
    QStringList t;
    for (const auto& c : app.arrCity) t << c->Title;
    return t;
  }
  QStringList RowIndexes(wCityManager* m) const {
    QStringList t;
    for (int r = 0; r < m->lbCities->topLevelItemCount(); ++r)
      t << m->lbCities->topLevelItem(r)->text(cmd::kIndexColumn);
    return t;
  }
  // Takes the row as shown, which after a sort is not the city's index in the list.
  void Select(wCityManager* m, int row) {
    m->lbCities->setCurrentItem(m->lbCities->topLevelItem(row));
  }
  int Tiles = 0;
  int Writes = 0;
  QStringList Opened;
  QList<RecordingWindow*> Windows;
};

} // namespace

TEST_F(ManagerTest, CellTexts) {
  struct Case {
    const char* what;
    std::function<void(cCity&)> set;
    int column;
    QString text;
  };
  // Each case changes a city at 50 °F with neither heat index nor wind chill. In the first, 50
  // becomes (50 - 32) * 5 / 9 = 10.0 °C, in the wind chill's unit and not the temperature's. Only
  // the missing value gives N/A; an odd number such as -300 is printed as it is.
  const QList<Case> cases = {
      {"WC/HX falls back to the temperature in its own unit",
       [](cCity& c) { c.WindChillUnit = "C"; }, 2, "10.0 °C"},
      {"a heat index wins over a wind chill",
       [](cCity& c) {
         c.HeatIndex = 95;
         c.WindChill = 20;
       },
       2, "95.0 °F"},
      {"RH missing", [](cCity& c) { c.RH = -999; }, 4, "N/A"},
      {"RH 0", [](cCity& c) { c.RH = 0; }, 4, "0%"},
      {"RH -300 is a value", [](cCity& c) { c.RH = -300; }, 4, "-300%"},
      {"an unknown unit gives nothing", [](cCity& c) { c.CurrentTempUnit = "K"; }, 1, ""},
      {"missing temperature", [](cCity& c) { c.CurrentTemp = -999; }, 2, "N/A"},
      {"calm",
       [](cCity& c) {
         // A speed of 0 decides alone; the direction of 90 is not shown.
         c.WindSpeed = 0;
         c.WinDirection = 90;
       },
       6, "Calm"},
      {"variable",
       [](cCity& c) {
         c.WindSpeed = 10;
         c.WinDirection = -1;
         c.WindUnit = "DK";
       },
       6, "VBL-10.0"},
      // The wind's own value decides: a city no report has filled holds the
      // missing value, a calm report 0 ("calm" above), whatever else is known.
      {"no report yet", [](cCity&) {}, 6, "N/A"},
      {"a report without a wind",
       [](cCity& c) {
         c.FullConditions = "Clear";
         c.ICAODateObj = Date::FromFields(2007, 3, 14, 14, 55);
         c.WindSpeed = -999;
       },
       6, "N/A"},
  };
  for (const Case& k : cases) {
    cCity c;
    c.Title = "X";
    c.CurrentTemp = 50;
    c.HeatIndex = c.WindChill = kMissingValue;
    c.CurrentTempUnit = c.WindChillUnit = c.DewPointUnit = "F";
    c.WindUnit = "CM";
    c.BarometerUnit = "MB";
    // Runs after the defaults, so the fields the case sets win.
    k.set(c);
    EXPECT_EQ(cmd::CityRow(c, 7).Text[k.column], k.text) << k.what;
    EXPECT_EQ(cmd::CityRow(c, 7).Text[3], "7");
  }
  // Two home cities: both rows carry the house, the later one is the home row.
  auto a = AddCity("Alpha");
  auto b = AddCity("Bravo");
  auto c = AddCity("Charlie");
  a->HomeCity = c->HomeCity = true;
  b->ImDownloading = true;
  b->CurrentTemp = kMissingValue;
  b->RH = kMissingValue;
  a->RH = 45;
  wCityManager* m = wCityManager::Open();
  // Alpha and Charlie are both marked home, and the later row is the one remembered.
  EXPECT_EQ(m->CurrentHomeCityRow, 2);
  EXPECT_FALSE(m->lbCities->topLevelItem(0)->icon(0).isNull());
  EXPECT_TRUE(m->lbCities->topLevelItem(1)->icon(0).isNull());
  EXPECT_TRUE(m->lbCities->topLevelItem(1)->font(0).italic());
  EXPECT_TRUE(m->lbCities->isColumnHidden(cmd::kIndexColumn));
  Save(m, "wCityManager");
  b->ImDownloading = false;
}

// The keys behave as if N/A and an empty cell were 0: -3.0 sorts before N/A, and N/A before 2.0.
// Numbers are compared as numbers, so 50% is above 7%, which as text would be the other way round.
// For wind the speed after the dash counts: 11.5 beats 5.1.
TEST_F(ManagerTest, SortKeysComeFromTheShownText) {
  EXPECT_EQ(cmd::Compare(1, "-3.0 °F", "N/A"), -1);
  EXPECT_EQ(cmd::Compare(1, "N/A", "2.0 °C"), -1);
  EXPECT_EQ(cmd::Compare(1, "N/A", ""), 0);
  EXPECT_EQ(cmd::Compare(4, "50%", "7%"), 1);
  EXPECT_EQ(cmd::Compare(6, "Calm", "W-3.0"), -1);
  EXPECT_EQ(cmd::Compare(6, "270°-11.5", "VBL-5.1"), 1);
  // For the name and the index column Compare gives no answer at all.
  EXPECT_FALSE(cmd::Compare(0, "a", "b").has_value());
  EXPECT_FALSE(cmd::Compare(3, "1", "2").has_value());
}

TEST_F(ManagerTest, DragMakesTheCityListFollowTheRows) {
  for (const char* t : {"A", "B", "C", "D"}) AddCity(t);
  app.arrCity[2]->HomeCity = true;
  GlobalStuff::FloatIndexTowCity = 2;
  wCityManager* m = wCityManager::Open();
  // C goes from row 2 to row 0. The index cells are numbered anew, and both the home row and the
  // tray's index follow C from 2 to 0.
  m->MoveRow(2, 0);
  EXPECT_EQ(Titles(), (QStringList{"C", "A", "B", "D"}));
  EXPECT_EQ(RowIndexes(m), (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(m->CurrentHomeCityRow, 0);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 0);
  // A row dropped on itself changes nothing.
  m->MoveRow(1, 1);
  EXPECT_EQ(Titles(), (QStringList{"C", "A", "B", "D"}));

  // After a sort, the order shown becomes the order of the list.
  const double temps[] = {30, 10, 40, 20}; // C A B D
  for (int i = 0; i < 4; ++i) app.arrCity[i]->CurrentTemp = temps[i];
  // The sort works on the text in the cells, so the new temperatures must be shown before it.
  m->UpdateCityManager();
  m->SortByColumn(1, Qt::AscendingOrder);
  // By temperature the rows are A 10, D 20, C 30, B 40, whose places in the list C A B D are 1, 3,
  // 0, 2.
  EXPECT_EQ(RowIndexes(m), (QStringList{"1", "3", "0", "2"}));
  EXPECT_EQ(Titles(), (QStringList{"C", "A", "B", "D"})) << "a sort leaves the list";
  // A double-click opens the row's city, not the city at the row's number.
  Select(m, 0);
  // Row 0 shows A, which is number 1 in the list; number 0 there is C.
  m->lbCities_DoubleClick();
  EXPECT_EQ(Opened, QStringList{"A"});
  // The rows read A D C B, and taking B to the top gives B A D C. The list takes over this whole
  // order, so the home city C ends at 3.
  m->MoveRow(3, 0);
  EXPECT_EQ(Titles(), (QStringList{"B", "A", "D", "C"}));
  EXPECT_EQ(m->CurrentHomeCityRow, 3);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 3);
}

TEST_F(ManagerTest, DeleteRefusesThenRemovesAndCleansUp) {
  auto only = AddCity("Only");
  // Both grounds for refusal hold here, yet just one alert comes: the last-city check goes first.
  only->ImDownloading = true;
  wCityManager* m = wCityManager::Open();
  Select(m, 0);
  m->bDeleteCity_Action();
  EXPECT_EQ(Alerts,
            QStringList{"Cannot Delete this City / Your not allowed to delete the last city."});
  only->ImDownloading = false;

  auto b = AddCity("B");
  auto c = AddCity("C");
  c->HomeCity = true;
  app.HomeCityName = "C";
  // The cities added above get their rows only with this refresh.
  m->UpdateCityManager();
  b->ImDownloading = true;
  Alerts.clear();
  Select(m, 1);
  m->bDeleteCity_Action();
  EXPECT_EQ(
      Alerts,
      QStringList{"Currently Downloading / Cannot delete this city while it's downloading data."});
  EXPECT_EQ(app.arrCity.size(), 3);
  // A refused deletion must not write the preferences.
  EXPECT_EQ(Writes, 0);
  b->ImDownloading = false;

  // City 0 goes with home at 2: home is then at 1. Its windows close, its timer stops.
  only->CreateWindow();
  ASSERT_TRUE(only->NewCityPTR);
  wCityPref* pref = wCityPref::Open(only);
  // Turns null once the window is destroyed, which is how the test sees it go.
  QPointer<wCityPref> prefAlive(pref);
  GlobalStuff::FloatIndexTowCity = 2;
  Select(m, 0);
  m->bDeleteCity_Action();
  EXPECT_EQ(Titles(), (QStringList{"B", "C"}));
  EXPECT_EQ(m->CurrentHomeCityRow, 1);
  EXPECT_EQ(RowIndexes(m), (QStringList{"0", "1"}));
  EXPECT_EQ(Windows[0]->closes, 1);
  // No event loop runs here, so a deletion put off with deleteLater has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(prefAlive);
  // The test's own shared pointer keeps the city alive after it has left the list, so it can still
  // be asked.
  EXPECT_TRUE(only->IsRetired());
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 1);
  EXPECT_EQ(Writes, 1);
  // The two refused attempts do not count as removals.
  EXPECT_EQ(PrefsRemovals::CitiesRemoved(), 1);

  // The home city goes: the first city takes over and the tray follows it.
  const int tiles = Tiles;
  Select(m, 1);
  m->bDeleteCity_Action();
  EXPECT_EQ(Titles(), QStringList{"B"});
  EXPECT_TRUE(b->HomeCity);
  EXPECT_EQ(app.HomeCityName, "B");
  EXPECT_GT(Tiles, tiles);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 0);
}

TEST_F(ManagerTest, MakeHomeCtrlWAndButtons) {
  auto a = AddCity("A");
  auto b = AddCity("B");
  a->HomeCity = true;
  wCityManager* m = wCityManager::Open();
  // Nothing is selected when the manager opens, so there is no city to make home.
  EXPECT_FALSE(m->bMakeHome->isEnabled());
  Select(m, 1);
  EXPECT_TRUE(m->bMakeHome->isEnabled());
  m->bMakeHome_Action();
  EXPECT_FALSE(a->HomeCity);
  EXPECT_TRUE(b->HomeCity);
  EXPECT_EQ(app.HomeCityName, "B");
  EXPECT_EQ(Tiles, 1);
  EXPECT_TRUE(m->lbCities->topLevelItem(0)->icon(0).isNull());
  EXPECT_FALSE(m->lbCities->topLevelItem(1)->icon(0).isNull());
  m->bMakeHome_Action();
  EXPECT_EQ(Tiles, 1) << "the home city already is home";
  // Make Home leaves the writing of preferences to others.
  EXPECT_EQ(Writes, 0);

  QPointer<wCityManager> alive(m);
  // The key without Ctrl must leave the window open.
  QTest::keyClick(m, Qt::Key_W);
  EXPECT_TRUE(alive && alive->isVisible());
  QTest::keyClick(m, Qt::Key_W, Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  EXPECT_EQ(GlobalStuff::CityManagerPTR.get(), nullptr);
  EXPECT_FALSE(GlobalStuff::CMVisible);
}

TEST_F(ManagerTest, ACityShowsAgainInItsOwnRowAndTheRestStays) {
  for (const char* t : {"A", "B", "C"}) AddCity(t);
  app.arrCity[0]->HomeCity = true;
  for (int i = 0; i < 3; ++i) app.arrCity[i]->CurrentTemp = 10 * (i + 1);
  wCityManager* m = wCityManager::Open();
  m->SortByColumn(1, Qt::DescendingOrder); // C B A
  Select(m, 1);
  // The items are kept by pointer to show later that a refresh fills the same rows instead of
  // making new ones.
  QList<QTreeWidgetItem*> items;
  for (int r = 0; r < 3; ++r) items << m->lbCities->topLevelItem(r);
  // After the sort A, the home city, is in row 2. The cache key names the picture itself, so a
  // house drawn anew would have another key.
  const qint64 house = items[2]->icon(0).cacheKey();

  // A run of B ends: its row shows the new value where the sort put it.
  app.arrCity[1]->CurrentTemp = 99;
  app.arrCity[1]->ImDownloading = true;
  // With 99 B would belong above C's 30, but showing one row does not sort again: B stays in the
  // middle.
  wCityManager::UpdateOpenManagerRow(*app.arrCity[1]);
  EXPECT_EQ(items[1]->text(1), cmd::CityRow(*app.arrCity[1], 1).Text[1]);
  EXPECT_TRUE(items[1]->font(0).italic());
  EXPECT_EQ(items[0]->text(1), cmd::CityRow(*app.arrCity[2], 2).Text[1]) << "C as it was";
  // This is the index in the city list, not the row; B happens to have 1 for both.
  EXPECT_EQ(m->SelectedCityIndex(), 1) << "the selection stays";
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m->lbCities->topLevelItem(r), items[r]);

  // A refresh of the whole list shows it in list order, in the same rows,
  // with the one house picture.
  app.arrCity[1]->ImDownloading = false;
  m->UpdateCityManager();
  EXPECT_EQ(RowIndexes(m), (QStringList{"0", "1", "2"}));
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m->lbCities->topLevelItem(r), items[r]);
  EXPECT_FALSE(items[1]->font(0).italic());
  // The items stay in place while the cities move through them: the first item, which showed C,
  // now shows A and takes over the house.
  EXPECT_EQ(items[0]->icon(0).cacheKey(), house);
  EXPECT_TRUE(items[1]->icon(0).isNull());
  // Unlike the refresh of a single row, the full one drops the selection.
  EXPECT_EQ(m->SelectedCityIndex(), -1);
  app.arrCity.removeLast();
  m->UpdateCityManager();
  EXPECT_EQ(RowIndexes(m), (QStringList{"0", "1"}));
}

TEST_F(ManagerTest, ShowingTheRowsAgainAndAgainTakesNoMemory) {
  // Fifty cities, the first at home, refreshed and painted as an hour of
  // runs does: the heap stays where the first refreshes left it.
  for (int i = 0; i < 50; ++i) AddCity(QStringLiteral("City %1").arg(i));
  app.arrCity[0]->HomeCity = true;
  wCityManager* m = wCityManager::Open();
  m->resize(600, 1200);
  const auto refresh = [&](int n) {
    for (int k = 0; k < n; ++k) {
      // The values change with every round, so the cells really get new text.
      for (int i = 0; i < 50; ++i) app.arrCity[i]->CurrentTemp = (k + i) % 7;
      m->UpdateCityManager();
      for (int i = 0; i < 50; i += 7) wCityManager::UpdateOpenManagerRow(*app.arrCity[i]);
      (void)m->grab();
    }
  };
  // The first rounds fill the caches of fonts, pictures and layout, so that these are not counted
  // as growth.
  refresh(20);
  const size_t warm = testsupport::LiveHeapBytes();
  refresh(150);
  const size_t after = testsupport::LiveHeapBytes();
  // The 150 rounds show 7,500 rows, so 16 KB allows about two bytes a row and a leak of one small
  // object per row would show. The sizes become doubles first, because a heap that shrank would
  // wrap around as an unsigned difference.
  EXPECT_LT(double(after) - double(warm), 16.0 * 1024)
      << "from " << warm << " to " << after << " bytes";
}

// Every report of the fixtures in every unit the cells use, at the window's
// first-run size with a list long enough for its scroll bar: each cell shows
// its whole text, or shows it whole on hover.
TEST_F(ManagerTest, FixtureValuesFitTheirColumnsAtTheDefaultWidth) {
  // Set before the manager is opened, so that it opens at this size.
  GlobalStuff::CMWidth = 507;
  GlobalStuff::CMHeight = 320;
  auto city = AddCity("London");
  AddCity("Llanfairpwllgwyngyll, Isle of Anglesey, Wales, United Kingdom");
  // Enough rows to bring up the scroll bar, which takes its width from the columns.
  for (int i = 0; i < 20; ++i) AddCity(QStringLiteral("City %1").arg(i));
  wCityManager* m = wCityManager::Open();
  // Column widths and positions can be relied on only once the window is on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m, 30000));
  QTreeWidget* list = m->lbCities;
  ASSERT_TRUE(list->verticalScrollBar()->isVisible());
  using Field = QString cCity::*;
  // Unit points at the city's field that holds the column's unit code. Humidity has none, and its
  // single empty code just makes the loop run once.
  const struct {
    int column;
    Field unit; // none: the cell has no unit of its own
    QStringList codes;
  } columns[] = {
      {1, &cCity::CurrentTempUnit, {"F", "C", "FC"}},
      {2, &cCity::WindChillUnit, {"F", "C", "FC"}},
      {4, nullptr, {""}},
      {5, &cCity::BarometerUnit, {"IM", "MB"}},
      {6, &cCity::WindUnit, {"CM", "DM", "CK", "DK", "CS", "DS", "CH", "DH"}},
      {7, &cCity::DewPointUnit, {"F", "C", "FC"}},
  };
  // Qt's item delegate keeps this margin free on both sides of a cell's text, so the check below
  // takes it off twice.
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  // The first cell of each column that showed its text neither whole nor
  // on hover.
  std::map<int, QString> cut;
  auto check = [&](int row, int column) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    const QString text = item->text(column);
    const QRect line = list->visualItemRect(item);
    // The left edge and width come from the header and the height from the row, which together
    // give the one cell.
    const QRect cell(list->header()->sectionViewportPosition(column), line.top(),
                     list->columnWidth(column), line.height());
    if (list->fontMetrics().horizontalAdvance(text) <= cell.width() - 2 * margin) return;
    // A tip left from an earlier cell must not pass for this one's.
    QToolTip::hideText();
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &hover);
    // emplace keeps the first text of a column and ignores later ones, so hundreds of reports give
    // at most one failure for each column.
    if (!(QToolTip::isVisible() && QToolTip::text() == text)) cut.emplace(column, text);
  };
  int decoded = 0;
  for (const auto& report : testsupport::FixtureReports()) {
    // Reports that TakeReport turns down leave nothing new to measure.
    if (!testsupport::TakeReport(*city, report)) continue;
    ++decoded;
    for (const auto& c : columns)
      for (const QString& code : c.codes) {
        if (c.unit) (*city).*c.unit = code;
        m->UpdateCityRow(*city);
        check(0, c.column);
      }
  }
  // Without this an empty or unreadable set of fixtures would pass with nothing checked.
  EXPECT_GT(decoded, 300);
  // The long place name in row 1 is tried once, since no report changes it.
  check(1, 0);
  for (const auto& [column, text] : cut)
    ADD_FAILURE() << list->headerItem()->text(column).toStdString() << ": " << text.toStdString();
  QToolTip::hideText();
  Save(m, "wCityManager-default-width");
}

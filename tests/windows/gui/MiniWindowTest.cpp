// The mini windows on the offscreen platform: what they show, clicks, keys,
// moves, the two flavours, and the round trip through the preferences file.

#include "windows/gui/MiniWindow.h"
#include "../WindowsTestSupport.h"
#include "TestSupport.h"
#include "app/FloatCity.h"
#include "citysetup/CityManagerCommands.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/prefFileItem.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Runs the pending deleteLater calls of all objects at once. The tests call this themselves
// because a test body does not return to an event loop, which would otherwise do the deleting.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Connects the shell's mini window hooks to the real MiniWindow functions, so code that only knows
// TheShell() works on real windows that the tests can inspect.
class MiniWindowTest : public CityListTest {
protected:
  void SetUp() override {
    CityListTest::SetUp();
    shell.on.OpenMiniWindow = [](bool floating, cCity* city) { MiniWindow::Open(floating, city); };
    shell.on.CloseMiniWindow = [](bool floating) { MiniWindow::CloseKind(floating); };
    shell.on.ShowFloatCity = [] { MiniWindow::ShowFloatCity(); };
    shell.on.UpdateFloat = [] { MiniWindow::UpdateFloat(); };
    // The globals outlive a test, and these tests move windows and step the index. Fixed starting
    // values keep one test from changing the next.
    GlobalStuff::FloatTop = 50;
    GlobalStuff::FloatLeft = 50;
    GlobalStuff::FloatIndexTowCity = 0;
  }
  // Windows go first, then their pending deletes, and the base fixture is taken down last, so no
  // mini window is left when the city list's own teardown starts.
  void TearDown() override {
    if (auto* w = GlobalStuff::FloatPTR.get()) w->close();
    if (auto* w = GlobalStuff::NonFloatPTR.get()) w->close();
    Flush();
    CityListTest::TearDown();
  }
  // Opens through the shell, as the application does, then reads back the reference that belongs
  // to the flavour asked for. The casts give both branches one common pointer type. A null city is
  // passed on as null.
  MiniWindow* Open(bool floating, const std::shared_ptr<cCity>& city) {
    TheShell().OpenMiniWindow(floating, city.get());
    return floating ? static_cast<MiniWindow*>(GlobalStuff::FloatPTR.get())
                    : static_cast<MiniWindow*>(GlobalStuff::NonFloatPTR.get());
  }
  // The pictures are for looking at; nothing here compares them.
  static void Save(QWidget* w, const char* name) {
    w->grab().save(testsupport::OutputPath(QString::fromLatin1(name)));
  }
};

TEST_F(MiniWindowTest, ClicksStepThroughTheListAndWrap) {
  auto a = AddCity(QStringLiteral("Alpha"));
  auto b = AddCity(QStringLiteral("Beta"));
  auto c = AddCity(QStringLiteral("Gamma"));
  // The index has to match the city handed to Open, because a click counts on from the index. From
  // 2 the next place would be 3, past the end of three cities, so the first click wraps to 0.
  GlobalStuff::FloatIndexTowCity = 2;
  MiniWindow* w = Open(true, c);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Gamma"));
  QTest::mouseClick(w, Qt::LeftButton);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 0);
  EXPECT_EQ(w->stTitle->text(), QStringLiteral("Alpha"));
  QTest::mouseClick(w, Qt::LeftButton);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 1);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Beta"));

  // Ctrl-click opens the city's window and keeps the index and the city.
  QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 1);
  EXPECT_EQ(w->SaveCityPtr, b);
  // Only the city on show gets a window: Beta has one, Alpha has none.
  EXPECT_TRUE(b->NewCityPTR);
  EXPECT_FALSE(a->NewCityPTR);

  // The list shrinks to one city while the window still holds Beta. The step from 0 wraps back to
  // 0, so the index does not change, yet the click must still replace Beta with Alpha.
  App::Instance().arrCity = {a};
  GlobalStuff::FloatIndexTowCity = 0;
  QTest::mouseClick(w, Qt::LeftButton);
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 0);
  EXPECT_EQ(w->SaveCityPtr, a);
}

// Make Home moves the mini window to the new home city, as the next start
// would show it; the City Manager is not open.
TEST_F(MiniWindowTest, MakeHomeShowsTheNewHomeCity) {
  auto a = AddCity(QStringLiteral("Alpha"), true);
  auto b = AddCity(QStringLiteral("Beta"));
  auto c = AddCity(QStringLiteral("Gamma"));
  for (const bool floating : {true, false}) {
    // The first round leaves Gamma as the home city, so the flags and the index are put back
    // before the second flavour is tried.
    a->HomeCity = true;
    b->HomeCity = c->HomeCity = false;
    GlobalStuff::FloatIndexTowCity = 0;
    MiniWindow* w = Open(floating, a);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Alpha"));
    // The argument is a place in the city list, and 2 is Gamma. The checks below read the same w
    // without a new Open, so the open window itself has to change.
    ASSERT_TRUE(CityManagerCommands::MakeHome(2));
    EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 2);
    EXPECT_EQ(w->SaveCityPtr, c);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Gamma"));
    EXPECT_EQ(w->stTitle->text(), QStringLiteral("Gamma"));
    Save(w, floating ? "mini-floating-after-make-home.png" : "mini-summary-after-make-home.png");
    // A click steps on from the new home city.
    QTest::mouseClick(w, Qt::LeftButton);
    // Gamma is last in the list, so the step from 2 wraps to Alpha at 0.
    EXPECT_EQ(w->SaveCityPtr, a);
    // The window is gone before the next round, and after the second round the MakeHome below the
    // loop runs with no mini window at all.
    w->close();
    Flush();
  }
  // Without a mini window the index still follows, for the next one opened.
  ASSERT_TRUE(CityManagerCommands::MakeHome(1));
  EXPECT_EQ(GlobalStuff::FloatIndexTowCity, 1);
}

// The City Manager deletes the city the mini window shows: the window shows
// the home city at once, without a click; a window on another city keeps it.
TEST_F(MiniWindowTest, DeletingTheShownCityShowsTheHomeCityAtOnce) {
  // The places shown, home and deleted count in the list of three before the delete; index counts
  // in the list of two that is left.
  struct Row {
    const char* name;
    int shown, home, deleted;
    const char* after; // the title shown after the delete
    int index;         // GlobalStuff::FloatIndexTowCity after the delete
  };
  // Row one leaves Grand Rapids and Holland, and the first of them takes over at 0. Row two leaves
  // Muskegon and Grand Rapids, with home still at 1. In row three the shown Holland stays on show
  // but slides from 2 to 1, so the index has to follow it.
  const Row rows[] = {
      {"the home city goes", 0, 0, 0, "Grand Rapids, MI", 0},
      {"another city goes, home stays", 2, 1, 2, "Grand Rapids, MI", 1},
      {"a city before the shown one goes", 2, 0, 1, "Holland, MI", 1},
  };
  for (const bool floating : {true, false}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(floating ? "floating, " : "non-floating, ") + row.name);
      // Each row builds its own list. The old cities are retired while the list still reaches
      // them, and only then is it cleared.
      for (const auto& c : App::Instance().arrCity) c->Retire();
      App::Instance().arrCity.clear();
      const char* titles[] = {"Muskegon, MI", "Grand Rapids, MI", "Holland, MI"};
      for (int i = 0; i < 3; ++i) {
        auto city = AddCity(QString::fromUtf8(titles[i]), i == row.home);
        // Only Muskegon has clear skies. Every row must end on an overcast city, so in the first
        // row the conditions line proves that the whole window changed, not just its title.
        city->SkyConditions = i == 0 ? QStringLiteral("Clear Skies") : QStringLiteral("Overcast");
        city->FullConditions = city->SkyConditions;
        city->CurrentTemp = 42.8 + 10 * i;
        city->CurrentTempUnit = QStringLiteral("F");
      }
      App::Instance().HomeCityName = QString::fromUtf8(titles[row.home]);
      GlobalStuff::FloatIndexTowCity = row.shown;
      MiniWindow* w = Open(floating, App::Instance().arrCity[row.shown]);
      ASSERT_NE(w, nullptr);
      ASSERT_EQ(w->stTitle->text(), QString::fromUtf8(titles[row.shown]));
      // This extra reference keeps the deleted city alive after it leaves the list. Its address
      // cannot be reused by another object, which keeps the comparison below meaningful, and it
      // can be handed back to the window later.
      const std::shared_ptr<cCity> gone = App::Instance().arrCity[row.deleted];

      ASSERT_EQ(CityManagerCommands::DeleteCity(row.deleted),
                CityManagerCommands::DeleteResult::Deleted);
      EXPECT_EQ(GlobalStuff::FloatIndexTowCity, row.index);
      EXPECT_NE(w->SaveCityPtr.get(), gone.get());
      EXPECT_EQ(w->SaveCityPtr.get(), App::Instance().arrCity[row.index].get());
      EXPECT_EQ(w->windowTitle().toStdString(), row.after);
      EXPECT_EQ(w->stTitle->text().toStdString(), row.after);
      EXPECT_EQ(w->stConditions->text().toStdString(), "Overcast");
      // True for the first two rows, which share a file name, so the picture left at the end is
      // the one from the second row.
      if (row.shown == row.deleted)
        Save(w, floating ? "mini-floating-after-deleting-its-city.png"
                         : "mini-summary-after-deleting-its-city.png");
      // A window still handed the deleted city drops it at its next redraw.
      w->UpdateCity(gone);
      // The index still points at the right city, so the redraw can replace the deleted one from
      // the list.
      TheShell().UpdateFloat();
      EXPECT_EQ(w->SaveCityPtr.get(), App::Instance().arrCity[row.index].get());
      w->close();
      Flush();
    }
  }
}

TEST_F(MiniWindowTest, TheLinesFollowTheCity) {
  auto city = AddCity(QStringLiteral("Testville"));
  MiniWindow* w = Open(false, city);
  // A reading of -999 means there is none. Only that value counts as missing: -300 is still
  // printed. With both readings present the heat index wins, so 20 and 95 give the HX line.
  struct Wind {
    double chill, heat;
    const char* line;
  } winds[] = {
      {20, -999, "WC: 20.0 °F"},     {20, 95, "HX: 95.0 °F"},       {-999, -999, "No W/C or H/I"},
      {-300, -999, "WC: -300.0 °F"}, {-999, -300, "HX: -300.0 °F"},
  };
  for (const Wind& wind : winds) {
    city->WindChill = wind.chill;
    city->HeatIndex = wind.heat;
    // Without an argument the window reads the city it already holds again, so changes made
    // directly to the city show up.
    w->UpdateCity();
    EXPECT_EQ(w->stWindChill->text(), QString::fromUtf8(wind.line));
  }
  // The weather text comes first, then the sky, and the N/A line appears only when both are empty.
  // The word Unknown is shown like any other sky text.
  struct Conditions {
    const char *weather, *sky, *line;
  } conditions[] = {{"", "Unknown", "Unknown"},
                    {"", "", "Conditions: N/A"},
                    {"Light Rain", "Overcast", "Light Rain"}};
  for (const Conditions& c : conditions) {
    city->Weather = QString::fromLatin1(c.weather);
    city->SkyConditions = QString::fromLatin1(c.sky);
    w->UpdateCity();
    EXPECT_EQ(w->stConditions->text(), QString::fromLatin1(c.line));
  }
  // A missing temperature leaves the label empty instead of printing the marker value.
  city->CurrentTemp = kMissingValue;
  w->UpdateCity();
  EXPECT_EQ(w->stFTemp->text(), QString());
  city->CurrentTemp = 70;
  // FC asks for both units: 70 °F is (70 - 32) * 5 / 9 = 21.1 °C. The refresh goes through the
  // shell this time and has to reach a non-floating window too.
  city->CurrentTempUnit = QStringLiteral("FC");
  TheShell().UpdateFloat();
  EXPECT_EQ(w->stFTemp->text(), QString::fromUtf8("70.0 °F (21.1 °C)"));
  // With plain text, a city name that contains markup is shown as it was typed.
  EXPECT_EQ(w->stTitle->textFormat(), Qt::PlainText);

  // No conditions yet: the question picture, day or night.
  city->FullConditions.clear();
  EXPECT_EQ(w->IconName(), QStringLiteral("pQuestion"));
  city->DayCheckString = QStringLiteral("night");
  EXPECT_EQ(w->IconName(), QStringLiteral("pQuestion"));
  city->FullConditions = QStringLiteral("Light Rain Overcast");
  EXPECT_NE(w->IconName(), QStringLiteral("pQuestion"));

  // Nil forgets the city and changes nothing shown.
  w->UpdateCity(nullptr);
  EXPECT_EQ(w->SaveCityPtr, nullptr);
  EXPECT_EQ(w->stTitle->text(), QStringLiteral("Testville"));
}

TEST_F(MiniWindowTest, CtrlWClosesAndEmptiesTheReference) {
  auto city = AddCity(QStringLiteral("Testville"));
  MiniWindow* w = Open(true, city);
  // W without Ctrl must do nothing, which shows that the modifier matters and not just the key.
  QTest::keyClick(w, Qt::Key_W);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(GlobalStuff::FloatPTR);
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  // The reference is empty as soon as the window closes, before Flush carries out the pending
  // delete.
  EXPECT_FALSE(GlobalStuff::FloatPTR);
  Flush();
}

TEST_F(MiniWindowTest, MovesAreRecordedButOpeningIsNot) {
  auto city = AddCity(QStringLiteral("Testville"));
  // Top and left differ on purpose, so a swap would show. QPoint takes x first, which makes the
  // expected position (80, 70).
  GlobalStuff::FloatTop = 70;
  GlobalStuff::FloatLeft = 80;
  MiniWindow* w = Open(false, city);
  EXPECT_EQ(w->pos(), QPoint(80, 70));
  EXPECT_EQ(GlobalStuff::FloatTop, 70);
  EXPECT_EQ(GlobalStuff::FloatLeft, 80);
  EXPECT_FALSE(w->opening);
  w->move(300, 200);
  // The new position may reach the globals only through the event loop, so this keeps processing
  // events until the left edge arrives, for at most 30 seconds.
  EXPECT_TRUE(QTest::qWaitFor([] { return GlobalStuff::FloatLeft == 300; }, 30000));
  EXPECT_EQ(GlobalStuff::FloatTop, 200);

  // Floating replaces the open non-floating window at the same place.
  MiniWindow* f = Open(true, city);
  EXPECT_FALSE(GlobalStuff::NonFloatPTR);
  EXPECT_EQ(f->pos(), QPoint(300, 200));
  // Opening a flavour also records it as the wanted one.
  EXPECT_TRUE(GlobalStuff::ShouldFloat);
  Flush();
}

TEST_F(MiniWindowTest, FlavoursAndWindowsWithoutACity) {
  MiniWindow* f = Open(true, nullptr);
  EXPECT_TRUE(f->windowFlags() & Qt::Tool);
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_NE(qobject_cast<wFloat*>(f), nullptr);
  EXPECT_EQ(f->size(), QSize(96, 130));
  // No city: empty texts, the question picture, and Ctrl-click does nothing.
  EXPECT_EQ(f->stTitle->text(), QString());
  EXPECT_EQ(f->IconName(), QStringLiteral("pQuestion"));
  // There is no check after this click: the test passes this step if the click returns with no
  // city to open.
  QTest::mouseClick(f, Qt::LeftButton, Qt::ControlModifier);
  Save(f, "wFloat-no-city.png");

  MiniWindow* s = Open(false, nullptr);
  EXPECT_TRUE(s->windowFlags() & Qt::Tool);
  EXPECT_FALSE(s->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_NE(qobject_cast<wSummary*>(s), nullptr);
  Save(s, "wSummary-no-city.png");
  EXPECT_FALSE(GlobalStuff::FloatPTR);

  // An index past the end of the list opens on the first city.
  auto a = AddCity(QStringLiteral("Alpha"));
  auto b = AddCity(QStringLiteral("Beta"));
  GlobalStuff::FloatIndexTowCity = 7;
  MiniWindow* w = Open(true, GlobalStuff::FloatCity());
  EXPECT_EQ(w->SaveCityPtr, a);
  Flush();
}

TEST_F(MiniWindowTest, Pictures) {
  auto city = AddCity(QStringLiteral("Muskegon"));
  city->CurrentTemp = 71.6;
  // With no wind chill and a heat index of 78, the wind line in the pictures takes its HX form.
  city->WindChill = kMissingValue;
  city->HeatIndex = 78;
  city->Weather = QStringLiteral("Light Rain");
  city->FullConditions = QStringLiteral("Light Rain Overcast");
  MiniWindow* f = Open(true, city);
  Save(f, "wFloat-city.png");
  MiniWindow* s = Open(false, city);
  Save(s, "wSummary-city.png");
  Flush();
}

TEST_F(MiniWindowTest, AnOpenNonFloatingWindowIsRestored) {
  Preferences::Reset();
  // Only this test reads and writes preferences, so these two hooks are set here and not in the
  // fixture.
  shell.on.ReadPref = [] { GlobalStuff::ReadPref(); };
  shell.on.WritePref = [] { return GlobalStuff::WritePref(); };
  CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  GlobalStuff::PrefFile->getText(prefFileItem::DefaultFileName());
  // The state below stands for a finished load: the save may replace the file.
  Preferences::LastLoad().completed = true;
  auto city = AddCity(QStringLiteral("Testville"), true);
  Open(false, city);
  // The save must happen while the window is open, because the open window is what the file has to
  // remember.
  ASSERT_TRUE(TheShell().WritePref());
  GlobalStuff::NonFloatPTR->close();
  Flush();
  EXPECT_FALSE(GlobalStuff::NonFloatPTR);
  for (const auto& c : App::Instance().arrCity) c->Retire();
  App::Instance().arrCity.clear();
  // The cities are gone and the flag now asks for the other flavour, so a non-floating window
  // titled Testville can only come from the file.
  GlobalStuff::ShouldFloat = true;
  TheShell().ReadPref();
  ASSERT_TRUE(GlobalStuff::NonFloatPTR);
  EXPECT_FALSE(GlobalStuff::FloatPTR);
  EXPECT_EQ(GlobalStuff::NonFloatPTR->stTitle->text(), QStringLiteral("Testville"));
  // Both are global and would otherwise stay in place for later tests.
  GlobalStuff::PrefFile.reset();
  CredentialStore::SetInstance(nullptr);
}

} // namespace

/*
 * Checks the menu bar's text, shortcuts, enabled states and actions against a fake shell, and how
 * the bar takes its place in a window. The menu, the city list and the image download number are
 * process-wide, so the fixture resets them around each test. A test changes that state, or hands
 * ApplyRules a MenuState of its own, and then reads the shared actions back. A triggered city item
 * ends in the shell's MakeCityWindow hook, which notes the title and opens nothing.
 */
#include "program/gui/Menu.h"
#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "program/MenuState.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    Menu::Destroy();
    App::Instance().arrCity.clear();
    App::Instance().CityMenuCount = 0;
    // -1 means no image is downloading; the shortcut test sets 0 to make the program look busy.
    ImageStuff::ImageDLNumber = -1;
    shell.on.MakeCityWindow = [this](cCity& city) -> CityWindowInterface* {
      opened << city.Title;
      return nullptr;
    };
  }
  void TearDown() override {
    App::Instance().arrCity.clear();
    ImageStuff::ImageDLNumber = -1;
    Menu::Destroy();
  }
  // Replaces the whole list but leaves the menu alone: a test that reads the items afterwards runs
  // EnableMenuItems first.
  void cities(const QStringList& titles) {
    App::Instance().arrCity.clear();
    for (const QString& title : titles) {
      auto city = std::make_shared<cCity>();
      city->Title = title;
      App::Instance().arrCity << city;
    }
  }
  // The Cities menu's items after its last separator.
  static QList<QAction*> cityItems() {
    const QList<QAction*> all = Menu::Instance().Menus().at(2)->actions();
    QList<QAction*> out;
    for (QAction* a : all) {
      // Starting over at each separator leaves just the last group. In the bar as first built,
      // Update All is dropped at the first separator, the three items from Mini Window on at the
      // second, and Window remains.
      if (a->isSeparator())
        out.clear();
      else
        out << a;
    }
    return out;
  }
  FakeShell shell;
  QStringList opened;
};

// An action without a shortcut ends in a bare bar, as in "File|New Non U.S. City|".
QString row(const QString& menu, QAction* a) {
  return menu + u'|' + a->text() + u'|' + a->shortcut().toString();
}

} // namespace

TEST_F(MenuTest, TheWholeBar) {
  Menu& menu = Menu::Instance();
  QStringList rows;
  for (QMenu* m : menu.Menus())
    for (QAction* a : m->actions()) {
      if (a->isSeparator()) {
        rows << m->title() + QStringLiteral("|-|");
        continue;
      }
      rows << row(m->title(), a);
      // A submenu's rows come straight after the item that opens it, under that item's text, so
      // Floating is expected between Mini Window and Show City Manager.
      if (a->menu())
        for (QAction* sub : a->menu()->actions()) rows << row(a->text(), sub);
    }
  const QStringList expected = {
      "File|New U.S. City|Ctrl+N",
      "File|New Non U.S. City|",
      "File|-|",
      "File|Quit|Ctrl+Q",
      "Edit|Undo|Ctrl+Z",
      "Edit|-|",
      "Edit|Cut|Ctrl+X",
      "Edit|Copy|Ctrl+C",
      "Edit|Paste|Ctrl+V",
      "Edit|Clear|",
      "Edit|-|",
      "Edit|Preferences...|",
      "Cities|Update All|Ctrl+U",
      "Cities|-|",
      "Cities|Mini Window|",
      "Mini Window|Floating|Ctrl+F",
      "Mini Window|Non-Floating|Ctrl+Y",
      "Cities|Show City Manager|Ctrl+G",
      "Cities|Arrange City Windows|",
      "Cities|-|",
      "Cities|Window|",
      "Images|Show Image Manager|Ctrl+I",
      "Images|Refresh All Images|Ctrl+R",
      "Help|About Stratovane...|",
  };
  EXPECT_EQ(rows, expected);
  // Qt moves items with these roles to the application menu on macOS, so a lost role would
  // misplace them there without changing any row above.
  EXPECT_EQ(menu.Item(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
  EXPECT_EQ(menu.Item(QStringLiteral("FilePrefs"))->menuRole(), QAction::PreferencesRole);
  EXPECT_EQ(menu.Item(QStringLiteral("AppleAboutStratovane"))->menuRole(), QAction::AboutRole);
  // Before the first pass only the two items that enable themselves are on.
  QStringList enabled;
  QList<QMenu*> all = menu.Menus();
  // The Mini Window submenu is not among Menus(), so its two items would otherwise go unchecked.
  all << menu.Item(QStringLiteral("CitiesFloater"))->menu();
  for (QMenu* m : all)
    for (QAction* a : m->actions())
      if (a->isEnabled() && !a->isSeparator() && !a->menu()) enabled << a->objectName();
  enabled.sort();
  EXPECT_EQ(enabled, QStringList({"FileNewNonUSCity", "FileQuit"}));
  EXPECT_EQ(menu.CitiesWindow(0)->text(), QStringLiteral("Window"));
  EXPECT_EQ(menu.CitiesWindow(1), nullptr);
}

TEST_F(MenuTest, TheCityItemsFollowTheList) {
  Menu& menu = Menu::Instance();
  // Qt reads a single & as a mnemonic mark and a tab as the start of the shortcut column, so a raw
  // title would be drawn wrongly.
  cities({"Muskegon", "Wind & Rain", "Tab\tLine\nEnd"});
  menu.EnableMenuItems();
  QList<QAction*> items = cityItems();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[1]->text(), QStringLiteral("Wind && Rain"));
  EXPECT_EQ(items[2]->text(), QStringLiteral("Tab Line End"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->shortcut().toString(), QStringLiteral("Ctrl+%1").arg(i + 1));
    EXPECT_TRUE(items[i]->isEnabled());
    EXPECT_EQ(menu.CitiesWindow(i), items[i]);
  }
  // After a pass this holds the last index, not the number of cities: 2 for three cities, -1 for
  // none.
  EXPECT_EQ(App::Instance().CityMenuCount, 2);
  EXPECT_EQ(menu.Item(QStringLiteral("AppleAboutStratovane"))->text(),
            QStringLiteral("About StratovaneX..."));
  items[2]->trigger();
  // The city keeps its raw title; only the item's text is cleaned up.
  EXPECT_EQ(opened, QStringList({"Tab\tLine\nEnd"}));

  // A middle city removed: the items renumber at the next pass.
  App::Instance().arrCity.removeAt(1);
  menu.EnableMenuItems();
  items = cityItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[1]->text(), QStringLiteral("Tab Line End"));
  EXPECT_EQ(items[1]->shortcut().toString(), QStringLiteral("Ctrl+2"));
  // Emptied because the same title is expected again: item 1 must now lead to the city that was
  // item 2, not to the removed one.
  opened.clear();
  items[1]->trigger();
  EXPECT_EQ(opened, QStringList({"Tab\tLine\nEnd"}));

  QStringList twelve;
  for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("City %1").arg(i);
  cities(twelve);
  menu.EnableMenuItems();
  items = cityItems();
  ASSERT_EQ(items.size(), 12);
  // Index 8 is the ninth city and takes the last single digit; from the tenth on there is no
  // shortcut.
  EXPECT_EQ(items[8]->shortcut().toString(), QStringLiteral("Ctrl+9"));
  for (int i = 9; i < 12; ++i) EXPECT_TRUE(items[i]->shortcut().isEmpty()) << i;

  cities({});
  menu.EnableMenuItems();
  items = cityItems();
  // An empty list still leaves one item, disabled, in the group.
  ASSERT_EQ(items.size(), 1);
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_EQ(App::Instance().CityMenuCount, -1);
  EXPECT_EQ(menu.CitiesWindow(1), nullptr);
}

TEST_F(MenuTest, RulesFollowTheProgramsState) {
  Menu& menu = Menu::Instance();
  const auto item = [&](const char* name) { return menu.Item(QString::fromLatin1(name)); };
  MenuState state;
  menu.ApplyRules(state);
  for (const char* name :
       {"CitiesFloater", "DoFloat", "DoNonFloat", "CitiesCityManager", "mImageManager",
        "CitiesUpdateAll", "FileNewCity", "AppleAboutStratovane", "FilePrefs", "CascadeCities",
        "mRefreshImages", "FileNewNonUSCity", "FileQuit"})
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  EXPECT_FALSE(item("DoFloat")->isChecked());
  EXPECT_FALSE(item("DoNonFloat")->isChecked());

  state.aboutOpen = true;
  state.prefsOnline = true;
  state.imagesBusy = true;
  state.floatOpen = true;
  menu.ApplyRules(state);
  EXPECT_FALSE(item("AppleAboutStratovane")->isEnabled());
  EXPECT_FALSE(item("FilePrefs")->isEnabled());
  EXPECT_TRUE(item("FilePrefs")->isVisible());
  EXPECT_FALSE(item("mRefreshImages")->isEnabled());
  EXPECT_TRUE(item("DoFloat")->isChecked());
  EXPECT_FALSE(item("DoNonFloat")->isChecked());
  // Only the two window flags change here, so the check mark has to move from one item to the
  // other.
  state.floatOpen = false;
  state.nonFloatOpen = true;
  menu.ApplyRules(state);
  EXPECT_FALSE(item("DoFloat")->isChecked());
  EXPECT_TRUE(item("DoNonFloat")->isChecked());
}

TEST_F(MenuTest, ShortcutsWorkWithNoMenuEverOpened) {
  Menu& menu = Menu::Instance();
  // The test runs no pass after this, so Ctrl+1 works only if the items catch up with the list on
  // their own.
  cities({"Muskegon", "Grand Rapids"});
  QWidget window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  // Qt matches shortcuts against the active window, so the key presses below would prove nothing
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
  QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(opened, QStringList({"Muskegon"}));

  int refreshes = 0;
  QObject::connect(menu.Item(QStringLiteral("mRefreshImages")), &QAction::triggered,
                   [&] { ++refreshes; });
  ImageStuff::ImageDLNumber = 0; // an image downloads
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(refreshes, 0);
  ImageStuff::ImageDLNumber = -1;
  QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(refreshes, 1);

  // A text field keeps its own editing keys; the Edit items act on it.
  auto* field = new QLineEdit(&window);
  field->setText(QStringLiteral("abc"));
  field->show();
  field->setFocus();
  field->selectAll();
  // The pass comes after the focus and the selection, since Cut is expected to be on for selected
  // text.
  menu.EnableMenuItems();
  EXPECT_TRUE(menu.Item(QStringLiteral("EditCut"))->isEnabled());
  menu.Item(QStringLiteral("EditCut"))->trigger();
  EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(MenuTest, InstallingPutsTheBarAboveTheContent) {
  Menu& menu = Menu::Instance();
  QWidget window;
  window.setFixedSize(300, 200);
  auto* child = new QWidget(&window);
  child->setGeometry(10, 20, 50, 50);
  menu.InstallIn(&window);
  auto* bar = window.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(child->y(), 20 + bar->height());
  EXPECT_EQ(window.height(), 200 + bar->height());
  // Every menu fits the window's width: none goes to an overflow menu, which
  // would stay linked to the menus every window shares.
  EXPECT_TRUE(bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).isEmpty());
  // A second install must change nothing; adding the bar's height again would put the child at 20
  // plus twice that height.
  menu.InstallIn(&window);
  EXPECT_EQ(child->y(), 20 + bar->height());
}

TEST_F(MenuTest, PicturesOfEveryMenu) {
  Menu& menu = Menu::Instance();
  cities({"Muskegon, MI", "Wind & Rain", "Grand Rapids"});
  MenuState state;
  state.floatOpen = true;
  state.cityTitles = QStringList({"Muskegon, MI", "Wind & Rain", "Grand Rapids"});
  menu.ApplyRules(state);
  QList<QMenu*> menus = menu.Menus();
  // Index 3 puts the submenu right after Cities, which is at index 2.
  menus.insert(3, menu.Item(QStringLiteral("CitiesFloater"))->menu());
  for (QMenu* m : menus) {
    // popup() returns at once, where exec() would block until the menu closed.
    m->popup(QPoint(0, 0));
    const QString name = QStringLiteral("menu-") + m->objectName() + QStringLiteral(".png");
    EXPECT_TRUE(m->grab().save(testsupport::OutputPath(name))) << name.toStdString();
    m->hide();
  }
}

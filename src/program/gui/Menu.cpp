/*
 * Builds one set of menus and actions and keeps it in step with the program's state. Instance
 * makes the object and fills it through build; triggered items then call their App handler, or for
 * the Edit items a slot of the focused field. The enabling pass runs when a menu is about to show
 * and before a key is matched as a shortcut: it resets the fixed items, applies the rules to a
 * fresh MenuState, then settles the Edit items. Windows join through InstallIn or on being shown,
 * and m_installed remembers them so that city items made later reach them too.
 */
#include "program/gui/Menu.h"

#include "app/App.h"
#include "platform/ErrorReport.h"
#include "platform/gui/WindowBuilder.h"
#include "program/MenuState.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {
// Set by Instance and cleared by Destroy, after which the next Instance call builds a new bar.
Menu* s_menu = nullptr;
const char* const kAutoEnable = "stratovaneAutoEnable";
// Property that holds a city item's place in the list. The trigger handler reads it back to tell
// App which city was chosen.
const char* const kCityIndex = "stratovaneCityIndex";
// The city items that carry a shortcut (Ctrl+1 to Ctrl+9). Only these are
// added to the windows: the others are reached through the menu, and a
// thousand of them on each of a thousand windows would make a million links
// that every pass of the enabling rules walks.
constexpr int kCityShortcuts = 9;
} // namespace

Menu& Menu::Instance() {
  if (!s_menu) {
    // The pointer is set before build runs, so a call to Instance from within the build would get
    // this same object instead of starting a second one.
    s_menu = new Menu();
    s_menu->build();
  }
  return *s_menu;
}

bool Menu::Exists() { return s_menu != nullptr; }

void Menu::Destroy() {
  delete s_menu;
  s_menu = nullptr;
}

Menu::Menu() {
  // Filtering on the application object shows this filter the events of all widgets in the main
  // thread. Without an application object there is no filter, and then the pass runs only from the
  // menus or a direct call.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

// Watches only and returns false on all paths, so that the event still reaches its widget.
bool Menu::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut, so
  // the enabled states are fresh when the match is made.
  if (event->type() == QEvent::ShortcutOverride) {
    EnableMenuItems();
  } else if (event->type() == QEvent::Show) {
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::WindowType type = widget->windowType();
    // Popups and tooltips are windows too, the menus themselves among them, and are left out. The
    // first action stands for the whole set, because AddShortcutsTo adds them together; a window
    // that is hidden and shown again is therefore not worked through twice.
    if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
        !widget->actions().contains(m_actions.first()))
      AddShortcutsTo(widget);
  }
  return false;
}

Menu::~Menu() {
  // The menus have no widget parent: they are shared by every window's bar.
  delete m_trayMenu;
  // The city items are children of m_cities and go with it.
  for (QMenu* menu : m_menus) delete menu;
}

QAction* Menu::addItem(QMenu* menu, const QString& name, const QString& text,
                       const QString& shortcut, bool autoEnable) {
  // A text of "-" makes a separator. It still gets a name and a place in m_actions, so Item finds
  // it like any other entry.
  QAction* action = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
  action->setObjectName(name);
  // ApplyRules reads this back at the start of a pass. An item with false stays disabled unless a
  // later rule turns it on; one with true needs no rule, as with FileQuit.
  action->setProperty(kAutoEnable, autoEnable);
  action->setEnabled(autoEnable);
  if (!shortcut.isEmpty()) {
    action->setShortcut(QKeySequence(shortcut));
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  m_actions << action;
  return action;
}

void Menu::build() {
  const auto menu = [this](const QString& name, const QString& title) {
    auto* m = new QMenu(title);
    m->setObjectName(name);
    // The menu and its action share one name, and Item compares the menu's name but returns the
    // action.
    m->menuAction()->setObjectName(name);
    // Each menu that is about to show runs the pass first.
    connect(m, &QMenu::aboutToShow, this, &Menu::EnableMenuItems);
    m_menus << m;
    return m;
  };
  const auto bind = [](QAction* action, bool (App::*handler)()) {
    // App is looked up when the item is triggered, not when it is bound, so an item chosen while
    // no App exists does nothing. With the action as context, the connection ends when the action
    // is deleted.
    connect(action, &QAction::triggered, action, [handler] {
      if (App* app = App::InstanceOrNull()) (app->*handler)();
    });
  };

  QMenu* file = menu(QStringLiteral("UntitledMenu5"), QStringLiteral("File"));
  bind(addItem(file, QStringLiteral("FileNewCity"), QStringLiteral("New U.S. City"),
               QStringLiteral("Ctrl+N"), false),
       &App::_FileNewCity_Action);
  bind(addItem(file, QStringLiteral("FileNewNonUSCity"), QStringLiteral("New Non U.S. City"),
               QString(), true),
       &App::_FileNewNonUSCity_Action);
  addItem(file, QStringLiteral("Sep1"), QStringLiteral("-"), QString(), false);
  QAction* quit = addItem(file, QStringLiteral("FileQuit"), QStringLiteral("Quit"),
                          QStringLiteral("Ctrl+Q"), true);
  quit->setMenuRole(QAction::QuitRole);
  bind(quit, &App::_FileQuit_Action);

  QMenu* edit = menu(QStringLiteral("UntitledMenu2"), QStringLiteral("Edit"));
  // One row of the Edit menu. `slot` is the name of the slot to call on the focused field, and
  // null marks a separator, which gets no handler.
  struct EditItem {
    const char* name;
    const char* text;
    const char* shortcut;
    const char* slot;
  };
  static const EditItem editItems[] = {
      {"EditUndo", "Undo", "Ctrl+Z", "undo"},    {"UntitledMenu4", "-", "", nullptr},
      {"EditCut", "Cut", "Ctrl+X", "cut"},       {"EditCopy", "Copy", "Ctrl+C", "copy"},
      {"EditPaste", "Paste", "Ctrl+V", "paste"}, {"EditClear", "Clear", "", "clear"},
      {"UntitledMenu3", "-", "", nullptr}};
  for (const EditItem& item : editItems) {
    QAction* action = addItem(edit, QString::fromLatin1(item.name), QString::fromLatin1(item.text),
                              QString::fromLatin1(item.shortcut), false);
    if (!item.slot) continue;
    const QByteArray slot = item.slot;
    connect(action, &QAction::triggered, action, [slot] {
      // The Edit items act on the text field that has the focus.
      QWidget* focus = QApplication::focusWidget();
      if (!focus) return;
      // Clear can't be passed on by name like the others: the fields' own clear slot empties the
      // whole text. Here the selection goes; with nothing selected, a line edit loses the
      // character right of the cursor and the two text edits stay as they are.
      if (slot == "clear") {
        if (auto* line = qobject_cast<QLineEdit*>(focus))
          line->del();
        else if (auto* text = qobject_cast<QTextEdit*>(focus))
          text->textCursor().removeSelectedText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
          plain->textCursor().removeSelectedText();
        return;
      }
      // Called by name, so one handler serves the three kinds of field without a common base class
      // for undo, cut, copy and paste.
      QMetaObject::invokeMethod(focus, slot.constData());
    });
  }
  QAction* prefs = addItem(edit, QStringLiteral("FilePrefs"), QStringLiteral("Preferences..."),
                           QString(), false);
  prefs->setMenuRole(QAction::PreferencesRole);
  bind(prefs, &App::_FilePrefs_Action);

  m_cities = menu(QStringLiteral("mCities"), QStringLiteral("Cities"));
  bind(addItem(m_cities, QStringLiteral("CitiesUpdateAll"), QStringLiteral("Update All"),
               QStringLiteral("Ctrl+U"), false),
       &App::_CitiesUpdateAll_Action);
  addItem(m_cities, QStringLiteral("UntitledMenu1"), QStringLiteral("-"), QString(), false);
  m_floater = new QMenu(QStringLiteral("Mini Window"));
  m_floater->setObjectName(QStringLiteral("CitiesFloater"));
  QAction* floaterAction = m_cities->addMenu(m_floater);
  floaterAction->setObjectName(QStringLiteral("CitiesFloater"));
  floaterAction->setProperty(kAutoEnable, false);
  floaterAction->setEnabled(false);
  // The submenu isn't in m_menus, which would make it a menu of the bar. Listing its action here
  // lets Item find it and the pass reset it.
  m_actions << floaterAction;
  QAction* doFloat = addItem(m_floater, QStringLiteral("DoFloat"), QStringLiteral("Floating"),
                             QStringLiteral("Ctrl+F"), false);
  doFloat->setCheckable(true);
  bind(doFloat, &App::_DoFloat_Action);
  QAction* doNonFloat = addItem(m_floater, QStringLiteral("DoNonFloat"),
                                QStringLiteral("Non-Floating"), QStringLiteral("Ctrl+Y"), false);
  doNonFloat->setCheckable(true);
  bind(doNonFloat, &App::_DoNonFloat_Action);
  // This menu was not made by the `menu` helper above, so it needs its own connection to the pass.
  connect(m_floater, &QMenu::aboutToShow, this, &Menu::EnableMenuItems);
  bind(addItem(m_cities, QStringLiteral("CitiesCityManager"), QStringLiteral("Show City Manager"),
               QStringLiteral("Ctrl+G"), false),
       &App::_CitiesCityManager_Action);
  bind(addItem(m_cities, QStringLiteral("CascadeCities"), QStringLiteral("Arrange City Windows"),
               QString(), false),
       &App::_CascadeCities_Action);
  addItem(m_cities, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), QString(), false);
  // Added after the last fixed entry of Cities. Later members are appended to the same menu, which
  // keeps the group together at its end.
  m_cityItems << newCityItem(0);

  QMenu* images = menu(QStringLiteral("mImages"), QStringLiteral("Images"));
  bind(addItem(images, QStringLiteral("mImageManager"), QStringLiteral("Show Image Manager"),
               QStringLiteral("Ctrl+I"), false),
       &App::_mImageManager_Action);
  bind(addItem(images, QStringLiteral("mRefreshImages"), QStringLiteral("Refresh All Images"),
               QStringLiteral("Ctrl+R"), false),
       &App::_mRefreshImages_Action);

  // Linux has no application menu: About goes to a menu of its own at the end.
  QMenu* help = menu(QStringLiteral("mHelp"), QStringLiteral("Help"));
  QAction* about = addItem(help, QStringLiteral("AppleAboutStratovane"),
                           QStringLiteral("About Stratovane..."), QString(), false);
  about->setMenuRole(QAction::AboutRole);
  bind(about, &App::_AppleAboutStratovane_Action);

  m_trayMenu = new QMenu();
  for (QMenu* m : m_menus) m_trayMenu->addMenu(m);
}

// Makes a member that is disabled and has no key yet; ApplyRules gives it title, key and enabled
// state. The caller appends it to m_cityItems, and `index` must be the place it gets there.
QAction* Menu::newCityItem(int index) {
  QAction* action = new QAction(QStringLiteral("Window"), m_cities);
  action->setObjectName(QStringLiteral("CitiesWindow"));
  action->setProperty(kAutoEnable, false);
  action->setProperty(kCityIndex, index);
  action->setEnabled(false);
  action->setShortcutContext(Qt::ApplicationShortcut);
  m_cities->addAction(action);
  connect(action, &QAction::triggered, action, [action] {
    if (App* app = App::InstanceOrNull())
      app->_CitiesWindow_Action(action->property(kCityIndex).toInt());
  });
  // Windows already known must be given the new action here, since AddShortcutsTo ran for them
  // before it existed. Entries whose window is gone are null and are skipped.
  if (index < kCityShortcuts)
    for (const QPointer<QWidget>& window : m_installed)
      if (window) window->addAction(action);
  return action;
}

// Fixed items are searched first, then the bar's menus. City items are in neither list and share
// one name, so that name gives the first of them. ApplyRules uses the result unchecked: a name
// changed in build must be changed there as well.
QAction* Menu::Item(const QString& name) const {
  for (QAction* action : m_actions)
    if (action->objectName() == name) return action;
  for (QMenu* menu : m_menus)
    if (menu->objectName() == name) return menu->menuAction();
  if (name == QLatin1String("CitiesWindow")) return CitiesWindow(0);
  return nullptr;
}

QAction* Menu::CitiesWindow(int index) const {
  if (index < 0 || index >= m_cityItems.size()) return nullptr;
  return m_cityItems.at(index);
}

// In a menu text a single "&" marks the access key and a tab starts the shortcut column, so a raw
// title would show wrongly. "A&B\tC" becomes "A&&B C"; a "\r\n" pair becomes two blanks.
QString Menu::ItemText(const QString& title) {
  QString text;
  text.reserve(title.size());
  for (const QChar c : title) {
    if (c == u'&')
      text += QStringLiteral("&&");
    else if (c == u'\t' || c == u'\r' || c == u'\n')
      text += u' ';
    else
      text += c;
  }
  return text;
}

void Menu::InstallIn(QWidget* window) {
  if (!window) return;
  // A second run would move the controls down and make the window taller once more.
  if (window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) return;
  QMenuBar* bar = nullptr;
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    bar = main->menuBar();
  } else {
    bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("StratovaneMenuBar"));
  }
  // Measured at the window's own size: a bar measured at its default size,
  // too narrow for the menus, files them in an overflow menu of its own, and
  // every such menu stays linked to the menus all windows share, so that
  // each new window's bar took longer than the last one's.
  if (!qobject_cast<QMainWindow*>(window)) bar->resize(window->size());
  for (QMenu* menu : m_menus) bar->addMenu(menu);
  if (!qobject_cast<QMainWindow*>(window)) {
    // The controls keep the places their tables give them, under the bar.
    const int height = bar->sizeHint().height();
    for (QObject* child : window->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // A child that is itself a window, such as a dialog, has its position in screen coordinates
      // and must not be shifted.
      if (!widget || widget == bar || widget->isWindow()) continue;
      widget->move(widget->x(), widget->y() + height);
    }
    // And so do those the window makes later.
    WindowBuilder::SetContentTop(window, height);
    const QSize size = window->size();
    // A window of fixed height would ignore a plain resize, so its fixed height is raised instead.
    // With a bar 24 high, a window of 400 becomes 424 and a control at y 10 moves to 34.
    if (window->minimumHeight() == window->maximumHeight())
      window->setFixedHeight(size.height() + height);
    else
      window->resize(size.width(), size.height() + height);
    bar->setGeometry(0, 0, window->width(), height);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    bar->show();
  }
  AddShortcutsTo(window);
}

void Menu::AddShortcutsTo(QWidget* window) {
  if (!window) return;
  bool known = false;
  // One walk does two things: it drops windows that have been deleted and notes whether this one
  // is listed, so a window is listed once however often it comes here.
  m_installed.removeIf([&](const QPointer<QWidget>& w) {
    known = known || w == window;
    return w.isNull();
  });
  if (!known) m_installed << window;
  // QWidget holds an action only once, so adding the set again makes no duplicates.
  window->addActions(m_actions);
  window->addActions(m_cityItems.mid(0, kCityShortcuts));
}

void Menu::EnableMenuItems() {
  ErrorReport::Guarded(QStringLiteral("app:EnableMenuItems"),
                       [&] { ApplyRules(GlobalStuff::CurrentMenuState()); });
  // Must follow ApplyRules, whose reset has just disabled the Edit items.
  enableEditItems();
}

void Menu::ApplyRules(const MenuState& state) {
  // The automatic part: every item starts the pass as its AutoEnable says.
  for (QAction* action : m_actions)
    if (!action->isSeparator()) action->setEnabled(action->property(kAutoEnable).toBool());
  // The loop further down enables the members that have a city. With no cities it does not run,
  // and member 0 stays in the menu but disabled, so its old title and key do nothing.
  for (QAction* action : m_cityItems) action->setEnabled(false);
  {
    App& app = App::Instance();
    // 1-7
    Item(QStringLiteral("CitiesFloater"))->setEnabled(true);
    QAction* doFloat = Item(QStringLiteral("DoFloat"));
    doFloat->setEnabled(true);
    // setChecked emits toggled but not triggered, so setting the mark does not run the App
    // handler. It also corrects the mark that Qt flips by itself when a checkable item is clicked.
    doFloat->setChecked(state.floatOpen);
    QAction* doNonFloat = Item(QStringLiteral("DoNonFloat"));
    doNonFloat->setEnabled(true);
    doNonFloat->setChecked(state.nonFloatOpen);
    QAction* manager = Item(QStringLiteral("CitiesCityManager"));
    manager->setEnabled(true);
    manager->setText(QStringLiteral("Show City Manager"));
    Item(QStringLiteral("mImageManager"))->setEnabled(true);
    Item(QStringLiteral("CitiesUpdateAll"))->setEnabled(true);
    Item(QStringLiteral("FileNewCity"))->setEnabled(true);
    // 8
    if (!state.aboutOpen) {
      // With the About window open this is skipped, and the item stays disabled as the reset left
      // it.
      QAction* about = Item(QStringLiteral("AppleAboutStratovane"));
      about->setText(QStringLiteral("About StratovaneX..."));
      about->setEnabled(true);
    }
    // 9: member 0 stays and always stands for the first city. The members
    // are index, text and shortcut only, so the ones that still have a city
    // are given their new city instead of being made anew at every pass
    // (the pass also runs before every shortcut).
    const int wanted = std::max<int>(1, int(state.cityTitles.size()));
    // Surplus members go from the end, so those left keep an index that equals their place. From
    // 12 members to 3 cities, members 11 down to 3 go; with no cities, member 0 is kept.
    while (m_cityItems.size() > wanted) {
      QAction* gone = m_cityItems.takeLast();
      m_cities->removeAction(gone);
      for (const QPointer<QWidget>& window : m_installed)
        if (window) window->removeAction(gone);
      // Deleted only once control is back in the event loop, so code further up the call chain
      // that still uses the action can finish.
      gone->deleteLater();
    }
    while (m_cityItems.size() < wanted) m_cityItems << newCityItem(int(m_cityItems.size()));
    for (int i = 0; i < state.cityTitles.size(); ++i) {
      QAction* item = m_cityItems.at(i);
      item->setText(ItemText(state.cityTitles.at(i)));
      item->setEnabled(true);
      item->setVisible(true);
      // Member 0 gets Ctrl+1 and member 8 Ctrl+9; from member 9 on the key is empty.
      item->setShortcut(i < kCityShortcuts ? QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1))
                                           : QKeySequence());
    }
    // This is the highest index in the group, not the number of cities: 2 for three cities, -1 for
    // none.
    app.CityMenuCount = int(state.cityTitles.size()) - 1;
    // 10-12
    QAction* prefs = Item(QStringLiteral("FilePrefs"));
    prefs->setVisible(true);
    prefs->setEnabled(!state.prefsOnline);
    Item(QStringLiteral("CascadeCities"))->setEnabled(true);
    Item(QStringLiteral("mRefreshImages"))->setEnabled(!state.imagesBusy);
  }
}

// Without a focused widget the casts give null and all five items are disabled. A read-only line
// edit leaves only Copy enabled.
void Menu::enableEditItems() {
  QWidget* focus = QApplication::focusWidget();
  auto* line = qobject_cast<QLineEdit*>(focus);
  const bool text = line || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
  const bool writable = text && !(line && line->isReadOnly());
  for (const char* name : {"EditUndo", "EditCut", "EditPaste", "EditClear"})
    Item(QString::fromLatin1(name))->setEnabled(writable);
  Item(QStringLiteral("EditCopy"))->setEnabled(text);
}

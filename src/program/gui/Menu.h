#pragma once
// The program's menu bar: four menus and "Help", each menu and item built
// once as a QMenu or QAction that every window's bar and the tray icon's menu
// share. Items are found by their names; the city items form one group at the
// end of "Cities" whose members are found by index.
//
// Every action is an application-wide shortcut and is added to each top-level
// window, so a shortcut works from any program window that no modal dialog
// blocks, and from none while the enabling pass has it disabled.

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

struct MenuState;
class QAction;
class QMenuBar;
class QWidget;

class Menu : public QObject {
  Q_OBJECT
public:
  // The one menu bar, built on first use.
  static Menu& Instance();
  static bool Exists();
  // Tests: forgets the built bar (its menus are deleted).
  static void Destroy();

  // The menus left to right: File, Edit, Cities, Images, Help.
  QList<QMenu*> Menus() const { return m_menus; }
  // The menu or item of that name, searched through the whole bar and its
  // submenus; nullptr for none. A menu is found as its menu action.
  QAction* Item(const QString& name) const;
  // Member `index` of the city group; nullptr when there is none.
  QAction* CitiesWindow(int index) const;
  int CitiesWindowCount() const { return int(m_cityItems.size()); }

  // Puts the menus into `window`'s menu bar, above its content, and adds
  // every action to it so that its shortcuts work there. A QMainWindow gets
  // them as its menu bar; another window a bar at its top, its content moved
  // down by the bar's height and the window made that much taller. Does
  // nothing for a window that has them already.
  void InstallIn(QWidget* window);
  // Adds every action to `window` (its shortcuts then work there).
  void AddShortcutsTo(QWidget* window);
  // The same menus as one popup (the tray icon's context menu).
  QMenu* TrayMenu() const { return m_trayMenu; }

  // The enabling pass (App.Event_EnableMenuItems): the automatic items, then
  // the program's twelve rules, then the Edit items by the focused field.
  void EnableMenuItems();
  // The program's twelve rules on a given state (the pass's middle part).
  void ApplyRules(const MenuState& state);

  // A city title as a menu text: "&" doubled, a tab or a line end a blank.
  static QString ItemText(const QString& title);

protected:
  // Application-wide: the enabling pass runs before a shortcut is matched,
  // so a shortcut works with no menu ever opened and a disabled item's never
  // fires; and every program window that shows gets the shortcuts.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Menu();
  ~Menu() override;
  void build();
  QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                   bool autoEnable);
  QAction* newCityItem(int index);
  void enableEditItems();

  QList<QMenu*> m_menus;
  QMenu* m_floater = nullptr;
  QMenu* m_cities = nullptr;
  QMenu* m_trayMenu = nullptr;
  QList<QAction*> m_actions;
  QList<QAction*> m_cityItems;
  QList<QPointer<QWidget>> m_installed;
};

#pragma once
// The City Manager: one row per city of App.arrCity with its current values,
// sorting by a column (rows only), dragging rows to reorder the cities, and
// the buttons Add U.S., Add Intl., Delete, Preferences and Make Home. At most
// one exists, behind GlobalStuff::CityManagerPTR.

#include "citysetup/CityManagerCommands.h"

#include <QTreeWidget>
#include <QWidget>

class QPushButton;
class cCity;

// The list: rows only move as a whole, never into one another.
class CityList : public QTreeWidget {
  Q_OBJECT
public:
  explicit CityList(QWidget* parent = nullptr);

Q_SIGNALS:
  void rowsReordered();

protected:
  void dropEvent(QDropEvent* event) override;
};

class wCityManager : public QWidget, public CityManagerInterface {
  Q_OBJECT
public:
  explicit wCityManager(QWidget* parent = nullptr);
  ~wCityManager() override;

  // Shows the City Manager, making it when none is open.
  static wCityManager* Open();
  // Rebuilds the open City Manager's list, if one is open.
  static void UpdateOpenManager();
  // Shows `city` again in its row of the open City Manager, if one is open.
  static void UpdateOpenManagerRow(const cCity& city);
  // Whether a City Manager is open and shown.
  static bool Shown();
  // Takes the open City Manager's place again, as it stands now.
  static void NoteOpenPlace();

  void Init() override;
  // One row per city in App.arrCity order; rows whose city and values are
  // unchanged are left as they are.
  void UpdateCityManager() override;
  // Shows `city` again in its row, wherever a sort put it; the other rows and
  // the selection stay. A city without a row rebuilds the list.
  void UpdateCityRow(const cCity& city);
  bool IsVisible() const override { return isVisible(); }

  // ---- commands -------------------------------------------------------------------
  void lbCities_Change();
  void lbCities_DoubleClick();
  // The rows were moved: App.arrCity follows them.
  void lbCities_DragReorderRows();
  // Sorts the rows by a column, as a click on its heading does.
  void SortByColumn(int column, Qt::SortOrder order);
  // Moves row `from` to row `to`, as a drag does.
  void MoveRow(int from, int to);
  void bAddCity_Action();
  void pbNewIntl_Action();
  void bDeleteCity_Action();
  void bPrefs_Action();
  void bMakeHome_Action();
  void Event_Activate();

  // The index in App.arrCity of a row's city (its Index cell); -1 without.
  int CityIndexOfRow(int row) const;
  int SelectedCityIndex() const;

  int CurrentHomeCityRow = 0;
  bool JustOpened = false;
  // Keeps the window's place, its frame's top left, as the position to save.
  void NotePlace();

  CityList* lbCities = nullptr;
  QPushButton* bAddCity = nullptr;
  QPushButton* bDeleteCity = nullptr;
  QPushButton* bPrefs = nullptr;
  QPushButton* bMakeHome = nullptr;
  QPushButton* pbNewIntl = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void placeButtons();
  void setRowButtons();
  void renumberRows();
  // Writes `city`'s cells into `item`, touching only what differs.
  void showCity(QTreeWidgetItem* item, const cCity& city, int index);

  Qt::SortOrder m_order = Qt::AscendingOrder;
  int m_sortColumn = -1;
};

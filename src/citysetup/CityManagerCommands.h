#pragma once
// What the City Manager does to the city list, without its window: the cell
// texts of a city's row, the sort keys read back from them, the reorder of
// App.arrCity after a drag, Delete and Make Home. The window applies the
// results to its rows.

#include <QList>
#include <QString>
#include <array>
#include <optional>

class cCity;

// The City Manager as the rest of the program sees it
// (GlobalStuff::CityManagerPTR).
class CityManagerInterface {
public:
  virtual ~CityManagerInterface() = default;
  virtual void Init() = 0;
  virtual void UpdateCityManager() = 0;
  virtual bool IsVisible() const = 0;
};

namespace CityManagerCommands {

inline constexpr int kColumns = 8;
inline constexpr int kIndexColumn = 3;

struct RowCells {
  std::array<QString, kColumns> Text;
  bool Italic = false; // a download run is under way
  bool Home = false;   // the row carries the house picture
};
// The row of the city at `index` of App.arrCity.
RowCells CityRow(const cCity& city, int index);

// The number a column sorts by, read from a cell's shown text; none for the
// columns the list compares as text (City, Index).
std::optional<double> SortKey(int column, const QString& text);
// -1, 0 or 1; none for the columns compared as text.
std::optional<int> Compare(int column, const QString& a, const QString& b);

// Puts App.arrCity in the order of the rows after a drag: `rowOrder` holds,
// row by row, the index each row's city had. Anything but an order of every
// index once changes nothing (false). GlobalStuff::FloatIndexTowCity follows
// its city.
bool Reorder(const QList<int>& rowOrder);
// The index of the city whose HomeCity is set, the last one when several
// are; none without a home city.
std::optional<int> HomeIndex();

enum class DeleteResult { Deleted, LastCity, Downloading, NoSuchCity };
// Deletes the city at `index`: refuses the last city before a downloading
// one (each with its alert). Otherwise closes the city's window, preferences
// window (unsaved) and radar viewer, switches its timer off for good, removes
// it, passes the home mark to the first city (and redraws the tray from it)
// when the home city went, moves the mini window to the home city when it
// showed the deleted one (else keeps its city), notes the removal,
// rebuilds the City Manager's list and writes the preferences.
DeleteResult DeleteCity(int index);

// Makes the city at `index` the home city and redraws the tray from it;
// false (nothing done) when it already is the home city or there is none.
bool MakeHome(int index);

} // namespace CityManagerCommands

#include "citysetup/CityManagerCommands.h"

#include "app/App.h"
#include "app/FloatCity.h"
#include "app/GlobalStuff.h"
#include "app/ObservationTexts.h"
#include "app/SharedServices.h"
#include "app/Shell.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "prefs/PrefsRemovals.h"

#include <QMetaObject>
#include <algorithm>

namespace CityManagerCommands {

namespace {

constexpr double kMissing = -300;

QString Temp(double value, const QString& unit) {
  return GlobalStuff::ReturnShortTemp(value, unit);
}

// The number at the start of a piece of text, 0 when there is none.
double LeadingNumber(const QString& piece) {
  const QString t = piece.trimmed();
  if (t.isEmpty()) return 0;
  const QChar c = t.at(0);
  if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('.'))
    return 0;
  return txt::Val(t);
}

void CloseWindow(QObject* window) {
  if (window) QMetaObject::invokeMethod(window, "close", Qt::DirectConnection);
}

} // namespace

RowCells CityRow(const cCity& c, int index) {
  RowCells row;
  row.Text[0] = c.Title;
  row.Italic = c.ImDownloading;
  row.Home = c.HomeCity;
  row.Text[1] = Temp(c.CurrentTemp, c.CurrentTempUnit);
  double feel = c.CurrentTemp;
  if (!(c.HeatIndex < kMissing))
    feel = c.HeatIndex;
  else if (!(c.WindChill < kMissing))
    feel = c.WindChill;
  row.Text[2] = Temp(feel, c.WindChillUnit);
  row.Text[3] = QString::number(index);
  row.Text[4] = c.RH < kMissing ? QStringLiteral("N/A") : QString::number(c.RH) + QLatin1Char('%');
  row.Text[5] = GlobalStuff::ReturnShortBarometer(c.Barometer, c.BarometerUnit);
  // A city no report has filled holds the missing speed, as does a report
  // without a wind: neither is a calm.
  row.Text[6] = c.WindSpeed < kMissing
                    ? QStringLiteral("N/A")
                    : GlobalStuff::ReturnShortWind(c.WindSpeed, c.WindUnit, c.WinDirection,
                                                   c.CardinalWindDirectionShort);
  row.Text[7] = Temp(c.DewPoint, c.DewPointUnit);
  return row;
}

std::optional<double> SortKey(int column, const QString& text) {
  switch (column) {
  case 1:
  case 2:
  case 7: {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return LeadingNumber(blank < 0 ? text : text.left(blank));
  }
  case 4:
    return LeadingNumber(text.left(text.size() - 1));
  case 5:
    return LeadingNumber(text);
  case 6: {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0) return 0.0;
    const qsizetype next = text.indexOf(QLatin1Char('-'), dash + 1);
    return LeadingNumber(text.mid(dash + 1, next < 0 ? -1 : next - dash - 1));
  }
  default:
    return std::nullopt;
  }
}

std::optional<int> Compare(int column, const QString& a, const QString& b) {
  const std::optional<double> ka = SortKey(column, a);
  const std::optional<double> kb = SortKey(column, b);
  if (!ka || !kb) return std::nullopt;
  return *ka > *kb ? 1 : (*ka < *kb ? -1 : 0);
}

bool Reorder(const QList<int>& rowOrder) {
  App& app = App::Instance();
  const qsizetype n = app.arrCity.size();
  if (rowOrder.size() != n) return false;
  QList<bool> seen(n, false);
  for (const int i : rowOrder) {
    if (i < 0 || i >= n || seen[i]) return false;
    seen[i] = true;
  }
  QList<std::shared_ptr<cCity>> reordered;
  reordered.reserve(n);
  for (const int i : rowOrder) reordered.append(app.arrCity[i]);
  // One step for everyone else: the list is never seen half moved.
  app.arrCity = std::move(reordered);
  const int floatAt = int(rowOrder.indexOf(GlobalStuff::FloatIndexTowCity));
  if (floatAt >= 0) GlobalStuff::FloatIndexTowCity = floatAt;
  return true;
}

std::optional<int> HomeIndex() {
  const App& app = App::Instance();
  std::optional<int> home;
  for (int i = 0; i < app.arrCity.size(); ++i)
    if (app.arrCity[i] && app.arrCity[i]->HomeCity) home = i;
  return home;
}

DeleteResult DeleteCity(int index) {
  App& app = App::Instance();
  if (app.arrCity.size() <= 1) {
    GlobalStuff::ShowStandardAlert(QStringLiteral("Cannot Delete this City"),
                                   QStringLiteral("Your not allowed to delete the last city."),
                                   true);
    return DeleteResult::LastCity;
  }
  if (index < 0 || index >= app.arrCity.size() || !app.arrCity[index])
    return DeleteResult::NoSuchCity;
  const std::shared_ptr<cCity> city = app.arrCity[index];
  if (city->ImDownloading) {
    GlobalStuff::ShowStandardAlert(
        QStringLiteral("Currently Downloading"),
        QStringLiteral("Cannot delete this city while it's downloading data."), true);
    return DeleteResult::Downloading;
  }
  const bool wasHome = city->HomeCity;
  // Whether the mini window shows this city (an index past the list shows
  // the first city).
  const bool miniShowedIt = GlobalStuff::FloatCity() == city;
  if (CityWindowInterface* window = city->NewCityPTR) window->Close();
  // Closed without saving: the city they would write to is going.
  CloseWindow(city->CityPrefPTR.Object());
  CloseWindow(city->BigRadarPTR.Object());
  city->Retire();
  app.arrCity.removeAt(index);

  if (wasHome && !app.arrCity.isEmpty()) {
    const std::shared_ptr<cCity>& home = app.arrCity.first();
    home->HomeCity = true;
    app.HomeCityName = home->Title;
    home->UpdateCityDock();
  }
  // The mini window never shows a city that is gone: it moves on to the
  // home city at once, as a start would show it. Otherwise it keeps its
  // city, which may have moved up one place.
  if (miniShowedIt)
    GlobalStuff::FloatIndexTowCity = HomeIndex().value_or(0);
  else if (GlobalStuff::FloatIndexTowCity > index)
    --GlobalStuff::FloatIndexTowCity;
  PrefsRemovals::NoteCityRemoved();
  GlobalStuff::UpdateManager();
  if (miniShowedIt) TheShell().ShowFloatCity();
  if (!TheShell().WritePref())
    Log::Write(QStringLiteral("wCityManager:bDeleteCity: the preferences were not written"));
  return DeleteResult::Deleted;
}

bool MakeHome(int index) {
  App& app = App::Instance();
  if (index < 0 || index >= app.arrCity.size() || !app.arrCity[index]) return false;
  const std::shared_ptr<cCity> city = app.arrCity[index];
  if (city->HomeCity) return false;
  for (const std::shared_ptr<cCity>& c : app.arrCity)
    if (c) c->HomeCity = false;
  city->HomeCity = true;
  app.HomeCityName = city->Title;
  city->UpdateCityDock();
  // The mini window starts at the home city; it follows the new one now
  // rather than at the next start.
  GlobalStuff::FloatIndexTowCity = index;
  TheShell().ShowFloatCity();
  return true;
}

} // namespace CityManagerCommands

#include "program/gui/ProgramWindows.h"

#include "app/App.h"
#include "app/UiHooks.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"

#include <QApplication>
#include <QWidget>

namespace ProgramWindows {

void Install() {
  UiHooks::MoveAndShowWindow = [](UiHooks::ArrangedWindow kind, CityWindowInterface* cityWindow,
                                  int top, int left) {
    QWidget* window = nullptr;
    if (kind == UiHooks::ArrangedWindow::City) {
      window = dynamic_cast<QWidget*>(cityWindow);
    } else {
      const char* className = kind == UiHooks::ArrangedWindow::CityManager   ? "wCityManager"
                              : kind == UiHooks::ArrangedWindow::FloatWindow ? "wFloat"
                                                                             : "wSummary";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className) && w->isVisible()) window = w;
    }
    if (!window) return;
    window->move(left, top);
    window->show();
    window->raise();
  };
  UiHooks::ShowHomeCityWindow = [] {
    const auto cities = App::Instance().arrCity;
    std::shared_ptr<cCity> shown;
    for (const auto& city : cities)
      if (city && city->HomeCity) {
        shown = city;
        break;
      }
    for (const auto& city : cities)
      if (!shown && city) shown = city;
    if (shown)
      shown->CreateWindow();
    else if (UiHooks::OpenCityManager)
      UiHooks::OpenCityManager();
  };
}

} // namespace ProgramWindows

// Every city starts its download: the menu command and the scripting
// interface share it, so it lives with the cities both can reach.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"

namespace GlobalStuff {

void UpdateAll() {
  ErrorReport::Guarded(QStringLiteral("app:UpdateAll"), [] {
    App& app = App::Instance();
    // Read anew for every index: a start may change the list.
    for (int i = 0; i < app.arrCity.size(); ++i)
      if (const std::shared_ptr<cCity> city = app.arrCity.at(i)) city->StartDownLoad();
  });
}

} // namespace GlobalStuff

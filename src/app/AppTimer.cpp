#include "app/AppTimer.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "platform/ErrorReport.h"

AppTimer::AppTimer(QObject* parent) : Timer(parent) {
  SetPeriod(kPeriod);
  SetMode(ModeMultiple);
}

void AppTimer::Action() { Tick(); }

void AppTimer::Tick() {
  ErrorReport::Guarded(QStringLiteral("app coretimer"), [&] {
    App& app = App::Instance();
    const Date now;
    // Equality does not count: a tick at the very second leaves it for the next.
    if (!app.NextAutoUpdateDate || app.NextAutoUpdateDate->TotalSeconds() < now.TotalSeconds())
      app.CalcAppUpdateDate();
    if (GlobalStuff::ComputerUTC) GlobalStuff::CalcUTCOffset();
  });
}

/*
 * Drives the periodic work: a minute tick that refreshes one city's day state, clock and moon
 * displays and starts its due download, and a separate slower tick that fetches the moon picture
 * for the whole application.
 */
#include "city/CityTimer.h"

#include "app/SharedServices.h"
#include "astro/Observatory.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"

CityTimer::CityTimer(cCity* city) : myCity(city) {
  SetMode(ModeMultiple);
  SetPeriod(60000);
}

void CityTimer::Action() {
  ErrorReport::Guarded(QStringLiteral("CityTimer:Action"), [&] { RealAction(); });
}

void CityTimer::RealAction() {
  // Guarded here too, because this method is public and can be called without Action.
  ErrorReport::Guarded(QStringLiteral("CityTimer:RealAction"), [&] {
    cCity* city = myCity;
    if (!city || city->IsRetired()) return;
    const Date now;
    if (!city->MySunTime) {
      city->DayCheckString = QStringLiteral("day");
    } else {
      city->DayCheckString = city->DayOrNight();
      // The whole date: a computer that slept for a month on the same day
      // number still gets today's data.
      const Date& computed = city->MySunTime->LocalDate;
      if (computed.Year() != now.Year() || computed.Month() != now.Month() ||
          computed.Day() != now.Day())
        city->RecalcSunData();
    }
    city->UpdateWindow(WindowUpdate::UTCClock);
    city->UpdateWindow(WindowUpdate::Moon);
    // An update time already past still counts: due at 10:00 and first checked at 10:07, it starts
    // then. Without a NextUpdateDate nothing starts.
    if (!city->DLExclude && city->NextUpdateDate &&
        city->NextUpdateDate->TotalSeconds() <= now.TotalSeconds())
      city->StartDownLoad();
  });
}

MoonImageTimer::MoonImageTimer(QObject* parent) : Timer(parent) {
  // Disabled while period and mode are set, so the timer starts with both in place.
  SetEnabled(false);
  SetPeriod(kPeriod);
  SetMode(ModeMultiple);
  SetEnabled(true);
}

void MoonImageTimer::Action() {
  ErrorReport::Guarded(QStringLiteral("MoonImageTimer:Action"),
                       [] { GlobalStuff::GetMoonImage(); });
}

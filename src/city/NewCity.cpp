// The application's registration of a new city. It lives with the city model
// because the application layer cannot know the city record.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/ServiceHosts.h"
#include "app/SharedServices.h"
#include "app/UpdateSchedule.h"
#include "city/RadarProducts.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/Text.h"

void App::NewCity(QString zone, QString icao, QString title, QString radarCode, QString cwa,
                  QString county, int utcOffset, bool doesDLS, QString longitude, QString latitude,
                  QString forecastURL, bool homeCity) {
  ErrorReport::Guarded(QStringLiteral("app:NewCity"), [&] {
    if (arrCity.size() >= GlobalStuff::kMaxCities) {
      // Only the new-city assistant adds a city, at the user's click.
      const QString explanation = QStringLiteral("Stratovane keeps at most ") +
                                  QString::number(GlobalStuff::kMaxCities) +
                                  QStringLiteral(" cities. Delete a city before adding another.");
      Log::Write(QStringLiteral("app:NewCity: \"") + title +
                 QStringLiteral("\" not added: the city list is full"));
      GlobalStuff::ShowStandardAlert(QStringLiteral("Too Many Cities"), explanation);
      return;
    }
    zone = zone.toLower();
    if (homeCity)
      for (const auto& other : arrCity)
        if (other) other->HomeCity = false;
    auto city = std::make_shared<cCity>();
    // The number names the city's radar files and is saved with it. Numbers
    // are not reused while the program runs; a file an earlier run left
    // under the new number is no picture of this city.
    city->CityNumber = cCity::FreeCityNumber(arrCity, HighestCityNumber);
    HighestCityNumber = std::max(HighestCityNumber, city->CityNumber);
    RadarProducts::RemoveCityFiles(RadarFI, city->CityNumber);
    arrCity.append(city);
    const QString bar = QStringLiteral("|");
    city->CityList = zone + bar + icao + bar + title + bar + radarCode + bar + cwa + bar + county;
    city->Longitude = longitude;
    city->Latitude = latitude;
    city->FCSTURL = forecastURL;
    city->CityUTCOffset = utcOffset;
    city->DoesDLS = doesDLS;
    city->HomeCity = homeCity;
    city->CCOk = true;
    // The city follows the global schedule until "Override" is ticked; its
    // own starts where a stored city without one starts, so that its
    // preferences show a usable interval.
    city->DLUpdateInterval = UpdateSchedule::kDefaultIntervalMinutes;
    city->DockStuff = DockSettings();
    city->ForecastOK = true;
    if (txt::Equals(radarCode, QStringLiteral("ZZZZ"))) {
      city->SpecialStatementsOK = false;
    } else {
      city->SpecialStatementsOK = true;
      city->CRName = QStringLiteral("Weather Underground Radar");
      city->CRURL = RadarProducts::DefaultCustomRadarUrl(GlobalStuff::CustomRadarHost, radarCode);
    }
    if (homeCity) HomeCityName = title;
    city->DoCity();
    city->CreateWindow();
    city->UpdateWindow(WindowUpdate::StatusLine);
    GlobalStuff::UpdateManager();
  });
}

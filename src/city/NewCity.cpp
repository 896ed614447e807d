// The application's registration of a new city. It lives with the city model
// because the application layer cannot know the city record.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "app/SharedServices.h"
#include "city/RadarProducts.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"

void App::NewCity(QString zone, QString icao, QString title, QString radarCode, QString cwa,
                  QString county, int utcOffset, bool doesDLS, QString longitude, QString latitude,
                  QString forecastURL, bool homeCity) {
  ErrorReport::Guarded(QStringLiteral("app:NewCity"), [&] {
    zone = zone.toLower();
    if (homeCity)
      for (const auto& other : arrCity)
        if (other) other->HomeCity = false;
    auto city = std::make_shared<cCity>();
    // Numbers are never reused while the program runs, so a new city never
    // takes over the radar files of one still listed or just removed.
    int highest = HighestCityNumber;
    for (const auto& other : arrCity)
      if (other) highest = std::max(highest, other->CityNumber);
    city->CityNumber = highest + 1;
    HighestCityNumber = city->CityNumber;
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
    city->UpdateWindow(98);
    GlobalStuff::UpdateManager();
  });
}

#pragma once
// The hosts of the web services a city's downloads reach. Each is a setting
// kept in the preferences file ("System" section) so that users and tests can
// point the program elsewhere. A value is a host, an optional ":port" and an
// optional path prefix ("127.0.0.1:8080/ok"); a request is "http://", the
// value and the resource path.

#include <QString>

namespace GlobalStuff {
// Station report files and trend files.
inline QString ObservationHost = QStringLiteral("tgftp.nws.noaa.gov");
// Report summaries, alternative reports and radar product images.
inline QString RegionalHost = QStringLiteral("radar.weather.gov");
// Forecast pages of stations outside the US.
inline QString IntlForecastHost = QStringLiteral("www.wunderground.com");
// Zone forecast pages.
inline QString ZoneForecastHost = QStringLiteral("forecast.weather.gov");
// The hazard statements page.
inline QString HazardHost = QStringLiteral("forecast.weather.gov");
// The radar-image server behind a new US city's custom radar image.
inline QString CustomRadarHost = QStringLiteral("radblast.wunderground.com");
// The new-city assistant's place search ("/zipcity.php") and the host put in
// front of the site-relative links of its several-matches pages.
inline QString PlaceSearchHost = QStringLiteral("forecast.weather.gov");
// The station list: the country list, a country's page and a station's
// position ("/cgi-bin/nsd_lookup.pl").
inline QString StationListHost = QStringLiteral("weather.noaa.gov");
} // namespace GlobalStuff

namespace GlobalStuff {
// The moon-phase picture service ("/cgi-bin/phase.gif").
inline QString MoonHost = QStringLiteral("tycho.usno.navy.mil");
// The two locations of the version file ("ver.txt"), host and path without a
// scheme; the start-up copies them into VerCheckSites once the preferences
// are read.
inline QString VerCheckSite0 = QStringLiteral("stratovane.example.org/ver.txt");
inline QString VerCheckSite1 = QStringLiteral("mirror.stratovane.example.org/ver.txt");
} // namespace GlobalStuff

#pragma once
// The pages the new-city assistant scrapes, read into plain results: the place
// search's answer (several matches, the error page or one place's forecast
// page with its codes), a station's information page (its position), the
// country list and a country's page of stations. Nothing here touches a
// window: the assistant applies a result to its controls, calls BadLookup and
// starts the next look-up as a result says.
//
// Pages are arbitrary text from the network, up to the transport's size cap.
// Every reader works on positions in the page, never copies the rest of the
// page on a pass, uses no regular expression and always moves forward; a
// missing closing marker ends a walk, and no list grows past kMaxRows. So the
// time a reader takes grows with the page, and nothing throws.
//
// Searches ignore letter case. A code read from a page ends up in the city's
// "|"-joined code string and in request URLs, so it is taken only when it is
// made of ASCII letters and digits and has its kind's length; anything else
// counts as not found.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace LookupPages {

// The text of a code field whose marker was not found.
inline constexpr char kNoCode[] = "No Code";
// The station code of the failure row of the city popup: no station.
inline constexpr char kNoStation[] = "ZZZZ";
inline constexpr char kNoCitiesRow[] = "No Cities Possible for this Country";
inline constexpr char kPickACountryRow[] = "Pick a Country";
inline constexpr char kCountryListReady[] =
    "Please pick a country from the list below then click the \"Lookup Cities\" button";
inline constexpr char kCountryListFailed[] =
    "Country list not available. Close this window and try again.";

// At most this many rows in one popup; the rest of a list is dropped (noted).
inline constexpr int kMaxRows = 5000;
// A country or city label that runs on past this many characters is cut
// there (a page whose options lack their line ends or closing tags would
// otherwise repeat the rest of the page in every row).
inline constexpr int kMaxLabel = 256;

// A code of ASCII letters and digits, exactly `length` long.
bool IsCode(QStringView code, int length);

// ---- the place search -----------------------------------------------------------

enum class USPageKind {
  SeveralMatches, // "<title>Choose Location", "Please select one of the
                  // following choices" or "More than one match was found"
  Error,          // "An error has occurred in your search"
  SinglePlace,    // anything else: one place's forecast page
};

// The several-matches markers are tested before the error marker, so a page
// holding both lists places.
USPageKind ClassifyUSPage(QStringView page);

// One code reader's outcome. Code is the trimmed, upper-cased code when Found,
// "No Code" otherwise (the radar reader's field keeps its text instead).
struct CodeRead {
  bool Found = false;
  QString Code = QString::fromLatin1(kNoCode);
};

// The observation station: the 4 characters after "obhistory/", else after
// "obshistory.php?obvar=", else the "sid=" value after "getobext.php" (up to
// its "&"; a 3-character value gets "K" in front). The first marker present
// decides; a value that is not a 4-character code, or a "getobext.php" with
// no "sid=" or no "&" after it, is not found.
CodeRead FindUSAirportCode(QStringView page);
// The forecast zone: the 6 characters after "warnzone=", else after the first
// "zone=" whose third character is "Z"; must be a 6-character code.
CodeRead FindUSForecastCode(QStringView page);
// The county: the 6 characters after "warncounty=", else after "county=".
CodeRead FindUSFIPSCode(QStringView page);
// The radar site: after "DS.p19r0/", else "DS.p37cr/", 3 characters skipped
// and 4 taken; else "K" and the 3 characters after "radar.php?rid=".
CodeRead FindUSRadarCode(QStringView page);

// One row of a popup: what it shows and its tag.
struct PopupRow {
  QString Label;
  QString Tag;
};

// The several-matches list. A row's Tag is the link without its scheme (the
// Continue button fetches it), its Label the link's text, markup included:
// show it as plain text.
struct MultipleCodesResult {
  // False: the assistant calls BadLookup and leaves the popup empty.
  bool Found = false;
  QList<PopupRow> Rows;
  // Why nothing was found, for the log; never page text.
  QString Reason;
  // Rows dropped (bad links, past kMaxRows), for the log.
  QStringList Notes;
};

// Reads the list of a several-matches page. `forecastHost` is the forecast
// host setting (host, optional port and path prefix, no scheme): a
// site-relative link (beginning "/") gets "http://" and it in front. A link
// that is then not an http URL with a host drops its row.
MultipleCodesResult ParseMultipleCodes(QStringView page, const QString& forecastHost);

// The whole reading of a place-search result page, in the order the
// assistant applies it:
// - SeveralMatches: hide caLookup, refill pmAllCities from Matches; when
//   Matches.Found is false, BadLookup.
// - Error: BadLookup.
// - SinglePlace: hide caLookup; write CondCode, FCSTCode, CountyCode into
//   their fields, RadarCode only when found, each followed at once by
//   BadLookup when a station, zone or radar site is not found (so a zone
//   written after a missing station stays); then, when StartStationLookup is
//   set, start the station-position look-up for CondCode.Code and show
//   caLatLong.
struct USCodesResult {
  USPageKind Kind = USPageKind::SinglePlace;
  MultipleCodesResult Matches;
  CodeRead CondCode;
  CodeRead FCSTCode;
  CodeRead CountyCode;
  CodeRead RadarCode;
  // The assistant calls BadLookup: the error page, a several-matches page
  // that lists nothing usable, or a place page without its station, zone or
  // radar site.
  bool BadLookup = false;
  // Station, zone and radar site all found (BadLookup would empty the
  // station otherwise).
  bool StartStationLookup = false;
  // Why the page gave no city, for the log; empty when it did.
  QString Reason;
};

USCodesResult FindUSCodes(QStringView page, const QString& forecastHost);

// ---- the station's position -----------------------------------------------------

// The text between "<B>" and "</B>" after "Station Position:", split at single
// blanks: field 1 the latitude, field 3 the longitude, each
// "degrees-minutes-seconds" and a hemisphere letter ("S" and "W" negative).
struct LatLongResult {
  // False: nothing changes (the fields stay as the look-up's start left them).
  // Also when a field holds no digit, or the position lies outside
  // ±90°/±180°.
  bool Found = false;
  double Lat = 0.0;
  double Long = 0.0;
  // The values as "-##0.0000" writes them, for efLat and efLong.
  QString LatText;
  QString LongText;
  QString Reason;
};

LatLongResult FindLatLong(QStringView page);

// ---- the country list and a country's page --------------------------------------

// The country popup: "Pick a Country" (tag empty) and one row per option,
// tag the two characters of its value, label the text between "> " and
// "</OPTION>" with LF and TAB removed (CR stays).
struct CountryListResult {
  // False: the list is unavailable; show StatusText, change no row.
  bool Found = false;
  QList<PopupRow> Rows;
  // The new text of stCountryList.
  QString StatusText = QString::fromLatin1(kCountryListFailed);
  QString Reason;
  QStringList Notes;
};

// `text` runs from "world-wide" to the end of the page.
CountryListResult FindCountries(QStringView text);

// The city popup: one row per option of the list after NAME="cccc" up to
// "</select>"; tag the station code, label the text after "> " to the line end
// (9 characters when none follows). A row whose code is not a 4-character
// code is dropped. Without a usable row: the single row "No Cities Possible
// for this Country" with the tag "ZZZZ", and nothing is selected.
struct CityListResult {
  bool Found = false;
  QList<PopupRow> Rows;
  // Select row 0 (which runs pmNonUSCity_Change: the first city's position is
  // looked up). False for the failure row.
  bool SelectFirst = false;
  QString Reason;
  QStringList Notes;
};

CityListResult FindNonUSCities(QStringView page);

// Where a non-US answer goes: a page holding "world-wide" anywhere is the
// country list (read from there on), any other a country's page.
struct NonUSPageResult {
  bool IsCountryList = false;
  CountryListResult Countries;
  CityListResult Cities;
};

NonUSPageResult ReturnFromNonUSSocket(QStringView page);

// ---- look-up addresses ----------------------------------------------------------

// "http://" + host + "/cgi-bin/nsd_lookup.pl?station=" + the code trimmed and
// upper-cased; empty when the code is not a 4-character code (no request).
QString StationPositionUrl(const QString& stationHost, const QString& code);
// "http://" + host + "/weather/" + the country code percent-encoded as UTF-8 +
// "_cc.html".
QString CountryPageUrl(const QString& stationHost, const QString& countryCode);
// "http://" + host + "/international.html".
QString CountryListUrl(const QString& stationHost);

// ---- following the place search -------------------------------------------------

inline constexpr int kMaxRedirects = 5;

// What a place-search answer leads to. The page has its line ends made CR.
struct LookupStep {
  enum class Kind {
    Page,   // hand the page to FindUSCodes; FCSTURL = Url, the whole request URL
    Follow, // FCSTURL = Url, fetch it as the next hop of the chain
    Failed, // BadLookup, log Reason
  };
  Kind What = Kind::Page;
  QString Url;
  QString Reason;
};

// `hops` is the number of redirects this chain has followed so far. A 302
// leads to its location resolved against the request URL (http only); a page
// holding "document.location.replace('" … "')</script>" leads to the request
// URL's scheme and host followed by the target, which must begin with "/".
// A 302 without a usable location, an unreadable script target or a sixth
// redirect fail. Any other status is a page.
LookupStep NextLookupStep(const QString& requestUrl, int status, const QString& location,
                          QStringView page, int hops);

} // namespace LookupPages

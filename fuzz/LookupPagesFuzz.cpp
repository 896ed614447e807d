// Arbitrary bytes as every page the new-city assistant reads, made text and
// given CR line ends as the look-up requests hand them on: each reader must
// return, never crash or hang, and what it gives must be safe to apply as it
// is: codes of their kind's shape, positions on the globe, popups within their
// caps, links and redirect targets the transport can fetch.

#include "citysetup/LookupPages.h"
#include "net/HttpRequest.h"
#include "platform/Text.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace LookupPages;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckCode(const CodeRead& r, int length) {
  Check(r.Found ? IsCode(r.Code, length) : r.Code == QLatin1String(kNoCode));
}

bool Fetchable(const QString& s) {
  for (const QChar c : s)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return false;
  return !s.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString page =
      txt::ToCR(net::PageText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
  const QString host = QStringLiteral("127.0.0.1:8080/lookup");

  const USCodesResult us = FindUSCodes(page, host);
  Check(us.Kind == ClassifyUSPage(page));
  CheckCode(us.CondCode, 4);
  CheckCode(us.FCSTCode, 6);
  CheckCode(us.CountyCode, 6);
  CheckCode(us.RadarCode, 4);
  if (us.StartStationLookup) {
    Check(us.Kind == USPageKind::SinglePlace && !us.BadLookup);
    Check(!StationPositionUrl(host, us.CondCode.Code).isEmpty());
  }
  const MultipleCodesResult m = ParseMultipleCodes(page, host);
  Check(m.Found == !m.Rows.isEmpty() && m.Rows.size() <= kMaxRows);
  for (const PopupRow& row : m.Rows) Check(Fetchable(row.Tag));

  const LatLongResult ll = FindLatLong(page);
  if (ll.Found)
    Check(std::fabs(ll.Lat) <= 90.0 && std::fabs(ll.Long) <= 180.0 && !ll.LatText.isEmpty() &&
          !ll.LongText.isEmpty());

  const NonUSPageResult n = ReturnFromNonUSSocket(page);
  const CountryListResult countries = n.IsCountryList ? n.Countries : FindCountries(page);
  Check(countries.Found == !countries.Rows.isEmpty() && countries.Rows.size() <= kMaxRows);
  if (countries.Found) Check(countries.Rows[0].Label == QLatin1String(kPickACountryRow));
  for (const PopupRow& row : countries.Rows) {
    Check(row.Label.size() <= kMaxLabel);
    Check(!row.Label.contains(QLatin1Char('\n')) && !row.Label.contains(QLatin1Char('\t')));
    Check(CountryPageUrl(host, row.Tag).startsWith(QLatin1String("http://")));
  }
  const CityListResult cities = n.IsCountryList ? FindNonUSCities(page) : n.Cities;
  Check(!cities.Rows.isEmpty() && cities.Rows.size() <= kMaxRows);
  Check(cities.Found == cities.SelectFirst);
  for (const PopupRow& row : cities.Rows) {
    Check(row.Label.size() <= kMaxLabel);
    Check(cities.Found ? IsCode(row.Tag, 4) : row.Tag == QLatin1String(kNoStation));
  }

  for (const int status : {200, 302}) {
    const LookupStep step = NextLookupStep(QStringLiteral("127.0.0.1:81/x/zipcity.php?a=1"), status,
                                           page.left(200), page, int(size % 7));
    if (step.What == LookupStep::Kind::Follow) Check(Fetchable(step.Url));
    Check((step.What == LookupStep::Kind::Failed) == !step.Reason.isEmpty());
  }
  return 0;
}

// Arbitrary text as a satellite result page: the picture address taken from
// it is either refused or a plain http address on the service's host whose
// path the request builder accepts.

#include "images/SatellitePage.h"
#include "images/SatelliteQuery.h"
#include "net/HttpRequest.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GlobalStuff::SatelliteHost = QStringLiteral("sat.test");
  const QString page = QString::fromLatin1(reinterpret_cast<const char*>(data),
                                           qsizetype(std::min<size_t>(size, 1 << 16)));
  const std::optional<QString> address = SatellitePage::PictureAddress(page);
  if (!address) return 0;
  const QString prefix = QStringLiteral("http://sat.test/");
  if (!address->startsWith(prefix) || address->at(prefix.size()) == QLatin1Char('/')) std::abort();
  if (!address->endsWith(QLatin1String(".jpg"))) std::abort();
  for (const QChar c : *address)
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('@') ||
        c == QLatin1Char('\\'))
      std::abort();
  const net::HttpTarget target = net::SplitUrl(*address);
  if (!target.Valid || target.Host != QLatin1String("sat.test") || target.Port != 80) std::abort();
  return 0;
}

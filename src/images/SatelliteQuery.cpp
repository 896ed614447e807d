/*
 * Builds the two addresses used with the satellite service, both on SatelliteHost. MakeSatURL
 * writes the settings into the query that asks for a result page, and SatellitePictureURL finds
 * the picture's address in such a page. Both percent-encode the text they are given, so that it
 * stays within its part of the address.
 */
#include "images/SatelliteQuery.h"

#include <QUrl>

namespace GlobalStuff {

namespace {

// Whatever the user typed into the settings window (a latitude, a colour) must
// not add keys or cut the query short; "+" passes as the blank it stands for.
QString Encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("+")));
}

// isSpace covers more than the plain blank, for example tabs and the no-break space.
bool Refused(QChar c) {
  return c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('@') ||
         c == QLatin1Char('\\');
}

} // namespace

// `reason` may be null; it is written only on a refusal and keeps its old value on success.
std::optional<QString> SatellitePictureURL(const QString& page, QString* reason) {
  auto refuse = [&](const QString& why) -> std::optional<QString> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const QLatin1String marker("IMG SRC=");
  const qsizetype at = page.indexOf(marker, 0, Qt::CaseInsensitive);
  if (at < 0) return refuse(QStringLiteral("the page names no picture (no \"IMG SRC=\")"));
  // The quote is optional here and may be single or double; without one the path starts right
  // after the "=".
  qsizetype start = at + marker.size();
  if (start < page.size() &&
      (page.at(start) == QLatin1Char('"') || page.at(start) == QLatin1Char('\'')))
    ++start;
  const qsizetype end = page.indexOf(QLatin1String(".jpg"), start, Qt::CaseInsensitive);
  if (end < 0) return refuse(QStringLiteral("the picture named by the page is no \".jpg\""));
  // Up to and including the "."; "jpg" is written in small letters.
  const QString path = page.mid(start, end + 1 - start);
  if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
    return refuse(QStringLiteral("the picture's address is not a path on the service"));
  // Tested before the encoding, which would turn a blank into "%20" and hide it.
  for (const QChar c : path)
    if (Refused(c))
      return refuse(QStringLiteral("the picture's address holds a refused character"));
  const QByteArray encoded = QUrl::toPercentEncoding(path, QByteArrayLiteral("/-._~!$&'()*+,;=:"));
  return QStringLiteral("http://") + SatelliteHost + QString::fromLatin1(encoded) +
         QStringLiteral("jpg");
}

// Each setting passes through Encoded, so a SatColor of "a&b=c" is sent as "a%26b%3Dc" and adds no
// key. An empty setting still sends its key, with nothing after the "=". SatURL is not read here.
QString MakeSatURL(const SatInfo& info) {
  return QStringLiteral("http://") + SatelliteHost + QStringLiteral("/cgi-bin/get-goes") +
         QStringLiteral("?satellite=") + Encoded(info.SatSat) + QStringLiteral("&lat=") +
         Encoded(info.SatLat) + QStringLiteral("&lon=") + Encoded(info.SatLong) +
         QStringLiteral("&map=") + Encoded(info.SatMap) + QStringLiteral("&zoom=") +
         Encoded(info.SatZoom) + QStringLiteral("&info=") + Encoded(info.SatType) +
         QStringLiteral("&palette=") + Encoded(info.SatPalette) + QStringLiteral("&mapcolor=") +
         Encoded(info.SatColor) + QStringLiteral("&quality=") + Encoded(info.SatQuality) +
         QStringLiteral("&width=") + Encoded(info.SatWidth) + QStringLiteral("&height=") +
         Encoded(info.SatHeight) + QStringLiteral("&past=0");
}

} // namespace GlobalStuff

#include "images/SatelliteQuery.h"

#include <QUrl>

namespace GlobalStuff {

namespace {

// Whatever the user typed into the settings window (a latitude, a colour) must
// not add keys or cut the query short; "+" passes as the blank it stands for.
QString Encoded(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("+")));
}

} // namespace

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

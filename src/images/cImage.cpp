/*
 * Classifies an image record by its type text and builds a radar image's address from its code. A
 * code found in the mosaic table takes that row's path; another is checked and cut down to a site
 * code, and a refused code leaves URL empty.
 */
#include "images/cImage.h"

#include "app/ServiceHosts.h"
#include "platform/Log.h"
#include "platform/PlainName.h"

#include <QUrl>

bool cImage::IsRadar() const {
  return Type.compare(QLatin1String("radar"), Qt::CaseInsensitive) == 0;
}
bool cImage::IsSatellite() const {
  return Type.compare(QLatin1String("satellite"), Qt::CaseInsensitive) == 0;
}
bool cImage::IsCustom() const {
  return Type.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0;
}

const ImageCodes::Mosaic* ImageCodes::FindMosaic(const QString& code) {
  // The returned pointer refers to the constant table, so it stays valid and must not be deleted.
  for (const auto& m : Mosaics)
    if (code.compare(QLatin1String(m.code), Qt::CaseInsensitive) == 0) return &m;
  return nullptr;
}

std::optional<QString> ImageCodes::SiteOf(const QString& code) {
  QString reason;
  if (!code.isEmpty() && !PlainName::IsPlain(code, false, &reason)) {
    Log::Write(QStringLiteral("Radar code refused: ") + reason);
    return std::nullopt;
  }
  // "KTLX" gives "TLX", and the address then ends in "/TLX_0.png".
  return QString::fromLatin1(QUrl::toPercentEncoding(code.right(3).toUpper()));
}

void cImage::MakeRadarFileCode() {
  if (const auto* mosaic = ImageCodes::FindMosaic(RadarCode)) {
    URL = GlobalStuff::RegionalHost + QLatin1String(mosaic->path);
    return;
  }
  // A code that could leave the path gives no address, so its download fails.
  const std::optional<QString> site = ImageCodes::SiteOf(RadarCode);
  URL = site ? GlobalStuff::RegionalHost + QStringLiteral("/ridge/lite/N0R/") + *site +
                   QStringLiteral("_0.png")
             : QString();
}

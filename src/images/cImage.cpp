#include "images/cImage.h"

#include "app/ServiceHosts.h"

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
  for (const auto& m : Mosaics)
    if (code.compare(QLatin1String(m.code), Qt::CaseInsensitive) == 0) return &m;
  return nullptr;
}

void cImage::MakeRadarFileCode() {
  if (const auto* mosaic = ImageCodes::FindMosaic(RadarCode)) {
    URL = GlobalStuff::RegionalHost + QLatin1String(mosaic->path);
    return;
  }
  URL = GlobalStuff::RegionalHost + QStringLiteral("/ridge/lite/N0R/") +
        RadarCode.right(3).toUpper() + QStringLiteral("_0.png");
}

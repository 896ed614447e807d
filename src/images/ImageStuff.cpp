#include "images/ImageStuff.h"

#include <QLatin1String>

namespace ImageStuff {

void StandardImages() {
  auto image = std::make_shared<cImage>();
  image->Type = QStringLiteral("radar");
  image->ImageID = QStringLiteral("W00001");
  image->Description = QStringLiteral("National Radar Reflectivity Mosaic");
  image->RadarCode = QStringLiteral("NATL");
  image->ImageTop = 60;
  image->ImageLeft = 30;
  image->ImageWidth = 400;
  image->ImageHeight = 340;
  image->Rotation = 0;
  image->ImageScale = 1.0;
  image->MakeRadarFileCode();
  arrImage.append(image);
}

} // namespace ImageStuff

// Least bodies until the image list's windows land.
namespace ImageStuff {
void DecodeImageURL(const QString&) {}
void AddImage(const cImage& image) {
  if (auto* manager = ImageMGRPTR.get()) manager->AppendImageRow(image);
}
bool RunBusy() { return ImageDLNumber != -1; }
bool StartFullRun() { return false; }
} // namespace ImageStuff

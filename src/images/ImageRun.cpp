// The download run over the shared socket. Least bodies until the socket lands.
#include "images/ImageStuff.h"

void cImage::DownloadImage() {}
void cImage::ImageFinished() {}

namespace ImageStuff {
void InitImageManager() { ImageDLNumber = -1; }
void DownloadAll() { ImageDLNumber = -1; }
void UpdateImageManager(const QString& imageID, bool downloading) {
  if (auto* manager = ImageMGRPTR.get()) manager->SetRowDownloading(imageID, downloading);
}
} // namespace ImageStuff

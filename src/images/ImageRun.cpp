// The download run of the image list over the shared socket.
#include "app/App.h"
#include "images/ImageHTTPSock.h"
#include "images/ImageStuff.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"

void cImage::DownloadImage() {
  ImageHTTPSock* sock = ImageStuff::MyImageSock;
  if (!sock) throw NilObjectException(QStringLiteral("ImageStuff.MyImageSock"));
  CurrentlyDownloading = true;
  ImageStuff::UpdateImageManager(ImageID, true);
  sock->MyImage = shared_from_this();
  if (IsSatellite()) sock->SatMode = QStringLiteral("http");
  sock->GetPict();
}

void cImage::ImageFinished() {
  CurrentlyDownloading = false;
  TimeLastDownloaded = Date();
  ShouldDownload = false;
  ImageStuff::UpdateImageManager(ImageID, false);
  if (ImageDisplayInterface* viewer = MyImageDisplay.get()) viewer->AttachPicture();
  ImageStuff::DownloadAll();
}

namespace ImageStuff {

void InitImageManager() {
  ImageDLNumber = -1;
  delete MyImageSock;
  MyImageSock = new ImageHTTPSock();
}

void DownloadAll() {
  ErrorReport::Guarded(QStringLiteral("DownloadAll"), [&] {
    ++ImageDLNumber;
    if (ImageDLNumber > arrImage.size() - 1) {
      if (auto* manager = ImageMGRPTR.get()) manager->SetRefreshEnabled(true);
      ImageDLNumber = -1;
      return;
    }
    if (auto* manager = ImageMGRPTR.get()) manager->SetRefreshEnabled(false);
    // The bound is read afresh on every pass.
    while (ImageDLNumber <= arrImage.size() - 1 && !arrImage.at(ImageDLNumber)->ShouldDownload)
      ++ImageDLNumber;
    if (ImageDLNumber > arrImage.size() - 1) {
      if (auto* manager = ImageMGRPTR.get()) manager->SetRefreshEnabled(true);
      ImageDLNumber = -1;
      return;
    }
    // Held for the call: the image may leave the list while it downloads.
    const std::shared_ptr<cImage> image = arrImage.at(ImageDLNumber);
    image->DownloadImage();
  });
}

void UpdateImageManager(const QString& imageID, bool downloading) {
  if (auto* manager = ImageMGRPTR.get()) manager->SetRowDownloading(imageID, downloading);
}

} // namespace ImageStuff

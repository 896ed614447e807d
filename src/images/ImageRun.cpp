// The download run of the image list over the shared socket.
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "images/ImageHTTPSock.h"
#include "images/ImageStuff.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"

#include <memory>

void cImage::DownloadImage() {
  ImageHTTPSock* sock = ImageStuff::ImageSock();
  if (!sock) throw NilObjectException(QStringLiteral("ImageStuff.MyImageSock"));
  std::shared_ptr<cImage> self = shared_from_this();
  CurrentlyDownloading = true;
  ImageStuff::UpdateImageManager(ImageID, true);
  sock->MyImage = std::move(self);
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

namespace {
std::unique_ptr<ImageHTTPSock>& sockOwner() {
  static std::unique_ptr<ImageHTTPSock> sock;
  return sock;
}
} // namespace

ImageHTTPSock* ImageSock() { return sockOwner().get(); }

void DropImageSock() { sockOwner().reset(); }

void InitImageManager() {
  ImageDLNumber = -1;
  // A stored counter outside the five digits (a damaged or hand-made file)
  // starts again at 0; the draw passes over numbers in use.
  if (GlobalStuff::NextImageNumber < 0 ||
      GlobalStuff::NextImageNumber > GlobalStuff::kMaxImageNumber)
    GlobalStuff::NextImageNumber = 0;
  sockOwner().reset();
  sockOwner() = std::make_unique<ImageHTTPSock>();
}

// The run is over: nothing is under way any more.
static void EndRun() {
  if (auto* manager = ImageMGRPTR.get()) manager->SetRefreshEnabled(true);
  ImageDLNumber = -1;
}

void DownloadAll() {
  const bool stepped = ErrorReport::Guarded(QStringLiteral("DownloadAll"), false, [&] {
    ++ImageDLNumber;
    if (ImageDLNumber > arrImage.size() - 1) {
      EndRun();
      return true;
    }
    if (auto* manager = ImageMGRPTR.get()) manager->SetRefreshEnabled(false);
    // The bound is read afresh on every pass.
    while (ImageDLNumber <= arrImage.size() - 1 && !arrImage.at(ImageDLNumber)->ShouldDownload)
      ++ImageDLNumber;
    if (ImageDLNumber > arrImage.size() - 1) {
      EndRun();
      return true;
    }
    // Held for the call: the image may leave the list while it downloads.
    const std::shared_ptr<cImage> image = arrImage.at(ImageDLNumber);
    image->DownloadImage();
    return true;
  });
  // A step that failed ends the run rather than leave it under way for good,
  // which would refuse every later start. An image already handed to the
  // socket still ends by itself.
  if (!stepped && !SocketBusy()) EndRun();
}

void UpdateImageManager(const QString& imageID, bool downloading) {
  if (auto* manager = ImageMGRPTR.get()) manager->SetRowDownloading(imageID, downloading);
}

} // namespace ImageStuff

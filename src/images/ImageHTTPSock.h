#pragma once
// The image list's one download socket (ImageStuff::ImageSock()): fetches one
// image at a time into the picture file named by its identifier in the
// "Radar" folder, and ends every image, good or bad, with exactly one
// cImage::ImageFinished, after it has stopped its watchdog, closed its
// connection and cleared IsDownloading (ImageFinished may start the next
// image on this socket before the handler returns).
//
// Only a complete answer with status 200 whose body is a readable picture
// replaces the picture file; anything else leaves the previous picture. A
// satellite image takes two requests: the service's page, then the picture it
// names. Redirects are not followed.

#include "images/cImage.h"
#include "net/QuobSock.h"
#include "platform/RepeatedFailures.h"
#include "platform/Timer.h"

#include <QString>
#include <memory>

class ImageHTTPSock;

// The shared socket's watchdog: its Action ends the image as failed.
class ImageTimer : public Timer {
  Q_OBJECT
public:
  explicit ImageTimer(QObject* parent = nullptr);

  ImageHTTPSock* MyHTTPImageSocket = nullptr;

protected:
  void Action() override;
};

class ImageHTTPSock : public QuobSock {
  Q_OBJECT
public:
  // The watchdog is off; its period is App.TimeoutInSeconds of this moment.
  explicit ImageHTTPSock(QObject* parent = nullptr);
  ~ImageHTTPSock() override;

  // Starts MyImage (or the next step of a satellite image). Callers start it
  // only while IsDownloading is false.
  void GetPict();
  // Ends the current image at once (ImageFinished follows).
  void AbortThis();
  // A request ended with status 200 (`text`: the page of a page request).
  void GoodDownload(const QString& text);
  // Ends the current image as failed; a reason is logged as the image's
  // failure (none: it has been reported already).
  void BadDownload(const QString& reason);

  bool MyGoodDownload = false;
  std::shared_ptr<cImage> MyImage;
  bool IsDownloading = false;
  ImageTimer* MyImageTimer = nullptr;
  // "http": the satellite page is next; "pict": its picture.
  QString SatMode;
  QString DecodedSatURL;

protected:
  void ProxyIncompatibleVersion() override;
  void ProxyConnected() override;
  void ProxyBadPassword() override;
  void Cancelled() override;
  void LoginFailed() override;
  void NeedLoginPass() override;
  void ReceivedHeaders(int status, const QString& contentType) override;
  void MoreData() override;
  void DLFinished(const QString& text) override;
  void RequestConnected() override;
  void RequestError() override;

private:
  // Ends the image: watchdog off, idle, closed, then ImageFinished.
  void finishImage();
  // Ends the current image as failed from the event loop.
  void failLater(const QString& reason);
  // The staged picture passes the picture check and replaces the image file;
  // else why not.
  QString installPicture();

  // Where a file request writes before the picture check.
  QString m_staging;
  QString m_target;
  // Tells a queued failure of an image from a later image's.
  quint64 m_serial = 0;
  // The status of an answer other than 200, for the log.
  int m_status = 0;
  // An image failing the same way on every run is logged once, then counted.
  RepeatedFailures m_failures;
  QString subject() const;
};

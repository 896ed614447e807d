#include "images/ImageHTTPSock.h"

#include "app/App.h"
#include "images/ImageStuff.h"
#include "images/PictureFile.h"
#include "images/SatellitePage.h"
#include "net/AnswerLimits.h"
#include "net/HttpRequest.h"
#include "platform/ErrorReport.h"
#include "platform/ReplaceFile.h"

#include <QFile>

ImageTimer::ImageTimer(QObject* parent) : Timer(parent) {}

void ImageTimer::Action() {
  ErrorReport::Guarded(QStringLiteral("ImageTimer:Action"), [&] {
    if (MyHTTPImageSocket)
      MyHTTPImageSocket->BadDownload(QStringLiteral("no answer within ") +
                                     QString::number(Period() / 1000) + QStringLiteral(" s"));
  });
}

ImageHTTPSock::ImageHTTPSock(QObject* parent) : QuobSock(parent) {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:Constructor"), [&] {
    MyImageTimer = new ImageTimer(this);
    MyImageTimer->SetMode(Timer::ModeOff);
    // Read once: a later change of the setting reaches the next start only.
    MyImageTimer->SetPeriod(PictureFile::TimeoutSeconds() * 1000);
    MyImageTimer->MyHTTPImageSocket = this;
  });
}

ImageHTTPSock::~ImageHTTPSock() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:Destructor"), [&] {
    if (MyImageTimer) {
      MyImageTimer->SetMode(Timer::ModeOff);
      MyImageTimer->MyHTTPImageSocket = nullptr;
    }
    Abort();
    if (!m_staging.isEmpty()) QFile::remove(m_staging);
  });
}

void ImageHTTPSock::failLater(const QString& reason) {
  const quint64 serial = ++m_serial;
  QMetaObject::invokeMethod(
      this,
      [this, serial, reason] {
        if (serial == m_serial && IsDownloading) BadDownload(reason);
      },
      Qt::QueuedConnection);
}

void ImageHTTPSock::GetPict() {
  const bool started =
      ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:GetRadarPict"), false, [&] {
        if (!MyImage) throw NilObjectException(QStringLiteral("MyImage"));
        MyGoodDownload = true;
        m_status = 0;
        IsDownloading = true;
        ++m_serial;

        QString reason;
        const QString folder = App::InstanceOrNull() ? App::Instance().RadarFI : QString();
        const std::optional<QString> target =
            ImageStuff::ImageFilePath(folder, MyImage->ImageID, &reason);
        if (!target) {
          // Ends as failed from the event loop, so a run over many refused images
          // does not nest one end inside the other.
          failLater(QStringLiteral("not downloaded: ") + reason);
          return true;
        }
        m_target = *target;
        // The body lands under a name no identifier can have (a leading dot), and
        // replaces the picture only once it has been read as a picture.
        m_staging = folder + QStringLiteral("/.") + MyImage->ImageID + QStringLiteral(".download");
        QFile::remove(m_staging);

        MyImageTimer->SetMode(Timer::ModeSingle);
        if (MyImage->IsSatellite()) {
          if (SatMode == QLatin1String("http")) {
            // The satellite page that names the picture.
            MaxBodyBytes = net::AnswerLimits::kPage;
            GetFile(MyImage->ImageSatInfo ? MyImage->ImageSatInfo->SatURL : QString());
          } else {
            MaxBodyBytes = net::AnswerLimits::kPicture;
            DownloadFile(DecodedSatURL, m_staging);
          }
        } else {
          // Any kind other than satellite downloads and ends like a custom image.
          MaxBodyBytes = net::AnswerLimits::kPicture;
          DownloadFile(MyImage->URL, m_staging);
        }
        return true;
      });
  // An image whose start failed still ends, so the run goes on; the failure
  // itself has been reported where it was caught.
  if (!started && MyImage) {
    IsDownloading = true;
    failLater(QString());
  }
}

void ImageHTTPSock::AbortThis() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:AbortThis"), [&] {
    if (!IsDownloading) return;
    finishImage();
  });
}

QString ImageHTTPSock::subject() const {
  return QStringLiteral("Image \"") + (MyImage ? MyImage->ImageID : QString()) + u'"';
}

QString ImageHTTPSock::installPicture() {
  if (m_staging.isEmpty() || m_target.isEmpty()) return QStringLiteral("nothing was received");
  if (!PictureFile::IsReadablePicture(m_staging))
    return QStringLiteral("the answer is not a picture; the previous one stays");
  // The old picture is replaced in one step.
  if (const int error = ReplaceFile(m_staging, m_target))
    return QStringLiteral("cannot replace \"") + m_target + QStringLiteral("\": ") +
           SystemText(error);
  m_failures.Succeeded(subject());
  return QString();
}

void ImageHTTPSock::GoodDownload(const QString& text) {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:GoodDownload"), [&] {
    MyImageTimer->SetMode(Timer::ModeOff);
    if (!MyImage) return;
    if (MyImage->IsSatellite() && SatMode == QLatin1String("http")) {
      // The page names the picture; no address means no second request.
      const std::optional<QString> address = SatellitePage::PictureAddress(text);
      DecodedSatURL = address.value_or(QString());
      if (!address) {
        BadDownload(QStringLiteral("the satellite page names no picture"));
        return;
      }
      SatMode = QStringLiteral("pict");
      Abort();
      GetPict();
      return;
    }
    if (const QString failure = installPicture(); !failure.isEmpty()) {
      BadDownload(failure);
      return;
    }
    finishImage();
  });
}

void ImageHTTPSock::BadDownload(const QString& reason) {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:BadDownload"), [&] {
    // A late watchdog or error of an image that has ended changes nothing.
    if (!IsDownloading) return;
    // Told once, as a city's failed step is: the same failure on every run
    // is counted, not repeated.
    if (!reason.isEmpty()) m_failures.Failed(subject(), reason);
    finishImage();
  });
}

void ImageHTTPSock::finishImage() {
  MyImageTimer->SetMode(Timer::ModeOff);
  IsDownloading = false;
  ++m_serial;
  Abort();
  if (!m_staging.isEmpty()) QFile::remove(m_staging);
  m_staging.clear();
  m_target.clear();
  // Last: ImageFinished moves the run on, which may start the next image on
  // this socket before it returns.
  const std::shared_ptr<cImage> image = MyImage;
  if (image) image->ImageFinished();
}

void ImageHTTPSock::ProxyIncompatibleVersion() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:ProxyIncompatibleVersion"), [&] {
    BadDownload(QStringLiteral("the proxy speaks another SOCKS version or wants another login"));
  });
}

void ImageHTTPSock::ProxyConnected() {}

void ImageHTTPSock::ProxyBadPassword() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:ProxyBadPassword"), [&] {
    BadDownload(QStringLiteral("the proxy refused the login name or password"));
  });
}

void ImageHTTPSock::Cancelled() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:Cancelled"),
                       [&] { BadDownload(QStringLiteral("cancelled")); });
}

void ImageHTTPSock::LoginFailed() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:LoginFailed"),
                       [&] { BadDownload(QStringLiteral("the login failed")); });
}

void ImageHTTPSock::NeedLoginPass() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:NeedLoginPass"),
                       [&] { BadDownload(QStringLiteral("a login is needed")); });
}

void ImageHTTPSock::RequestConnected() {}

void ImageHTTPSock::RequestError() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:Error"), [&] {
    // A full or read-only Radar folder shows here, in the system's words.
    BadDownload(net::FailureText(LastErrorCode(), ErrorReason()));
  });
}

void ImageHTTPSock::ReceivedHeaders(int status, const QString&) {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:ReceivedHeaders"), [&] {
    if (status != 200) {
      MyGoodDownload = false;
      m_status = status;
    }
  });
}

void ImageHTTPSock::MoreData() {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:MoreData"), [&] {
    if (!IsDownloading) return;
    MyImageTimer->SetMode(Timer::ModeOff);
    MyImageTimer->SetMode(Timer::ModeSingle);
  });
}

void ImageHTTPSock::DLFinished(const QString& text) {
  ErrorReport::Guarded(QStringLiteral("ImageHTTPSock:DLFinished"), [&] {
    if (MyGoodDownload)
      GoodDownload(text);
    else
      BadDownload(QStringLiteral("HTTP status ") + QString::number(m_status));
  });
}

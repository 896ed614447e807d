#include "images/BigRadarDownloader.h"

#include "app/App.h"
#include "images/PictureFile.h"
#include "net/AnswerLimits.h"
#include "net/HttpRequest.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/RepeatedFailures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace {
// Every viewer's frames fail alike (a full or read-only temporary folder):
// one subject for them all.
RepeatedFailures& FrameFailures() {
  static RepeatedFailures repeats;
  return repeats;
}
QString FrameSubject() { return QStringLiteral("Radar viewer frame"); }
} // namespace

BigRadarDownloader::BigRadarDownloader(RadarFrameViewerInterface* viewer) {
  ErrorReport::Guarded(QStringLiteral("BigRadarDownloader:Constructor"),
                       [&] { MywBigRadar = viewer; });
}

BigRadarDownloader::~BigRadarDownloader() {
  ErrorReport::Guarded(QStringLiteral("BigRadarDownloader:Destructor"), [&] {
    MywBigRadar = nullptr;
    dropFile();
  });
}

std::unique_ptr<ProxyHTTPSocket> BigRadarDownloader::Request(RadarFrameViewerInterface* viewer,
                                                             const QString& url,
                                                             int trackingIndex) {
  auto receiver = std::make_shared<BigRadarDownloader>(viewer);
  if (!receiver->MakeTemporaryFile()) return nullptr;
  const QString file = receiver->FilePath();
  auto socket =
      std::make_unique<ProxyHTTPSocket>(receiver, PictureFile::TimeoutSeconds(), trackingIndex);
  socket->SetMaxBodyBytes(net::AnswerLimits::kPicture);
  socket->GetFile(url, file);
  return socket;
}

bool BigRadarDownloader::MakeTemporaryFile() {
  dropFile();
  m_file = PictureFile::NewTemporaryFile(QStringLiteral("frame"));
  return m_file != nullptr;
}

QString BigRadarDownloader::FilePath() const { return m_file ? m_file->fileName() : QString(); }

void BigRadarDownloader::dropFile() {
  if (!m_file) return;
  const QString path = m_file->fileName();
  m_file.reset();
  // The download may have put a new file under the name.
  if (!path.isEmpty()) QFile::remove(path);
}

void BigRadarDownloader::DataReceived(int) {}

void BigRadarDownloader::PageReceived(int, const QString&, const QString&) {}

void BigRadarDownloader::FileDownloaded(int, const QString&, const QString& file) {
  ErrorReport::Guarded(QStringLiteral("BigRadarDownloader:FileDownloaded"), [&] {
    // The transport leaves the file empty on an answer other than 2xx, so an
    // error page reads as no picture.
    const QImage picture = file.isEmpty() ? QImage() : PictureFile::Read(file);
    if (!picture.isNull()) FrameFailures().Succeeded(FrameSubject());
    if (!file.isEmpty() && file != FilePath()) QFile::remove(file);
    dropFile();
    if (auto* viewer = MywBigRadar.get()) viewer->GotPICT(picture);
  });
}

void BigRadarDownloader::SocketDownloadError(int code, const QString& reason) {
  ErrorReport::Guarded(QStringLiteral("BigRadarDownloader:SocketDownloadError"), [&] {
    // A frame file that could not be written says why; a network failure
    // shows as a missing frame only.
    if (code == net::kRefused && !reason.isEmpty()) FrameFailures().Failed(FrameSubject(), reason);
    dropFile();
    if (auto* viewer = MywBigRadar.get()) viewer->BadPICT();
  });
}

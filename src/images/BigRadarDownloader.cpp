#include "images/BigRadarDownloader.h"

#include "app/App.h"
#include "images/PictureFile.h"
#include "net/AnswerLimits.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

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
    if (!file.isEmpty() && file != FilePath()) QFile::remove(file);
    dropFile();
    if (auto* viewer = MywBigRadar.get()) viewer->GotPICT(picture);
  });
}

void BigRadarDownloader::SocketDownloadError(int) {
  ErrorReport::Guarded(QStringLiteral("BigRadarDownloader:SocketDownloadError"), [&] {
    dropFile();
    if (auto* viewer = MywBigRadar.get()) viewer->BadPICT();
  });
}

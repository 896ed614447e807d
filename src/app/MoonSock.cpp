#include "app/MoonSock.h"

#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "net/AnswerLimits.h"
#include "net/HttpRequest.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>
#include <utility>

namespace {
// The sockets of the downloads under way (a dial-up link that comes up may
// ask again before the timer's request has answered).
QList<QPointer<ProxyHTTPSocket>>& Running() {
  static QList<QPointer<ProxyHTTPSocket>> sockets;
  return sockets;
}
} // namespace

MoonSock::MoonSock() = default;

MoonSock::~MoonSock() {
  if (m_file) {
    const QString path = m_file->fileName();
    m_file.reset();
    QFile::remove(path);
  }
}

bool MoonSock::Request(const QString& url, int timeoutSeconds) {
  auto receiver = std::make_shared<MoonSock>();
  receiver->m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                      QStringLiteral("/stratovane-moon-XXXXXX"));
  if (!receiver->m_file->open()) return false;
  // The download writes beside the name and renames over it.
  receiver->m_file->close();
  const QString file = receiver->m_file->fileName();
  // Owned by the application until it answers; then released by its receiver.
  auto* socket =
      new ProxyHTTPSocket(receiver, timeoutSeconds, kTrackingIndex, QCoreApplication::instance());
  receiver->m_socket = socket;
  Running().removeAll(nullptr);
  Running().append(socket);
  socket->SetMaxBodyBytes(net::AnswerLimits::kPicture);
  socket->GetFile(url, file);
  return true;
}

void MoonSock::EndAll() {
  // The socket holds its receiver, which removes the file as it goes.
  for (const QPointer<ProxyHTTPSocket>& socket : std::exchange(Running(), {})) delete socket.data();
}

void MoonSock::finish() {
  if (m_file) {
    const QString path = m_file->fileName();
    m_file.reset();
    QFile::remove(path);
  }
  // The socket holds this receiver: it goes once the current call is over.
  if (m_socket) m_socket->deleteLater();
}

void MoonSock::DataReceived(int) {}

void MoonSock::PageReceived(int, const QString&, const QString&) {}

void MoonSock::FileDownloaded(int status, const QString&, const QString& file) {
  ErrorReport::Guarded(QStringLiteral("MoonSock:DownloadDone"), [&] {
    QImage picture;
    if (status >= 200 && status <= 299) {
      QImageReader reader(file);
      reader.setDecideFormatFromContent(true);
      reader.read(&picture);
    }
    if (picture.isNull()) {
      // An error page or a damaged picture keeps the one we have.
      Log::Write(QStringLiteral("Moon picture: the answer (status ") + QString::number(status) +
                 QStringLiteral(") is not a picture; it is fetched again later"));
      GlobalStuff::MoonDirty = true;
    } else {
      GlobalStuff::MoonPicture = picture;
      GlobalStuff::MoonDirty = false;
      // The windows that are open have drawn the grey square; the picture
      // most often arrives just after start-up, while the city timers are
      // still a minute away, and stay off through a download run.
      TheShell().MoonPictureChanged();
    }
    finish();
  });
}

void MoonSock::SocketDownloadError(int code, const QString& reason) {
  ErrorReport::Guarded(QStringLiteral("MoonSock:SocketDownloadError"), [&] {
    // A file that could not be written says why; a network failure is only
    // retried.
    if (code == net::kRefused && !reason.isEmpty())
      Log::Write(QStringLiteral("Moon picture not downloaded: ") + reason +
                 QStringLiteral("; it is fetched again later"));
    GlobalStuff::MoonDirty = true;
    finish();
  });
}

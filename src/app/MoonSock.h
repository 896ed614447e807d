#pragma once
// The receiver of the moon-phase picture download. Only a readable picture
// from a 2xx answer replaces GlobalStuff::MoonPicture, clears MoonDirty and
// has the open city windows draw it (Shell::MoonPictureChanged);
// any other outcome keeps the picture and sets MoonDirty, so the picture is
// fetched again later. The receiver holds the temporary file of its request
// and deletes it on every outcome, and releases its socket once it has
// answered.

#include "net/ProxyHTTPSocketCallbacks.h"

#include <QPointer>
#include <QString>
#include <memory>

class ProxyHTTPSocket;
class QTemporaryFile;

class MoonSock : public ProxyHTTPSocketCallbacks {
public:
  // The tracking index of the moon-picture download.
  static constexpr int kTrackingIndex = 100;

  MoonSock();
  ~MoonSock() override;

  // Starts the download of `url` into a new temporary file, with a new socket
  // that lives until it has answered (or the application goes). False, with
  // nothing started, when no temporary file can be had.
  static bool Request(const QString& url, int timeoutSeconds);
  // The program ends: every download under way is aborted, and its socket
  // and temporary file go at once.
  static void EndAll();

  void DataReceived(int bytes) override;
  void FileDownloaded(int status, const QString& headers, const QString& file) override;
  void SocketDownloadError(int code, const QString& reason) override;
  void PageReceived(int status, const QString& headers, const QString& content) override;

private:
  // The request is over: its file is deleted and its socket released.
  void finish();

  std::unique_ptr<QTemporaryFile> m_file;
  QPointer<ProxyHTTPSocket> m_socket;
};

#pragma once
// The receiver of one frame of a city's radar loop: turns the downloaded file
// into a picture for the radar viewer. One receiver serves one request; the
// viewer makes a new one for every frame. The receiver holds the temporary
// file of its request and deletes it on every outcome (and when it goes), and
// holds the viewer through a WindowRef, so a closed viewer is never called.

#include "images/RadarFrameViewerInterface.h"
#include "net/ProxyHTTPSocketCallbacks.h"
#include "platform/WindowRef.h"

#include <QString>
#include <memory>

class ProxyHTTPSocket;
class QTemporaryFile;

class BigRadarDownloader : public ProxyHTTPSocketCallbacks {
public:
  // Tracking indices of the first frame and of every later one.
  static constexpr int kFirstFrameIndex = 200;
  static constexpr int kNextFrameIndex = 300;

  explicit BigRadarDownloader(RadarFrameViewerInterface* viewer);
  ~BigRadarDownloader() override;

  // Starts one frame request: a new receiver for `viewer` with a new
  // temporary file, and a new download socket (App.TimeoutInSeconds,
  // `trackingIndex`) fetching `url` into that file. The caller owns the socket;
  // destroying it ends the request and deletes the file. Null, with nothing
  // started, when no temporary file can be had.
  static std::unique_ptr<ProxyHTTPSocket> Request(RadarFrameViewerInterface* viewer,
                                                  const QString& url, int trackingIndex);

  // A new temporary file for this request; false when none can be had.
  bool MakeTemporaryFile();
  // The temporary file's path; empty before MakeTemporaryFile or after the
  // answer.
  QString FilePath() const;

  void DataReceived(int bytes) override;
  // Opens the file as a picture (null when it holds none), deletes it, then
  // hands the picture to the viewer.
  void FileDownloaded(int status, const QString& headers, const QString& file) override;
  // Deletes the file, logs why (once while the same failure repeats) and
  // tells the viewer BadPICT.
  void SocketDownloadError(int code, const QString& reason) override;
  void PageReceived(int status, const QString& headers, const QString& content) override;

  WindowRef<RadarFrameViewerInterface> MywBigRadar;

private:
  void dropFile();

  std::unique_ptr<QTemporaryFile> m_file;
};

#pragma once
// The animation socket of one image viewer: fetches the frames of the viewer's
// animation one request at a time, in one of four modes, and reports each
// result to the viewer (AnimationWindowInterface). The viewer owns the socket;
// AbortThis() or destroying it ends the request under way, deletes its
// temporary file and reports nothing more.
//
// Modes: "PICT" a radar site's frame (FileNames(RadarDLPTR)) into a temporary
// file, "GIF" a mosaic loop into a temporary file, "SATHTTP" a satellite page
// (GOESURL) into memory, "SATPICT" a satellite picture (GOESURL) into a
// temporary file. Only a complete answer with status 200 is good; redirects
// are not followed. A single-shot watchdog ends a request that receives
// nothing for App.TimeoutInSeconds (read when the socket is made).

#include "images/AnimationWindowInterface.h"
#include "net/QuobSock.h"
#include "platform/Timer.h"
#include "platform/WindowRef.h"

#include <QImage>
#include <QString>
#include <memory>

class ImageAnimationHTTPSock;
class QTemporaryFile;

// The watchdog of an animation socket: its Action ends the request as failed.
class ImageAnimationTimer : public Timer {
  Q_OBJECT
public:
  explicit ImageAnimationTimer(QObject* parent = nullptr);
  ~ImageAnimationTimer() override;

  ImageAnimationHTTPSock* MyAnimationSock = nullptr;

protected:
  void Action() override;
};

class ImageAnimationHTTPSock : public QuobSock {
  Q_OBJECT
public:
  // The socket with its watchdog off; the viewer then sets MyCallingWindow.
  explicit ImageAnimationHTTPSock(QObject* parent = nullptr);
  ~ImageAnimationHTTPSock() override;

  // The address of the mosaic loop of `code` (ignoring case; any other code,
  // the empty one included, the national loop): "http://" + the radar image
  // host + the loop's path.
  static QString RadarGIFAddress(const QString& code);

  // Mode "PICT": MyCallingWindow.FileNames(MyCallingWindow.RadarDLPTR).
  void GetRadarPict();
  // Mode "GIF": the mosaic loop of `code`.
  void GetRadarGIF(const QString& code);
  // Mode "SATHTTP": the page at MyCallingWindow.GOESURL.
  void GetGOESHTTP();
  // Mode "SATPICT": the picture at MyCallingWindow.GOESURL.
  void GetGOESPict();
  // Ends the request under way; nothing is reported to the viewer.
  void AbortThis();

  // The result handlers (the watchdog calls BadDownload too).
  void GoodDownload(const QImage& picture);
  void GoodDownload(const QString& text);
  void GoodDownload(std::shared_ptr<const GifLoop> gif);
  // A reason is logged as the frame's failure (none: a failure that has
  // been reported already, or none of the download's own).
  void BadDownload(const QString& reason = QString());

  WindowRef<AnimationWindowInterface> MyCallingWindow;
  QString CurrentMode;
  ImageAnimationTimer* MyTimer = nullptr;
  bool MyGoodDownload = false;
  // Bytes of the loop GIF received in this request (progress).
  qint32 BytesSoFar = 0;
  // A request is under way.
  bool Busy() const { return m_busy; }
  // The temporary file of the current request; empty when none.
  QString TemporaryFilePath() const;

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
  // Starts a request in `mode`: into a new temporary file, or a page.
  void start(const QString& mode, const QString& address, bool toFile);
  void endRequest();
  void dropFile();
  // Ends the request in `mode` as failed, from the event loop.
  void failLater(const QString& mode);

  std::unique_ptr<QTemporaryFile> TFI;
  bool m_busy = false;
  quint64 m_serial = 0;
  // The status of an answer other than 200, for the log.
  int m_status = 0;
};

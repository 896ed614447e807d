#pragma once
// Joins an image viewer's frame loader to its animation socket: the loader's
// requests go to the socket with the addresses the loader holds, and the
// socket's answers go back to the loader. The viewer owns one for as long as
// it may animate; destroying it ends the request under way.

#include "images/AnimationWindowInterface.h"
#include "images/ImageFrameLoader.h"

#include <QObject>
#include <memory>

class ImageAnimationHTTPSock;

class ImageFrameSocket : public QObject,
                         public AnimationWindowInterface,
                         public ImageFrameRequests {
  Q_OBJECT
public:
  // The socket's watchdog period is read now.
  explicit ImageFrameSocket(ImageFrameLoader& loader, QObject* parent = nullptr);
  ~ImageFrameSocket() override;

  ImageAnimationHTTPSock* Socket() const { return m_sock.get(); }

  // ImageFrameRequests
  void GetRadarPict() override;
  void GetRadarGIF(const QString& code) override;
  void GetGOESHTTP() override;
  void GetGOESPict() override;
  void AbortThis() override;

  // AnimationWindowInterface
  void GotPICT(const QImage& picture) override { m_loader.GotPICT(picture); }
  void GotGIF(std::shared_ptr<const GifLoop> gif) override { m_loader.GotGIF(gif.get()); }
  void GotGOESHTTP(const QString& page) override { m_loader.GotGOESHTTP(page); }
  void GotGOESPICT(const QImage& picture) override { m_loader.GotGOESPICT(picture); }
  void PercentDone(int percent) override { m_loader.PercentDone(percent); }
  void BadDIR() override { m_loader.BadDIR(); }
  void BadPICT() override { m_loader.BadPICT(); }

private:
  // The addresses the socket reads, as the loader holds them now.
  void sync();

  ImageFrameLoader& m_loader;
  std::unique_ptr<ImageAnimationHTTPSock> m_sock;
};

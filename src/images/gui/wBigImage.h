#pragma once
// The image viewer: one image of the user's image list in a panning,
// scalable canvas, placed and sized as the image's viewer was last left.
// Custom images can be turned (Rotate); radar and satellite images can be
// animated (Animate). The image and its open viewer refer to each other
// (MyCallingImage, cImage::MyImageDisplay) until the viewer closes.

#include "images/ImageFrameLoader.h"
#include "images/cImage.h"
#include "images/gui/BigViewer.h"

#include <functional>
#include <memory>

class wBigImage : public BigViewer, public ImageDisplayInterface {
  Q_OBJECT
public:
  // Opens the viewer of `image`, or raises the one already open (nothing
  // else changes then). The viewer is shown.
  static wBigImage* OpenFor(const std::shared_ptr<cImage>& image);

  explicit wBigImage(QWidget* parent = nullptr);
  ~wBigImage() override;

  // Sets the window up for MyCallingImage: the controls of its kind, the
  // animation state, the still picture, scale, rotation and geometry.
  void InitBigImage();
  // Loads the image's picture file again, turned by its rotation, and shows
  // it; nothing while animating.
  void AttachPicture() override;
  // Shows `picture`; nothing while animating.
  void AttachPicture(const QImage& picture);
  void pbRotate_Action();

  // The frame socket's answers.
  void GotDIR(const QString& page) { Q_UNUSED(page); }
  void GotPICT(const QImage& picture) { m_loader.GotPICT(picture); }
  void BadPICT() { m_loader.BadPICT(); }
  void BadDIR() { m_loader.BadDIR(); }
  void GotGOESHTTP(const QString& page) { m_loader.GotGOESHTTP(page); }
  void GotGOESPICT(const QImage& picture) { m_loader.GotGOESPICT(picture); }
  void GotGIF(const GifLoop* gif) { m_loader.GotGIF(gif); }
  void PercentDone(int percent) { m_loader.PercentDone(percent); }
  void SetupRegularRadar() {
    if (MyCallingImage) m_loader.SetupRegularRadar(MyCallingImage->RadarCode);
  }

  ImageFrameLoader& Loader() { return m_loader; }
  ImageFrameRequests* MyAnimationSock() const { return m_sock.get(); }

  std::shared_ptr<cImage> MyCallingImage;

  // Makes a viewer's frame socket, which reports to the viewer's loader.
  using FrameSocketMaker = std::function<std::unique_ptr<ImageFrameRequests>(wBigImage& viewer)>;
  static inline FrameSocketMaker MakeFrameSocket;

  static inline constexpr QSize kCustomMinimum{165, 165};
  static inline constexpr QSize kAnimatedMinimum{400, 165};

protected:
  void StoreScale(double scale) override;
  void StorePosition(const QRect& geometry) override;
  void StoreSize(const QRect& geometry) override;
  void Event_Close() override;
  void StartLoader() override;
  void ShowStill() override;

private:
  void newSocket();

  ImageFrameLoader m_loader;
  std::unique_ptr<ImageFrameRequests> m_sock;
};

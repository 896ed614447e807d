/*
 * Shows one image of the list in a window and keeps that window's scale, place and size in the
 * image's record. OpenFor creates the window, links it and its image both ways, and calls
 * InitBigImage, which picks the controls by kind, loads the picture file and restores scale and
 * geometry. Radar and satellite images also get a frame socket that m_loader sends its requests
 * through; other kinds can be rotated instead. Event_Close saves the geometry, stops the loader
 * and cuts both links, so the methods that use MyCallingImage test it first.
 */
#include "images/gui/wBigImage.h"

#include "app/App.h"
#include "images/ImageFrameSocket.h"
#include "images/ImageStuff.h"
#include "images/PictureRotation.h"
#include "images/ScaleRules.h"
#include "images/gui/CScroller.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/gui/WindowBuilder.h"
#include "platform/gui/WindowPlacement.h"

#include <QComboBox>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace {

ViewerLayout ImageLayout() {
  // Each QRect is x, y, width, height. The canvas ends at x 430 and y 386, which leaves a 5-pixel
  // edge on the right and a strip below for the controls.
  ViewerLayout l;
  l.Size = QSize(435, 425);
  l.Canvas = QRect(5, 5, 425, 381);
  l.Animate = QRect(170, 397, 62, 18);
  l.Rock = QRect(241, 397, 59, 18);
  l.Frame = QRect(342, 400, 40, 12);
  l.Arrows = QRect(324, 394, 13, 23);
  l.ArrowsLabel = QRect(305, 394, 14, 27);
  l.Separator = QRect(91, 387, 4, 36);
  l.ScalePopup = QRect(61, 396, 22, 18);
  l.ScaleField = QRect(12, 396, 50, 19);
  l.Rotate = QRect(102, 397, 59, 18);
  l.FitWindowItem = true;
  return l;
}

// A stored side: at least the window's minimum, at most its maximum.
int Side(int stored, int minimum) { return std::clamp(stored, minimum, 32000); }

} // namespace

wBigImage* wBigImage::OpenFor(const std::shared_ptr<cImage>& image) {
  if (!image) return nullptr;
  if (auto* open = dynamic_cast<wBigImage*>(image->MyImageDisplay.get())) {
    open->show();
    open->raise();
    open->activateWindow();
    return open;
  }
  auto* viewer = new wBigImage();
  viewer->show();
  image->MyImageDisplay = viewer;
  // Must be set before InitBigImage, which returns at once without an image.
  viewer->MyCallingImage = image;
  viewer->InitBigImage();
  return viewer;
}

wBigImage::wBigImage(QWidget* parent)
    : BigViewer(ViewerKind::Image, ImageLayout(), parent), m_loader(Playback()) {
  setWindowTitle(QStringLiteral("Image"));
  connect(pbRotate, &QPushButton::clicked, this, [this] { pbRotate_Action(); });
}

wBigImage::~wBigImage() {
  m_loader.Close();
  // The loader was handed a bare pointer to the socket, so it lets go of it before the socket is
  // destroyed.
  m_loader.SetRequests(nullptr);
  m_sock.reset();
}

void wBigImage::newSocket() {
  m_sock = MakeFrameSocket ? MakeFrameSocket(*this) : std::make_unique<ImageFrameSocket>(m_loader);
  m_loader.SetRequests(m_sock.get());
}

void wBigImage::InitBigImage() {
  ErrorReport::Guarded(QStringLiteral("wBigImage:InitAnimationButtons"), [&] {
    if (!MyCallingImage) return;
    // Only radar and satellite images are downloaded as loops; any other
    // kind is shown like a custom image.
    const bool animated = MyCallingImage->IsRadar() || MyCallingImage->IsSatellite();
    pbAnimate->setVisible(animated);
    pbRotate->setEnabled(!animated);
    for (QWidget* control : {static_cast<QWidget*>(Separator1), static_cast<QWidget*>(pbRock),
                             static_cast<QWidget*>(stLALabel), static_cast<QWidget*>(laUpAndDown),
                             static_cast<QWidget*>(stFrame)})
      control->setVisible(animated);
    // Set before the resize below, which raises the stored sides to this minimum: a radar image
    // with a stored width of 0 opens 400 wide, a custom one 165.
    setMinimumSize(animated ? kAnimatedMinimum : kCustomMinimum);
    if (animated) newSocket();
    Playback().SetUp(animated);

    AttachPicture();
    SetTheScale(ScaleRules::OpeningScale(MyCallingImage->ImageScale));

    // Named after its image, so that two viewers tell themselves apart.
    setWindowTitle(MyCallingImage->Description.isEmpty() ? QStringLiteral("Image")
                                                         : MyCallingImage->Description);
    JustOpened = true;
    resize(Side(MyCallingImage->ImageWidth, minimumWidth()),
           Side(MyCallingImage->ImageHeight, minimumHeight()));
    // Event_Close stores geometry(), which leaves out the window frame, so the place is given back
    // as the content's. Taken as the frame's corner, it would shift the window at each reopening.
    WindowPlacement::Open(this, QPoint(MyCallingImage->ImageLeft, MyCallingImage->ImageTop),
                          WindowPlacement::Origin::Content);
    JustOpened = false;
  });
}

void wBigImage::AttachPicture() {
  ErrorReport::Guarded(QStringLiteral("wBigImage:AttachPicture"), [&] {
    if (Playback().Animating || !MyCallingImage) return;
    QString reason;
    const auto path =
        ImageStuff::ImageFilePath(App::Instance().RadarFI, MyCallingImage->ImageID, &reason);
    if (!path) {
      Log::Write(QStringLiteral("Image \"") + MyCallingImage->ImageID +
                 QStringLiteral("\" not shown: ") + reason);
      return;
    }
    QImageReader reader(*path);
    // The format is found from the file's bytes, so a suffix that does not match them does no
    // harm.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    if (picture.isNull()) return;
    // Shown turned as the image was left, at every reload too.
    if (const int mode = PictureRotation::ModeForRotation(MyCallingImage->Rotation)) {
      const QImage turned = PictureRotation::RotatePict(picture, mode);
      // If the turn fails, the picture is shown as it is in the file.
      if (!turned.isNull()) picture = turned;
    }
    Canvas()->AttachPicture(picture);
  });
}

// The picture is shown as given: the image's Rotation is applied only when the file is loaded.
void wBigImage::AttachPicture(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("wBigImage:AttachPicture(NewPict)"), [&] {
    if (Playback().Animating) return;
    Canvas()->AttachPicture(picture);
  });
}

void wBigImage::pbRotate_Action() {
  // Nothing to turn: the count stays as it is.
  if (!MyCallingImage || Canvas()->MyOrigPict().isNull()) return;
  pbRotate->setEnabled(false);
  pbRotate->setText(QStringLiteral("Rotating"));
  // The stored rotation moves on only when the canvas has turned its picture, so that a reload
  // shows the same side up as the canvas does now.
  if (Canvas()->RotatePict(1))
    MyCallingImage->Rotation = PictureRotation::NextRotation(MyCallingImage->Rotation);
  pbRotate->setText(QStringLiteral("Rotate"));
  pbRotate->setEnabled(true);
}

void wBigImage::StoreScale(double scale) {
  if (MyCallingImage) MyCallingImage->ImageScale = scale;
}

void wBigImage::StorePosition(const QRect& geometry) {
  if (!MyCallingImage) return;
  MyCallingImage->ImageTop = geometry.top();
  MyCallingImage->ImageLeft = geometry.left();
}

void wBigImage::StoreSize(const QRect& geometry) {
  if (!MyCallingImage) return;
  MyCallingImage->ImageWidth = geometry.width();
  MyCallingImage->ImageHeight = geometry.height();
}

void wBigImage::Event_Close() {
  if (MyCallingImage) {
    StorePosition(geometry());
    StoreSize(geometry());
  }
  // Aborts the request under way; the socket itself goes with the window.
  m_loader.Close();
  if (MyCallingImage) {
    // With the image's pointer cleared, the next OpenFor makes a new viewer instead of raising
    // this closed one.
    MyCallingImage->MyImageDisplay = nullptr;
    MyCallingImage.reset();
  }
}

void wBigImage::StartLoader() {
  if (!MyCallingImage) return;
  // No socket was made for this image, so the loader is told of a failed start rather than asked
  // to send requests through nothing.
  if (!m_sock) {
    m_loader.BadDIR();
    return;
  }
  m_loader.Start(*MyCallingImage);
}

// Reads the file again rather than keeping a copy. Animating must be off by now, or AttachPicture
// does nothing.
void wBigImage::ShowStill() { AttachPicture(); }

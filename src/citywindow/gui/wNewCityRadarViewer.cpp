// The city window's calls on the city's radar viewer.

#include "citywindow/gui/wNewCity.h"

#include "app/GlobalStuff.h"
#include "city/cCity.h"

#if __has_include("images/gui/wBigRadar.h")
#include "images/gui/wBigRadar.h"

bool wNewCity::OpenRadarViewer(const QRect& geometry) {
  return wBigRadar::OpenForCity(MyCity->shared_from_this(), ThePicture, windowTitle(), geometry) !=
         nullptr;
}

void wNewCity::FeedRadarViewer(const QImage& picture) {
  if (wBigRadar* viewer = MyCity->BigRadarPTR) viewer->AttachPicture(picture);
}

void wNewCity::RaiseRadarViewer() {
  if (wBigRadar* viewer = MyCity->BigRadarPTR) {
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
  }
}

void wNewCity::RetitleRadarViewer(const QString& title) {
  if (wBigRadar* viewer = MyCity->BigRadarPTR)
    viewer->setWindowTitle(title + QStringLiteral(" Radar"));
}

#else
// Without the viewer class there is no viewer to open, feed or retitle.

bool wNewCity::OpenRadarViewer(const QRect&) {
  GlobalStuff::WriteToConsole(QStringLiteral("The radar viewer is not available"));
  return false;
}
void wNewCity::FeedRadarViewer(const QImage&) {}
void wNewCity::RaiseRadarViewer() {}
void wNewCity::RetitleRadarViewer(const QString&) {}

#endif

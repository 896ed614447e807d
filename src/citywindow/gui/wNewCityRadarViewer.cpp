// The city window's calls on the city's radar viewer.

#include "citywindow/gui/wNewCity.h"

#include "city/cCity.h"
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
  // The frame hands the whole title ("<city> Radar").
  if (wBigRadar* viewer = MyCity->BigRadarPTR) viewer->setWindowTitle(title);
}

#pragma once
// A city's radar viewer: the radar picture of the city window's product in a
// panning, scalable canvas, with the product's eight-frame loop on demand.
// It keeps its geometry and scale in the city record and stays open when the
// city window closes; the city refers to it through BigRadarPTR.

#include "images/RadarFrameLoader.h"
#include "images/RadarFrameViewerInterface.h"
#include "images/gui/BigViewer.h"

#include <functional>
#include <memory>

class cCity;

class wBigRadar : public BigViewer, public RadarFrameViewerInterface {
  Q_OBJECT
public:
  // Creates the viewer of `city` (the caller handles an open one), stores it
  // in city.BigRadarPTR, places it at `geometry` (see PlacementFor), titles
  // it `title` + " Radar" (`title`: the city window's title), shows
  // `picture`, applies the city's RadarMag (1.0 when 0), sets the animation
  // controls up and shows the window.
  static wBigRadar* OpenForCity(const std::shared_ptr<cCity>& city, const QImage& picture,
                                const QString& title, const QRect& geometry);

  // Where a city's viewer opens: the stored geometry, with 630 x 440 for a
  // stored size of 0 and, for a stored position of 0, centred on `screen`
  // (14 pixels below the middle); sizes below the minimum take the minimum.
  static QRect PlacementFor(const cCity& city, QSize screen);

  explicit wBigRadar(QWidget* parent = nullptr);
  ~wBigRadar() override;

  // A new still radar picture (a null picture: none); ignored while animating.
  void AttachPicture(const QImage& picture);
  // The city window's title changed.
  void SetCityTitle(const QString& title);
  void InitAnimationButtons();

  // The frame downloader's answers.
  void GotDIR() { m_loader.GotDIR(); }
  void GotPICT(const QImage& picture) override { m_loader.GotPICT(picture); }
  void BadPICT() override { m_loader.BadPICT(); }

  RadarFrameLoader& Loader() { return m_loader; }
  const QImage& CurrentPicture() const { return Playback().CurrentPicture; }

  std::shared_ptr<cCity> MyCallingCity;

  // Makes the frame requests of a viewer; by default a downloader and a
  // socket per frame, reporting to the viewer.
  using FrameRequestMaker = std::function<std::unique_ptr<RadarFrameRequests>(wBigRadar& viewer)>;
  static inline FrameRequestMaker MakeFrameRequests;

  static inline constexpr QSize kDefaultSize{630, 440};

protected:
  void StoreScale(double scale) override;
  void StorePosition(const QRect& geometry) override;
  void StoreSize(const QRect& geometry) override;
  void Event_Close() override;
  void StartLoader() override;
  void ShowStill() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  RadarFrameLoader m_loader;
  std::unique_ptr<RadarFrameRequests> m_requests;
  // The last still picture handed in: what a failed load goes back to.
  QImage m_still;
  // Set once the window is on the screen and the window manager's placing
  // has come in: from then on a move or resize is the user's, and is kept.
  bool m_settled = false;
  bool m_watchingExposure = false;
};

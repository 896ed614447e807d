#include "images/gui/wBigRadar.h"

#include "city/cCity.h"
#include "images/BigRadarDownloader.h"
#include "images/ScaleRules.h"
#include "images/gui/CScroller.h"
#include "net/ProxyHTTPSocket.h"
#include "platform/ErrorReport.h"
#include "platform/gui/WindowPlacement.h"

#include <QPushButton>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

ViewerLayout RadarLayout() {
  ViewerLayout l;
  l.Size = QSize(630, 664);
  l.Canvas = QRect(5, 5, 620, 620);
  l.Animate = QRect(101, 636, 61, 18);
  l.Rock = QRect(171, 636, 59, 18);
  l.Frame = QRect(270, 639, 40, 12);
  l.Arrows = QRect(252, 633, 13, 23);
  l.ArrowsLabel = QRect(237, 633, 14, 27);
  l.Separator = QRect(91, 626, 4, 36);
  l.ScalePopup = QRect(68, 635, 21, 18);
  l.ScaleField = QRect(12, 635, 50, 19);
  return l;
}

constexpr QSize kMinimum{400, 340};

// A new downloader and socket per frame. The socket of the answer being
// handled is still on the stack when the next frame is asked for, so it goes
// later; the last one goes with the viewer, which ends its request.
class DownloaderRequests : public RadarFrameRequests {
public:
  explicit DownloaderRequests(wBigRadar& viewer) : m_viewer(viewer) {}
  bool RequestFrame(const QString& url, int trackingIndex) override {
    std::unique_ptr<ProxyHTTPSocket> socket =
        BigRadarDownloader::Request(&m_viewer, url, trackingIndex);
    if (!socket) return false;
    if (m_socket) m_socket.release()->deleteLater();
    m_socket = std::move(socket);
    return true;
  }

private:
  wBigRadar& m_viewer;
  std::unique_ptr<ProxyHTTPSocket> m_socket;
};
constexpr int kMaximumSide = 32000;

// Half of what is left over, rounded down (also when nothing is left).
int Centred(int screen, int window) {
  return int(std::floor((double(screen) - double(window)) / 2.0));
}

} // namespace

QRect wBigRadar::PlacementFor(const cCity& city, QSize screen) {
  const int width = std::clamp(city.RadarWidth == 0 ? kDefaultSize.width() : city.RadarWidth,
                               kMinimum.width(), kMaximumSide);
  const int height = std::clamp(city.RadarHeight == 0 ? kDefaultSize.height() : city.RadarHeight,
                                kMinimum.height(), kMaximumSide);
  const int top = city.RadarTop == 0 ? Centred(screen.height(), height) + 14 : city.RadarTop;
  const int left = city.RadarLeft == 0 ? Centred(screen.width(), width) : city.RadarLeft;
  return QRect(left, top, width, height);
}

wBigRadar* wBigRadar::OpenForCity(const std::shared_ptr<cCity>& city, const QImage& picture,
                                  const QString& title, const QRect& geometry) {
  if (!city) return nullptr;
  auto* viewer = new wBigRadar();
  city->BigRadarPTR = viewer;
  viewer->JustOpened = true;
  viewer->MyCallingCity = city;
  viewer->CurrentScale = 1.0;
  viewer->resize(std::clamp(geometry.width(), kMinimum.width(), kMaximumSide),
                 std::clamp(geometry.height(), kMinimum.height(), kMaximumSide));
  WindowPlacement::Open(viewer, geometry.topLeft(), WindowPlacement::Origin::Content);
  viewer->SetCityTitle(title);
  viewer->AttachPicture(picture);
  viewer->SetTheScale(ScaleRules::OpeningScale(city->RadarMag));
  viewer->InitAnimationButtons();
  // Shown once placed, so that the window system gets the place with the
  // window rather than as a move afterwards.
  viewer->show();
  viewer->JustOpened = false;
  return viewer;
}

wBigRadar::wBigRadar(QWidget* parent)
    : BigViewer(ViewerKind::Radar, RadarLayout(), parent), m_loader(Playback(), [this] {
        return MyCallingCity ? MyCallingCity->RadarBaseURL : QString();
      }) {
  setWindowTitle(QStringLiteral("Radar"));
  setMinimumSize(kMinimum);
}

wBigRadar::~wBigRadar() {
  m_loader.Close();
  m_loader.SetRequests(nullptr);
}

void wBigRadar::SetCityTitle(const QString& title) {
  setWindowTitle(title + QStringLiteral(" Radar"));
}

void wBigRadar::AttachPicture(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("wBigRadar:AttachPicture"), [&] {
    if (Playback().Animating) return;
    m_still = picture;
    Playback().CurrentPicture = picture;
    Canvas()->AttachPicture(picture);
  });
}

void wBigRadar::InitAnimationButtons() {
  ErrorReport::Guarded(QStringLiteral("wBigRadar:InitAnimationButtons"), [&] {
    Playback().SetUp(MyCallingCity && !MyCallingCity->RadarBaseURL.isEmpty());
  });
}

void wBigRadar::StoreScale(double scale) {
  if (MyCallingCity) MyCallingCity->RadarMag = scale;
}

void wBigRadar::showEvent(QShowEvent* event) {
  BigViewer::showEvent(event);
  // The window exists from here on, and is not on the screen yet.
  if (QWindow* window = windowHandle(); window && !m_watchingExposure) {
    m_watchingExposure = true;
    window->installEventFilter(this);
  }
}

bool wBigRadar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && !m_settled &&
      windowHandle()->isExposed()) {
    // What the window manager does to a new window it does before showing
    // it; what is already queued then is the last of it.
    QMetaObject::invokeMethod(
        this, [this] { m_settled = true; }, Qt::QueuedConnection);
  }
  return BigViewer::eventFilter(watched, event);
}

void wBigRadar::StorePosition(const QRect& geometry) {
  // Until the window is on the screen its moves are the window manager's
  // placing, not the user's: the city keeps its own values (0 for "not set").
  if (!MyCallingCity || !m_settled) return;
  MyCallingCity->RadarTop = geometry.top();
  MyCallingCity->RadarLeft = geometry.left();
}

void wBigRadar::StoreSize(const QRect& geometry) {
  if (!MyCallingCity || !m_settled) return;
  MyCallingCity->RadarWidth = geometry.width();
  MyCallingCity->RadarHeight = geometry.height();
}

void wBigRadar::Event_Close() {
  // An answer still under way finds the loader closed and requests nothing.
  m_loader.Close();
  m_loader.SetRequests(nullptr);
  m_requests.reset();
  if (MyCallingCity) {
    MyCallingCity->BigRadarPTR = nullptr;
    MyCallingCity.reset();
  }
  m_still = QImage();
}

void wBigRadar::StartLoader() {
  if (!m_requests)
    m_requests =
        MakeFrameRequests ? MakeFrameRequests(*this) : std::make_unique<DownloaderRequests>(*this);
  m_loader.SetRequests(m_requests.get());
  m_loader.GotDIR();
}

void wBigRadar::ShowStill() {
  Playback().CurrentPicture = m_still;
  Canvas()->AttachPicture(m_still);
}

/*
 * Runs an animation load as a chain in which each answer triggers the next request, until a call
 * to the playback's AllRadarDone ends it. Start picks the site, mosaic or satellite chain, and
 * RadarDLPTR or GOESFrameNumber keeps its place between answers. The address fields must be set
 * before a request goes out, because the request reads them. Each answer handler checks active()
 * first, so an answer outside a load changes nothing. SetRequests has to come before Start, or no
 * request is made.
 */
#include "images/ImageFrameLoader.h"

#include "app/ServiceHosts.h"
#include "images/AnimatedGIF.h"
#include "images/GifLoop.h"
#include "images/SatellitePage.h"
#include "images/cImage.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace {

PlaybackAlert FrameFailed() {
  return {QStringLiteral("Animation Alert"),
          QStringLiteral("There was an error while loading the animation.") + QLatin1Char('\r') +
              QStringLiteral("Try increasing Stratovane's memory")};
}

PlaybackAlert BeginFailed() {
  return {QStringLiteral("Animation Error"),
          QStringLiteral("There was an error while beginning the animation.")};
}

} // namespace

bool ImageFrameLoader::active() const {
  // Only a load under way takes answers: after its end a late one is dropped.
  return !m_closed && !m_playback.IsClosed() && m_playback.Animating && !m_playback.AllLoaded;
}

// QImage turns out null when its buffer cannot be allocated, so the probe tests memory and frees
// it again on return. At one byte per pixel, a frame of 600 by 550 asks for 330,000 bytes.
bool ImageFrameLoader::RoomFor(const QImage& frame) {
  const QImage probe(frame.size(), QImage::Format_Indexed8);
  return !probe.isNull();
}

std::optional<QStringList> ImageFrameLoader::SiteFrameAddresses(const QString& radarCode,
                                                                const QString& product) {
  const std::optional<QString> site = ImageCodes::SiteOf(radarCode);
  if (!site) return std::nullopt;
  QStringList addresses;
  for (int i = 0; i < 8; ++i)
    addresses.append(QStringLiteral("http://") + GlobalStuff::RegionalHost +
                     QStringLiteral("/ridge/lite/") + product + QLatin1Char('/') + *site +
                     QLatin1Char('_') + QString::number(i) + QStringLiteral(".png"));
  return addresses;
}

void ImageFrameLoader::Start(const cImage& image) {
  if (!active()) return;
  if (image.IsRadar()) {
    if (ImageCodes::FindMosaic(image.RadarCode)) {
      if (m_requests) m_requests->GetRadarGIF(image.RadarCode);
    } else {
      SetupRegularRadar(image.RadarCode);
    }
  } else if (image.IsSatellite()) {
    GOESFrameNumber = 0;
    SatURL = image.ImageSatInfo ? image.ImageSatInfo->SatURL : QString();
    GOESURL = SatURL;
    m_playback.TotalFrames = kSatelliteFrames;
    if (m_requests) m_requests->GetGOESHTTP();
  }
}

void ImageFrameLoader::SetupRegularRadar(const QString& radarCode) {
  ErrorReport::Guarded(QStringLiteral("wBigImage:GotDIR"), [&] {
    if (!active()) return;
    const auto addresses = SiteFrameAddresses(radarCode);
    if (!addresses) {
      BadDIR();
      return;
    }
    FileNames.append(*addresses);
    // Counts down from the last address: with eight names it starts at 7, "_7.png", and
    // TotalFrames becomes 8.
    RadarDLPTR = int(FileNames.size()) - 1;
    m_playback.TotalFrames = RadarDLPTR + 1;
    m_playback.ShowCount(0, m_playback.TotalFrames);
    if (m_requests) m_requests->GetRadarPict();
  });
}

void ImageFrameLoader::GotPICT(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("wBigImage:GotPICT"), [&] {
    if (!active()) return;
    // An unreadable or too large picture ends the load without an alert; the frames added so far
    // stay with the playback.
    if (picture.isNull() || !RoomFor(picture)) {
      m_playback.AllRadarDone();
      return;
    }
    if (!m_playback.AddFrame(picture)) return;
    --RadarDLPTR;
    // After "_0.png" the index drops to -1, which is the normal end of the loop.
    if (RadarDLPTR < 0 || RadarDLPTR >= FileNames.size()) {
      m_playback.AllRadarDone();
      return;
    }
    if (m_requests) m_requests->GetRadarPict();
  });
}

void ImageFrameLoader::BadPICT() {
  ErrorReport::Guarded(QStringLiteral("wBigImage:BadPICT"), [&] {
    if (!active()) return;
    m_playback.AllRadarDone(FrameFailed());
  });
}

void ImageFrameLoader::BadDIR() {
  ErrorReport::Guarded(QStringLiteral("wBigImage:BadDIR"), [&] {
    if (!active()) return;
    m_playback.AllRadarDone(BeginFailed());
  });
}

void ImageFrameLoader::GotGOESHTTP(const QString& page) {
  if (!active()) return;
  // Cleared first, so a page that names no usable picture leaves no earlier address behind.
  GOESURL.clear();
  // Refused addresses are logged by the reader.
  const auto address = SatellitePage::PictureAddress(page);
  if (!address) {
    BadDIR();
    return;
  }
  GOESURL = *address;
  if (m_requests) m_requests->GetGOESPict();
}

void ImageFrameLoader::GotGOESPICT(const QImage& picture) {
  ErrorReport::Guarded(QStringLiteral("wBigImage:GotPICT"), [&] {
    if (!active()) return;
    if (picture.isNull() || !RoomFor(picture)) {
      m_playback.AllRadarDone();
      return;
    }
    if (!m_playback.InsertFrameAtFront(picture)) return;
    ++GOESFrameNumber;
    if (GOESFrameNumber >= kSatelliteFrames) {
      m_playback.AllRadarDone();
      return;
    }
    // Built afresh from SatURL, since GOESURL now holds the picture's address and not the query.
    // After the first picture the count is 1 and "past=0" becomes "past=1"; the tenth and last
    // page is asked for with "past=9".
    GOESURL = SatURL;
    GOESURL.replace(QStringLiteral("past=0"),
                    QStringLiteral("past=") + QString::number(GOESFrameNumber));
    if (m_requests) m_requests->GetGOESHTTP();
  });
}

void ImageFrameLoader::GotGIF(const GifLoop* gif) {
  ErrorReport::Guarded(QStringLiteral("wBigImage:GotGIF"), [&] {
    if (!active()) return;
    if (!gif) {
      m_playback.AllRadarDone();
      return;
    }
    m_playback.TotalFrames = gif->Count();
    // The frames are held within the loop's cap, which is their memory test.
    m_playback.AnimationLoop.SetGif(std::make_shared<AnimatedGIF::FrameStore>(*gif));
    // active() is asked before each frame and again after the loop, so a load that ends during the
    // reading is not ended a second time.
    while (active() && m_playback.ReadGifFrame()) {
    }
    if (!active()) return;
    const int frames = int(m_playback.AnimationLoop.size());
    // Replaces the expected total with the frames really held: if 12 of 20 were kept, the count
    // shows 12 of 12.
    m_playback.TotalFrames = frames;
    m_playback.ShowCount(frames, frames);
    m_playback.AllRadarDone();
  });
}

void ImageFrameLoader::PercentDone(int percent) {
  if (!active()) return;
  m_playback.ShowPercent(percent);
}

void ImageFrameLoader::Close() {
  if (m_closed) return;
  // Set before the abort, so an answer arriving during it is already dropped.
  m_closed = true;
  if (m_requests) m_requests->AbortThis();
}

/*
 * Loads a radar loop's eight frames one request at a time, counting down through the file names.
 * GotDIR starts the run; each picture given to GotPICT goes to the playback and leads to the next
 * request. m_waiting pairs an answer with its request, and both handlers drop an answer that comes
 * without one. When the names run out, a picture is null or a request fails, AllRadarDone ends the
 * loading.
 */
#include "images/RadarFrameLoader.h"

#include "platform/ErrorReport.h"

namespace {

PlaybackAlert LoadFailed() {
  return {QStringLiteral("Animation Error"),
          QStringLiteral("There was an error while loading the animation.")};
}

PlaybackAlert BeginFailed() {
  return {QStringLiteral("Animation Error"),
          QStringLiteral("There was an error while beginning the animation.")};
}

} // namespace

void RadarFrameLoader::GotDIR() {
  ErrorReport::Guarded(QStringLiteral("wBigRadar:GotDIR"), [&] {
    if (!active()) return;
    FileNames.clear();
    for (int i = 0; i < 8; ++i)
      FileNames.append(QLatin1Char('_') + QString::number(i) + QStringLiteral(".png"));
    // Eight names give RadarDLPTR 7 and TotalFrames 8.
    RadarDLPTR = int(FileNames.size()) - 1;
    m_playback.TotalFrames = RadarDLPTR + 1;
    m_playback.ShowCount(0, m_playback.TotalFrames);
    const QString base = m_baseURL ? m_baseURL() : QString();
    // m_waiting is set only once RequestFrame has returned, so an answer given from inside that
    // call would be dropped.
    m_waiting = !base.isEmpty() && m_requests &&
                m_requests->RequestFrame(base + FileNames.at(RadarDLPTR), kFirstFrameIndex);
    if (!m_waiting) m_playback.AllRadarDone(BeginFailed());
  });
}

void RadarFrameLoader::GotPICT(const QImage& picture) {
  if (!active() || !m_waiting) return;
  // Cleared before the frame is handled, because gotPICT sets it again for the next request.
  m_waiting = false;
  try {
    gotPICT(picture);
  } catch (...) {
    // Reported to the user only, as the frame loop always did.
    m_playback.AllRadarDone(
        PlaybackAlert{QStringLiteral("Radar Download Error"),
                      QStringLiteral("There was an error while loading the animation. (#131)")});
  }
}

void RadarFrameLoader::gotPICT(const QImage& picture) {
  if (picture.isNull()) {
    // Ends without an alert, unlike BadPICT.
    m_playback.AllRadarDone();
    return;
  }
  // The memory test: with no room for the frame, loading ends with the
  // frames so far, as in the image viewer.
  if (QImage(picture.size(), QImage::Format_Indexed8).isNull()) {
    m_playback.AllRadarDone();
    return;
  }
  if (!m_playback.AddFrame(picture)) return;
  --RadarDLPTR;
  if (RadarDLPTR < 0) {
    m_playback.AllRadarDone();
    return;
  }
  // Read anew for every frame.
  const QString base = m_baseURL ? m_baseURL() : QString();
  m_waiting = !base.isEmpty() && m_requests &&
              m_requests->RequestFrame(base + FileNames.at(RadarDLPTR), kLaterFrameIndex);
  if (!m_waiting) m_playback.AllRadarDone(LoadFailed());
}

void RadarFrameLoader::BadPICT() {
  ErrorReport::Guarded(QStringLiteral("wBigRadar:BadPICT"), [&] {
    if (!active() || !m_waiting) return;
    m_waiting = false;
    m_playback.AllRadarDone(LoadFailed());
  });
}

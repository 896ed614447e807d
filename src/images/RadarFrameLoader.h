#pragma once
// The city radar viewer's loading of its loop, without the window: the eight
// frames of the city's radar product, "_7.png" first, each by its own
// request to the city's RadarBaseURL as it reads at that moment (a product
// chosen meanwhile applies to the frames not yet requested). Loading ends in
// the playback's AllRadarDone: one frame is enough to play; with none the
// viewer goes back to its still picture.

#include "images/AnimationPlayback.h"

#include <QImage>
#include <QStringList>
#include <functional>

// The requests the loader makes (a new downloader and socket per frame).
class RadarFrameRequests {
public:
  virtual ~RadarFrameRequests() = default;
  // Starts fetching `url` into a new temporary file; the answer comes as
  // GotPICT or BadPICT. False when no temporary file could be had.
  virtual bool RequestFrame(const QString& url, int trackingIndex) = 0;
};

class RadarFrameLoader {
public:
  // `baseURL` gives the city's RadarBaseURL at the moment it is asked.
  RadarFrameLoader(AnimationPlayback& playback, std::function<QString()> baseURL)
      : m_playback(playback), m_baseURL(std::move(baseURL)) {}
  RadarFrameLoader(const RadarFrameLoader&) = delete;
  RadarFrameLoader& operator=(const RadarFrameLoader&) = delete;

  void SetRequests(RadarFrameRequests* requests) { m_requests = requests; }

  void GotDIR();
  // A frame arrived; null: the answer was no picture.
  void GotPICT(const QImage& picture);
  // The frame request failed or timed out.
  void BadPICT();

  // The viewer closes: answers still under way are dropped and nothing more
  // is requested.
  void Close() { m_closed = true; }
  bool IsClosed() const { return m_closed; }

  QStringList FileNames;
  int RadarDLPTR = 0;

  static inline constexpr int kFirstFrameIndex = 200;
  static inline constexpr int kLaterFrameIndex = 300;

private:
  bool active() const {
    return !m_closed && !m_playback.IsClosed() && m_playback.Animating && !m_playback.AllLoaded;
  }
  void gotPICT(const QImage& picture);

  AnimationPlayback& m_playback;
  std::function<QString()> m_baseURL;
  RadarFrameRequests* m_requests = nullptr;
  bool m_closed = false;
  // One request is under way: an answer that arrives without one is dropped.
  bool m_waiting = false;
};

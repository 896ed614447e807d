#pragma once
// What a radar-frame receiver (BigRadarDownloader) needs of the city's radar
// viewer: one call per frame request. The receiver holds the viewer through a
// WindowRef, so a viewer that has gone is never called; the object that
// implements this must be a QObject.

#include <QImage>

class RadarFrameViewerInterface {
public:
  virtual ~RadarFrameViewerInterface() = default;
  // The frame; a null picture when the answer was no readable picture.
  virtual void GotPICT(const QImage& picture) = 0;
  // The request failed or timed out.
  virtual void BadPICT() = 0;
};

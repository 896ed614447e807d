#pragma once
// The image viewer's loading of its animation frames, without the window:
// the site radar loop (eight pictures, "_7.png" first), the regional mosaic
// loop (one GIF, composed frame by frame) and the satellite loop (a result
// page, then the picture it names, ten times, each older picture in front).
// Every request ends in exactly one call here; loading then ends in the
// playback's AllRadarDone, which plays two frames or more and otherwise
// puts the viewer back at its still picture.

#include "images/AnimationPlayback.h"

#include <QImage>
#include <QString>
#include <QStringList>

class cImage;
class GifLoop;

// The requests the loader makes, one at a time (the viewer's frame socket).
// Each answers later with one of the loader's Got… or Bad… calls.
class ImageFrameRequests {
public:
  virtual ~ImageFrameRequests() = default;
  // FileNames[RadarDLPTR] into a temporary file: GotPICT or BadPICT.
  virtual void GetRadarPict() = 0;
  // The mosaic's loop GIF: PercentDone, then GotGIF (or BadDIR).
  virtual void GetRadarGIF(const QString& code) = 0;
  // The result page at GOESURL: GotGOESHTTP or BadDIR.
  virtual void GetGOESHTTP() = 0;
  // The picture at GOESURL: GotGOESPICT (or BadPICT).
  virtual void GetGOESPict() = 0;
  // The viewer closes: nothing more is reported.
  virtual void AbortThis() = 0;
};

class ImageFrameLoader {
public:
  explicit ImageFrameLoader(AnimationPlayback& playback) : m_playback(playback) {}
  ImageFrameLoader(const ImageFrameLoader&) = delete;
  ImageFrameLoader& operator=(const ImageFrameLoader&) = delete;

  void SetRequests(ImageFrameRequests* requests) { m_requests = requests; }

  // Animate's first press: the loader that fits the image's kind and code. A
  // radar code is a single site exactly when it is none of the mosaic codes;
  // a site code that is no plain name gives no address and fails at once.
  void Start(const cImage& image);

  // The steps, by the viewer's method names.
  void SetupRegularRadar(const QString& radarCode);
  void GotPICT(const QImage& picture);
  void BadPICT();
  void BadDIR();
  void GotGOESHTTP(const QString& page);
  void GotGOESPICT(const QImage& picture);
  // Null: the file was no readable GIF.
  void GotGIF(const GifLoop* gif);
  void PercentDone(int percent);

  // The viewer closes: the request under way is aborted and every later
  // answer is dropped.
  void Close();
  bool IsClosed() const { return m_closed; }

  // Read by the frame socket.
  QStringList FileNames;
  int RadarDLPTR = 0;
  QString GOESURL;
  int GOESFrameNumber = 0;

  // The satellite query whose "past=0" each older frame replaces.
  QString SatURL;

  static inline constexpr int kSatelliteFrames = 10;

  // The eight frame addresses of a site ("KLOT", "klot" and "LOT" give the
  // site LOT), "_0.png" to "_7.png"; nothing for a code that is no plain
  // name.
  static std::optional<QStringList>
  SiteFrameAddresses(const QString& radarCode, const QString& product = QStringLiteral("N0R"));

private:
  // Whether a frame passes the memory test: an 8-bit picture of its size can
  // be made.
  static bool RoomFor(const QImage& frame);
  bool active() const;

  AnimationPlayback& m_playback;
  ImageFrameRequests* m_requests = nullptr;
  bool m_closed = false;
};

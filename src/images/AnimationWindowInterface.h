#pragma once
// What an image viewer's animation socket (ImageAnimationHTTPSock) needs of
// the viewer that drives it: the addresses it reads before each request and
// the calls through which every request ends. The socket holds the viewer
// through a WindowRef, so a viewer that has gone is never called; the object
// that implements this must be a QObject (the viewer, or a helper it owns).
//
// Each request ends in exactly one call: "PICT" GotPICT or BadPICT, "GIF"
// GotGIF (null when the file is no readable GIF) or BadDIR, "SATHTTP"
// GotGOESHTTP or BadDIR, "SATPICT" GotGOESPICT (null when the file is no
// picture) or BadPICT. PercentDone may come before the end of a "GIF" request.
// Every call comes after the socket has stopped its watchdog and closed its
// connection, so the viewer may start its next request from inside it, or
// destroy the socket.

#include "images/GifLoop.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class AnimationWindowInterface {
public:
  virtual ~AnimationWindowInterface() = default;

  // Whole addresses of a radar site's frames ("http://" host path), for
  // GetRadarPict.
  QStringList FileNames;
  // Index in FileNames of the frame GetRadarPict fetches.
  int RadarDLPTR = 0;
  // The satellite page (GetGOESHTTP) or picture (GetGOESPict) to fetch.
  QString GOESURL;

  // A radar site's frame; a null picture when the answer was no picture.
  virtual void GotPICT(const QImage& picture) = 0;
  // The mosaic loop as read from the file; null when it is no readable GIF.
  virtual void GotGIF(std::shared_ptr<const GifLoop> gif) = 0;
  // A satellite result page, its LFs turned into CRs.
  virtual void GotGOESHTTP(const QString& page) = 0;
  // A satellite picture; a null picture when the answer was no picture.
  virtual void GotGOESPICT(const QImage& picture) = 0;
  // Share of the mosaic loop received, 0 to 100.
  virtual void PercentDone(int percent) = 0;
  // A satellite page or the mosaic loop could not be had.
  virtual void BadDIR() = 0;
  // A radar site's frame or a satellite picture could not be had.
  virtual void BadPICT() = 0;
};

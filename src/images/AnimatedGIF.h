#pragma once
// The frames of a looping radar GIF. Frame N is the first image of the file
// with images 1 to N drawn over it at their own places, each leaving the
// pixels under its transparent parts as they were. The loops are made to play
// exactly so: the logical screen, disposal methods and delays are not read.
// A frame has the first image's size and always the first image's mask (its
// alpha); later images are clipped to it and never change its alpha.
//
// A frame is a 32-bit picture: RGB32 when the first image has no transparent
// pixel, else premultiplied ARGB32 (alpha only 0 or 255), so that the canvas
// draws it by copying its rows.

#include "images/GifLoop.h"

#include <QImage>
#include <QList>
#include <QString>

namespace AnimatedGIF {

// The composed frame `index` (from 0), composed anew from image 0; a null
// picture when the loop has no such frame (a negative index included).
QImage GetPicture(const GifLoop& gif, int index);

// Composes the frames in one pass, each from the one before: every image is
// decoded row by row straight onto one canvas, which it keeps, with its row
// buffer, from frame to frame and from pass to pass. Frame i equals
// GetPicture(gif, i). Stops (logging why) at damaged pixels, when the frames
// a caller keeps would pass the loop's decoded-bytes cap, or when memory is
// short.
class Composer {
public:
  Composer() = default;
  explicit Composer(const GifLoop& gif);
  // Starts again from the first frame of `gif`, which must outlive the pass.
  void Restart(const GifLoop& gif);
  // The next frame, or a null picture when there is none. It shares the
  // canvas's pixels: a caller that keeps it keeps that frame (the next one
  // is then drawn on a copy), one that lets it go before asking for the next
  // lets the next be drawn in place.
  QImage Next();
  int Produced() const { return m_next; }
  // Why composing stopped before the last image; empty otherwise.
  const QString& Problem() const { return m_problem; }

private:
  bool drawFirst(const GifImage& image);
  bool drawOver(const GifImage& image);
  bool newCanvas();
  void fail(const QString& why);

  const GifLoop* m_gif = nullptr;
  GifDecoder m_decoder;
  QImage m_canvas;
  int m_next = 0;
  qint64 m_bytes = 0;
  QString m_problem;
  bool m_stopped = false;
};

// Every frame, composed in one pass.
QList<QImage> AllFrames(const GifLoop& gif);

} // namespace AnimatedGIF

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
#include <vector>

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

// The frames of a loop held for playing, within the loop's decoded-bytes
// cap. What is held is the file itself, whose images stay compressed as
// 8-bit pixels with their palettes, and some whole frames as starting
// points; a frame is composed when it is asked for. Playing forward draws the
// next image over the frame before; any other frame draws the few images
// after its nearest starting point over a copy of that point. Starting
// points are placed so that reaching a frame decodes the loop's
// MaxStepPixels at most, while the cap leaves room for them.
//
// The cap covers the starting points, the frame composed last and the one a
// viewer still shows. Images are read one by one; reading stops (logging
// why) at damaged pixels, when memory is short, or where even a frame more
// would pass the cap ("showing 1 of 40 frames: ...").
class FrameStore {
public:
  // Plans the starting points for `gif`; nothing is decoded yet.
  explicit FrameStore(const GifLoop& gif);
  ~FrameStore();
  FrameStore(const FrameStore&) = delete;
  FrameStore& operator=(const FrameStore&) = delete;

  // Reads the next image: its frame, composed (the same as Composer's), or a
  // null picture when reading has ended.
  QImage ReadNext();
  // The frames read so far.
  int Count() const { return m_read; }
  // Frame `index` of those read; a null picture out of range or when memory
  // is short. It stays valid after later calls; while a caller holds it the
  // next frame is drawn on a copy.
  QImage Frame(int index);
  // Why reading stopped before the last image; empty otherwise.
  const QString& Problem() const { return m_problem; }

private:
  bool drawFirst();
  bool drawOver(int index, QString& why);
  void stop(const QString& why);

  GifLoop m_gif;
  GifDecoder m_decoder;
  int m_decodes = 0; // since the decoder was opened
  // Per image: its frame held whole as a starting point, once read; null
  // for the others.
  std::vector<QImage> m_points;
  std::vector<bool> m_planned;
  int m_fits = 0; // frames that fit the cap
  int m_read = 0;
  QImage m_current;
  int m_currentIndex = -1;
  QString m_problem;
  bool m_reading = true;
  bool m_short = false; // a frame failed while playing (logged once)
};

} // namespace AnimatedGIF

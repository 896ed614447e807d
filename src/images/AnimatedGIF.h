#pragma once
// The frames of a looping radar GIF. Frame N is the first image of the file
// with images 1 to N drawn over it at their own places, each leaving the
// pixels under its transparent parts as they were. The loops are made to play
// exactly so: the logical screen, disposal methods and delays are not read.
// A frame has the first image's size and always the first image's mask (its
// alpha); later images are clipped to it and never change its alpha.

#include "images/GifLoop.h"

#include <QImage>
#include <QList>
#include <QString>

namespace AnimatedGIF {

// The composed frame `index` (from 0), composed anew from image 0; a null
// picture when the loop has no such image (a negative index included).
QImage GetPicture(const GifLoop& gif, int index);

// Draws `image` through its mask onto `composite`'s colours at the image's
// Left, Top; `composite` (ARGB32) keeps its alpha.
void DrawOver(QImage& composite, const GifImage& image);

// Composes the frames in one pass, each from the one before; the frame it
// gives for index i equals GetPicture(gif, i). Stops (logging why) when the
// frames would pass the loop's decoded-bytes cap or memory is short.
class Composer {
public:
  explicit Composer(const GifLoop& gif);
  // The next frame, or a null picture when there is none.
  QImage Next();
  int Produced() const { return m_next; }
  // Why composing stopped before the last image; empty otherwise.
  const QString& Problem() const { return m_problem; }

private:
  const GifLoop& m_gif;
  QImage m_current;
  int m_next = 0;
  qint64 m_bytes = 0;
  QString m_problem;
  bool m_stopped = false;
};

// Every frame, composed in one pass.
QList<QImage> AllFrames(const GifLoop& gif);

} // namespace AnimatedGIF

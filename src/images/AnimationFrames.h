#pragma once
// A viewer's animation frames in playing order: either pictures, each held
// as it came (site radar and satellite loops), or the frames of one looping
// GIF, composed when asked for within the loop's cap (the mosaic loops). The
// two are not mixed: SetGif drops the pictures, a picture added drops the
// GIF.

#include "images/AnimatedGIF.h"

#include <QImage>
#include <QList>
#include <memory>

class AnimationFrames {
public:
  qsizetype size() const { return m_gif ? m_gif->Count() : m_pictures.size(); }
  bool isEmpty() const { return size() == 0; }
  // The frame at `index`; a null picture out of range, or for a GIF frame
  // when memory is short.
  QImage at(qsizetype index);
  QImage first() { return at(0); }
  QImage last() { return at(size() - 1); }

  void append(const QImage& picture);
  void prepend(const QImage& picture);
  void clear();

  // The frames of one GIF, as many as it has read.
  void SetGif(std::shared_ptr<AnimatedGIF::FrameStore> gif);
  const std::shared_ptr<AnimatedGIF::FrameStore>& Gif() const { return m_gif; }

private:
  QList<QImage> m_pictures;
  std::shared_ptr<AnimatedGIF::FrameStore> m_gif;
};

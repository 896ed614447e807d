/*
 * Looks a frame up in the GIF store when one is set and in the picture list otherwise, after one
 * index check against size() that serves both sources.
 */
#include "images/AnimationFrames.h"

QImage AnimationFrames::at(qsizetype index) {
  if (index < 0 || index >= size()) return {};
  if (m_gif) return m_gif->Frame(int(index));
  return m_pictures.at(index);
}

void AnimationFrames::append(const QImage& picture) {
  m_gif.reset();
  m_pictures.append(picture);
}

void AnimationFrames::prepend(const QImage& picture) {
  m_gif.reset();
  m_pictures.prepend(picture);
}

void AnimationFrames::clear() {
  m_gif.reset();
  m_pictures.clear();
}

void AnimationFrames::SetGif(std::shared_ptr<AnimatedGIF::FrameStore> gif) {
  m_pictures.clear();
  m_gif = std::move(gif);
}

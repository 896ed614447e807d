#include "images/AnimatedGIF.h"

#include "platform/Log.h"

#include <algorithm>

namespace AnimatedGIF {

void DrawOver(QImage& composite, const GifImage& image) {
  if (composite.isNull() || composite.format() != QImage::Format_ARGB32 ||
      image.Colours.size() < 256 || image.Indices.size() < qsizetype(image.Width) * image.Height)
    return;
  const qint64 left = std::max<qint64>(0, image.Left);
  const qint64 top = std::max<qint64>(0, image.Top);
  const qint64 right = std::min<qint64>(composite.width(), qint64(image.Left) + image.Width);
  const qint64 bottom = std::min<qint64>(composite.height(), qint64(image.Top) + image.Height);
  if (left >= right || top >= bottom) return;
  // bits() detaches a shared picture; it is null when that found no memory.
  uchar* bits = composite.bits();
  if (!bits) return;
  const qsizetype stride = composite.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const qint64 count = right - left;
  for (qint64 y = top; y < bottom; ++y) {
    const auto* src = reinterpret_cast<const uchar*>(image.Indices.constData()) +
                      (y - image.Top) * image.Width + (left - image.Left);
    auto* dst = reinterpret_cast<QRgb*>(bits + y * stride) + left;
    for (qint64 i = 0; i < count; ++i) {
      const QRgb c = colours[src[i]];
      if (qAlpha(c)) dst[i] = (dst[i] & 0xFF000000u) | (c & 0x00FFFFFFu);
    }
  }
}

QImage GetPicture(const GifLoop& gif, int index) {
  if (index < 0 || index >= gif.Count()) return {};
  QImage composite = gif.Images.at(0).MakePicture();
  for (int i = 1; i <= index && !composite.isNull(); ++i) DrawOver(composite, gif.Images.at(i));
  return composite;
}

Composer::Composer(const GifLoop& gif) : m_gif(gif) {}

QImage Composer::Next() {
  if (m_stopped || m_next >= m_gif.Count()) return {};
  const GifImage& first = m_gif.Images.at(0);
  const qint64 frameBytes = qint64(first.Width) * first.Height * 4;
  if (m_bytes + frameBytes > m_gif.Limits.MaxDecodedBytes) {
    m_problem = QStringLiteral("frames past %1 would exceed %2 decoded bytes")
                    .arg(m_next)
                    .arg(m_gif.Limits.MaxDecodedBytes);
  } else if (m_next == 0) {
    m_current = first.MakePicture();
  } else {
    // The frame handed out last shares its pixels with m_current; drawing
    // detaches, so each frame stays a picture of its own.
    DrawOver(m_current, m_gif.Images.at(m_next));
  }
  if (m_problem.isEmpty() && m_current.isNull())
    m_problem = QStringLiteral("no memory for frame %1").arg(m_next);
  if (!m_problem.isEmpty()) {
    m_stopped = true;
    m_current = QImage();
    Log::Write(QStringLiteral("GIF: ") + m_problem);
    return {};
  }
  m_bytes += frameBytes;
  ++m_next;
  return m_current;
}

QList<QImage> AllFrames(const GifLoop& gif) {
  QList<QImage> frames;
  Composer composer(gif);
  for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next())
    frames.append(frame);
  return frames;
}

} // namespace AnimatedGIF

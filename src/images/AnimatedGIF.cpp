#include "images/AnimatedGIF.h"

#include "platform/Log.h"

#include <algorithm>

namespace AnimatedGIF {

QImage GetPicture(const GifLoop& gif, int index) {
  if (index < 0 || index >= gif.Count()) return {};
  Composer composer(gif);
  // Frames let go at once are drawn over in place.
  for (int i = 0; i < index; ++i)
    if (composer.Next().isNull()) return {};
  return composer.Next();
}

Composer::Composer(const GifLoop& gif) { Restart(gif); }

void Composer::Restart(const GifLoop& gif) {
  m_gif = &gif;
  m_next = 0;
  m_bytes = 0;
  m_problem.clear();
  m_stopped = false;
}

void Composer::fail(const QString& why) {
  m_problem = why;
  m_stopped = true;
  Log::Write(QStringLiteral("GIF: ") + m_problem);
}

bool Composer::drawFirst(const GifImage& image) {
  if (image.Colours.size() < 256) {
    fail(QStringLiteral("frame 0 has no colours"));
    return false;
  }
  const QSize size(image.Width, image.Height);
  // A canvas that a caller still holds (the last frame of a pass before) is
  // theirs; one nobody holds is drawn over, the first image covering it all.
  if (m_canvas.size() != size || !m_canvas.isDetached())
    m_canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
  else if (m_canvas.format() != QImage::Format_ARGB32_Premultiplied)
    m_canvas.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  uchar* bits = m_canvas.isNull() ? nullptr : m_canvas.bits();
  if (!bits) {
    m_canvas = QImage();
    fail(QStringLiteral("no memory for frame 0"));
    return false;
  }
  const qsizetype stride = m_canvas.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const int w = image.Width;
  QRgb all = ~QRgb(0); // its alpha stays 255 while every pixel is opaque
  const bool decoded = m_decoder.Decode(image, [&](int y, const uchar* src) {
    auto* dst = reinterpret_cast<QRgb*>(bits + y * stride);
    QRgb seen = ~QRgb(0);
    for (int x = 0; x < w; ++x) {
      const QRgb c = colours[src[x]];
      dst[x] = c;
      seen &= c;
    }
    all &= seen;
  });
  if (!decoded) {
    fail(QStringLiteral("frame 0: ") + m_decoder.Error());
    return false;
  }
  if (qAlpha(all) == 255) m_canvas.reinterpretAsFormat(QImage::Format_RGB32);
  return true;
}

bool Composer::drawOver(const GifImage& image) {
  if (image.Colours.size() < 256) {
    fail(QStringLiteral("frame %1 has no colours").arg(m_next));
    return false;
  }
  const qint64 left = std::max<qint64>(0, image.Left);
  const qint64 top = std::max<qint64>(0, image.Top);
  const qint64 right = std::min<qint64>(m_canvas.width(), qint64(image.Left) + image.Width);
  const qint64 bottom = std::min<qint64>(m_canvas.height(), qint64(image.Top) + image.Height);
  const bool visible = left < right && top < bottom;
  // Its pixels are decoded even where none shows: damage ends the loop there
  // all the same.
  uchar* bits = nullptr;
  if (visible) {
    // Detaches a frame a caller keeps; null when that found no memory.
    bits = m_canvas.bits();
    if (!bits) {
      fail(QStringLiteral("no memory for frame %1").arg(m_next));
      return false;
    }
  }
  const qsizetype stride = m_canvas.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const qint64 from = left - image.Left;
  const qint64 count = right - left;
  const bool decoded = m_decoder.Decode(image, [&](int row, const uchar* src) {
    const qint64 y = qint64(image.Top) + row;
    if (!bits || y < top || y >= bottom) return;
    auto* dst = reinterpret_cast<QRgb*>(bits + y * stride) + left;
    src += from;
    for (qint64 i = 0; i < count; ++i) {
      // Alpha is 0 or 255 on both sides: a pixel changes where the image
      // is opaque and the first image was not transparent.
      const QRgb c = colours[src[i]];
      const QRgb d = dst[i];
      dst[i] = ((c & d) >> 31) ? c : d;
    }
  });
  if (!decoded) {
    fail(QStringLiteral("frame %1: ").arg(m_next) + m_decoder.Error());
    return false;
  }
  return true;
}

QImage Composer::Next() {
  if (!m_gif || m_stopped || m_next >= m_gif->Count()) return {};
  const GifImage& first = m_gif->Images.at(0);
  const qint64 frameBytes = qint64(first.Width) * first.Height * 4;
  if (m_bytes + frameBytes > m_gif->Limits.MaxDecodedBytes) {
    fail(QStringLiteral("frames past %1 would exceed %2 decoded bytes")
             .arg(m_next)
             .arg(m_gif->Limits.MaxDecodedBytes));
    return {};
  }
  if (m_next == 0) {
    if (!m_decoder.Open(*m_gif)) {
      fail(m_decoder.Error());
      return {};
    }
    if (!drawFirst(first)) return {};
  } else if (!drawOver(m_gif->Images.at(m_next))) {
    return {};
  }
  m_bytes += frameBytes;
  ++m_next;
  return m_canvas;
}

QList<QImage> AllFrames(const GifLoop& gif) {
  QList<QImage> frames;
  Composer composer(gif);
  for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next())
    frames.append(frame);
  return frames;
}

} // namespace AnimatedGIF

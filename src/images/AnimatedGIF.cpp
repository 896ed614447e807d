#include "images/AnimatedGIF.h"

#include "platform/Log.h"

#include <algorithm>

namespace AnimatedGIF {

namespace {

// One row of the first image: its colours, alpha included. Gives the AND of
// them, whose alpha stays 255 while every pixel is opaque.
inline QRgb DrawFirstRow(QRgb* dst, const uchar* src, const QRgb* colours, int count) {
  QRgb seen = ~QRgb(0);
  for (int x = 0; x < count; ++x) {
    const QRgb c = colours[src[x]];
    dst[x] = c;
    seen &= c;
  }
  return seen;
}

// One row of a later image over the frame. Alpha is 0 or 255 on both sides:
// a pixel changes where the image is opaque and the first image was not
// transparent.
inline void DrawOverRow(QRgb* dst, const uchar* src, const QRgb* colours, qint64 count) {
  for (qint64 i = 0; i < count; ++i) {
    const QRgb c = colours[src[i]];
    const QRgb d = dst[i];
    dst[i] = ((c & d) >> 31) ? c : d;
  }
}

// Where `image` shows in a frame of `size`: its place clipped to the frame.
QRect VisibleArea(const GifImage& image, QSize size) {
  const qint64 left = std::max<qint64>(0, image.Left);
  const qint64 top = std::max<qint64>(0, image.Top);
  const qint64 right = std::min<qint64>(size.width(), qint64(image.Left) + image.Width);
  const qint64 bottom = std::min<qint64>(size.height(), qint64(image.Top) + image.Height);
  if (left >= right || top >= bottom) return {};
  return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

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

bool Composer::newCanvas() {
  // Only canvases that callers keep add up: one let go is drawn over.
  const qint64 frameBytes = qint64(m_canvas.width()) * m_canvas.height() * 4;
  if (m_bytes + frameBytes > m_gif->Limits.MaxDecodedBytes) {
    fail(QStringLiteral("frames past %1 would exceed %2 decoded bytes")
             .arg(m_next)
             .arg(m_gif->Limits.MaxDecodedBytes));
    return false;
  }
  m_bytes += frameBytes;
  return true;
}

bool Composer::drawFirst(const GifImage& image) {
  if (image.Colours.size() < 256) {
    fail(QStringLiteral("frame 0 has no colours"));
    return false;
  }
  const QSize size(image.Width, image.Height);
  const qint64 frameBytes = qint64(image.Width) * image.Height * 4;
  if (frameBytes > m_gif->Limits.MaxDecodedBytes) {
    fail(QStringLiteral("frames past 0 would exceed %1 decoded bytes")
             .arg(m_gif->Limits.MaxDecodedBytes));
    return false;
  }
  m_bytes = frameBytes;
  // A canvas that a caller still holds (the last frame of a pass before) is
  // theirs; one nobody holds is drawn over, the first image covering it all.
  if (m_canvas.size() != size || !m_canvas.isDetached())
    m_canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
  else if (m_canvas.format() != QImage::Format_ARGB32_Premultiplied) {
    m_canvas.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  }
  uchar* bits = m_canvas.isNull() ? nullptr : m_canvas.bits();
  if (!bits) {
    m_canvas = QImage();
    fail(QStringLiteral("no memory for frame 0"));
    return false;
  }
  const qsizetype stride = m_canvas.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const int w = image.Width;
  QRgb all = ~QRgb(0);
  const bool decoded = m_decoder.Decode(image, [&](int y, const uchar* src) {
    all &= DrawFirstRow(reinterpret_cast<QRgb*>(bits + y * stride), src, colours, w);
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
  const QRect area = VisibleArea(image, m_canvas.size());
  // Its pixels are decoded even where none shows: damage ends the loop there
  // all the same.
  uchar* bits = nullptr;
  if (!area.isEmpty()) {
    // A frame a caller keeps is drawn on a copy; null when that found no
    // memory.
    if (!m_canvas.isDetached() && !newCanvas()) return false;
    bits = m_canvas.bits();
    if (!bits) {
      fail(QStringLiteral("no memory for frame %1").arg(m_next));
      return false;
    }
  }
  const qsizetype stride = m_canvas.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const qint64 from = area.left() - qint64(image.Left);
  const qint64 count = area.width();
  const bool decoded = m_decoder.Decode(image, [&](int row, const uchar* src) {
    const qint64 y = qint64(image.Top) + row;
    if (!bits || y < area.top() || y > area.bottom()) return;
    DrawOverRow(reinterpret_cast<QRgb*>(bits + y * stride) + area.left(), src + from, colours,
                count);
  });
  if (!decoded) {
    fail(QStringLiteral("frame %1: ").arg(m_next) + m_decoder.Error());
    return false;
  }
  return true;
}

QImage Composer::Next() {
  if (!m_gif || m_stopped || m_next >= m_gif->Count()) return {};
  if (m_next == 0) {
    if (!m_decoder.Open(*m_gif)) {
      fail(m_decoder.Error());
      return {};
    }
    if (!drawFirst(m_gif->Images.at(0))) return {};
  } else if (!drawOver(m_gif->Images.at(m_next))) {
    return {};
  }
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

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

// Decodes the first image onto `canvas`, which has its size and is
// premultiplied ARGB; an opaque one becomes RGB32, whose rows the canvas
// copies as they are. False with `why` when the pixels are damaged.
bool DecodeFirst(GifDecoder& decoder, const GifImage& image, QImage& canvas, QString& why) {
  uchar* bits = canvas.bits();
  const qsizetype stride = canvas.bytesPerLine();
  const QRgb* colours = image.Colours.constData();
  const int w = image.Width;
  QRgb all = ~QRgb(0);
  const bool decoded = decoder.Decode(image, [&](int y, const uchar* src) {
    all &= DrawFirstRow(reinterpret_cast<QRgb*>(bits + y * stride), src, colours, w);
  });
  if (!decoded) {
    why = QStringLiteral("frame 0: ") + decoder.Error();
    return false;
  }
  if (qAlpha(all) == 255) canvas.reinterpretAsFormat(QImage::Format_RGB32);
  return true;
}

// Decodes a later image and draws it over `bits` (a frame whose rows are
// `stride` bytes apart) where it shows, in `area`; with no bits its pixels
// are only decoded, so that damage ends the loop there all the same. False
// with `why` when they are damaged.
bool DecodeOver(GifDecoder& decoder, const GifImage& image, const QRect& area, uchar* bits,
                qsizetype stride, int index, QString& why) {
  const QRgb* colours = image.Colours.constData();
  const qint64 from = area.left() - qint64(image.Left);
  const qint64 count = area.width();
  const bool decoded = decoder.Decode(image, [&](int row, const uchar* src) {
    const qint64 y = qint64(image.Top) + row;
    if (!bits || y < area.top() || y > area.bottom()) return;
    DrawOverRow(reinterpret_cast<QRgb*>(bits + y * stride) + area.left(), src + from, colours,
                count);
  });
  if (!decoded) why = QStringLiteral("frame %1: ").arg(index) + decoder.Error();
  return decoded;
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
  QString why;
  if (!DecodeFirst(m_decoder, image, m_canvas, why)) {
    fail(why);
    return false;
  }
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
  QString why;
  if (!DecodeOver(m_decoder, image, area, bits, m_canvas.bytesPerLine(), m_next, why)) {
    fail(why);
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

FrameStore::FrameStore(const GifLoop& gif) : m_gif(gif) {
  const int n = gif.Count();
  m_points.resize(size_t(n));
  m_planned.assign(size_t(n), false);
  if (n == 0) return;
  const GifImage& first = gif.Images.at(0);
  const qint64 frameBytes = qint64(first.Width) * first.Height * 4;
  const qint64 cap = gif.Limits.MaxDecodedBytes;
  // The first frame, the frame composed last and the one a viewer shows.
  const qint64 least = std::min(n, 3) * frameBytes;
  m_fits = frameBytes > cap ? 0 : (least > cap ? int(cap / frameBytes) : n);
  m_planned[0] = true;
  if (m_fits < n) return;
  // Starting points where the images since the last one pass the step's
  // pixels, in the room left; further apart until they fit. Small loops need
  // none but the first frame.
  const qint64 room = cap - least;
  // Every image is decoded whole, wherever it shows.
  std::vector<qint64> pixels(size_t(n), 0);
  qint64 total = 0;
  for (int i = 1; i < n; ++i) {
    pixels[size_t(i)] = qint64(gif.Images.at(i).Width) * gif.Images.at(i).Height;
    total += pixels[size_t(i)];
  }
  for (qint64 chain = std::max<qint64>(1, gif.Limits.MaxStepPixels); chain < total; chain *= 2) {
    std::vector<bool> planned(size_t(n), false);
    planned[0] = true;
    qint64 extra = 0;
    qint64 run = 0;
    for (int i = 1; i < n; ++i) {
      run += pixels[size_t(i)];
      if (run > chain) {
        planned[size_t(i)] = true;
        extra += frameBytes;
        run = 0;
      }
    }
    if (extra <= room) {
      m_planned = std::move(planned);
      break;
    }
  }
}

FrameStore::~FrameStore() = default;

void FrameStore::stop(const QString& why) {
  m_problem = why;
  m_reading = false;
  Log::Write(QStringLiteral("GIF: ") + m_problem);
}

bool FrameStore::drawFirst() {
  const GifImage& image = m_gif.Images.at(0);
  if (image.Colours.size() < 256) {
    stop(QStringLiteral("frame 0 has no colours"));
    return false;
  }
  if (!m_decoder.Open(m_gif)) {
    stop(m_decoder.Error());
    return false;
  }
  QImage canvas(QSize(image.Width, image.Height), QImage::Format_ARGB32_Premultiplied);
  uchar* bits = canvas.isNull() ? nullptr : canvas.bits();
  if (!bits) {
    stop(QStringLiteral("no memory for frame 0"));
    return false;
  }
  m_decodes = 1;
  QString why;
  if (!DecodeFirst(m_decoder, image, canvas, why)) {
    stop(why);
    return false;
  }
  m_points[0] = canvas;
  m_current = canvas;
  m_currentIndex = 0;
  return true;
}

bool FrameStore::drawOver(int index, QString& why) {
  const GifImage& image = m_gif.Images.at(index);
  if (image.Colours.size() < 256) {
    why = QStringLiteral("frame %1 has no colours").arg(index);
    return false;
  }
  // giflib keeps a record of every image it decodes: a handle serves a few
  // passes over the loop, then a new one takes over.
  if (m_decodes > 2 * m_gif.Count() + 8) {
    if (!m_decoder.Open(m_gif)) {
      why = m_decoder.Error();
      return false;
    }
    m_decodes = 0;
  }
  const QRect area = VisibleArea(image, m_current.size());
  // Its pixels are decoded even where none shows: damage ends the loop there
  // all the same.
  uchar* bits = nullptr;
  if (!area.isEmpty()) {
    // A frame that is shown or held as a starting point is drawn on a copy.
    bits = m_current.bits();
    if (!bits) {
      why = QStringLiteral("no memory for frame %1").arg(index);
      return false;
    }
  }
  ++m_decodes;
  return DecodeOver(m_decoder, image, area, bits, m_current.bytesPerLine(), index, why);
}

QImage FrameStore::ReadNext() {
  if (!m_reading) return {};
  const int next = m_read;
  const int images = m_gif.Count();
  if (next >= images) {
    m_reading = false;
    return {};
  }
  if (next >= m_fits) {
    stop(QStringLiteral("showing %1 of %2 frames: the others would pass %3 decoded bytes")
             .arg(next)
             .arg(images)
             .arg(m_gif.Limits.MaxDecodedBytes));
    return {};
  }
  if (next == 0) {
    if (!drawFirst()) return {};
  } else {
    // Drawn over the frame before, which a call to Frame may have replaced.
    QString why = QStringLiteral("no memory for frame %1").arg(next);
    if ((m_currentIndex != next - 1 && Frame(next - 1).isNull()) || !drawOver(next, why)) {
      // A frame partly drawn over is composed again when asked for.
      m_current = QImage();
      m_currentIndex = -1;
      stop(why);
      return {};
    }
    m_currentIndex = next;
    if (m_planned[size_t(next)]) m_points[size_t(next)] = m_current;
  }
  ++m_read;
  return m_current;
}

QImage FrameStore::Frame(int index) {
  if (index < 0 || index >= m_read) return {};
  if (index == m_currentIndex) return m_current;
  int from = index;
  while (m_points[size_t(from)].isNull()) --from; // the first frame is one
  if (m_currentIndex > from && m_currentIndex < index) {
    from = m_currentIndex; // going on from the frame composed last
  } else {
    m_current = m_points[size_t(from)];
    m_currentIndex = from;
  }
  for (int i = from + 1; i <= index; ++i) {
    QString why;
    if (!drawOver(i, why)) {
      m_current = QImage();
      m_currentIndex = -1;
      if (!m_short) Log::Write(QStringLiteral("GIF: ") + why);
      m_short = true;
      return {};
    }
    m_currentIndex = i;
  }
  return m_current;
}

} // namespace AnimatedGIF

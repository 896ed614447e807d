#include "images/PictureRotation.h"

#include <algorithm>
#include <cstring>

namespace PictureRotation {

namespace {

bool ValidMode(int mode) { return mode >= 1 && mode <= 5; }

QSize TurnedSize(const QImage& picture, int mode) {
  return mode <= 2 ? QSize(picture.height(), picture.width()) : picture.size();
}

// Calls put(x, y, tx, ty) for every pixel with its target position. Quarter
// turns walk the picture in small square tiles so that neither side is read
// or written a whole column at a time; the tiles are small because rows a
// power of two apart (a 1024-pixel picture's rows are 4 KiB apart) share a
// cache set, and a larger tile's rows would evict each other.
template <typename Put> void ForEachPixel(int w, int h, int mode, Put&& put) {
  switch (mode) {
  case 1:
  case 2: {
    constexpr int kTile = 8;
    for (int by = 0; by < h; by += kTile) {
      const int ey = std::min(h, by + kTile);
      for (int bx = 0; bx < w; bx += kTile) {
        const int ex = std::min(w, bx + kTile);
        for (int y = by; y < ey; ++y)
          for (int x = bx; x < ex; ++x) {
            if (mode == 1)
              put(x, y, h - 1 - y, x);
            else
              put(x, y, y, w - 1 - x);
          }
      }
    }
    break;
  }
  case 3:
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, w - 1 - x, h - 1 - y);
    break;
  case 4:
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, w - 1 - x, y);
    break;
  case 5:
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, x, h - 1 - y);
    break;
  default:
    break;
  }
}

} // namespace

QImage RotatePict(const QImage& picture, int mode) {
  if (picture.isNull() || !ValidMode(mode)) return {};
  const QImage source = picture.format() == QImage::Format_ARGB32
                            ? picture
                            : picture.convertToFormat(QImage::Format_ARGB32);
  if (source.isNull()) return {};
  QImage target(TurnedSize(source, mode), QImage::Format_ARGB32);
  if (target.isNull()) return {};
  const uchar* src = source.constBits();
  uchar* dst = target.bits();
  if (!src || !dst) return {};
  const qsizetype srcStride = source.bytesPerLine();
  const qsizetype dstStride = target.bytesPerLine();
  ForEachPixel(source.width(), source.height(), mode, [&](int x, int y, int tx, int ty) {
    reinterpret_cast<QRgb*>(dst + ty * dstStride)[tx] =
        reinterpret_cast<const QRgb*>(src + y * srcStride)[x];
  });
  return target;
}

QImage RotatePictSlow(const QImage& picture, int mode) {
  if (picture.isNull() || !ValidMode(mode)) return {};
  QImage target(TurnedSize(picture, mode), picture.format());
  if (target.isNull()) return {};
  target.setColorTable(picture.colorTable());
  const int depth = picture.depth();
  if (depth >= 8) {
    const qsizetype bytes = depth / 8;
    const uchar* src = picture.constBits();
    uchar* dst = target.bits();
    if (!src || !dst) return {};
    const qsizetype srcStride = picture.bytesPerLine();
    const qsizetype dstStride = target.bytesPerLine();
    ForEachPixel(picture.width(), picture.height(), mode, [&](int x, int y, int tx, int ty) {
      std::memcpy(dst + ty * dstStride + tx * bytes, src + y * srcStride + x * bytes,
                  size_t(bytes));
    });
  } else {
    // One-bit pictures: pixels are palette indices, not whole bytes.
    ForEachPixel(picture.width(), picture.height(), mode, [&](int x, int y, int tx, int ty) {
      target.setPixel(tx, ty, uint(picture.pixelIndex(x, y)));
    });
  }
  return target;
}

int NormalizedRotation(int stored) { return ((stored % 4) + 4) % 4; }

int ModeForRotation(int stored) {
  switch (NormalizedRotation(stored)) {
  case 1:
    return 1;
  case 2:
    return 3;
  case 3:
    return 2;
  default:
    return 0;
  }
}

int NextRotation(int stored) { return NormalizedRotation(NormalizedRotation(stored) + 1); }

} // namespace PictureRotation

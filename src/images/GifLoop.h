#pragma once
// A GIF file from outside (a regional radar loop), read image by image with
// giflib. The file is untrusted: every cap below stops reading at a clean
// point, keeps the images read so far and logs why. A file whose header cannot
// be read gives nothing at all.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>
#include <optional>

struct GifLimits {
  // Images kept from one file.
  int MaxImages = 300;
  // Width or height of one image.
  int MaxSide = 8192;
  // Pixels of one image.
  qint64 MaxImagePixels = qint64(16) * 1024 * 1024;
  // Bytes a whole loop may decode into: the palette indices of all its
  // images, and again for the pictures composed from them.
  qint64 MaxDecodedBytes = qint64(256) * 1024 * 1024;
  // Size of a file read from disk.
  qint64 MaxFileBytes = qint64(64) * 1024 * 1024;
};

// One image of the file: where it goes, its size, its pixels as palette
// indices (rows top to bottom, interlacing already undone) and the 256 colours
// they stand for. The transparent colour and every index the palette does not
// hold (all of them when the file has no palette) carry alpha 0: such a pixel
// draws nothing.
class GifImage {
public:
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  int TransparentIndex = -1;
  QVector<QRgb> Colours;
  QByteArray Indices;

  // The image as an ARGB32 picture whose alpha is its mask; a null picture
  // when memory is short.
  QImage MakePicture() const;
};

class GifLoop {
public:
  // Reads a GIF held in memory or in a file; nothing when it is not a
  // readable GIF (bad header, missing or oversized file).
  static std::optional<GifLoop> FromBytes(const QByteArray& bytes, const GifLimits& limits = {});
  static std::optional<GifLoop> FromFile(const QString& path, const GifLimits& limits = {});

  int Count() const { return int(Images.size()); }

  // The logical screen, read but not used: the frames take the first image's
  // size.
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  QList<GifImage> Images;
  // Reading reached the file's trailer.
  bool Complete = false;
  // Why reading stopped before the trailer, or what was passed over; empty
  // for a whole, clean file.
  QString Problem;
  GifLimits Limits;
};

#pragma once
// A GIF file from outside (a regional radar loop), read block by block with
// giflib. The file is untrusted: every cap below stops reading at a clean
// point, keeps the images read so far and logs why; past the caps on images
// and decoded bytes the rest are still counted, so that the log tells how
// many of how many frames are shown. A file whose header cannot be read gives
// nothing at all.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

struct GifLimits {
  // Images kept from one file.
  int MaxImages = 300;
  // Width or height of one image.
  int MaxSide = 8192;
  // Pixels of one image.
  qint64 MaxImagePixels = qint64(16) * 1024 * 1024;
  // Pixels a whole loop may decode (all its images together), and again
  // bytes for the pictures held while it plays.
  qint64 MaxDecodedBytes = qint64(256) * 1024 * 1024;
  // Size of a file read from disk.
  qint64 MaxFileBytes = qint64(64) * 1024 * 1024;
  // Pixels decoded at most to reach a frame being played from the nearest
  // frame held whole, while the decoded-bytes cap leaves room for those
  // (a few tens of milliseconds).
  qint64 MaxStepPixels = qint64(4) * 1024 * 1024;
};

// One image of the file: where it goes, its size, the 256 colours its palette
// indices stand for and where it lies in the file. The transparent colour and
// every index the palette does not hold (all of them when the file has no
// palette) are 0, alpha and colour: such a pixel draws nothing.
class GifImage {
public:
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  int TransparentIndex = -1;
  QVector<QRgb> Colours;
  // Where its descriptor begins in the file, after the "," that opens it.
  qsizetype Offset = 0;
};

// The file read block by block: its images' places, sizes and colours. Their
// pixels stay compressed in the file until a GifDecoder draws them, so a loop
// holds its file and not its pictures.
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
  QByteArray Bytes;
};

struct GifFileType;

// Decodes the pixels of a loop's images, one row at a time, into one row
// buffer that it keeps for as long as it lives.
class GifDecoder {
public:
  GifDecoder();
  ~GifDecoder();
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;

  // Starts on `loop`'s file; false (with Error()) when it cannot be read.
  // The loop must outlive the decoding.
  bool Open(const GifLoop& loop);
  // Decodes `image` of the opened loop, handing each row to `row` as its
  // number and its palette indices (Width of them), in the file's order:
  // interlaced rows come pass by pass. False (with Error()) when the pixels
  // are damaged; the rows before the damage have been handed over.
  bool Decode(const GifImage& image, const std::function<void(int, const uchar*)>& row);
  const QString& Error() const { return m_error; }

private:
  struct Input {
    const uchar* data = nullptr;
    qsizetype size = 0;
    qsizetype pos = 0;
  };
  Input m_input;
  GifFileType* m_gif = nullptr;
  QByteArray m_row;
  QString m_error;
  void close();
};

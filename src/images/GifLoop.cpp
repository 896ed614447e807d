/*
 * Indexes a GIF without decoding it, then decodes single images on demand. FromBytes walks the
 * blocks, noting each kept image's place, size, colours and byte offset while skipping its
 * compressed pixels. GifDecoder later opens the same bytes again, jumps to a noted offset and
 * decodes that image row by row. Both passes feed giflib through ReadFromMemory, whose read
 * position is what the offsets refer to, so a GifImage is only meaningful with the loop it came
 * from.
 */
#include "images/GifLoop.h"

#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>

namespace {

struct MemoryInput {
  const uchar* data = nullptr;
  qsizetype size = 0;
  qsizetype pos = 0;
};

// giflib's input function: a short count tells it the data ended.
template <typename Input> int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  // Input must be the very type whose address went to DGifOpen: MemoryInput when indexing,
  // GifDecoder's own Input when decoding.
  auto* in = static_cast<Input*>(gif->UserData);
  if (!in || length <= 0) return 0;
  // With 10 bytes left and 256 asked for, 10 are copied; at the end the count is 0.
  const qsizetype n = std::min<qsizetype>(length, in->size - in->pos);
  if (n <= 0) return 0;
  std::memcpy(buffer, in->data + in->pos, size_t(n));
  in->pos += n;
  return int(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

QString GiflibText(int code) {
  // giflib gives null for a code it does not know, so the bare number is shown instead.
  const char* text = GifErrorString(code);
  return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

QVector<QRgb> ColoursOf(const ColorMapObject* map, int transparent) {
  // Always 256 entries, so that whatever byte a decoded pixel holds is a valid index. A palette of
  // 16 leaves 16 to 255 at 0.
  QVector<QRgb> colours(256, 0);
  if (map && map->Colors) {
    const int n = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < n; ++i) {
      const GifColorType& c = map->Colors[i];
      colours[i] = qRgb(c.Red, c.Green, c.Blue);
    }
  }
  // Comes after the copy, or the palette would put its own colour back in the transparent slot.
  if (transparent >= 0 && transparent < 256) colours[transparent] = 0;
  return colours;
}

// Consumes the compressed data of an image whose pixels are not wanted.
bool SkipRaster(GifFileType* gif) {
  int codeSize = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
  // giflib hands out the data one sub-block at a time and a null block at the end; stopping
  // earlier would leave the next record read in the middle of pixel data.
  while (block)
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  return true;
}

} // namespace

std::optional<GifLoop> GifLoop::FromFile(const QString& path, const GifLimits& limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Log::Write(QStringLiteral("GIF: cannot open ") + QFileInfo(path).fileName());
    return std::nullopt;
  }
  // Tested before readAll, so an oversized file is never loaded. FromBytes does not apply this cap
  // itself.
  if (file.size() > limits.MaxFileBytes) {
    Log::Write(QStringLiteral("GIF: ") + QFileInfo(path).fileName() +
               QStringLiteral(" is larger than %1 bytes, not read").arg(limits.MaxFileBytes));
    return std::nullopt;
  }
  return FromBytes(file.readAll(), limits);
}

std::optional<GifLoop> GifLoop::FromBytes(const QByteArray& bytes, const GifLimits& limits) {
  MemoryInput input{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), 0};
  int error = 0;
  // giflib keeps the address of input. The handle is declared after it and so is closed before
  // input goes away.
  GifHandle gif(DGifOpen(&input, ReadFromMemory<MemoryInput>, &error));
  if (!gif) {
    Log::Write(QStringLiteral("GIF: not a readable GIF (") + GiflibText(error) +
               QStringLiteral(")"));
    return std::nullopt;
  }

  GifLoop loop;
  loop.Limits = limits;
  loop.Bytes = bytes;
  loop.ScreenWidth = gif->SWidth;
  loop.ScreenHeight = gif->SHeight;
  qint64 decoded = 0;
  qint64 blocks = 0;
  int transparent = -1; // from the graphic control block before the next image
  QStringList passedOver;
  // Past a cap on the images kept, the rest are only counted, so that the
  // log tells how many of how many frames are shown.
  QString pastCap;
  int counted = 0;

  auto stop = [&](const QString& why) {
    loop.Problem = why + QStringLiteral("; kept %1 image(s)").arg(loop.Images.size());
  };
  auto damaged = [&](const char* where) {
    stop(QStringLiteral("damaged or cut short ") + QLatin1String(where) + QStringLiteral(" (") +
         GiflibText(gif->Error) + QStringLiteral(")"));
  };

  // A break inside the switch leaves only the switch, so the cases end the loop through this flag.
  bool reading = true;
  while (reading) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      damaged("between blocks");
      break;
    }
    switch (type) {
    case IMAGE_DESC_RECORD_TYPE: {
      // Taken before the descriptor is read, because Decode makes giflib read that descriptor
      // again from this position.
      const qsizetype offset = input.pos;
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        damaged("in an image descriptor");
        reading = false;
        break;
      }
      // giflib keeps a record of every image block it has read, so empty
      // blocks count too: a file of nothing else must not grow it unbounded.
      if (++blocks > 2 * qint64(limits.MaxImages)) {
        stop(QStringLiteral("more than %1 image blocks").arg(2 * qint64(limits.MaxImages)));
        reading = false;
        break;
      }
      const GifImageDesc& desc = gif->Image;
      // The transparent index serves one image only. It is taken and reset before any of the exits
      // below, so that a skipped image cannot pass it on to the next.
      const int imageTransparent = transparent;
      transparent = -1;
      if (desc.Width <= 0 || desc.Height <= 0) {
        // Nothing to draw: passed over like a block without a picture.
        passedOver << QStringLiteral("an empty image");
        if (!SkipRaster(gif.get())) {
          damaged("in an empty image");
          reading = false;
        }
        break;
      }
      // Widened first: 65535 x 65535 does not fit in an int.
      const qint64 pixels = qint64(desc.Width) * desc.Height;
      if (pastCap.isEmpty() && loop.Images.size() >= limits.MaxImages)
        pastCap = QStringLiteral("more than %1 images").arg(limits.MaxImages);
      if (pastCap.isEmpty() && decoded + pixels > limits.MaxDecodedBytes)
        pastCap = QStringLiteral("the images after %1 would pass %2 decoded bytes")
                      .arg(loop.Images.size())
                      .arg(limits.MaxDecodedBytes);
      // Once a cap is passed it stays passed, even for a later image small enough to fit, so the
      // kept images are an unbroken run from the start. With the default limits and images of 1000
      // x 1000, 268 fit and the 269th sets the cap.
      if (!pastCap.isEmpty()) {
        ++counted;
        if (!SkipRaster(gif.get())) {
          damaged("inside an image");
          reading = false;
        }
        break;
      }
      // The side limit alone is not enough: 8192 x 8192 passes it but has 67108864 pixels, four
      // times the default for one image.
      if (desc.Width > limits.MaxSide || desc.Height > limits.MaxSide ||
          pixels > limits.MaxImagePixels) {
        stop(QStringLiteral("an image of %1 x %2 is larger than allowed")
                 .arg(desc.Width)
                 .arg(desc.Height));
        reading = false;
        break;
      }
      GifImage image;
      image.Left = desc.Left;
      image.Top = desc.Top;
      image.Width = desc.Width;
      image.Height = desc.Height;
      image.Interlaced = desc.Interlace;
      image.TransparentIndex = imageTransparent;
      // An image's own palette goes before the file's shared one. The colours are copied, as
      // giflib's maps go when the handle closes.
      image.Colours = ColoursOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap, imageTransparent);
      image.Offset = offset;
      // Only the blocks are read here; damage inside the compressed pixels
      // shows when they are decoded.
      if (!SkipRaster(gif.get())) {
        damaged("inside an image");
        reading = false;
        break;
      }
      // Reached only when the whole raster could be skipped, so an image cut short is neither kept
      // nor charged to the total.
      decoded += pixels;
      loop.Images.append(std::move(image));
      break;
    }
    case EXTENSION_RECORD_TYPE: {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
        damaged("in an extension");
        reading = false;
        break;
      }
      // The first byte of an extension block is its length and the data follows. giflib sets the
      // index to -1 when the control block declares no transparent colour.
      if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
      }
      // The remaining sub-blocks must be read to the end, whatever the extension is, before the
      // next record type can be read.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
          damaged("in an extension");
          reading = false;
          break;
        }
      }
      break;
    }
    case TERMINATE_RECORD_TYPE:
      loop.Complete = true;
      reading = false;
      break;
    default:
      stop(QStringLiteral("an unknown block"));
      reading = false;
      break;
    }
  }

  // A reason for stopping matters more, so skipped empty images are mentioned only when there is
  // none.
  if (!passedOver.isEmpty() && loop.Problem.isEmpty())
    loop.Problem = QStringLiteral("passed over ") + passedOver.join(QStringLiteral(", "));
  // With 300 kept and 20 counted the text starts "showing 300 of 320 frames: ", and a later stop
  // or damage is appended to it.
  if (!pastCap.isEmpty()) {
    const QString showing = QStringLiteral("showing %1 of %2 frames: ")
                                .arg(loop.Images.size())
                                .arg(loop.Images.size() + counted) +
                            pastCap;
    loop.Problem = loop.Problem.isEmpty() ? showing : showing + QStringLiteral("; ") + loop.Problem;
  }
  if (!loop.Problem.isEmpty()) Log::Write(QStringLiteral("GIF: ") + loop.Problem);
  // Reading can stop before the first image, so a returned loop may hold none; callers need to
  // look at Count().
  return loop;
}

GifDecoder::GifDecoder() = default;

GifDecoder::~GifDecoder() { close(); }

void GifDecoder::close() {
  if (!m_gif) return;
  int error = 0;
  DGifCloseFile(m_gif, &error);
  m_gif = nullptr;
}

bool GifDecoder::Open(const GifLoop& loop) {
  // A new handle for each pass over the file: giflib keeps a record of every
  // image it has been shown, so one handle must not serve pass after pass.
  close();
  m_error.clear();
  // A member and not a local, because giflib goes on reading through its address in every later
  // Decode. The bytes are pointed to, not copied.
  m_input = Input{reinterpret_cast<const uchar*>(loop.Bytes.constData()), loop.Bytes.size(), 0};
  int error = 0;
  m_gif = DGifOpen(&m_input, ReadFromMemory<Input>, &error);
  if (!m_gif)
    m_error = QStringLiteral("not a readable GIF (") + GiflibText(error) + QStringLiteral(")");
  return m_gif != nullptr;
}

bool GifDecoder::Decode(const GifImage& image, const std::function<void(int, const uchar*)>& row) {
  // The text left by a failed Open is kept; the general one is for a decoder never opened.
  if (!m_gif) {
    if (m_error.isEmpty()) m_error = QStringLiteral("no file open");
    return false;
  }
  auto damaged = [&] {
    m_error = QStringLiteral("damaged or cut short inside an image (") + GiflibText(m_gif->Error) +
              QStringLiteral(")");
    return false;
  };
  // An offset of 0 is that of a GifImage that was never filled in.
  if (image.Offset <= 0 || image.Offset >= m_input.size) {
    m_error = QStringLiteral("no image at %1").arg(image.Offset);
    return false;
  }
  // Moving the read position is all it takes to reach an image, so images can be decoded in any
  // order.
  m_input.pos = image.Offset;
  if (DGifGetImageDesc(m_gif) == GIF_ERROR) return damaged();
  const GifImageDesc& desc = m_gif->Image;
  const int w = image.Width;
  const int h = image.Height;
  // The descriptor just read must agree with the index, as the row buffer and the row count below
  // rely on the indexed size.
  if (w <= 0 || h <= 0 || desc.Width != w || desc.Height != h ||
      bool(desc.Interlace) != image.Interlaced) {
    m_error = QStringLiteral("the image at %1 is not the one read").arg(image.Offset);
    return false;
  }
  // The buffer only grows. The pointer is taken after the resize, which may move the data.
  if (m_row.size() < w) m_row.resize(w);
  auto* line = reinterpret_cast<GifPixelType*>(m_row.data());
  auto next = [&](int y) {
    // A row is handed on only when complete, and its memory is overwritten by the next one, so the
    // callback must use or copy it at once.
    if (DGifGetLine(m_gif, line, w) == GIF_ERROR) return false;
    row(y, line);
    return true;
  };
  if (!image.Interlaced) {
    for (int y = 0; y < h; ++y)
      if (!next(y)) return damaged();
    return true;
  }
  // Interlaced rows arrive in four passes: every 8th from 0, every 8th from
  // 4, every 4th from 2, every 2nd from 1.
  static constexpr int kStart[4] = {0, 4, 2, 1};
  // For 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A short image simply
  // gets no rows from some passes.
  static constexpr int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < h; y += kStep[pass])
      if (!next(y)) return damaged();
  return true;
}

#pragma once
// Writes GIF files with giflib's encoder, record by record, for the tests,
// the benchmark and the fuzz seeds. Header-only so that programs without the
// test main can use it too.

#include <QByteArray>
#include <cstdint>
#include <gif_lib.h>
#include <vector>

namespace gifwriter {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

struct Image {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Interlaced = false;
  // Empty: the image uses the global palette.
  std::vector<Colour> LocalPalette;
  // >= 0: a graphic control block before the image names this index transparent.
  int Transparent = -1;
  // Palette indices, rows top to bottom.
  std::vector<uint8_t> Pixels;
};

struct Loop {
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  // Empty: the file has no global palette.
  std::vector<Colour> GlobalPalette;
  // A comment extension before every image.
  bool CommentBeforeImages = false;
  std::vector<Image> Images;
};

struct Written {
  QByteArray Bytes;
  // Where each image's descriptor (its "," byte) begins.
  std::vector<qsizetype> ImageOffsets;
  // Where each image's compressed data (its code-size byte) begins.
  std::vector<qsizetype> DataOffsets;
  bool Ok = false;
};

namespace detail {
inline int Append(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

// giflib wants palettes of 2, 4, ... 256 entries.
inline ColorMapObject* MakeMap(const std::vector<Colour>& palette) {
  if (palette.empty()) return nullptr;
  int size = 2;
  while (size < int(palette.size()) && size < 256) size *= 2;
  std::vector<GifColorType> colours(size_t(size), GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.size() && i < colours.size(); ++i)
    colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
  return GifMakeMapObject(size, colours.data());
}

inline int PaletteBytes(const std::vector<Colour>& palette) {
  if (palette.empty()) return 0;
  int size = 2;
  while (size < int(palette.size()) && size < 256) size *= 2;
  return 3 * size;
}
} // namespace detail

inline Written Write(const Loop& loop) {
  Written out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out.Bytes, detail::Append, &error);
  if (!gif) return out;
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = detail::MakeMap(loop.GlobalPalette);
  bool ok = EGifPutScreenDesc(gif, loop.ScreenWidth, loop.ScreenHeight, 8, 0, global) == GIF_OK;
  GifFreeMapObject(global);
  for (const Image& image : loop.Images) {
    if (!ok) break;
    if (loop.CommentBeforeImages) ok = EGifPutComment(gif, "frame") == GIF_OK;
    if (ok && image.Transparent >= 0) {
      GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, image.Transparent};
      GifByteType extension[4];
      const size_t length = EGifGCBToExtension(&control, extension);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    if (!ok) break;
    out.ImageOffsets.push_back(out.Bytes.size());
    ColorMapObject* local = detail::MakeMap(image.LocalPalette);
    ok = EGifPutImageDesc(gif, image.Left, image.Top, image.Width, image.Height, image.Interlaced,
                          local) == GIF_OK;
    GifFreeMapObject(local);
    out.DataOffsets.push_back(out.ImageOffsets.back() + 10 +
                              detail::PaletteBytes(image.LocalPalette));
    std::vector<GifPixelType> row(size_t(image.Width > 0 ? image.Width : 1));
    auto putRow = [&](int y) {
      for (int x = 0; x < image.Width; ++x)
        row[size_t(x)] = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
      return EGifPutLine(gif, row.data(), image.Width) == GIF_OK;
    };
    if (image.Interlaced) {
      static constexpr int kStart[4] = {0, 4, 2, 1};
      static constexpr int kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && ok; ++pass)
        for (int y = kStart[pass]; y < image.Height && ok; y += kStep[pass]) ok = putRow(y);
    } else {
      for (int y = 0; y < image.Height && ok; ++y) ok = putRow(y);
    }
  }
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  out.Ok = ok;
  return out;
}

} // namespace gifwriter

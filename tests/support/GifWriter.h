#pragma once
// Writes GIF files with giflib's encoder, record by record, for the tests,
// the benchmark and the fuzz seeds. Header-only so that programs without the
// test main can use it too.

#include <QByteArray>
#include <algorithm>
#include <cmath>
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
  // >= 0: a graphic control block before the image gives this disposal method
  // (DISPOSE_DO_NOT, DISPOSE_BACKGROUND, DISPOSE_PREVIOUS); otherwise it says
  // "do not dispose" when there is one.
  int Disposal = -1;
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
    if (ok && (image.Transparent >= 0 || image.Disposal >= 0)) {
      GraphicsControlBlock control{image.Disposal >= 0 ? image.Disposal : DISPOSE_DO_NOT, false, 10,
                                   image.Transparent};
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

// A radar loop as the radar service writes them: a radar palette, a map with
// storm cells under the first image, then the cells drifting east in images
// with a transparent "no echo" colour, every fourth one whole and the others
// only the part where the storms are. Drawn on a 600 x 550 plan and scaled to
// `width` x `height`.
inline Loop StormLoop(int width, int height, int frames) {
  constexpr int kNoEcho = 0;
  const std::vector<Colour> radarPalette = {
      {0, 0, 0},       {4, 233, 231}, {1, 159, 244},   {3, 0, 244},   {2, 253, 2},
      {1, 197, 1},     {0, 142, 0},   {253, 248, 2},   {229, 188, 0}, {253, 149, 0},
      {253, 0, 0},     {212, 0, 0},   {188, 0, 0},     {248, 0, 253}, {152, 84, 198},
      {253, 253, 253}, {96, 96, 96},  {140, 140, 140}, {40, 60, 110}, {200, 190, 160}};
  // A few storm cells drifting east, their cores strongest.
  auto echo = [](int x, int y, int frame) {
    int best = kNoEcho;
    for (int cell = 0; cell < 5; ++cell) {
      const double cx = 60 + cell * 110 + frame * 6.0;
      const double cy = 90 + (cell * 97) % 380 + frame * 2.0;
      const double r = 40 + cell * 9;
      const double d = std::hypot((x - cx) * 0.8, y - cy) + ((x * 7 + y * 3) % 11);
      if (d < r) best = std::max(best, 1 + int((1.0 - d / r) * 13.99));
    }
    return best;
  };
  Loop loop;
  loop.ScreenWidth = width;
  loop.ScreenHeight = height;
  loop.GlobalPalette = radarPalette;
  for (int f = 0; f < frames; ++f) {
    Image image;
    const bool full = f % 4 == 0;
    image.Left = full ? 0 : 40 * width / 600;
    image.Top = full ? 0 : 60 * height / 550;
    image.Width = full ? width : 520 * width / 600;
    image.Height = full ? height : 440 * height / 550;
    image.Transparent = f == 0 ? -1 : kNoEcho;
    image.Pixels.resize(size_t(image.Width) * size_t(image.Height));
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x) {
        const int gx = (image.Left + x) * 600 / width;
        const int gy = (image.Top + y) * 550 / height;
        int index = echo(gx, gy, f);
        if (index == kNoEcho && f == 0) // the map under the first image
          index = ((gx / 40 + gy / 40) % 2) ? 18 : 19;
        if (f == 0 && (gx % 97 == 0 || gy % 89 == 0)) index = 16;
        image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] = uint8_t(index);
      }
    loop.Images.push_back(std::move(image));
  }
  return loop;
}

// A loop of whole images as large as the first, the worst case for what a
// loop holds: an opaque map of tiles, then every image paints moving bands
// over a transparent background, each in a colour of its own. Fast to make
// at any size.
inline Loop BandLoop(int width, int height, int frames) {
  constexpr int kClear = 0;
  Loop loop;
  loop.ScreenWidth = width;
  loop.ScreenHeight = height;
  for (int i = 0; i < 32; ++i)
    loop.GlobalPalette.push_back({uint8_t(i * 8), uint8_t(255 - i * 5), uint8_t((i * 53) % 256)});
  for (int f = 0; f < frames; ++f) {
    Image image;
    image.Width = width;
    image.Height = height;
    image.Transparent = f == 0 ? -1 : kClear;
    image.Pixels.resize(size_t(width) * size_t(height));
    uint8_t* pixels = image.Pixels.data();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t index = kClear;
        if (f == 0)
          index = uint8_t(1 + ((x / 40 + y / 40) % 2) * 2 + ((x % 97 == 0) ? 1 : 0));
        else if (((x + y + f * 24) / 20) % 5 == 0)
          index = uint8_t(4 + f % 28);
        pixels[size_t(y) * size_t(width) + size_t(x)] = index;
      }
    loop.Images.push_back(std::move(image));
  }
  return loop;
}

} // namespace gifwriter

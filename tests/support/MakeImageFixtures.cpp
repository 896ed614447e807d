// Writes the picture fixtures that the fixture HTTP server serves for the image
// downloads (tests/fixtures/images): small asymmetric pictures of our own, so
// that a turned, mirrored or misplaced picture shows, and GIF loops written
// with giflib's encoder. Run by hand after a change; the output is checked in.
//   make_image_fixtures <folder>

#include "GifWriter.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

QString g_dir;

bool Save(const QString& name, const QByteArray& bytes) {
  QFile f(g_dir + QLatin1Char('/') + name);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool SaveImage(const QString& name, const QImage& image, const char* format, int quality = -1) {
  return image.save(g_dir + QLatin1Char('/') + name, format, quality);
}

// A picture with a marker in its top-left corner and a bar whose length tells
// `n`, on a background of `hue`.
QImage Marked(int width, int height, int hue, int n) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(hue, 120, 200));
  QPainter p(&image);
  p.fillRect(0, 0, width / 4, height / 4, Qt::black);
  p.fillRect(width / 4, height - 6, (n + 1) * (width / 2) / 10 + 1, 4, Qt::white);
  p.fillRect(width - 4, height / 2, 4, height / 2, Qt::red);
  return image;
}

std::vector<gifwriter::Colour> RadarPalette() {
  // Index 0 is "no echo" (transparent in the later images).
  std::vector<gifwriter::Colour> palette = {
      {0, 0, 0},   {4, 233, 231}, {1, 159, 244},  {3, 0, 244},    {2, 253, 2}, {1, 197, 1},
      {0, 142, 0}, {253, 248, 2}, {229, 188, 0},  {253, 149, 0},  {253, 0, 0}, {212, 0, 0},
      {188, 0, 0}, {248, 0, 253}, {152, 84, 198}, {255, 255, 255}};
  return palette;
}

// Twelve images (or `count`): a full first image, then partial images at
// offsets with a transparent "no echo" colour.
gifwriter::Written RadarLoop(int count, int width = 60, int height = 40) {
  gifwriter::Loop loop;
  loop.ScreenWidth = width;
  loop.ScreenHeight = height;
  loop.GlobalPalette = RadarPalette();
  for (int i = 0; i < count; ++i) {
    gifwriter::Image image;
    if (i == 0) {
      image.Width = width;
      image.Height = height;
      image.Pixels.resize(size_t(width * height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          image.Pixels[size_t(y * width + x)] = uint8_t(x < width / 4 && y < height / 4 ? 15 : 1);
    } else {
      image.Left = (i * 3) % (width / 2);
      image.Top = (i * 2) % (height / 2);
      image.Width = width / 3;
      image.Height = height / 3;
      image.Transparent = 0;
      image.Pixels.resize(size_t(image.Width * image.Height));
      for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
          image.Pixels[size_t(y * image.Width + x)] = uint8_t((x + y) % 3 == 0 ? 2 + i % 12 : 0);
    }
    loop.Images.push_back(image);
  }
  return gifwriter::Write(loop);
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_image_fixtures <folder>\n");
    return 2;
  }
  g_dir = QString::fromLocal8Bit(argv[1]);
  bool ok = true;

  // Stills: a custom picture, a site's latest frame, a mosaic still, the moon.
  ok &= SaveImage(QStringLiteral("still.png"), Marked(40, 30, 200, 3), "PNG");
  ok &= SaveImage(QStringLiteral("still-2.png"), Marked(40, 30, 20, 6), "PNG");
  ok &= SaveImage(QStringLiteral("still.jpg"), Marked(48, 32, 120, 5), "JPEG", 90);
  {
    QFile f(g_dir + QStringLiteral("/still.jpg"));
    f.open(QIODevice::ReadOnly);
    const QByteArray jpeg = f.readAll();
    ok &= Save(QStringLiteral("truncated.jpg"), jpeg.left(jpeg.size() / 2));
  }
  ok &= Save(QStringLiteral("still.gif"), RadarLoop(1, 50, 36).Bytes);

  // A site's eight frames, for the product N0R and for any other product.
  for (int n = 0; n < 8; ++n) {
    ok &= SaveImage(QStringLiteral("frame-N0R-%1.png").arg(n), Marked(60, 40, 30 * n, n), "PNG");
    ok &= SaveImage(QStringLiteral("frame-other-%1.png").arg(n), Marked(60, 40, 30 * n, 9 - n),
                    "PNG");
  }
  // Ten satellite pictures.
  for (int n = 0; n < 10; ++n)
    ok &= SaveImage(QStringLiteral("sat-%1.jpg").arg(n), Marked(48, 32, 25 * n, n), "JPEG", 90);

  // Loops: twelve images, one image, damaged in image 5, cut in image 7.
  const gifwriter::Written twelve = RadarLoop(12);
  ok &= twelve.Ok;
  ok &= Save(QStringLiteral("loop-12.gif"), twelve.Bytes);
  ok &= Save(QStringLiteral("loop-1.gif"), RadarLoop(1).Bytes);
  QByteArray damaged = twelve.Bytes;
  damaged[twelve.ImageOffsets[5]] = '\x07';
  ok &= Save(QStringLiteral("loop-damaged.gif"), damaged);
  ok &= Save(QStringLiteral("loop-truncated.gif"), twelve.Bytes.left(twelve.DataOffsets[7] + 4));

  std::printf(ok ? "written\n" : "FAILED\n");
  return ok ? 0 : 1;
}

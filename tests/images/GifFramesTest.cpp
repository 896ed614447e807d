#include "GifWriter.h"
#include "TestSupport.h"
#include "images/AnimatedGIF.h"
#include "images/GifLoop.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using gifwriter::Colour;

const std::vector<Colour> kPalette = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                      {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {200, 200, 200}};

QRgb Opaque(const Colour& c) { return qRgb(c.r, c.g, c.b); }

// An image whose pixel (x, y) holds index f(x, y).
template <typename F> gifwriter::Image MakeImage(int left, int top, int w, int h, F f) {
  gifwriter::Image image;
  image.Left = left;
  image.Top = top;
  image.Width = w;
  image.Height = h;
  image.Pixels.resize(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Pixels[size_t(y * w + x)] = uint8_t(f(x, y));
  return image;
}

// Twelve images in the manner of a radar loop: a full first image with a
// transparent corner, then partial images at offsets, some with a
// transparent colour, one reaching past the first image's edges.
gifwriter::Loop TwelveImages(bool interlaced) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 23;
  loop.ScreenHeight = 17;
  loop.GlobalPalette = kPalette;
  loop.CommentBeforeImages = true;
  auto first = MakeImage(0, 0, 23, 17, [](int x, int y) { return (x < 3 && y < 2) ? 0 : 7; });
  first.Transparent = 0;
  loop.Images.push_back(first);
  for (int i = 1; i < 12; ++i) {
    const int w = 3 + i % 5;
    const int h = 1 + (i * 3) % 13;
    auto image = MakeImage(i % 20, (i * 2) % 15, w, h, [i](int x, int y) {
      return (x + y + i) % 3 == 0 ? 0 : 1 + (x * i + y) % 6;
    });
    image.Transparent = (i % 2) ? 0 : -1;
    if (i == 9) image.Left = 21; // reaches past the right edge
    loop.Images.push_back(image);
  }
  for (auto& image : loop.Images) image.Interlaced = interlaced;
  return loop;
}

GifLoop Read(const QByteArray& bytes, const GifLimits& limits = {}) {
  auto loop = GifLoop::FromBytes(bytes, limits);
  EXPECT_TRUE(loop.has_value());
  return loop ? *loop : GifLoop();
}

bool SameFrames(const QList<QImage>& a, const QList<QImage>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

} // namespace

TEST(GifFrames, OneImageIsFrameZeroWithItsMask) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 4;
  loop.ScreenHeight = 3;
  loop.GlobalPalette = kPalette;
  auto image = MakeImage(0, 0, 4, 3, [](int x, int y) { return (x + y) % 3; });
  image.Transparent = 0;
  loop.Images.push_back(image);
  const auto written = gifwriter::Write(loop);
  ASSERT_TRUE(written.Ok);
  const GifLoop gif = Read(written.Bytes);
  EXPECT_TRUE(gif.Complete);
  EXPECT_TRUE(gif.Problem.isEmpty());
  ASSERT_EQ(gif.Count(), 1);

  const QImage frame = AnimatedGIF::GetPicture(gif, 0);
  ASSERT_EQ(frame.size(), QSize(4, 3));
  EXPECT_EQ(frame.format(), QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const int index = (x + y) % 3;
      if (index == 0)
        EXPECT_EQ(qAlpha(frame.pixel(x, y)), 0) << x << "," << y;
      else
        EXPECT_EQ(frame.pixel(x, y), Opaque(kPalette[size_t(index)])) << x << "," << y;
    }
  EXPECT_TRUE(AnimatedGIF::GetPicture(gif, 1).isNull());
  EXPECT_TRUE(AnimatedGIF::GetPicture(gif, -1).isNull());
  EXPECT_EQ(AnimatedGIF::AllFrames(gif).size(), 1);
}

// Extension, A, extension, B: A alone, then A with B over it at B's place;
// B's transparent pixels leave A's; the first image's offset is not used and
// its transparent pixels stay transparent in every frame.
TEST(GifFrames, LaterImagesDrawThroughTheirMasksAtTheirOffsets) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 40;
  loop.ScreenHeight = 40;
  loop.GlobalPalette = kPalette;
  loop.CommentBeforeImages = true;
  auto a = MakeImage(5, 5, 6, 5, [](int x, int y) { return (x == 0 && y == 0) ? 0 : 1; });
  a.Transparent = 0;
  auto b = MakeImage(2, 1, 3, 3, [](int x, int) { return x == 1 ? 0 : 2; });
  b.Transparent = 0;
  auto c = MakeImage(0, 0, 2, 2, [](int, int) { return 3; }); // opaque, over the hole
  auto d = MakeImage(4, 3, 9, 9, [](int, int) { return 4; }); // reaches past both edges
  loop.Images = {a, b, c, d};
  const auto written = gifwriter::Write(loop);
  ASSERT_TRUE(written.Ok);
  const GifLoop gif = Read(written.Bytes);
  ASSERT_EQ(gif.Count(), 4);

  const QImage f0 = AnimatedGIF::GetPicture(gif, 0);
  ASSERT_EQ(f0.size(), QSize(6, 5)); // the first image's size, drawn at 0,0
  EXPECT_EQ(qAlpha(f0.pixel(0, 0)), 0);
  EXPECT_EQ(f0.pixel(1, 0), Opaque(kPalette[1]));

  const QImage f1 = AnimatedGIF::GetPicture(gif, 1);
  EXPECT_EQ(f1.pixel(2, 1), Opaque(kPalette[2]));
  EXPECT_EQ(f1.pixel(3, 1), Opaque(kPalette[1])); // B transparent there: A shows
  EXPECT_EQ(f1.pixel(4, 3), Opaque(kPalette[2]));
  EXPECT_EQ(f1.pixel(5, 4), Opaque(kPalette[1])); // outside B
  EXPECT_EQ(f1.pixel(3, 2), Opaque(kPalette[1]));

  const QImage f2 = AnimatedGIF::GetPicture(gif, 2);
  EXPECT_EQ(f2.pixel(1, 1), Opaque(kPalette[3]));
  EXPECT_EQ(qAlpha(f2.pixel(0, 0)), 0); // the first image's mask holds

  const QImage f3 = AnimatedGIF::GetPicture(gif, 3);
  EXPECT_EQ(f3.pixel(5, 4), Opaque(kPalette[4]));
  EXPECT_EQ(f3.pixel(4, 3), Opaque(kPalette[4]));
  EXPECT_EQ(f3.pixel(2, 3), Opaque(kPalette[2])); // left of D, from B
  EXPECT_EQ(f3.pixel(3, 3), Opaque(kPalette[1])); // B transparent there: A
  EXPECT_EQ(f3.pixel(3, 2), Opaque(kPalette[1]));
  EXPECT_TRUE(AnimatedGIF::GetPicture(gif, 4).isNull());
}

TEST(GifFrames, OnePassFramesEqualGetPictureAndInterlacedEqualsPlain) {
  const auto plain = gifwriter::Write(TwelveImages(false));
  const auto interlaced = gifwriter::Write(TwelveImages(true));
  ASSERT_TRUE(plain.Ok && interlaced.Ok);
  ASSERT_NE(plain.Bytes, interlaced.Bytes);
  const GifLoop a = Read(plain.Bytes);
  const GifLoop b = Read(interlaced.Bytes);
  ASSERT_EQ(a.Count(), 12);
  ASSERT_EQ(b.Count(), 12);
  EXPECT_TRUE(b.Images.at(3).Interlaced);

  const QList<QImage> frames = AnimatedGIF::AllFrames(a);
  ASSERT_EQ(frames.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(frames[i], AnimatedGIF::GetPicture(a, i)) << "frame " << i;
    EXPECT_EQ(a.Images[i].Indices, b.Images[i].Indices) << "image " << i;
  }
  EXPECT_TRUE(SameFrames(frames, AnimatedGIF::AllFrames(b)));
  // Each frame is a picture of its own: later frames did not draw into it.
  EXPECT_NE(frames[0], frames[11]);
  EXPECT_EQ(frames[0], AnimatedGIF::GetPicture(a, 0));
}

TEST(GifFrames, LocalPaletteMissingPaletteAndIndexPastThePalette) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 4;
  loop.ScreenHeight = 2;
  loop.GlobalPalette = {{10, 20, 30}, {40, 50, 60}};
  auto first = MakeImage(0, 0, 4, 2, [](int x, int) { return x % 2; });
  auto local = MakeImage(0, 0, 2, 1, [](int x, int) { return x; });
  local.LocalPalette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {11, 12, 13}};
  auto past = MakeImage(2, 1, 2, 1, [](int x, int) { return 2 + x * 100; }); // 2 and 102
  loop.Images = {first, local, past};
  const auto written = gifwriter::Write(loop);
  ASSERT_TRUE(written.Ok);
  const GifLoop gif = Read(written.Bytes);
  ASSERT_EQ(gif.Count(), 3);
  const QImage f1 = AnimatedGIF::GetPicture(gif, 1);
  EXPECT_EQ(f1.pixel(0, 0), qRgb(1, 2, 3));
  EXPECT_EQ(f1.pixel(1, 0), qRgb(4, 5, 6));
  // Indices the global palette of two colours does not hold draw nothing.
  const QImage f2 = AnimatedGIF::GetPicture(gif, 2);
  EXPECT_EQ(f2.pixel(2, 1), qRgb(10, 20, 30));
  EXPECT_EQ(f2.pixel(3, 1), qRgb(40, 50, 60));

  // No palette at all: every pixel is transparent, nothing breaks. The
  // encoder insists on a palette, so the global one is taken out afterwards.
  gifwriter::Loop bare;
  bare.ScreenWidth = 3;
  bare.ScreenHeight = 3;
  bare.GlobalPalette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
  bare.Images = {MakeImage(0, 0, 3, 3, [](int x, int y) { return x + y; }),
                 MakeImage(1, 1, 2, 2, [](int, int) { return 1; })};
  const auto bareWritten = gifwriter::Write(bare);
  ASSERT_TRUE(bareWritten.Ok);
  QByteArray noPalette = bareWritten.Bytes;
  const char packed = noPalette[10];
  ASSERT_TRUE(packed & 0x80);
  noPalette.remove(13, 3 << ((packed & 7) + 1));
  noPalette[10] = char(packed & 0x7F);
  const GifLoop bareGif = Read(noPalette);
  ASSERT_EQ(bareGif.Count(), 2);
  const QImage frame = AnimatedGIF::GetPicture(bareGif, 1);
  ASSERT_EQ(frame.size(), QSize(3, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(qAlpha(frame.pixel(x, y)), 0);
}

TEST(GifFrames, NoImageAndNoGif) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 10;
  loop.ScreenHeight = 10;
  loop.GlobalPalette = kPalette;
  const auto written = gifwriter::Write(loop);
  ASSERT_TRUE(written.Ok);
  const GifLoop gif = Read(written.Bytes);
  EXPECT_TRUE(gif.Complete);
  EXPECT_EQ(gif.Count(), 0);
  EXPECT_TRUE(AnimatedGIF::GetPicture(gif, 0).isNull());
  EXPECT_TRUE(AnimatedGIF::AllFrames(gif).isEmpty());

  for (const QByteArray& bad :
       {QByteArray(), QByteArray("GIF"), QByteArray("GIF89a"),
        QByteArray("\x89PNG\r\n\x1a\n1234567"), QByteArray("<html><body>Not Found</body></html>"),
        written.Bytes.left(8)})
    EXPECT_FALSE(GifLoop::FromBytes(bad).has_value()) << bad.toHex().toStdString();
  EXPECT_FALSE(
      GifLoop::FromFile(testsupport::TempHome() + QStringLiteral("/none.gif")).has_value());
}

// A damaged or cut file gives the images completed before the damage.
TEST(GifFrames, DamagedAndTruncatedFilesKeepTheImagesBefore) {
  const auto written = gifwriter::Write(TwelveImages(false));
  ASSERT_TRUE(written.Ok);
  const QByteArray& bytes = written.Bytes;

  struct Case {
    const char* what;
    QByteArray data;
    int images;
  };
  QByteArray badSeparator = bytes;
  badSeparator[written.ImageOffsets[3]] = '\x07';
  QByteArray badData = bytes;
  badData[written.DataOffsets[5] + 1] = '\0'; // the first data block ends at once
  QByteArray hugeImage = bytes;
  // Image 4 claims 65535 x 65535 pixels.
  for (int i = 5; i < 9; ++i) hugeImage[written.ImageOffsets[4] + i] = '\xFF';
  const Case cases[] = {
      {"separator of image 3 overwritten", badSeparator, 3},
      {"data of image 5 broken", badData, 5},
      {"image 4 of 65535 x 65535", hugeImage, 4},
      {"cut inside image 2's data", bytes.left(written.DataOffsets[2] + 4), 2},
      {"cut right after image 6", bytes.left(written.ImageOffsets[7] - 8), 7},
      {"cut inside image 0's descriptor", bytes.left(written.ImageOffsets[0] + 4), 0},
      {"trailer missing", bytes.left(bytes.size() - 1), 12},
  };
  for (const Case& c : cases) {
    testsupport::ClearLog();
    const auto gif = GifLoop::FromBytes(c.data);
    ASSERT_TRUE(gif.has_value()) << c.what;
    EXPECT_EQ(gif->Count(), c.images) << c.what;
    EXPECT_FALSE(gif->Complete) << c.what;
    EXPECT_FALSE(gif->Problem.isEmpty()) << c.what;
    EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("GIF: "))) << c.what;
    const QList<QImage> frames = AnimatedGIF::AllFrames(*gif);
    ASSERT_EQ(frames.size(), c.images) << c.what;
    for (int i = 0; i < c.images; ++i)
      EXPECT_EQ(frames[i], AnimatedGIF::GetPicture(*gif, i)) << c.what << " frame " << i;
  }

  // Every cut: never a crash, and never more images from fewer bytes.
  int previous = 0;
  for (qsizetype length = 0; length <= bytes.size(); ++length) {
    const auto gif = GifLoop::FromBytes(bytes.left(length));
    const int count = gif ? gif->Count() : 0;
    EXPECT_GE(count, previous) << length;
    previous = count;
  }
  EXPECT_EQ(previous, 12);
}

TEST(GifFrames, EmptyImagesArePassedOver) {
  gifwriter::Loop loop;
  loop.ScreenWidth = 4;
  loop.ScreenHeight = 4;
  loop.GlobalPalette = kPalette;
  loop.Images = {MakeImage(0, 0, 4, 4, [](int, int) { return 1; }),
                 MakeImage(1, 1, 2, 2, [](int, int) { return 2; })};
  const auto written = gifwriter::Write(loop);
  ASSERT_TRUE(written.Ok);
  // A 0 x 0 image (code size 2, no data) before each real one.
  const QByteArray empty = QByteArray::fromHex("2c0000000000000000000200");
  QByteArray bytes = written.Bytes;
  bytes.insert(written.ImageOffsets[1], empty);
  bytes.insert(written.ImageOffsets[0], empty);
  const auto gif = GifLoop::FromBytes(bytes);
  ASSERT_TRUE(gif.has_value());
  EXPECT_TRUE(gif->Complete);
  ASSERT_EQ(gif->Count(), 2);
  EXPECT_TRUE(gif->Problem.contains(QStringLiteral("empty image")));
  EXPECT_EQ(AnimatedGIF::GetPicture(*gif, 1).pixel(1, 1), Opaque(kPalette[2]));

  // A file of little else than empty images stops at twice the image cap.
  QByteArray many = written.Bytes;
  for (int i = 0; i < 50; ++i) many.insert(written.ImageOffsets[1], empty);
  GifLimits limits;
  limits.MaxImages = 10;
  const auto capped = GifLoop::FromBytes(many, limits);
  ASSERT_TRUE(capped.has_value());
  EXPECT_EQ(capped->Count(), 1);
  EXPECT_TRUE(capped->Problem.contains(QStringLiteral("more than 20 image blocks")));
}

TEST(GifFrames, CapsKeepWhatWasReadAndSayWhy) {
  const auto written = gifwriter::Write(TwelveImages(false));
  ASSERT_TRUE(written.Ok);

  GifLimits fewImages;
  fewImages.MaxImages = 5;
  testsupport::ClearLog();
  GifLoop gif = Read(written.Bytes, fewImages);
  EXPECT_EQ(gif.Count(), 5);
  EXPECT_TRUE(gif.Problem.contains(QStringLiteral("more than 5 images")));
  EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("more than 5 images")));

  GifLimits smallSide;
  smallSide.MaxSide = 20; // the first image is 23 wide
  gif = Read(written.Bytes, smallSide);
  EXPECT_EQ(gif.Count(), 0);
  EXPECT_TRUE(gif.Problem.contains(QStringLiteral("larger than allowed")));

  GifLimits fewPixels;
  fewPixels.MaxImagePixels = 100;
  EXPECT_EQ(Read(written.Bytes, fewPixels).Count(), 0);

  // Reading fits (the images' indices), composing stops at the cap.
  GifLimits fewBytes;
  fewBytes.MaxDecodedBytes = 23 * 17 * 4 * 5 + 10;
  gif = Read(written.Bytes, fewBytes);
  ASSERT_EQ(gif.Count(), 12);
  AnimatedGIF::Composer composer(gif);
  int produced = 0;
  while (!composer.Next().isNull()) ++produced;
  EXPECT_EQ(produced, 5);
  EXPECT_FALSE(composer.Problem().isEmpty());
  EXPECT_TRUE(composer.Next().isNull());

  fewBytes.MaxDecodedBytes = 23 * 17 + 10; // the second image's indices pass it
  EXPECT_EQ(Read(written.Bytes, fewBytes).Count(), 1);
}

TEST(GifFrames, ReadsFromAFile) {
  const auto written = gifwriter::Write(TwelveImages(true));
  const QString path = testsupport::TempHome() + QStringLiteral("/loop.gif");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(written.Bytes);
  file.close();
  const auto gif = GifLoop::FromFile(path);
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->Count(), 12);
  GifLimits small;
  small.MaxFileBytes = 100;
  EXPECT_FALSE(GifLoop::FromFile(path, small).has_value());
}

#include "GifWriter.h"
#include "TestSupport.h"
#include "images/AnimatedGIF.h"
#include "images/GifLoop.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QImageReader>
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
  EXPECT_EQ(frame.depth(), 32);
  EXPECT_TRUE(frame.hasAlphaChannel());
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
    EXPECT_EQ(frames[i], AnimatedGIF::GetPicture(b, i)) << "interlaced frame " << i;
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

// A damaged or cut file gives the frames completed before the damage, and
// says why. Damage inside the compressed pixels shows when they are decoded:
// the images after it are read, but no frame comes from them.
TEST(GifFrames, DamagedAndTruncatedFilesKeepTheImagesBefore) {
  const auto written = gifwriter::Write(TwelveImages(false));
  ASSERT_TRUE(written.Ok);
  const QByteArray& bytes = written.Bytes;

  struct Case {
    const char* what;
    QByteArray data;
    int images;
    int frames;
  };
  QByteArray badSeparator = bytes;
  badSeparator[written.ImageOffsets[3]] = '\x07';
  QByteArray badData = bytes;
  badData[written.DataOffsets[5] + 1] = '\0'; // the first data block ends at once
  QByteArray noPixels = bytes;
  // Image 5's blocks whole but empty: its code size, then the end block.
  qsizetype end = written.DataOffsets[5] + 1;
  while (bytes[end] != 0) end += 1 + uchar(bytes[end]);
  noPixels.remove(written.DataOffsets[5] + 1, end - written.DataOffsets[5] - 1);
  QByteArray hugeImage = bytes;
  // Image 4 claims 65535 x 65535 pixels.
  for (int i = 5; i < 9; ++i) hugeImage[written.ImageOffsets[4] + i] = '\xFF';
  const Case cases[] = {
      {"separator of image 3 overwritten", badSeparator, 3, 3},
      {"data of image 5 broken", badData, 6, 5},
      {"image 5 without pixels", noPixels, 12, 5},
      {"image 4 of 65535 x 65535", hugeImage, 4, 4},
      {"cut inside image 2's data", bytes.left(written.DataOffsets[2] + 4), 2, 2},
      {"cut right after image 6", bytes.left(written.ImageOffsets[7] - 8), 7, 7},
      {"cut inside image 0's descriptor", bytes.left(written.ImageOffsets[0] + 4), 0, 0},
      {"trailer missing", bytes.left(bytes.size() - 1), 12, 12},
  };
  for (const Case& c : cases) {
    testsupport::ClearLog();
    const auto gif = GifLoop::FromBytes(c.data);
    ASSERT_TRUE(gif.has_value()) << c.what;
    EXPECT_EQ(gif->Count(), c.images) << c.what;
    AnimatedGIF::Composer composer(*gif);
    QList<QImage> frames;
    for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next())
      frames.append(frame);
    ASSERT_EQ(frames.size(), c.frames) << c.what;
    for (int i = 0; i < c.frames; ++i)
      EXPECT_EQ(frames[i], AnimatedGIF::GetPicture(*gif, i)) << c.what << " frame " << i;
    EXPECT_EQ(composer.Problem().isEmpty(), c.frames == c.images) << c.what;
    EXPECT_FALSE(gif->Problem.isEmpty() && composer.Problem().isEmpty()) << c.what;
    EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("GIF: "))) << c.what;
    // Held for playing: the same frames, the last again after the damage.
    AnimatedGIF::FrameStore store(*gif);
    for (int i = 0; i < c.frames; ++i) EXPECT_EQ(store.ReadNext(), frames[i]) << c.what << i;
    EXPECT_TRUE(store.ReadNext().isNull()) << c.what;
    ASSERT_EQ(store.Count(), c.frames) << c.what;
    EXPECT_EQ(store.Problem().isEmpty(), c.frames == c.images) << c.what;
    for (int i = c.frames - 1; i >= 0; --i) EXPECT_EQ(store.Frame(i), frames[i]) << c.what << i;
  }

  // Every cut: never a crash, never more images from fewer bytes, and a
  // frame for every image read.
  int previous = 0;
  for (qsizetype length = 0; length <= bytes.size(); ++length) {
    const auto gif = GifLoop::FromBytes(bytes.left(length));
    const int count = gif ? gif->Count() : 0;
    EXPECT_GE(count, previous) << length;
    if (gif) {
      EXPECT_EQ(AnimatedGIF::AllFrames(*gif).size(), count) << length;
    }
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

  // Reading fits (the images' indices), composing stops where the frames
  // kept would pass the cap; frames let go are drawn over and never do.
  GifLimits fewBytes;
  fewBytes.MaxDecodedBytes = 23 * 17 * 4 * 5 + 10;
  gif = Read(written.Bytes, fewBytes);
  ASSERT_EQ(gif.Count(), 12);
  AnimatedGIF::Composer composer(gif);
  QList<QImage> kept;
  for (QImage frame = composer.Next(); !frame.isNull(); frame = composer.Next()) kept.append(frame);
  EXPECT_EQ(kept.size(), 5);
  EXPECT_FALSE(composer.Problem().isEmpty());
  EXPECT_TRUE(composer.Next().isNull());
  const QList<QImage> all = AnimatedGIF::AllFrames(Read(written.Bytes));
  ASSERT_EQ(all.size(), 12);
  EXPECT_TRUE(AnimatedGIF::GetPicture(gif, 11) == all[11]) << "the last frame, none kept";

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

namespace {

// What the screen gets of the frames: sizes and premultiplied pixels, so a
// transparent pixel counts as transparent whatever colour it carries.
std::string Digest(const QList<QImage>& frames) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const QImage& frame : frames) {
    const QImage shown = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qint32 size[2] = {shown.width(), shown.height()};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    for (int y = 0; y < shown.height(); ++y)
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(shown.constScanLine(y)),
                                  qsizetype(shown.width()) * 4));
  }
  return hash.result().toHex().left(20).toStdString();
}

gifwriter::Written Written(const gifwriter::Loop& loop) {
  const auto written = gifwriter::Write(loop);
  EXPECT_TRUE(written.Ok);
  return written;
}

// Disposal methods "restore to background" and "restore to previous", a
// first image smaller than the screen at an offset, later images at offsets,
// one reaching past the screen, transparency on and off.
gifwriter::Loop Disposals() {
  gifwriter::Loop loop;
  loop.ScreenWidth = 31;
  loop.ScreenHeight = 19;
  loop.GlobalPalette = kPalette;
  auto first = MakeImage(4, 3, 21, 13, [](int x, int y) { return (x * 3 + y) % 8; });
  first.Transparent = 0;
  first.Disposal = DISPOSE_BACKGROUND;
  loop.Images.push_back(first);
  for (int i = 1; i < 9; ++i) {
    auto image = MakeImage((i * 5) % 27, (i * 3) % 16, 2 + i, 1 + (i * 2) % 7,
                           [i](int x, int y) { return (x * y + i) % 4 == 0 ? 0 : (x + i) % 8; });
    image.Transparent = i % 3 ? 0 : -1;
    image.Disposal = i % 3 == 1 ? DISPOSE_PREVIOUS : (i % 3 == 2 ? DISPOSE_BACKGROUND : -1);
    image.Interlaced = i == 4;
    loop.Images.push_back(image);
  }
  return loop;
}

// Local palettes of 2, 16 and 256 colours, one with its own transparent
// index, and indices the palette in use does not hold.
gifwriter::Loop LocalPalettes() {
  gifwriter::Loop loop;
  loop.ScreenWidth = 17;
  loop.ScreenHeight = 9;
  loop.GlobalPalette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  loop.Images.push_back(MakeImage(0, 0, 17, 9, [](int x, int y) { return (x + y) % 4; }));
  std::vector<Colour> grey(256), reds(16);
  for (int i = 0; i < 256; ++i) grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(255 - i)};
  for (int i = 0; i < 16; ++i) reds[size_t(i)] = {uint8_t(i * 16), 0, uint8_t(i)};
  auto a = MakeImage(1, 1, 9, 5, [](int x, int y) { return (x * 37 + y * 11) % 256; });
  a.LocalPalette = grey;
  auto b = MakeImage(6, 2, 11, 7, [](int x, int y) { return (x + 2 * y) % 20; });
  b.LocalPalette = reds;
  b.Transparent = 5;
  auto c = MakeImage(0, 7, 17, 2, [](int x, int) { return x % 3; });
  c.LocalPalette = {{200, 0, 0}, {0, 200, 0}};
  c.Interlaced = true;
  loop.Images = {loop.Images[0], a, b, c};
  return loop;
}

} // namespace

// Every GIF the tests and the benchmark read, and the frames they give:
// frame count and a digest of the frames as the screen gets them. The frames
// of these files must not change.
TEST(GifFrames, TheCorpusGivesTheSameFrames) {
  struct Entry {
    QString name;
    QByteArray bytes;
    int frames;
    std::string digest;
  };
  const auto twelve = Written(TwelveImages(false));
  const auto disposals = Written(Disposals());
  std::vector<Entry> corpus = {
      {QStringLiteral("still.gif"), {}, 1, "489e19571d52c8f42219"},
      {QStringLiteral("loop-1.gif"), {}, 1, "60b87a8d23415466f28e"},
      {QStringLiteral("loop-12.gif"), {}, 12, "3b18525d62f6e97cbd60"},
      {QStringLiteral("loop-damaged.gif"), {}, 5, "4c324d34a398e42a0131"},
      {QStringLiteral("loop-truncated.gif"), {}, 7, "c342f9fa535e4852d685"},
      {QStringLiteral("storm loop"), Written(gifwriter::StormLoop(150, 110, 20)).Bytes, 20,
       "16d3f476b66a03f1a1de"},
      {QStringLiteral("twelve images"), twelve.Bytes, 12, "f7887a69f7b9cb769f85"},
      {QStringLiteral("twelve images interlaced"), Written(TwelveImages(true)).Bytes, 12,
       "f7887a69f7b9cb769f85"},
      {QStringLiteral("twelve images cut inside image 9"),
       twelve.Bytes.left(twelve.DataOffsets[9] + 5), 9, "88607f6065e83c14956c"},
      {QStringLiteral("disposals and offsets"), disposals.Bytes, 9, "02c6a08db933629dc5c7"},
      {QStringLiteral("disposals cut inside the interlaced image"),
       disposals.Bytes.left(disposals.DataOffsets[4] + 5), 4, "1d4ba26fc2999069d0cf"},
      {QStringLiteral("local palettes"), Written(LocalPalettes()).Bytes, 4, "e46ae3589311602a575d"},
  };
  for (Entry& entry : corpus) {
    if (entry.bytes.isEmpty())
      entry.bytes =
          testsupport::ReadFile(testsupport::FixturePath(QStringLiteral("images/") + entry.name));
    ASSERT_FALSE(entry.bytes.isEmpty()) << entry.name.toStdString();
    const auto gif = GifLoop::FromBytes(entry.bytes);
    ASSERT_TRUE(gif.has_value()) << entry.name.toStdString();
    const QList<QImage> frames = AnimatedGIF::AllFrames(*gif);
    EXPECT_EQ(frames.size(), entry.frames) << entry.name.toStdString();
    EXPECT_EQ(Digest(frames), entry.digest) << entry.name.toStdString();
  }
}

// Where the file's own rules and the loop's agree (a whole, opaque first
// image at the corner, later images drawn over it and never disposed), Qt's
// reader gives the same frames: the loop is drawn as any GIF reader would.
TEST(GifFrames, FramesAgreeWithQtsReaderWhereTheRulesAgree) {
  const std::pair<const char*, QByteArray> files[] = {
      {"storm loop", Written(gifwriter::StormLoop(150, 110, 20)).Bytes},
      {"loop-12.gif", testsupport::ReadFile(testsupport::FixturePath("images/loop-12.gif"))},
      {"loop-1.gif", testsupport::ReadFile(testsupport::FixturePath("images/loop-1.gif"))},
  };
  for (const auto& [name, bytes] : files) {
    const auto gif = GifLoop::FromBytes(bytes);
    ASSERT_TRUE(gif.has_value()) << name;
    const QList<QImage> ours = AnimatedGIF::AllFrames(*gif);
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "gif");
    QList<QImage> qt;
    for (QImage frame; reader.read(&frame);) qt.append(frame);
    ASSERT_EQ(ours.size(), qt.size()) << name;
    ASSERT_GT(ours.size(), 0) << name;
    for (qsizetype i = 0; i < ours.size(); ++i)
      EXPECT_EQ(ours[i].convertToFormat(QImage::Format_ARGB32_Premultiplied),
                qt[i].convertToFormat(QImage::Format_ARGB32_Premultiplied))
          << name << " frame " << i;
  }
}

// The frames are drawn on one canvas that the composer keeps from frame to
// frame and from pass to pass, as long as nobody keeps a frame; a frame that
// is kept stays as it was while the next ones are drawn.
TEST(GifFrames, AComposerKeepsItsCanvasAcrossFramesAndPasses) {
  const GifLoop gif = Read(Written(gifwriter::StormLoop(150, 110, 20)).Bytes);
  const QList<QImage> expected = AnimatedGIF::AllFrames(gif);
  ASSERT_EQ(expected.size(), 20);
  AnimatedGIF::Composer composer;
  const uchar* canvas = nullptr;
  for (int pass = 0; pass < 3; ++pass) {
    composer.Restart(gif);
    int i = 0;
    for (;; ++i) {
      const QImage frame = composer.Next();
      if (frame.isNull()) break;
      ASSERT_LT(i, expected.size());
      EXPECT_EQ(frame, expected[i]) << "pass " << pass << " frame " << i;
      if (!canvas) canvas = frame.constBits();
      EXPECT_EQ(frame.constBits(), canvas) << "pass " << pass << " frame " << i;
    }
    EXPECT_EQ(i, 20);
    EXPECT_TRUE(composer.Problem().isEmpty());
  }
  composer.Restart(gif);
  const QImage first = composer.Next();
  const QImage second = composer.Next();
  EXPECT_EQ(first, expected[0]);
  EXPECT_EQ(second, expected[1]);
  EXPECT_NE(first.constBits(), second.constBits());
}

// The frames held for playing, with starting points close together and
// under caps from roomy to one that holds no frame at all: those read are
// the composer's, in the order read and in any order asked for afterwards; a
// frame a caller holds stays as it was; a loop cut short says how many of
// how many frames it shows.
TEST(GifFrames, HeldFramesAreTheComposersInAnyOrderWithinTheCap) {
  const std::pair<const char*, QByteArray> files[] = {
      {"storm loop", Written(gifwriter::StormLoop(150, 110, 20)).Bytes},
      {"twelve images", Written(TwelveImages(true)).Bytes},
      {"local palettes", Written(LocalPalettes()).Bytes},
  };
  for (const auto& [name, bytes] : files) {
    const QList<QImage> expected = AnimatedGIF::AllFrames(Read(bytes));
    const int n = int(expected.size());
    ASSERT_GT(n, 1) << name;
    const qint64 pixels = qint64(expected[0].width()) * expected[0].height();
    const qint64 frameBytes = pixels * 4;
    // The defaults, then from no frame at all, by half frames, through cut
    // loops and whole ones with fewer or more frames held whole.
    std::vector<GifLimits> cases(1);
    for (qint64 halves = 1; halves <= 24; ++halves) {
      GifLimits limits;
      limits.MaxStepPixels = pixels;
      limits.MaxDecodedBytes = halves == 1 ? frameBytes - 1 : frameBytes * halves / 2;
      cases.push_back(limits);
    }
    for (const GifLimits& limits : cases) {
      const qint64 cap = limits.MaxDecodedBytes;
      SCOPED_TRACE(std::string(name) + " cap " + std::to_string(cap) + " step " +
                   std::to_string(limits.MaxStepPixels));
      testsupport::ClearLog();
      const GifLoop gif = Read(bytes, limits); // stops at its own cap too
      AnimatedGIF::FrameStore store(gif);
      int read = 0;
      for (QImage frame = store.ReadNext(); !frame.isNull(); frame = store.ReadNext(), ++read)
        ASSERT_EQ(frame, expected[read]) << "read " << read;
      EXPECT_EQ(store.Count(), read);
      EXPECT_EQ(read, cap == GifLimits().MaxDecodedBytes ? n : read);
      EXPECT_GE(read, cap >= frameBytes ? 1 : 0);
      if (read < gif.Count()) {
        const QString showing =
            QStringLiteral("showing %1 of %2 frames: ").arg(read).arg(gif.Count());
        EXPECT_TRUE(store.Problem().startsWith(showing)) << store.Problem().toStdString();
        EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("GIF: ") + showing));
      } else {
        EXPECT_TRUE(store.Problem().isEmpty()) << store.Problem().toStdString();
      }
      if (read == 0) continue;
      // Backward, then hopping about, while the caller holds one frame.
      const int kept = read / 2;
      const QImage held = store.Frame(kept);
      for (int i = read - 1; i >= 0; --i) ASSERT_EQ(store.Frame(i), expected[i]) << "back " << i;
      for (int k = 0; k < 3 * read; ++k) {
        const int i = (k * 7 + k / read) % read;
        ASSERT_EQ(store.Frame(i), expected[i]) << "hop " << i;
      }
      EXPECT_EQ(held, expected[kept]);
      EXPECT_TRUE(store.Frame(read).isNull());
      EXPECT_TRUE(store.Frame(-1).isNull());
    }
  }
}

/*
 * Checks the turning and mirroring of pictures pixel by pixel, along with the arithmetic on a
 * stored count of quarter turns. Numbered builds a source whose pixels can be told apart, and
 * Target says where each source pixel must land for a mode. The tests then compare RotatePict and
 * RotatePictSlow with that independent table, over sizes, formats, null pictures and modes outside
 * 1 to 5.
 */
#include "images/PictureRotation.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace PictureRotation;

namespace {

// Every pixel a colour of its own, alpha included, so any misplaced pixel shows.
QImage Numbered(int w, int h, QImage::Format format = QImage::Format_ARGB32) {
  // Built in ARGB32 first because setPixel takes a palette index, not a colour, on indexed
  // formats.
  QImage picture(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF, 100 + (x + y) % 150));
  // Conversion may lose colour, so tests must compare against the picture returned here, not
  // against the formula above.
  return format == QImage::Format_ARGB32 ? picture : picture.convertToFormat(format);
}

// Gives the place in the result of source pixel (x, y); w and h are the source's size, not the
// result's. Modes 1 and 2 swap the sides.
QPoint Target(int mode, int x, int y, int w, int h) {
  switch (mode) {
  // Clockwise quarter turn: in a 300 by 200 picture, (0, 199) goes to (200 - 1 - 199, 0) = (0, 0).
  case 1:
    return {h - 1 - y, x};
  case 2:
    return {y, w - 1 - x};
  case 3:
    return {w - 1 - x, h - 1 - y};
  case 4:
    return {w - 1 - x, y};
  // Mode 5, top to bottom mirror; other numbers would land here too, so callers pass 1 to 5.
  default:
    return {x, h - 1 - y};
  }
}

} // namespace

TEST(PictureRotation, QuarterTurnOf300By200) {
  const QImage picture = Numbered(300, 200);
  const QImage turned = RotatePict(picture, 1);
  ASSERT_EQ(turned.size(), QSize(200, 300));
  EXPECT_EQ(turned.pixel(199, 0), picture.pixel(0, 0));
  EXPECT_EQ(turned.pixel(0, 0), picture.pixel(0, 199));
}

TEST(PictureRotation, EveryModeMovesEveryPixelByItsTable) {
  const int w = 37, h = 70; // odd and uneven, across several tiles
  const QImage picture = Numbered(w, h);
  for (int mode = 1; mode <= 5; ++mode) {
    for (const bool slow : {false, true}) {
      const QImage out = slow ? RotatePictSlow(picture, mode) : RotatePict(picture, mode);
      // The size is asserted first, since a wrong one would put Target's points outside the
      // result.
      ASSERT_EQ(out.size(), mode <= 2 ? QSize(h, w) : QSize(w, h)) << mode;
      EXPECT_EQ(out.format(), QImage::Format_ARGB32);
      // Counting gives one failure per mode instead of up to 37 * 70 = 2590 messages.
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (out.pixel(Target(mode, x, y, w, h)) != picture.pixel(x, y)) ++wrong;
      EXPECT_EQ(wrong, 0) << "mode " << mode << (slow ? " slow" : "");
    }
  }
}

TEST(PictureRotation, RoundTripsGiveTheFirstPictureBack) {
  const QImage picture = Numbered(64, 33);
  EXPECT_EQ(RotatePict(RotatePict(picture, 1), 2), picture);
  EXPECT_EQ(RotatePict(RotatePict(picture, 3), 3), picture);
  EXPECT_EQ(RotatePict(RotatePict(picture, 4), 4), picture);
  EXPECT_EQ(RotatePict(RotatePict(picture, 5), 5), picture);
  QImage four = picture;
  for (int i = 0; i < 4; ++i) four = RotatePict(four, 1);
  EXPECT_EQ(four, picture);
  // Guards against a RotatePict that merely returns its input, which would pass the round trips
  // above.
  EXPECT_NE(RotatePict(picture, 1), picture);
}

TEST(PictureRotation, OnePixelIsUnchangedAndNoTurnGivesNothing) {
  const QImage dot = Numbered(1, 1);
  for (int mode = 1; mode <= 5; ++mode) {
    EXPECT_EQ(RotatePict(dot, mode), dot) << mode;
    EXPECT_EQ(RotatePictSlow(dot, mode), dot) << mode;
  }
  // Modes outside 1 to 5 give a null picture, not an unchanged copy; 0 is what ModeForRotation
  // returns for an unturned picture.
  for (const int mode : {0, 6, -1, 1000}) {
    EXPECT_TRUE(RotatePict(dot, mode).isNull()) << mode;
    EXPECT_TRUE(RotatePictSlow(dot, mode).isNull()) << mode;
  }
  EXPECT_TRUE(RotatePict(QImage(), 1).isNull());
  EXPECT_TRUE(RotatePictSlow(QImage(), 1).isNull());
}

// RotatePict gives 32 bits from any depth; RotatePictSlow keeps the depth.
TEST(PictureRotation, OtherDepths) {
  const QImage::Format formats[] = {QImage::Format_Indexed8, QImage::Format_RGB16,
                                    QImage::Format_RGB888,   QImage::Format_RGB32,
                                    QImage::Format_Mono,     QImage::Format_Grayscale8};
  for (const QImage::Format format : formats) {
    // With 13 by 9, a one-bit row ends partway through a byte, both before and after the turn.
    const QImage picture = Numbered(13, 9, format);
    ASSERT_EQ(picture.format(), format);
    const QImage fast = RotatePict(picture, 1);
    const QImage slow = RotatePictSlow(picture, 1);
    EXPECT_EQ(fast.format(), QImage::Format_ARGB32) << format;
    EXPECT_EQ(slow.format(), format) << format;
    EXPECT_EQ(slow.depth(), picture.depth()) << format;
    ASSERT_EQ(fast.size(), QSize(9, 13));
    ASSERT_EQ(slow.size(), QSize(9, 13));
    int wrong = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) {
        const QPoint t = Target(1, x, y, 13, 9);
        // pixel() returns a 32-bit colour for any format, so the results can be compared across
        // depths.
        if (fast.pixel(t) != picture.pixel(x, y)) ++wrong;
        if (slow.pixel(t) != picture.pixel(x, y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << format;
    EXPECT_EQ(RotatePictSlow(slow, 2), picture) << format;
  }
}

TEST(PictureRotation, StoredCounts) {
  struct Case {
    // A stored count wraps into 0 to 3, negatives included: -6 + 8 = 2. Counts 0, 1, 2, 3 map to
    // modes 0, 1, 3, 2, and next is the wrapped count plus one, with 3 going back to 0.
    int stored, normalized, mode, next;
  } cases[] = {
      {0, 0, 0, 1}, {1, 1, 1, 2}, {2, 2, 3, 3},  {3, 3, 2, 0},
      {4, 0, 0, 1}, {7, 3, 2, 0}, {-1, 3, 2, 0}, {-6, 2, 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizedRotation(c.stored), c.normalized) << c.stored;
    EXPECT_EQ(ModeForRotation(c.stored), c.mode) << c.stored;
    EXPECT_EQ(NextRotation(c.stored), c.next) << c.stored;
  }
  // Four presses of Rotate: 1, 2, 3, 0, and the picture as it was.
  const QImage picture = Numbered(5, 3);
  QImage shown = picture;
  int count = 0;
  std::vector<int> counts;
  for (int i = 0; i < 4; ++i) {
    // Each press turns the picture already shown, so the fourth must restore the first one.
    shown = RotatePict(shown, 1);
    count = NextRotation(count);
    counts.push_back(count);
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(shown, picture);
  // Stored 7 opens as one anticlockwise quarter turn.
  EXPECT_EQ(RotatePict(picture, ModeForRotation(7)),
            RotatePict(RotatePict(RotatePict(picture, 1), 1), 1));
}

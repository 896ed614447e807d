#include "images/CScrollerModel.h"
#include "images/ScaleRules.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
const QSize kCanvas(425, 381);

CanvasPaint Paint(CScrollerModel& canvas, QSize picture, QSize size = kCanvas) {
  const auto paint = canvas.PaintMe(picture, size);
  EXPECT_TRUE(paint.has_value());
  return paint.value_or(CanvasPaint{});
}
} // namespace

TEST(CScrollerModel, TheFourCanvasExamples) {
  // 100 x 80 at 1.0: centred, the odd margin pixel right and below; no panning.
  CScrollerModel canvas;
  CanvasPaint paint = Paint(canvas, {100, 80});
  EXPECT_EQ(paint.Destination, QRect(162, 150, 100, 80));
  EXPECT_EQ(paint.Source, QRect(0, 0, 100, 80));
  canvas.MouseDown(50, 50);
  canvas.MouseDrag(10, 5);
  EXPECT_EQ(canvas.PLeft, 0);
  EXPECT_EQ(canvas.PTop, 0);

  // 301 x 201 at 0.5 becomes 150 x 100.
  canvas.SetScale(0.5);
  paint = Paint(canvas, {301, 201});
  EXPECT_EQ(canvas.VPictW, 150);
  EXPECT_EQ(canvas.VPictH, 100);
  EXPECT_EQ(paint.Destination, QRect(137, 140, 150, 100));

  // 800 x 600 at 1.5, panned to 100, 50.
  canvas.SetScale(1.5);
  canvas.PLeft = 100;
  canvas.PTop = 50;
  paint = Paint(canvas, {800, 600});
  EXPECT_EQ(canvas.VPictW, 1200);
  EXPECT_EQ(canvas.VPictH, 900);
  EXPECT_EQ(canvas.MaxLeft, 775);
  EXPECT_EQ(canvas.MaxTop, 519);
  EXPECT_EQ(paint.Source, QRect(67, 33, 283, 254));
  EXPECT_EQ(paint.Destination, QRect(0, 0, 425, 381));

  // 1000 x 200 at 1.0 pans only across; centred vertically. The offsets
  // were kept from the last picture and are clamped now.
  canvas.SetScale(1.0);
  paint = Paint(canvas, {1000, 200});
  EXPECT_EQ(canvas.PTop, 0);
  EXPECT_EQ(canvas.PLeft, 100);
  EXPECT_EQ(paint.Destination, QRect(0, 90, 425, 200));
  EXPECT_EQ(paint.Source, QRect(100, 0, 425, 200));

  // Narrower but taller: centred across, panned down.
  canvas.PTop = 30;
  paint = Paint(canvas, {200, 762});
  EXPECT_EQ(paint.Destination, QRect(112, 0, 200, 381));
  EXPECT_EQ(paint.Source, QRect(0, 30, 200, 381));
}

TEST(CScrollerModel, DragStopsAtTheEdgeAndComesBackFromWhereItWasReached) {
  CScrollerModel canvas;
  Paint(canvas, {800, 600}); // MaxLeft 375, MaxTop 219
  canvas.MouseDown(200, 200);
  canvas.MouseDrag(-100, 200); // 300 pixels to the left: 300 more on the right
  EXPECT_EQ(canvas.PLeft, 300);
  canvas.MouseDrag(-400, 500); // past the right edge and the top
  EXPECT_EQ(canvas.PLeft, 375);
  EXPECT_EQ(canvas.PTop, 0);
  canvas.MouseDrag(-180, 500); // still beyond where the edge was reached (-175)
  EXPECT_EQ(canvas.PLeft, 375);
  canvas.MouseDrag(-170, 100);
  EXPECT_EQ(canvas.PLeft, 370);
  EXPECT_EQ(canvas.PTop, 100);
  canvas.MouseDrag(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  EXPECT_EQ(canvas.PLeft, 375);
  EXPECT_EQ(canvas.PTop, 0);

  // A smaller scale or a larger canvas clamps at the next paint and centres
  // where the picture now fits.
  canvas.SetScale(0.5);
  const CanvasPaint paint = Paint(canvas, {800, 600});
  EXPECT_EQ(canvas.PLeft, 0);
  EXPECT_EQ(canvas.PTop, 0);
  EXPECT_EQ(paint.Destination.left(), 12);
  canvas.SetScale(1.0);
  Paint(canvas, {800, 600}, {700, 381});
  EXPECT_EQ(canvas.PLeft, 0);
}

TEST(CScrollerModel, NoPictureOddScalesAndEmptyCanvas) {
  CScrollerModel canvas;
  canvas.PLeft = 40;
  EXPECT_FALSE(canvas.PaintMe({}, kCanvas).has_value());
  EXPECT_EQ(canvas.PLeft, 40); // nothing changes without a picture

  // A huge factor: sizes stay within an int and one picture pixel still fills
  // the canvas rather than the whole picture being squeezed in.
  canvas.SetScale(1e12);
  CanvasPaint paint = Paint(canvas, {100, 100});
  EXPECT_EQ(canvas.VPictW, ScaleRules::kMaxScaledSide);
  EXPECT_EQ(paint.Source.width(), 1);
  EXPECT_EQ(paint.Source.height(), 1);
  EXPECT_EQ(paint.Source.left(), 0);

  for (const double odd : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    canvas.SetScale(odd);
    paint = Paint(canvas, {100, 80});
    EXPECT_GE(canvas.VPictW, 1) << odd;
    EXPECT_LE(canvas.VPictW, 100) << odd;
  }
  canvas.SetScale(1.0);
  EXPECT_FALSE(canvas.PaintMe({100, 80}, {0, 0}).has_value());
  canvas.Event_Open();
  EXPECT_EQ(canvas.CurrentScale, 1.0);
}

TEST(ScaleRules, SetTheScaleAndTheField) {
  struct Case {
    const char* typed;
    int key;
    double scale;
    int item;
    const char* field;
  } cases[] = {
      {"150", 13, 1.5, ScaleRules::kCustomItem, "150%"},
      {"75", 3, 0.75, 2, "75%"},
      {"", 13, 0.01, ScaleRules::kCustomItem, "1%"},
      {"150%", 13, 1.5, ScaleRules::kCustomItem, "150%"},
      {"abc", 13, 0.01, ScaleRules::kCustomItem, "1%"},
      {"999", 3, 9.99, ScaleRules::kCustomItem, "999%"},
      {"200", 13, 2.0, 5, "200%"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ScaleRules::AppliesField(c.key));
    const auto s = ScaleRules::SetTheScale(ScaleRules::FieldFactor(QString::fromLatin1(c.typed)));
    EXPECT_DOUBLE_EQ(s.Scale, c.scale) << c.typed;
    EXPECT_EQ(s.Item, c.item) << c.typed;
    EXPECT_EQ(s.Field, QString::fromLatin1(c.field)) << c.typed;
  }
  EXPECT_FALSE(ScaleRules::AppliesField('1'));
  EXPECT_FALSE(ScaleRules::AppliesField(10));

  // Equal to five decimals selects the item, but the factor itself is kept.
  auto s = ScaleRules::SetTheScale(0.6000001);
  EXPECT_EQ(s.Item, 1);
  EXPECT_EQ(s.Scale, 0.6000001);
  EXPECT_EQ(ScaleRules::SetTheScale(-2).Scale, 0.01);
  EXPECT_EQ(ScaleRules::SetTheScale(0.01).Scale, 0.01);
  s = ScaleRules::SetTheScale(10);
  EXPECT_EQ(s.Item, ScaleRules::kCustomItem);
  EXPECT_EQ(s.Field, QStringLiteral("1000%"));
  for (const double odd : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    s = ScaleRules::SetTheScale(odd);
    EXPECT_EQ(s.Scale, 1.0);
    EXPECT_EQ(s.Item, 4);
    EXPECT_EQ(s.Field, QStringLiteral("100%"));
  }
  // Every listed item selects itself; Custom and Fit Window apply nothing.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(ScaleRules::ItemFor(*ScaleRules::ItemFactor(i)), i);
  EXPECT_FALSE(ScaleRules::ItemFactor(ScaleRules::kCustomItem).has_value());
  EXPECT_FALSE(ScaleRules::ItemFactor(ScaleRules::kFitWindowItem).has_value());
  EXPECT_FALSE(ScaleRules::ItemFactor(-1).has_value());

  // At most three typed characters; what is selected is replaced.
  EXPECT_TRUE(ScaleRules::FieldTakesCharacter(2, 0));
  EXPECT_FALSE(ScaleRules::FieldTakesCharacter(3, 0));
  EXPECT_TRUE(ScaleRules::FieldTakesCharacter(4, 4)); // "100%" selected whole
}

TEST(ScaleRules, OpeningScale) {
  EXPECT_EQ(ScaleRules::OpeningScale(0.0), 1.0);
  EXPECT_EQ(ScaleRules::OpeningScale(std::nan("")), 1.0);
  EXPECT_EQ(ScaleRules::OpeningScale(std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_EQ(ScaleRules::OpeningScale(-5), 0.01);
  EXPECT_EQ(ScaleRules::OpeningScale(0.001), 0.01);
  EXPECT_EQ(ScaleRules::OpeningScale(2.0), 2.0);
}

TEST(ScaleRules, FitWindow) {
  const QSize custom(165, 165);
  const QSize radar(400, 165);
  EXPECT_EQ(ScaleRules::FitWindow({300, 200}, 2.0, custom), QSize(610, 444));
  EXPECT_EQ(ScaleRules::FitWindow({100, 100}, 1.0, custom), QSize(165, 165));
  EXPECT_EQ(ScaleRules::FitWindow({100, 100}, 1.0, radar), QSize(400, 165));
  EXPECT_EQ(ScaleRules::FitWindow({301, 201}, 0.5, custom), QSize(165, 165));
  EXPECT_FALSE(ScaleRules::FitWindow({}, 2.0, custom).has_value());
  const auto huge = ScaleRules::FitWindow({30000, 30000}, 1e300, custom);
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->width(), ScaleRules::kMaxScaledSide + 10);
  EXPECT_EQ(huge->height(), ScaleRules::kMaxScaledSide + 44);
}

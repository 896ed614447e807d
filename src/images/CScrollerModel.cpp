/*
 * Works out which part of a scaled picture shows on a canvas and where it lands. PaintMe derives
 * the scaled size and pan limits from the current scale and pulls the stored offsets back within
 * them. MouseDown notes those offsets and MouseDrag moves them within the limits of the last
 * paint, so a drag moves nothing before the first one.
 */
#include "images/CScrollerModel.h"

#include "images/ScaleRules.h"

#include <cmath>

namespace {

// Whole part of (pictureSide x (canvasSide / scaledSide)): how many picture
// pixels fill the canvas. Never 0: an empty source would draw the whole
// picture instead of one magnified pixel.
int VisibleSide(int pictureSide, int canvasSide, int scaledSide) {
  if (scaledSide <= 0) return pictureSide;
  // A side of 1000 scaled to 2000 on a canvas of 500 shows 1000 x 0.25 = 250 picture pixels.
  const double visible = std::trunc(double(pictureSide) * (double(canvasSide) / scaledSide));
  return visible < 1.0 ? 1 : int(visible);
}

int SourceOffset(int offset, double scale) {
  // Back from scaled to picture pixels: 300 at scale 2 is 150. The cap is tested as a double,
  // before the cast could overflow.
  const double source = std::round(double(offset) / scale);
  return source > double(ScaleRules::kMaxScaledSide) ? ScaleRules::kMaxScaledSide : int(source);
}

} // namespace

void CScrollerModel::Event_Open() {
  CurrentScale = 1.0;
  PTop = 0;
  PLeft = 0;
}

int CScrollerModel::ClampOffset(qint64 offset, int max) {
  if (offset > max) offset = max;
  if (offset < 0) offset = 0;
  return int(offset);
}

std::optional<CanvasPaint> CScrollerModel::PaintMe(QSize picture, QSize canvas) {
  if (picture.isEmpty()) return std::nullopt;
  const double scale = ScaleRules::Bounded(CurrentScale);
  const int w = std::max(0, canvas.width());
  const int h = std::max(0, canvas.height());
  VPictW = ScaleRules::ScaledSide(picture.width(), scale);
  VPictH = ScaleRules::ScaledSide(picture.height(), scale);
  // Negative when the picture is smaller than the canvas, which selects centring below: 600 on 800
  // gives -200 and a margin of 100.
  MaxLeft = VPictW - w;
  MaxTop = VPictH - h;
  PTop = ClampOffset(PTop, MaxTop);
  PLeft = ClampOffset(PLeft, MaxLeft);
  if (w == 0 || h == 0) return std::nullopt;

  const int centreX = int(std::trunc((w - VPictW) / 2.0));
  const int centreY = int(std::trunc((h - VPictH) / 2.0));
  const int pw = picture.width();
  const int ph = picture.height();
  CanvasPaint paint;
  if (MaxLeft < 0 && MaxTop < 0) {
    paint.Destination = QRect(centreX, centreY, VPictW, VPictH);
    paint.Source = QRect(0, 0, pw, ph);
  } else if (MaxLeft < 0) {
    paint.Destination = QRect(centreX, 0, VPictW, h);
    paint.Source = QRect(0, SourceOffset(PTop, scale), pw, VisibleSide(ph, h, VPictH));
  } else if (MaxTop < 0) {
    paint.Destination = QRect(0, centreY, w, VPictH);
    paint.Source = QRect(SourceOffset(PLeft, scale), 0, VisibleSide(pw, w, VPictW), ph);
  } else {
    paint.Destination = QRect(0, 0, w, h);
    paint.Source = QRect(SourceOffset(PLeft, scale), SourceOffset(PTop, scale),
                         VisibleSide(pw, w, VPictW), VisibleSide(ph, h, VPictH));
  }
  return paint;
}

void CScrollerModel::MouseDown(int x, int y) {
  StartX = x;
  StartY = y;
  OrigTop = PTop;
  OrigLeft = PLeft;
}

void CScrollerModel::MouseDrag(int x, int y) {
  // Dragging right by 30 from offset 100 gives 70. The 64-bit difference cannot overflow.
  PLeft = ClampOffset(qint64(OrigLeft) - (qint64(x) - StartX), MaxLeft);
  PTop = ClampOffset(qint64(OrigTop) - (qint64(y) - StartY), MaxTop);
}

/*
 * Turns a scale factor into what the viewers show, and popup choices and typed text back into
 * factors. SetTheScale bounds the factor first, so the item and field text it returns describe the
 * factor that is applied. The functions keep no state, so they may be called in any order.
 */
#include "images/ScaleRules.h"

#include "platform/Text.h"

#include <array>
#include <cmath>

namespace ScaleRules {

namespace {
constexpr std::array<double, 9> kFactors = {0.5, 0.6, 0.75, 0.9, 1.0, 2.0, 3.0, 4.0, 5.0};
} // namespace

double Bounded(double factor) {
  if (!std::isfinite(factor)) return 1.0;
  return factor < kMinimumScale ? kMinimumScale : factor;
}

double OpeningScale(double stored) {
  if (!std::isfinite(stored) || stored == 0.0) return 1.0;
  return Bounded(stored);
}

int ScaledSide(int side, double factor) {
  if (side <= 0) return 0;
  // The fraction is cut, not rounded: a side of 333 at 0.5 is 166.5 and gives 166.
  const double scaled = std::trunc(double(side) * Bounded(factor));
  // Tested as a double before the cast, because a huge or infinite product does not fit an int.
  if (!(scaled < double(kMaxScaledSide))) return kMaxScaledSide;
  return scaled < 0 ? 0 : int(scaled);
}

std::optional<double> ItemFactor(int index) {
  if (index < 0 || index >= int(kFactors.size())) return std::nullopt;
  return kFactors[size_t(index)];
}

int ItemFor(double factor) {
  // Comparing the formatted texts ignores tiny differences: 2.000001 and 2.0 both match item 5.
  const QString text = txt::Format(factor, QStringLiteral("###0.0####"));
  for (size_t i = 0; i < kFactors.size(); ++i)
    if (text == txt::Format(kFactors[i], QStringLiteral("###0.0####"))) return int(i);
  return kCustomItem;
}

QString FieldText(double factor) { return txt::Format(factor, QStringLiteral("#%")); }

Setting SetTheScale(double factor) {
  const double f = Bounded(factor);
  return Setting{f, ItemFor(f), FieldText(f)};
}

bool AppliesField(int characterCode) { return characterCode == 13 || characterCode == 3; }

double FieldFactor(const QString& text) { return txt::Val(text) / 100.0; }

bool FieldTakesCharacter(int textLength, int selectedLength) {
  return textLength - selectedLength < 3;
}

std::optional<QSize> FitWindow(QSize picture, double factor, QSize minimum) {
  if (picture.isEmpty()) return std::nullopt;
  // A 640 x 480 picture at 1.0 needs 650 x 524.
  const int width = std::max(ScaledSide(picture.width(), factor) + kFitExtraWidth, minimum.width());
  const int height =
      std::max(ScaledSide(picture.height(), factor) + kFitExtraHeight, minimum.height());
  return QSize(width, height);
}

} // namespace ScaleRules

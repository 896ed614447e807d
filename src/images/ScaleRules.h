#pragma once
// The viewers' scale rules: the factor's bounds, the popup item and field text
// that show it, the typed field, the Fit Window size, and the factor a viewer
// opens with. A factor is canvas pixels per picture pixel (1.0 = actual size).

#include <QSize>
#include <QString>
#include <optional>

namespace ScaleRules {

inline constexpr double kMinimumScale = 0.01;
// The largest scaled side: far beyond any screen, and room left for margins
// and differences in an int.
inline constexpr int kMaxScaledSide = 1 << 30;

// Popup items: 0 "50" ... 8 "500", then "Custom" and (image viewer) "Fit Window".
inline constexpr int kCustomItem = 9;
inline constexpr int kFitWindowItem = 10;

// A factor as applied: non-finite counts as 1.0, below 0.01 becomes 0.01.
double Bounded(double factor);

// The factor a viewer applies when it opens from its stored copy: 0 and
// non-finite open at 1.0; the rest as Bounded.
double OpeningScale(double stored);

// Whole part of side x factor (the factor bounded), kept within
// 0 .. kMaxScaledSide.
int ScaledSide(int side, double factor);

// The factor of popup items 0 to 8; nothing for "Custom", "Fit Window" and
// any other index.
std::optional<double> ItemFactor(int index);

// The item that shows a factor: the listed one equal to it to five decimals,
// else "Custom".
int ItemFor(double factor);

// The field's text for a factor: "150%", "1%".
QString FieldText(double factor);

// What applying a factor shows and keeps.
struct Setting {
  double Scale = 1.0;
  int Item = 4;
  QString Field;
};
Setting SetTheScale(double factor);

// Return (13) and Enter (3) apply the field.
bool AppliesField(int characterCode);
// The factor typed into the field: its leading number / 100 (0 for none).
double FieldFactor(const QString& text);
// Whether a typed character may go into the field: at most 3 typed
// characters (what is selected is replaced).
bool FieldTakesCharacter(int textLength, int selectedLength);

// The window size that fits the scaled picture: its scaled size plus the
// canvas's margins (10 across, 44 down), each at least the window's minimum.
// Nothing without a picture.
inline constexpr int kFitExtraWidth = 10;
inline constexpr int kFitExtraHeight = 44;
std::optional<QSize> FitWindow(QSize picture, double factor, QSize minimum);

} // namespace ScaleRules

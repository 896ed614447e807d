#pragma once
// A city's Dock tile settings: fonts, lines and frames of its 128 x 128
// picture. Plain data; the drawing lives with the city.

#include <QColor>
#include <QString>

class DockSettings {
public:
  DockSettings() = default;

  // The font sizes the preferences window takes. Text larger than the tile
  // is cut at its edges; the upper bound only keeps the picture drawable.
  static constexpr int kMinFontSize = 8;
  static constexpr int kMaxFontSize = 1000;

  // A new record with every field copied, the title only when asked.
  DockSettings Copy(bool includeTitle) const;

  QString FontFace = QStringLiteral("Geneva");
  QColor FontColor = QColor(0, 0, 0);
  int FontSize = 24;
  // Shown by line code 1; the station code when empty.
  QString DockTitle;
  bool ShowIcon = true;
  int BoxThickness = 2;
  // Draw the blue frame regardless of the download state (the preferences
  // window's preview copy only).
  bool PrefSettings = false;
  int Line1 = 1;
  int Line2 = 2;
  int Line1Offset = 24;
  int Line2Offset = 48;
};

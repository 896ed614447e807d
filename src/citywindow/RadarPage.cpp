/*
 * Turns a city's stored radar choices into plain values: popup rows, a file name, web addresses
 * and rectangles. Nothing here draws or reads a file, and no result depends on an earlier call, so
 * the functions can be called in whatever order. What ties them together is the row number: a
 * position in the list from Rows is the number that RowToSelect checks and that FileName and Stem
 * take.
 */
#include "citywindow/RadarPage.h"

#include "city/RadarProducts.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace RadarPage {

namespace {
constexpr int kDefaultWidth = 630;
constexpr int kDefaultHeight = 440;
// The centred viewer stands this much lower than the middle of the screen.
constexpr int kTopNudge = 14;
// A title bar counts as reachable when this much of it, across and down, is
// on some screen.
constexpr int kTitleBarHeight = 24;
constexpr int kGripWidth = 40;

// Rounds down even when the length exceeds the screen: 800 against 801 gives floor(-0.5) = -1,
// where integer division would give 0.
int Centred(int screenStart, int screenLength, int length) {
  return screenStart + int(std::floor((screenLength - length) / 2.0));
}
} // namespace

QStringList Rows(const QString& customName, const QString& customUrl) {
  QStringList rows = {QStringLiteral("None")};
  for (int i = RadarProducts::kFirstProduct; i <= RadarProducts::kLastProduct; ++i)
    rows.append(RadarProducts::Label(i));
  // The custom row has to come last so that it lands on kCustomRow, after "None" at 0 and the
  // products.
  if (!customName.isEmpty() && !customUrl.isEmpty()) rows.append(customName);
  return rows;
}

int RowToSelect(int stored, int rowCount) {
  return (stored < 0 || stored > rowCount - 1) ? kNone : stored;
}

QString FileName(int cityNumber, const QString& radarCode, int row, QString* reason) {
  if (cityNumber < 0) {
    if (reason) *reason = QStringLiteral("the city number is negative");
    return {};
  }
  // Tested before the radar code, because the custom image's file name is made without that code.
  if (row == kCustomRow) return RadarProducts::CustomFileName(cityNumber);
  if (!RadarProducts::IsFileSiteCode(radarCode)) {
    if (reason)
      *reason = QStringLiteral("the radar code is not letters and digits beginning with a letter");
    return {};
  }
  return QString::number(cityNumber) + radarCode.toLower() + QString::number(row) + u'0';
}

QString Stem(const QString& radarHost, int row, const QString& radarCode) {
  const QString code = RadarProducts::ProductCode(row);
  if (code.isEmpty() || !RadarProducts::IsValidSiteCode(radarCode)) return {};
  return QStringLiteral("http://") + radarHost + QStringLiteral("/ridge/lite/") + code + u'/' +
         radarCode.right(3).toUpper();
}

std::optional<QUrl> HelpUrl(const QString& radarHost) {
  static const QRegularExpression re(
      QStringLiteral("^([A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                     "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)(?::([0-9]{1,5}))?$"));
  const QRegularExpressionMatch m = re.match(radarHost);
  if (!m.hasMatch()) return std::nullopt;
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(m.captured(1), QUrl::StrictMode);
  if (m.hasCaptured(2)) {
    // At most five digits get this far, so toInt can't overflow; 0 and 99999 still have to be
    // refused by the range.
    const int port = m.captured(2).toInt();
    if (port < 1 || port > 65535) return std::nullopt;
    url.setPort(port);
  }
  url.setPath(QStringLiteral("/jetstream/remote/radarfaq.htm"));
  url.setFragment(QStringLiteral("more"));
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  return url;
}

QRect FitRect(const QSize& canvas, const QSize& picture) {
  const int cw = canvas.width(), ch = canvas.height();
  const int pw = picture.width(), ph = picture.height();
  if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return {};
  const double down = double(ch) / ph;
  const double across = double(cw) / pw;
  // The smaller factor keeps both sides on the canvas: 300 x 100 on 600 x 400 has factors 4 down
  // and 2 across, so 2 gives 600 x 200 at (0, 100).
  const double s = down <= across ? down : across;
  // A hair of slack, so that a side scaled onto the canvas exactly is not
  // cut by one pixel through rounding.
  const int w = int(pw * s + 1e-9);
  const int h = int(ph * s + 1e-9);
  if (ch - h < cw - w) return QRect((cw - w) / 2, 0, w, h);
  return QRect(0, (ch - h) / 2, w, h);
}

QString NoticeText() {
  return QStringLiteral("Radar data isn't downloaded.") + QChar(13) +
         QStringLiteral("Update city to attempt download of radar file.");
}

QRect ViewerGeometry(int storedLeft, int storedTop, int storedWidth, int storedHeight,
                     const QRect& mainScreen, const QRect& mainAvailable,
                     const QList<QRect>& availableAreas) {
  int w = storedWidth < 1 ? kDefaultWidth : storedWidth;
  int h = storedHeight < 1 ? kDefaultHeight : storedHeight;
  if (mainAvailable.width() > 0) w = std::min(w, mainAvailable.width());
  if (mainAvailable.height() > 0) h = std::min(h, mainAvailable.height());

  const int centredLeft = Centred(mainScreen.left(), mainScreen.width(), w);
  const int centredTop = Centred(mainScreen.top(), mainScreen.height(), h) + kTopNudge;
  // Only 0 means unset. A negative position is kept, since a screen left of or above the main one
  // has such coordinates.
  const int left = storedLeft == 0 ? centredLeft : storedLeft;
  const int top = storedTop == 0 ? centredTop : storedTop;

  const QRect titleBar(left, top - kTitleBarHeight, w, kTitleBarHeight);
  // A viewer narrower than 40 pixels can't show that much, so its full width counts instead.
  const int grip = std::min(w, kGripWidth);
  const bool reachable =
      std::any_of(availableAreas.begin(), availableAreas.end(), [&](const QRect& area) {
        // One area alone must show the grip and 12 pixels of the bar's height; parts on two
        // screens aren't added up.
        const QRect part = titleBar.intersected(area);
        return part.width() >= grip && part.height() >= kTitleBarHeight / 2;
      });
  if (reachable) return QRect(left, top, w, h);
  return QRect(centredLeft, std::max(centredTop, mainAvailable.top()), w, h);
}

} // namespace RadarPage

#pragma once
// The city window's Images page without any widget: the rows of its radar
// popup, the file each row reads, the address stem each product sets, the
// rectangle a picture is drawn into, the help page's address, and where the
// city's radar viewer opens.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace RadarPage {

constexpr int kNone = 0;
constexpr int kCustomRow = 8;

// "None", then the seven products; the custom image's name as a ninth row
// when both its name and its address are set.
QStringList Rows(const QString& customName, const QString& customUrl);
// The row a stored choice selects: one beyond the last row, and a negative
// one, select "None".
int RowToSelect(int stored, int rowCount);

// The file a row reads: "City<n>Custom" for the custom row; otherwise the
// city number, the radar code in lower case, the row and "0" ("1kgrr40").
// Empty (with `reason` set) when the radar code is not letters and digits
// beginning with a letter, or the city number is negative: such a code reads
// no file.
QString FileName(int cityNumber, const QString& radarCode, int row, QString* reason = nullptr);

// The address stem of products 1-7: "http://", the radar host, the product's
// path and the last three characters of the radar code in upper case
// (".../ridge/lite/N0S/GRR"). Empty for other rows and for a code that is not
// letters and digits only.
QString Stem(const QString& radarHost, int row, const QString& radarCode);

// The radar help page on the radar host, when the host setting is a bare host
// name (or IPv4 address) with an optional port; nothing otherwise.
std::optional<QUrl> HelpUrl(const QString& radarHost);

// Where a picture of `picture` size is drawn on a canvas of `canvas` size:
// scaled to fit with its proportions kept (enlarged as well as reduced) and
// centred along the side with the more room. An empty picture gives an empty
// rectangle.
QRect FitRect(const QSize& canvas, const QSize& picture);

// The notice drawn when no radar file is there (two lines, CR between).
QString NoticeText();

// The radar viewer's geometry (content area) from the city's stored values
// (0 = not set) on the main screen, whose full and available areas are
// given, among the available areas of all screens:
// - a width or height below 1 takes its default (630 x 440); one larger than
//   the main screen's available area is cut to it;
// - an unset left or top centres the viewer on the main screen (the top 14
//   pixels lower);
// - a position that leaves the title bar on no screen falls back to the
//   centred one, its top no higher than the available area's top.
QRect ViewerGeometry(int storedLeft, int storedTop, int storedWidth, int storedHeight,
                     const QRect& mainScreen, const QRect& mainAvailable,
                     const QList<QRect>& availableAreas);

} // namespace RadarPage

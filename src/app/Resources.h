#pragma once
// The program's pictures, cursors and radar-site table. Condition pictures
// and most others come from the Breeze icon theme, drawn from its SVG files at
// the size the caller asks for; the rest are our own drawings in the Qt
// resource file. Pictures are QImage ARGB32 whose alpha is the mask.

#include <QCursor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Resources {

// The icon theme's folder (holding "applets", "status", ...). Empty: the first
// "icons/breeze" found in the XDG data folders, else /usr/share/icons/breeze.
inline QString IconThemeFolder;

// Registers the program's Qt resources; the accessors call it themselves.
void Init();
// The theme folder in use.
QString ThemeFolder();
// Forgets every held picture, so that a changed theme folder takes effect.
void ClearPictures();

// Every name GlobalStuff::ReturnIcon can return, in order ("p01" … "p44",
// "NOAA", "pQuestion").
QStringList ConditionPictureNames();
// The theme file a condition picture is drawn from at that size; the empty
// text for pictures of our own ("pQuestion") and for unknown names.
QString ConditionThemeFile(const QString& name, const QSize& size);
// The condition picture of that name. A name followed by "Mask" gives the
// alpha of the same picture (Format_Alpha8, 255 = opaque). A missing theme
// file or an unknown name draws "pQuestion" and logs what was not found.
QImage ConditionPicture(const QString& name, const QSize& size = QSize(32, 32));

// Row picture of an event with a script, and of one without.
QImage ASIcon(const QSize& size = QSize(16, 16));
QImage NoASIcon(const QSize& size = QSize(16, 16));
// Home-city mark of the City Manager's list.
QImage house(const QSize& size = QSize(16, 16));
// Icons of the city window's flood, special, thunderstorm and tornado
// statement buttons, and its alert badge.
QImage newflood(const QSize& size = QSize(32, 32));
QImage newsevere(const QSize& size = QSize(32, 32));
QImage NewThunder(const QSize& size = QSize(32, 32));
QImage newTornado(const QSize& size = QSize(32, 32));
QImage caution(const QSize& size = QSize(32, 32));
// The program's own icon (windows, About box, tray before the first picture).
QImage ProgramIcon(const QSize& size = QSize(128, 128));

// Cursors of the panning picture canvas: while dragging, and otherwise.
QCursor ClosedHand();
QCursor OpenHand();

// The radar-site table: CR-separated lines of tab-separated code,
// description and state. Read once; empty when the resource is missing.
QString NexRadByICAO();

struct NexRadSite {
  QString Code;
  QString Description;
  QString State;
};
// The rows of a radar-site table: CR LF counts as one CR, and a line with an
// empty first field is skipped.
QList<NexRadSite> NexRadSites(const QString& table);

} // namespace Resources

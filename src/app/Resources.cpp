/*
 * Draws the program's pictures from SVG files and keeps the results in memory. A name is looked up
 * in one of two tables, SourcePath turns the Source found there into a file path, Render draws it
 * at the requested size, and Store holds the image under name and size. Condition pictures fall
 * back to the pQuestion drawing, while the other pictures come back as a null image on failure.
 * Held images are not tied to the theme folder, so ClearPictures must follow a change of
 * IconThemeFolder. The radar-site text is read separately, once, and split into rows on request.
 */
#include "app/Resources.h"

#include "app/GlobalStuff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>

// Outside any namespace: the macro declares the registration function.
static void InitStratovaneResources() { Q_INIT_RESOURCE(stratovane); }

namespace Resources {

namespace {

// Where a picture is drawn from: a theme icon (context folder and name, the
// size folder chosen per request) or one of our own SVG files.
struct Source {
  const char* context;
  // For a theme icon this is the bare file name without ".svg"; for one of our own drawings it is
  // the complete resource path.
  const char* name;
};

// Marks a Source as our own drawing. The context is compared with it as a pointer, not as text.
constexpr const char* kOwn = nullptr;

// The condition pictures, by what GlobalStuff::ReturnIcon picks each name for.
// Breeze has no separate haze, dreary, ice or heavy-cloud-by-night icons, so
// those share the nearest picture.
const QList<QPair<QString, Source>>& ConditionTable() {
  // A list and not a hash, because ConditionPictureNames hands the names out in this order. The
  // numbers have gaps: "p09", for example, has no row and is treated as an unknown name.
  static const QList<QPair<QString, Source>> table = {
      {QStringLiteral("p01"), {"applets", "weather-clear"}},
      {QStringLiteral("p02"), {"applets", "weather-few-clouds"}},
      {QStringLiteral("p03"), {"applets", "weather-clouds"}},
      {QStringLiteral("p04"), {"applets", "weather-clouds"}},
      {QStringLiteral("p05"), {"applets", "weather-mist"}},
      {QStringLiteral("p06"), {"applets", "weather-clouds"}},
      {QStringLiteral("p07"), {"applets", "weather-many-clouds"}},
      {QStringLiteral("p08"), {"applets", "weather-overcast"}},
      {QStringLiteral("p11"), {"applets", "weather-fog"}},
      {QStringLiteral("p12"), {"applets", "weather-showers-scattered"}},
      {QStringLiteral("p13"), {"applets", "weather-showers"}},
      {QStringLiteral("p14"), {"applets", "weather-showers-scattered-day"}},
      {QStringLiteral("p15"), {"applets", "weather-storm"}},
      {QStringLiteral("p16"), {"applets", "weather-storm"}},
      {QStringLiteral("p17"), {"applets", "weather-storm-day"}},
      {QStringLiteral("p18"), {"applets", "weather-showers"}},
      {QStringLiteral("p19"), {"applets", "weather-snow-scattered"}},
      {QStringLiteral("p20"), {"applets", "weather-snow-scattered"}},
      {QStringLiteral("p21"), {"applets", "weather-snow-scattered-day"}},
      {QStringLiteral("p22"), {"applets", "weather-snow"}},
      {QStringLiteral("p23"), {"applets", "weather-snow"}},
      {QStringLiteral("p24"), {"applets", "weather-freezing-rain"}},
      {QStringLiteral("p25"), {"applets", "weather-hail"}},
      {QStringLiteral("p26"), {"applets", "weather-freezing-rain"}},
      {QStringLiteral("p29"), {"applets", "weather-snow-rain"}},
      {QStringLiteral("p32"), {"applets", "weather-clouds-wind"}},
      {QStringLiteral("p33"), {"applets", "weather-clear-night"}},
      {QStringLiteral("p34"), {"applets", "weather-few-clouds-night"}},
      {QStringLiteral("p35"), {"applets", "weather-clouds-night"}},
      {QStringLiteral("p37"), {"applets", "weather-mist"}},
      {QStringLiteral("p38"), {"applets", "weather-clouds-night"}},
      {QStringLiteral("p39"), {"applets", "weather-showers-scattered-night"}},
      {QStringLiteral("p40"), {"applets", "weather-showers-night"}},
      {QStringLiteral("p41"), {"applets", "weather-storm-night"}},
      {QStringLiteral("p42"), {"applets", "weather-storm-night"}},
      {QStringLiteral("p43"), {"applets", "weather-snow-scattered-night"}},
      {QStringLiteral("p44"), {"applets", "weather-snow"}},
      {QStringLiteral("NOAA"), {"applets", "weather-none-available"}},
      {QStringLiteral("pQuestion"), {kOwn, ":/pictures/pQuestion.svg"}},
  };
  return table;
}

const QHash<QString, Source>& OtherTable() {
  // These pictures share Store with the condition pictures, so a name must not stand in both
  // tables, or whichever was drawn first would be returned for both. Names match by exact case.
  static const QHash<QString, Source> table = {
      {QStringLiteral("ASIcon"), {"mimetypes", "text-x-script"}},
      {QStringLiteral("NoASIcon"), {kOwn, ":/pictures/NoASIcon.svg"}},
      {QStringLiteral("house"), {"actions", "go-home"}},
      {QStringLiteral("newflood"), {kOwn, ":/pictures/newflood.svg"}},
      {QStringLiteral("newsevere"), {"status", "dialog-information"}},
      {QStringLiteral("NewThunder"), {"applets", "weather-storm"}},
      {QStringLiteral("newTornado"), {kOwn, ":/pictures/newTornado.svg"}},
      {QStringLiteral("caution"), {"status", "dialog-warning"}},
      {QStringLiteral("ProgramIcon"), {kOwn, ":/pictures/org.stratovane.StratovaneX.svg"}},
  };
  return table;
}

// Holds one image for each name and size drawn, and nothing drops out until ClearPictures, so
// asking for many different sizes makes it grow.
QHash<QString, QImage>& Store() {
  static QHash<QString, QImage> held;
  return held;
}

// Gives, for example, "house@16x16", so the same picture at another size is a separate entry.
QString Key(const QString& name, const QSize& size) {
  return name + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
         QString::number(size.height());
}

// The theme file for `source` whose size folder suits `size`: the smallest
// folder at least as large (its drawing is made for that size), else the
// largest there is. Empty when the theme has no such icon.
QString ThemeFile(const Source& source, const QSize& size) {
  const QDir context(ThemeFolder() + QLatin1Char('/') + QLatin1String(source.context));
  const QString file = QLatin1String(source.name) + QStringLiteral(".svg");
  QList<int> sizes;
  // A missing context folder lists no entries and ends as "no such icon". Only folders whose whole
  // name is a number count, and each is checked for the file, since an icon need not exist in
  // every size.
  for (const QString& entry : context.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const int n = entry.toInt(&ok);
    if (ok && QFileInfo::exists(context.filePath(entry + QLatin1Char('/') + file))) sizes.append(n);
  }
  if (sizes.isEmpty()) return QString();
  // The folder listing is ordered by name, which puts "128" before "16"; the search below needs
  // numeric order to stop at the smallest folder that fits.
  std::sort(sizes.begin(), sizes.end());
  // The longer side decides. With folders 16, 22 and 32, a request for 24x20 takes 32, and one for
  // 48x48 finds nothing large enough and keeps the last, 32.
  const int wanted = std::max(size.width(), size.height());
  int chosen = sizes.last();
  for (int n : sizes)
    if (n >= wanted) {
      chosen = n;
      break;
    }
  return context.filePath(QString::number(chosen) + QLatin1Char('/') + file);
}

// The path a source is drawn from, or the empty text (and a log line naming
// the missing theme file) when the theme lacks it.
QString SourcePath(const Source& source, const QSize& size) {
  if (source.context == kOwn) return QLatin1String(source.name);
  const QString path = ThemeFile(source, size);
  // Logged here and not in ThemeFile, so that ConditionThemeFile can ask for a path without
  // writing to the log.
  if (path.isEmpty())
    GlobalStuff::WriteToConsole(QStringLiteral("Picture not found: theme file ") + ThemeFolder() +
                                QLatin1Char('/') + QLatin1String(source.context) +
                                QStringLiteral("/<size>/") + QLatin1String(source.name) +
                                QStringLiteral(".svg"));
  return path;
}

QImage Render(const QString& path, const QSize& size) {
  // An empty path was already logged by SourcePath, so nothing is written here. A size with a zero
  // or negative side is also refused.
  if (path.isEmpty() || size.isEmpty()) return QImage();
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) {
    GlobalStuff::WriteToConsole(QStringLiteral("Picture not readable: ") + path);
    return QImage();
  }
  // The drawing is not stretched: a square one asked for at 32x16 covers 16x16, and the rest stays
  // transparent.
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return QImage();
  // A new QImage holds undefined pixels, so it must be cleared before drawing over it.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // Painting must have ended before the image is converted and handed out.
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A picture is held once drawn; a picture that could not be drawn is not, so
// the next call tries again.
QImage HeldPicture(const QString& name, const QSize& size) {
  Init();
  const QString key = Key(name, size);
  auto it = Store().constFind(key);
  if (it != Store().constEnd()) return it.value();
  const auto source = OtherTable().constFind(name);
  // A name outside the table gives a null image without a log line, unlike ConditionPicture.
  if (source == OtherTable().constEnd()) return QImage();
  const QImage image = Render(SourcePath(source.value(), size), size);
  if (!image.isNull()) Store().insert(key, image);
  return image;
}

} // namespace

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  InitStratovaneResources();
}

QString ThemeFolder() {
  // A folder set by hand is taken as it is, without looking whether it exists. Nothing is
  // remembered here, so each theme lookup sees the present value.
  if (!IconThemeFolder.isEmpty()) return IconThemeFolder;
  const QString found =
      QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/breeze"),
                             QStandardPaths::LocateDirectory);
  return found.isEmpty() ? QStringLiteral("/usr/share/icons/breeze") : found;
}

void ClearPictures() { Store().clear(); }

QStringList ConditionPictureNames() {
  QStringList names;
  for (const auto& row : ConditionTable()) names.append(row.first);
  return names;
}

QString ConditionThemeFile(const QString& name, const QSize& size) {
  for (const auto& row : ConditionTable())
    if (row.first == name)
      return row.second.context == kOwn ? QString() : ThemeFile(row.second, size);
  return QString();
}

QImage ConditionPicture(const QString& name, const QSize& size) {
  Init();
  // Drops the four letters of "Mask" and draws or fetches the plain picture: "p01Mask" becomes the
  // alpha of "p01". Only the plain picture is held; the mask is converted anew on each call.
  if (name.endsWith(QStringLiteral("Mask")))
    return ConditionPicture(name.chopped(4), size).convertToFormat(QImage::Format_Alpha8);

  const QString key = Key(name, size);
  auto it = Store().constFind(key);
  if (it != Store().constEnd()) return it.value();

  QImage image;
  // Tells an unknown name, logged below, from a known one that could not be drawn, which
  // SourcePath or Render has logged.
  bool known = false;
  for (const auto& row : ConditionTable())
    if (row.first == name) {
      known = true;
      image = Render(SourcePath(row.second, size), size);
      break;
    }
  if (!known) GlobalStuff::WriteToConsole(QStringLiteral("No condition picture named ") + name);
  // Whatever cannot be drawn shows as "not recognised" rather than as nothing.
  if (image.isNull()) image = Render(QStringLiteral(":/pictures/pQuestion.svg"), size);
  // The pQuestion drawing is held under the requested name too, so a failed picture is neither
  // retried nor logged again at this size until ClearPictures.
  if (!image.isNull()) Store().insert(key, image);
  return image;
}

QImage ASIcon(const QSize& size) { return HeldPicture(QStringLiteral("ASIcon"), size); }
QImage NoASIcon(const QSize& size) { return HeldPicture(QStringLiteral("NoASIcon"), size); }
QImage house(const QSize& size) { return HeldPicture(QStringLiteral("house"), size); }
QImage newflood(const QSize& size) { return HeldPicture(QStringLiteral("newflood"), size); }
QImage newsevere(const QSize& size) { return HeldPicture(QStringLiteral("newsevere"), size); }
QImage NewThunder(const QSize& size) { return HeldPicture(QStringLiteral("NewThunder"), size); }
QImage newTornado(const QSize& size) { return HeldPicture(QStringLiteral("newTornado"), size); }
QImage caution(const QSize& size) { return HeldPicture(QStringLiteral("caution"), size); }
QImage ProgramIcon(const QSize& size) { return HeldPicture(QStringLiteral("ProgramIcon"), size); }

QCursor ClosedHand() { return QCursor(Qt::ClosedHandCursor); }
QCursor OpenHand() { return QCursor(Qt::OpenHandCursor); }

QString NexRadByICAO() {
  static bool read = false;
  static QString table;
  if (read) return table;
  // Set before the file is opened, so a missing table is logged once and later calls return the
  // empty text.
  read = true;
  Init();
  QFile file(QStringLiteral(":/text/nexrad-sites.txt"));
  if (file.open(QIODevice::ReadOnly))
    table = QString::fromUtf8(file.readAll());
  else
    GlobalStuff::WriteToConsole(QStringLiteral("Radar-site table not found"));
  return table;
}

QList<NexRadSite> NexRadSites(const QString& table) {
  QString text = table;
  // Without this, splitting at CR would leave a line feed at the start of the next row's code. A
  // line feed on its own does not separate rows.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  QList<NexRadSite> sites;
  for (const QString& line : text.split(QLatin1Char('\r'))) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.value(0).isEmpty()) continue;
    // QStringList::value gives an empty text past the end, so a row with only a code and a
    // description is kept with an empty State.
    sites.append({fields.value(0), fields.value(1), fields.value(2)});
  }
  return sites;
}

} // namespace Resources

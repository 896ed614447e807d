// The Images page: the city's radar products in a popup, the stored picture
// drawn to fit, a one-picture refresh on demand, the radar help link, and the
// city's radar viewer opened from the picture.

#include "citywindow/gui/wNewCity.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "city/cCity.h"
#include "citywindow/RadarPage.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"
#include "platform/PlainName.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

void Log(const cCity& city, const QString& what) {
  GlobalStuff::WriteToConsole(S("City ") + QString::number(city.CityNumber) + S(": ") + what);
}

// The notice drawn in place of a radar file that is not there: the canvas's
// size, white, the two lines wrapped to the canvas less 10 pixels.
QImage DrawNoticePicture(const QSize& size) {
  QImage picture(size, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setPen(Qt::black);
  const QFontMetrics fm(p.font());
  const QRect room(0, 10 - fm.ascent(), std::max(1, size.width() - 10), size.height());
  p.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             RadarPage::NoticeText().replace(QChar(13), QChar(10)));
  return picture;
}

// Every city window without a radar file shows the same notice: one picture
// (a third of a megabyte) is drawn for its size and font and shared by all.
QImage NoticePicture(const QSize& size) {
  static QSize drawnSize;
  static QString drawnFont;
  static QImage drawn;
  const QString font = QGuiApplication::font().key();
  if (drawn.isNull() || drawnSize != size || drawnFont != font) {
    drawn = DrawNoticePicture(size);
    drawnSize = size;
    drawnFont = font;
  }
  return drawn;
}

} // namespace

QImage wNewCity::RadarFilePicture(const QString& path) {
  const QFileInfo info(path);
  if (m_radarCache.Path == path && m_radarCache.Size == info.size() &&
      m_radarCache.Modified == info.lastModified())
    return m_radarCache.Picture;
  // Any bytes may stand in the file; what does not read as a picture (within
  // the reader's allocation limit) is no picture.
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage picture = reader.read();
  m_radarCache = {path, info.size(), info.lastModified(), picture};
  return picture;
}

void wNewCity::MakeRadarList() {
  ErrorReport::Guarded(S("wNewCity:MakeRadarList"), [&] {
    cCity& city = Require(MyCity);
    int t = city.RadarType;
    auto* popup = Get<QComboBox>(S("pmRadarType"));
    const QStringList rows = RadarPage::Rows(city.CRName, city.CRURL);
    {
      // The choice below runs the change handling once, whether or not the
      // row differs from the one shown.
      const QSignalBlocker quiet(popup);
      popup->clear();
      popup->addItems(rows);
      t = RadarPage::RowToSelect(t, int(rows.size()));
      popup->setCurrentIndex(t);
    }
    pmRadarType_Change();
    city.RadarType = t;
  });
}

void wNewCity::pmRadarType_Change() {
  ErrorReport::Guarded(S("wNewCity:pmRadarType"), [&] {
    cCity& city = Require(MyCity);
    const int row = Get<QComboBox>(S("pmRadarType"))->currentIndex();
    city.RadarType = row;
    auto* refresh = Get<QPushButton>(S("pbRadarRefresh"));
    if (row >= 1 && row <= 7) {
      city.RadarBaseURL = RadarPage::Stem(GlobalStuff::RegionalHost, row, city.RadarCode);
      refresh->setEnabled(true);
    } else if (row == RadarPage::kCustomRow) {
      city.RadarBaseURL.clear();
      refresh->setEnabled(true);
    } else {
      city.RadarBaseURL.clear();
      refresh->setEnabled(false);
    }
    UpdateRadarTab();
  });
}

void wNewCity::UpdateRadarTab() {
  ErrorReport::Guarded(S("wNewCity:UpdateRadarTab"), [&] {
    cCity& city = Require(MyCity);
    const int row = Get<QComboBox>(S("pmRadarType"))->currentIndex();
    QString why;
    const QString name = RadarPage::FileName(city.CityNumber, city.RadarCode, row, &why);
    const QString folder = App::Exists() ? App::Instance().RadarFI : QString();
    std::optional<QString> path;
    if (name.isEmpty())
      Log(city, S("no radar file is read: ") + why);
    else if (folder.isEmpty())
      Log(city, S("no radar file is read: there is no Radar folder"));
    else if (!(path = PlainName::PathInside(folder, name, false, &why)))
      Log(city, S("no radar file is read: ") + why);

    if (path && QFileInfo(*path).isFile())
      ThePicture = RadarFilePicture(*path);
    else
      ThePicture = NoticePicture(Get<QWidget>(S("cRadar"))->size());
    RefreshRadar();
    if (city.BigRadarPTR) FeedRadarViewer(ThePicture);
  });
}

void wNewCity::RefreshRadar(QPainter* g) {
  if (!g) {
    Get<QWidget>(S("cRadar"))->update();
    return;
  }
  ErrorReport::Guarded(S("wNewCity:RefreshRadar"), [&] {
    const QSize canvas = Get<QWidget>(S("cRadar"))->size();
    g->setPen(QPen(QColor(0, 0, 0), 1));
    g->setBrush(Qt::NoBrush);
    g->drawRect(0, 0, canvas.width() - 1, canvas.height() - 1);
    if (ThePicture.isNull()) return;
    g->setRenderHint(QPainter::SmoothPixmapTransform);
    g->drawImage(RadarPage::FitRect(canvas, ThePicture.size()), ThePicture);
  });
}

void wNewCity::cRadar_Paint(QPainter& g) {
  ErrorReport::Guarded(S("wNewCity:cRadar:Paint"), [&] { RefreshRadar(&g); });
}

bool wNewCity::StaticText1_MouseDown(int, int) {
  if (const std::optional<QUrl> url = RadarPage::HelpUrl(GlobalStuff::RegionalHost))
    QDesktopServices::openUrl(*url);
  else
    GlobalStuff::WriteToConsole(
        S("The radar help page was not opened: the radar host setting is not a host name with "
          "an optional port"));
  return true;
}

void wNewCity::StaticText1_MouseEnter() {
  auto* link = Get<QWidget>(S("StaticText1"));
  QFont f = link->font();
  f.setUnderline(true);
  link->setFont(f);
}

void wNewCity::StaticText1_MouseExit() {
  auto* link = Get<QWidget>(S("StaticText1"));
  QFont f = link->font();
  f.setUnderline(false);
  link->setFont(f);
}

void wNewCity::pbRadarRefresh_Action() {
  ErrorReport::Guarded(S("wNewCity:pbRadarRefresh"), [&] {
    cCity& city = Require(MyCity);
    auto* busy = Get<QWidget>(S("caRadarTab"));
    auto* refresh = Get<QPushButton>(S("pbRadarRefresh"));
    auto* popup = Get<QComboBox>(S("pmRadarType"));
    busy->show();
    refresh->setEnabled(false);
    popup->setEnabled(false);
    // The city fetches the chosen picture and ends the refresh itself
    // (RadarRefreshEnded), on an answer as on a failure. When it sends
    // nothing, the page is idle again at once.
    if (city.StartSingleRadarRefresh()) return;
    if (city.RadarType >= 1 && city.RadarType <= RadarPage::kCustomRow)
      Log(city, S("the radar refresh sent no request"));
    busy->hide();
    popup->setEnabled(true);
  });
}

void wNewCity::RadarRefreshEnded() {
  ErrorReport::Guarded(S("wNewCity:RadarRefreshEnded"), [&] {
    Get<QWidget>(S("pbRadarRefresh"))->setEnabled(true);
    Get<QWidget>(S("pmRadarType"))->setEnabled(true);
    Get<QWidget>(S("caRadarTab"))->hide();
  });
}

bool wNewCity::cRadar_MouseDown(int, int) {
  return ErrorReport::Guarded(S("wNewCity:cRadar:MouseDown"), false, [&] {
    if (ThePicture.isNull()) return false;
    cCity& city = Require(MyCity);
    if (city.BigRadarPTR) {
      RaiseRadarViewer();
      return true;
    }
    const QScreen* main = QGuiApplication::primaryScreen();
    QList<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) areas.append(s->availableGeometry());
    const QRect screen = main ? main->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = main ? main->availableGeometry() : screen;
    const QRect geometry = RadarPage::ViewerGeometry(city.RadarLeft, city.RadarTop, city.RadarWidth,
                                                     city.RadarHeight, screen, available, areas);
    return OpenRadarViewer(geometry);
  });
}

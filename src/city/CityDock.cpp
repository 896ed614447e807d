// The city's Dock picture and the application's tile. The picture is an ARGB32
// image whose alpha is the mask: it starts transparent and every element is
// drawn opaque where it shows.

#include "app/ConditionIcons.h"
#include "app/ObservationTexts.h"
#include "app/Resources.h"
#include "app/Shell.h"
#include "city/AppDock.h"
#include "city/CityWindowInterface.h"
#include "city/cCity.h"
#include "platform/ErrorReport.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr int kSide = 128;
constexpr int kDefaultFontSize = 24;
constexpr int kDefaultThickness = 2;

bool IsMissing(double value) { return value < -300.0; }

// The text of a line code; any code outside 0-5 draws nothing.
struct DockTexts {
  QString Title, Temp, TempNoUnit, Felt, FeltNoUnit;

  QString ForCode(int code) const {
    switch (code) {
    case 1:
      return Title;
    case 2:
      return Temp;
    case 3:
      return TempNoUnit;
    case 4:
      return Felt;
    case 5:
      return FeltNoUnit;
    default:
      return QString();
    }
  }
};

// A frame `thickness` pixels wide inside the picture's edge, as a pen of that
// size drawing the 128 x 128 rectangle would leave it.
void DrawFrame(QPainter& p, int thickness, const QColor& colour) {
  if (thickness <= 0) return;
  p.fillRect(0, 0, kSide, thickness, colour);
  p.fillRect(0, kSide - thickness, kSide, thickness, colour);
  p.fillRect(0, 0, thickness, kSide, colour);
  p.fillRect(kSide - thickness, 0, thickness, kSide, colour);
}

} // namespace

void cCity::DockStyle1(const DockSettings& settings) {
  ErrorReport::Guarded(QStringLiteral("cCity:DockStyle1v2"), [&] {
    DockPicture = QImage();
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    if (picture.isNull()) return;
    picture.fill(Qt::transparent);
    DockPicture = picture;

    DockTexts texts;
    texts.Title = settings.DockTitle.isEmpty() ? ICAOCode : settings.DockTitle;
    texts.Temp = GlobalStuff::ReturnIntegerTemp(CurrentTemp, CurrentTempUnit + QStringLiteral("T"));
    texts.TempNoUnit =
        GlobalStuff::ReturnIntegerTemp(CurrentTemp, CurrentTempUnit + QStringLiteral("NU"));
    // Wind chill, else heat index (both in the wind-chill unit), else the
    // temperature itself in the temperature unit.
    double felt = CurrentTemp;
    QString feltUnit = CurrentTempUnit;
    if (!IsMissing(WindChill)) {
      felt = WindChill;
      feltUnit = WindChillUnit;
    } else if (!IsMissing(HeatIndex)) {
      felt = HeatIndex;
      feltUnit = WindChillUnit;
    }
    texts.Felt = GlobalStuff::ReturnIntegerTemp(felt, feltUnit + QStringLiteral("T"));
    texts.FeltNoUnit = GlobalStuff::ReturnIntegerTemp(felt, feltUnit + QStringLiteral("NU"));

    QString icon = GlobalStuff::ReturnIcon(
        DayCheckString, FullConditions.isEmpty() ? QStringLiteral("NOAA") : FullConditions,
        DayCheckString);
    if (icon.isEmpty() || icon == QLatin1String("NOAA")) icon = QStringLiteral("pQuestion");

    // The preferences file may hold anything: out-of-range sizes draw with
    // the defaults and the stored values stay as they are.
    const int fontSize = (settings.FontSize >= 1 && settings.FontSize <= DockSettings::kMaxFontSize)
                             ? settings.FontSize
                             : kDefaultFontSize;
    const int thickness = (settings.BoxThickness >= 0 && settings.BoxThickness <= 64)
                              ? settings.BoxThickness
                              : kDefaultThickness;

    QPainter p(&DockPicture);
    if (settings.ShowIcon) {
      // The condition picture carries its own alpha, which is its mask.
      const QImage iconPicture = Resources::ConditionPicture(icon, QSize(kSide, kSide));
      if (!iconPicture.isNull()) p.drawImage(QPoint(0, 0), iconPicture);
    }

    // Text needs the font database of a GUI application; widget-free callers
    // without one get the picture without its lines.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QFont font;
      // A face the system lacks ("Geneva") falls back to the default sans.
      font.setFamilies(
          {settings.FontFace, QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
      font.setStyleHint(QFont::SansSerif);
      font.setPixelSize(fontSize);
      font.setBold(false);
      p.setFont(font);
      const QColor colour = settings.FontColor.isValid() ? settings.FontColor : QColor(Qt::black);
      QColor opaque = colour;
      opaque.setAlpha(255);
      p.setPen(opaque);
      const QFontMetrics metrics(font);
      const auto drawLine = [&](int code, int baseline) {
        const QString text = texts.ForCode(code);
        if (text.isEmpty()) return;
        // Centred; a text wider than the picture starts left of it and is
        // cut at both sides.
        const int left = (kSide - metrics.horizontalAdvance(text)) / 2;
        p.drawText(QPoint(left, baseline), text);
      };
      drawLine(settings.Line1, settings.Line1Offset);
      drawLine(settings.Line2, settings.Line2Offset);
    }

    if (!SpecialStatements.isEmpty() || !FloodStatements.isEmpty() || !TStormString.isEmpty() ||
        !TornadoString.isEmpty())
      DrawFrame(p, thickness, QColor(255, 0, 0));
    // Drawn after the red frame, which it covers.
    if (ImDownloading || settings.PrefSettings) DrawFrame(p, thickness, QColor(0, 0, 255));
  });
}

void cCity::DockStyle1() {
  ErrorReport::Guarded(QStringLiteral("cCity:DockStyle1v1"), [&] { DockStyle1(DockStuff); });
}

void cCity::UpdateCityDock() {
  ErrorReport::Guarded(QStringLiteral("cCity:UpdateCityDock"), [&] {
    if (HomeCity) GlobalStuff::UpdateAppDock(*this);
    if (NewCityPTR) NewCityPTR->UpdateCityDock();
  });
}

namespace GlobalStuff {

void UpdateAppDock(cCity& city) {
  ErrorReport::Guarded(QStringLiteral("UpdateAppDock"), [&] {
    // A minimised home-city window stays where it is: hiding it would save
    // it as invisible and take it off the taskbar.
    city.DockStyle1();
    if (city.DockPicture.isNull()) {
      TheShell().ResetDockTile();
    } else {
      TheShell().SetDockTile(city.DockPicture);
    }
  });
}

} // namespace GlobalStuff

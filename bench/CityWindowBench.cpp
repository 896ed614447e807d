// The city window for a complete city on the offscreen platform.
//
// BuildCityWindow: what opening a window costs (construction from the
// description, Init, the creation codes, the first show). Aim: under 20 ms
// on one core, so that twenty cities open at start-up in under half a
// second.
// RefreshCityWindow: the codes a complete city sends its open window
// (0, 2, 1, 3, 4, 94, 98, 99, 97); RefreshAndPaintCityWindow adds a full
// repaint of the window. Aim: under 5 ms per window on one core.
// RefreshFullCityWindow: the same codes for a city whose every page is full
// (72 trend rows, ten forecast periods, statements of all four kinds, a
// 600 x 550 radar picture); RefreshFullAndRenderPage adds one render of the
// shown page (the Trend page). Aim: under 5 ms per window on one core.
//
// Pin it to one core to compare with the aims: taskset -c 0.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "app/gui/NamedPicture.h"
#include "app/gui/wRTError.h"
#include "astro/Observatory.h"
#include "city/TrendData.h"
#include "city/cCity.h"
#include "citywindow/gui/wNewCity.h"
#include "parse/MetarDecoder.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The windows the measures need, and nothing else: bare city windows (the
// figures are those of the window itself, not of the menu bar, tray tile or
// mini windows the program adds) and the error window.
class BenchShell : public NullShell {
public:
  ErrorWindowInterface* MakeErrorWindow() override { return new wRTError(); }
  CityWindowInterface* MakeCityWindow(cCity& city) override { return new wNewCity(city); }
  void MoonPictureChanged() override { wNewCity::RedrawMoonPictures(); }
};

// Every refresh that fills the window, as a whole download run sends them.
constexpr WindowUpdate kEveryRefresh[] = {
    WindowUpdate::Conditions, WindowUpdate::Trend,   WindowUpdate::Forecasts,
    WindowUpdate::Alerts,     WindowUpdate::Radar,   WindowUpdate::UTCClock,
    WindowUpdate::StatusLine, WindowUpdate::Almanac, WindowUpdate::DownloadFinished};

// A city whose last run completed: every value, sky layers, sun data, a
// green strip and statements. Nothing is started.
std::shared_ptr<cCity> CompleteCity() {
  auto c = std::make_shared<cCity>();
  c->Title = QStringLiteral("Grand Rapids, MI");
  c->Latitude = QStringLiteral("42.88");
  c->Longitude = QStringLiteral("-85.52");
  c->CityUTCOffset = -300;
  c->CurrentTempUnit = c->WindChillUnit = c->DewPointUnit = QStringLiteral("F");
  c->WindUnit = QStringLiteral("CM");
  c->BarometerUnit = QStringLiteral("IM");
  c->VisibilityUnit = QStringLiteral("VM");
  c->SunTypeUnit = QStringLiteral("ST");
  c->SunTimeDescUnit = QStringLiteral("LO");
  c->StatusUnit = QStringLiteral("DN");
  c->TrendUnit = QStringLiteral("E");
  c->ObsText = QStringLiteral("12/17/26 7:53 AM Local Time");
  c->CurrentTemp = 34;
  c->WindChill = 24.4;
  c->HeatIndex = kMissingValue;
  c->DewPoint = 28;
  c->Barometer = 30.05;
  c->PressureTrend = QStringLiteral("Rising");
  c->RH = 79;
  c->Visibility = 10;
  c->WinDirection = 240;
  c->CardinalWindDirection = QStringLiteral("West Southwest");
  c->WindSpeed = 15;
  c->GustSpeed = 25;
  c->Weather = QStringLiteral("Light Snow");
  c->FullConditions = QStringLiteral("Light Snow with Broken Clouds");
  c->DayCheckString = QStringLiteral("day");
  c->MyMetar = std::make_shared<MetarDecoder>();
  c->MyMetar->SkyCoverDescription = {QStringLiteral("Few"), QStringLiteral("Broken")};
  c->MyMetar->SkyCoverHeight = {35, 120};
  c->MyMetar->NewMETARString =
      QStringLiteral("METAR KGRR 171253Z 24015G25KT 10SM -SN FEW035 BKN120 01/M02 A3005");
  c->DLStatus = QStringList(cCity::kLastStep + 1, QStringLiteral("green"));
  c->CurrentDownloadNumber = 27;
  c->SpecialStatements = {QStringLiteral("Special Weather Statement|Snow squalls.")};
  c->MySunTime = std::make_shared<Observatory>(Date(), 42.88, -85.52, -300);
  c->NextUpdateDate = Date();
  c->LastUpdateDate = Date();
  c->Top = 100;
  c->Left = 100;
  return c;
}

void BuildCityWindow(benchmark::State& state) {
  auto city = CompleteCity();
  for (auto _ : state) {
    city->CreateWindow();
    state.PauseTiming();
    delete dynamic_cast<wNewCity*>(city->NewCityPTR.get());
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BuildCityWindow)->Unit(benchmark::kMillisecond);

void Refresh(benchmark::State& state, bool paint) {
  auto city = CompleteCity();
  city->CreateWindow();
  auto* w = dynamic_cast<wNewCity*>(city->NewCityPTR.get());
  QCoreApplication::processEvents();
  for (auto _ : state) {
    for (WindowUpdate code : kEveryRefresh) city->UpdateWindow(code);
    if (paint) w->repaint();
  }
  delete w;
}
void RefreshCityWindow(benchmark::State& state) { Refresh(state, false); }
void RefreshAndPaintCityWindow(benchmark::State& state) { Refresh(state, true); }
BENCHMARK(RefreshCityWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndPaintCityWindow)->Unit(benchmark::kMicrosecond);

// The pages of a complete city: 72 hourly trend rows with every summary
// line, ten forecast periods, statements of all four kinds and the chosen
// radar product's file (600 x 550 PNG) in `radarFolder`.
void FillPages(cCity& c, const QString& radarFolder) {
  c.CityNumber = 1;
  c.RadarCode = QStringLiteral("KGRR");
  c.RadarType = 1;
  auto trend = std::make_shared<TrendData>();
  const char* winds[] = {"NW 12", "W 8 G20", "Calm", "SW 15", "N 4"};
  for (int i = 0; i < 72; ++i) {
    TrendEntry e;
    e.TrendTime = Date::FromFields(2026, 12, 17, 7 - i);
    e.TrendTemp = 34 - (i % 9) * 1.5;
    e.TrendDew = 25 - (i % 5);
    e.TrendPressure = 30.05 - (i % 6) * 0.03;
    e.TrendWind = QString::fromLatin1(winds[i % 5]);
    e.TrendWeather = QStringLiteral("Light Snow");
    trend->TrendTable.append(e);
  }
  trend->TableMin = 22;
  trend->TableMax = 34;
  trend->TrendMin6 = 28;
  trend->TrendMax6 = 34;
  trend->TrendDate6 = Date::FromFields(2026, 12, 17, 6, 55);
  trend->TrendMin24 = 21.5;
  trend->TrendMax24 = 39;
  trend->TrendDate24 = trend->TrendDate6;
  trend->Trace3 = 0;
  trend->Trace3Date = trend->TrendDate6;
  trend->Trace6 = 0.12;
  trend->Trace6Date = trend->TrendDate6;
  trend->Trace24 = 0.48;
  trend->Trace24Date = trend->TrendDate6;
  c.MyTrendData = trend;
  const char* icons[] = {"p01", "p11", "p26", "p14", "p32", "p03", "p20", "p44", "p05", "p12"};
  c.FCSTList.clear();
  for (int i = 0; i < 10; ++i) {
    ForecastDay d;
    d.DayDesc = QStringLiteral("Day %1").arg(i);
    d.LongDayDesc = QStringLiteral("Long day %1").arg(i);
    d.ShortDesc = QStringLiteral("Snow Likely");
    d.LongDesc = QStringLiteral("Snow likely, mainly after noon. Cloudy, with a high near 33.");
    d.IconName = QString::fromLatin1(icons[i]);
    d.LowTemp = i % 2 ? 20 + i : -999;
    d.HiTemp = i % 2 ? -999 : 35 + i;
    d.POP = i * 10;
    c.FCSTList.append(d);
  }
  const Date expiry = Date::FromFields(2026, 12, 18, 12, 0);
  c.SpecialStatements = {QStringLiteral("Winter Weather Advisory|Snow.")};
  c.SpecialExpDate = {expiry};
  c.NonAlertStatements = {QStringLiteral("Hazardous Weather Outlook|Outlook.")};
  c.NonAlertExpDate = {expiry};
  c.TStormString = {QStringLiteral("Severe Thunderstorm Watch|Storms.")};
  c.TStormExpDate = {expiry};
  c.TornadoString = {QStringLiteral("Tornado Warning|Take cover.")};
  c.TornadoExpDate = {expiry};
  c.FloodStatements = {QStringLiteral("Flood Warning|Rivers.")};
  c.FloodExpDate = {expiry};
  QImage radar(600, 550, QImage::Format_ARGB32);
  radar.fill(QColor(20, 24, 30));
  {
    QPainter p(&radar);
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QPointF(300, 275), 150, 100);
  }
  radar.save(QDir(radarFolder).filePath(QStringLiteral("1kgrr10")), "PNG");
}

void RefreshFull(benchmark::State& state, bool render) {
  QTemporaryDir radarFolder;
  App::Instance().RadarFI = radarFolder.path();
  auto city = CompleteCity();
  FillPages(*city, radarFolder.path());
  city->CurrentTab = 1;
  city->CreateWindow();
  auto* w = dynamic_cast<wNewCity*>(city->NewCityPTR.get());
  QCoreApplication::processEvents();
  QImage page(w->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    for (WindowUpdate code : kEveryRefresh) city->UpdateWindow(code);
    if (render) {
      w->render(&page);
      benchmark::DoNotOptimize(page.constBits());
    }
  }
  delete w;
  App::Instance().RadarFI.clear();
}
void RefreshFullCityWindow(benchmark::State& state) { RefreshFull(state, false); }
void RefreshFullAndRenderPage(benchmark::State& state) { RefreshFull(state, true); }
BENCHMARK(RefreshFullCityWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshFullAndRenderPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  BenchShell shell;
  App app(shell);
  WindowBuilder::SetPictureLookup(&NamedPicture);
  GlobalStuff::UTCConvertOK = true;
  // A moon picture as the download would give one.
  QImage moon(100, 100, QImage::Format_ARGB32);
  moon.fill(Qt::black);
  {
    QPainter p(&moon);
    p.setBrush(QColor(230, 230, 210));
    p.drawEllipse(QPointF(50, 50), 38, 38);
  }
  GlobalStuff::MoonPicture = moon;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

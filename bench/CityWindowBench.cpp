// The city window for a complete city on the offscreen platform.
//
// BuildCityWindow: what opening a window costs (construction from the
// description, Init, the creation codes, the first show). Aim: under 20 ms
// on one core, so that twenty cities open at start-up in under half a
// second.
// RefreshCityWindow: the codes a complete city sends its open window
// (0, 2, 1, 3, 4, 94, 98, 99, 97); RefreshAndPaintCityWindow adds a full
// repaint of the window. Aim: under 5 ms per window on one core.
//
// Pin it to one core to compare with the aims: taskset -c 0.

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/gui/StratovaneApplication.h"
#include "astro/Observatory.h"
#include "city/cCity.h"
#include "citywindow/gui/wNewCity.h"
#include "parse/MetarDecoder.h"
#include "platform/Date.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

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
  c->HeatIndex = -999;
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
    for (int code : {0, 2, 1, 3, 4, 94, 98, 99, 97}) city->UpdateWindow(code);
    if (paint) w->repaint();
  }
  delete w;
}
void RefreshCityWindow(benchmark::State& state) { Refresh(state, false); }
void RefreshAndPaintCityWindow(benchmark::State& state) { Refresh(state, true); }
BENCHMARK(RefreshCityWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndPaintCityWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  App app;
  StratovaneApplication::InstallUiHooks();
  wNewCity::Install();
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

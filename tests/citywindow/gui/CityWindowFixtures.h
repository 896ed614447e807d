#pragma once
// What the city window's tests share: a city that is filled by hand and
// never started (its download start, cancel and sun recomputation are only
// recorded), four such cities to look at (day, night, every value missing,
// long texts), a moon picture drawn here, and a fixture that pins the clock
// and the global state and opens windows through the city as the program
// does.

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/gui/NamedPicture.h"
#include "astro/Observatory.h"
#include "city/cCity.h"
#include "citywindow/gui/wNewCity.h"
#include "parse/MetarDecoder.h"
#include "platform/Date.h"
#include "platform/ErrorReport.h"
#include "platform/gui/WindowBuilder.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace citywindowtest {

// A city whose download start, cancel and sun recomputation are recorded
// instead of done.
class ObservedCity : public cCity {
public:
  void StartDownLoad() override { Calls << QStringLiteral("StartDownLoad"); }
  void CancelDownload() override { Calls << QStringLiteral("CancelDownload"); }
  void RecalcSunData() override { Calls << QStringLiteral("RecalcSunData"); }
  QStringList Calls;
};

// The fixed "now" of every test: 17 December 2026, 08:05 local, UTC-5.
constexpr int kYear = 2026, kMonth = 12, kDay = 17, kHour = 8, kMinute = 5, kOffset = -300;

inline void PinClock() { Clock::Set(kYear, kMonth, kDay, kHour, kMinute, 0, kOffset); }

inline Date Today(int hour, int minute) {
  return Date::FromFields(kYear, kMonth, kDay, hour, minute);
}

// Sun and moon of Grand Rapids on the fixed day.
inline std::shared_ptr<Observatory> GrandRapidsSun() {
  return std::make_shared<Observatory>(Today(12, 0), 42.88, -85.52, kOffset);
}

// A city as the set-up leaves it before any report: every value missing,
// the usual units, a white strip. Nothing is started.
inline std::shared_ptr<ObservedCity> NewCity(const QString& title) {
  auto c = std::make_shared<ObservedCity>();
  c->Title = title;
  c->CityList = QStringLiteral("MIZ050|KGRR|") + title + QStringLiteral("|KGRR|GRR|MIC081");
  c->Latitude = QStringLiteral("42.88");
  c->Longitude = QStringLiteral("-85.52");
  c->CityUTCOffset = kOffset;
  c->CurrentTempUnit = QStringLiteral("F");
  c->WindChillUnit = QStringLiteral("F");
  c->DewPointUnit = QStringLiteral("F");
  c->WindUnit = QStringLiteral("CM");
  c->BarometerUnit = QStringLiteral("IM");
  c->VisibilityUnit = QStringLiteral("VM");
  c->SunTypeUnit = QStringLiteral("ST");
  c->SunTimeDescUnit = QStringLiteral("LO");
  c->StatusUnit = QStringLiteral("DN");
  c->TrendUnit = QStringLiteral("E");
  c->CurrentTemp = kMissingValue;
  c->WindChill = kMissingValue;
  c->HeatIndex = kMissingValue;
  c->DewPoint = kMissingValue;
  c->Barometer = kMissingValue;
  c->RH = kMissingValue;
  c->Visibility = kMissingValue;
  c->DayCheckString = QStringLiteral("day");
  c->MyMetar = std::make_shared<MetarDecoder>();
  c->DLStatus = QStringList(cCity::kLastStep + 1, QStringLiteral("white"));
  c->DLStatus[0].clear();
  c->Top = 100;
  c->Left = 120;
  return c;
}

inline void SetSky(cCity& c, const QStringList& covers, const QList<qint32>& heights) {
  c.MyMetar->SkyCoverDescription = covers;
  c.MyMetar->SkyCoverHeight = heights;
}

// A day city: partly cloudy, a gusty wind, sun data of the fixed date, a
// strip part way through a run.
inline std::shared_ptr<ObservedCity> DayCity() {
  auto c = NewCity(QStringLiteral("Grand Rapids, MI"));
  c->ObsText = QStringLiteral("12/17/26 7:53 AM Local Time");
  c->CurrentTemp = 34;
  c->WindChill = 24.4;
  c->DewPoint = 28;
  c->Barometer = 30.05;
  c->PressureTrend = QStringLiteral("Rising");
  c->RH = 79;
  c->Visibility = 10;
  c->WinDirection = 240;
  c->CardinalWindDirection = QStringLiteral("West Southwest");
  c->WindSpeed = 15;
  c->GustSpeed = 25;
  c->Weather.clear();
  c->FullConditions = QStringLiteral("Partly Cloudy");
  SetSky(*c, {QStringLiteral("Few"), QStringLiteral("Scattered")}, {35, 120});
  c->MyMetar->NewMETARString =
      QStringLiteral("METAR KGRR 171253Z 24015G25KT 10SM FEW035 SCT120 01/M02 A3005");
  for (int step = 1; step <= cCity::kLastStep; ++step)
    c->DLStatus[step] = step <= 12   ? QStringLiteral("green")
                        : step == 13 ? QStringLiteral("red")
                        : step == 14 ? QStringLiteral("yellow")
                                     : QStringLiteral("white");
  c->CurrentDownloadNumber = 14;
  c->MySunTime = GrandRapidsSun();
  c->NextUpdateDate = Today(9, 0);
  c->LastUpdateDate = Today(8, 0);
  return c;
}

// A night city: a clear night, astronomical twilight, the last update on the
// status line, a completed run.
inline std::shared_ptr<ObservedCity> NightCity() {
  auto c = NewCity(QStringLiteral("Marquette, MI"));
  c->ObsText = QStringLiteral("12/17/26 6:56 AM Local Time");
  c->CurrentTemp = 12;
  c->WindChill = 3.5;
  c->DewPoint = 5;
  c->Barometer = 30.21;
  c->BarometerUnit = QStringLiteral("MB");
  c->PressureTrend = QStringLiteral("Steady");
  c->RH = 73;
  c->Visibility = 10;
  c->VisibilityUnit = QStringLiteral("VK");
  c->WinDirection = 300;
  c->CardinalWindDirection = QStringLiteral("West Northwest");
  c->WindSpeed = 6;
  c->WindUnit = QStringLiteral("DK");
  c->FullConditions = QStringLiteral("Clear");
  c->DayCheckString = QStringLiteral("night");
  SetSky(*c, {QStringLiteral("Clear")}, {0});
  c->MyMetar->NewMETARString = QStringLiteral("METAR KMQT 171156Z 30006KT 10SM CLR M11/M15 A3021");
  c->SunTypeUnit = QStringLiteral("AT");
  c->StatusUnit = QStringLiteral("DL");
  for (int step = 1; step <= cCity::kLastStep; ++step)
    c->DLStatus[step] = step == 20 ? QStringLiteral("red") : QStringLiteral("green");
  c->CurrentDownloadNumber = 27;
  c->MySunTime = std::make_shared<Observatory>(Today(12, 0), 46.53, -87.55, kOffset);
  c->NextUpdateDate = Today(9, 0);
  c->LastUpdateDate = Today(7, 0);
  return c;
}

// A city with every value missing: no report, no sun data, a white strip.
inline std::shared_ptr<ObservedCity> MissingCity() {
  auto c = NewCity(QStringLiteral("Nowhere, ZZ"));
  c->CurrentDownloadNumber = 27;
  return c;
}

// A city with long texts: a long title and observation line, six layers in
// the detailed form (with its scroll bar) and a long wind with a gust.
inline std::shared_ptr<ObservedCity> LongCity() {
  auto c = NewCity(QStringLiteral("Llanfairpwllgwyngyll, Isle of Anglesey, Wales, United Kingdom"));
  c->ObsText = QStringLiteral("Wednesday, December 17, 2026 12:50 PM UTC Time");
  c->CurrentTemp = -4.5;
  c->CurrentTempUnit = QStringLiteral("FC");
  c->WindChill = -27;
  c->WindChillUnit = QStringLiteral("FC");
  c->DewPoint = -11;
  c->DewPointUnit = QStringLiteral("FC");
  c->Barometer = 29.12;
  c->PressureTrend = QStringLiteral("Falling");
  c->RH = 100;
  c->Visibility = 0.25;
  c->WinDirection = 340;
  c->CardinalWindDirection = QStringLiteral("North Northwest");
  c->WindSpeed = 55;
  c->GustSpeed = 78;
  c->WindUnit = QStringLiteral("CH");
  c->Weather = QStringLiteral("Heavy Snow Blowing Snow");
  c->FullConditions = QStringLiteral("Heavy Snow Blowing Snow with Overcast Skies");
  c->SkyConditionsDisplay = 1;
  SetSky(*c,
         {QStringLiteral("Few"), QStringLiteral("Scattered (TCU)"), QStringLiteral("Broken"),
          QStringLiteral("Broken (CB)"), QStringLiteral("Overcast"), QStringLiteral("Overcast")},
         {4, 12, 25, 40, 80, 250});
  c->MyMetar->NewMETARString = QStringLiteral(
      "METAR EGOV 171250Z 34055G78KT 1/4SM +SN BLSN FEW004 SCT012TCU BKN025 BKN040CB OVC080 "
      "OVC250 M20/M24 A2912 <b>bold</b>");
  c->SunTimeDescUnit = QStringLiteral("CY");
  c->MySunTime = std::make_shared<Observatory>(Today(12, 0), 53.25, -4.53, 0);
  c->FloodStatements = {QStringLiteral("Coastal Flood Warning|Flooding of low-lying roads.")};
  c->NextUpdateDate = Today(9, 0);
  c->CurrentDownloadNumber = 27;
  for (int step = 1; step <= cCity::kLastStep; ++step) c->DLStatus[step] = QStringLiteral("green");
  return c;
}

// A moon picture as the download would give one: 100 x 100, a lit disc on
// black, a red mark in the corner that the crop removes.
inline QImage TestMoonPicture() {
  QImage moon(100, 100, QImage::Format_ARGB32);
  moon.fill(Qt::black);
  QPainter p(&moon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.fillRect(0, 0, 8, 8, Qt::red);
  p.setBrush(QColor(230, 230, 210));
  p.drawEllipse(QPointF(50, 50), 38, 38);
  p.setBrush(QColor(40, 40, 40));
  p.drawEllipse(QPointF(66, 50), 34, 38);
  return moon;
}

class CityWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    PinClock();
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::UTCOffset = kOffset;
    GlobalStuff::MoonPicture = QImage();
    WindowBuilder::SetPictureLookup(&NamedPicture);
    // The city windows the program makes, and a new moon picture redrawing
    // the open ones, as the program's shell answers.
    shell.on.MakeCityWindow = [](cCity& city) -> CityWindowInterface* {
      return new wNewCity(city);
    };
    shell.on.MoonPictureChanged = [] { wNewCity::RedrawMoonPictures(); };
    testsupport::ClearLog();
  }
  void TearDown() override {
    for (const QPointer<wNewCity>& w : m_windows) delete w.data();
    m_windows.clear();
    m_cities.clear();
    GlobalStuff::MoonPicture = QImage();
    Clock::Clear();
  }

  // Opens the city's window as the program does (cCity::CreateWindow).
  template <typename C> wNewCity* Open(const std::shared_ptr<C>& city) {
    m_cities.push_back(city);
    city->CreateWindow();
    auto* w = dynamic_cast<wNewCity*>(city->NewCityPTR.get());
    if (w) m_windows.push_back(w);
    return w;
  }
  // Opens windows of the subclass `W` (a test's watcher) for a while.
  template <typename W> void UseWindowClass() {
    shell.on.MakeCityWindow = [](cCity& city) -> CityWindowInterface* { return new W(city); };
  }

  FakeShell shell;
  std::vector<QPointer<wNewCity>> m_windows;
  std::vector<std::shared_ptr<cCity>> m_cities;
};

} // namespace citywindowtest

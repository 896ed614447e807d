#pragma once
// What the tests of the city window's pages add to a city: trend rows,
// forecast periods, statements with their expiries and radar files in the
// test's own Radar folder, and a request starter that keeps each request
// for the test to answer.

#include "city/CityRequests.h"
#include "city/TrendData.h"
#include "city/cCity.h"
#include "parse/ForecastDay.h"
#include "platform/Date.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRadialGradient>
#include <memory>

namespace citywindowtest {

// A date `days` days from the fixed day at a local time (carried over).
inline Date OnDay(int days, int hour, int minute = 0) {
  return Date::FromFields(2026, 12, 17 + days, hour, minute);
}

inline TrendEntry Row(const Date& time, double temp, double dew, double pressure, const char* wind,
                      const char* weather) {
  TrendEntry e;
  e.TrendTime = time;
  e.TrendTemp = temp;
  e.TrendDew = dew;
  e.TrendPressure = pressure;
  e.TrendWind = QString::fromUtf8(wind);
  e.TrendWeather = QString::fromUtf8(weather);
  return e;
}

// A trend table of these rows; no extremes or amounts; TableMin/Max from
// the rows.
inline void SetTrend(cCity& city, const QList<TrendEntry>& rows) {
  if (!city.MyTrendData) city.MyTrendData = std::make_shared<TrendData>();
  TrendData& d = *city.MyTrendData;
  d = TrendData();
  d.TrendMin6 = d.TrendMax6 = d.TrendMin24 = d.TrendMax24 = kMissingValue;
  d.Trace3 = d.Trace6 = d.Trace24 = -1;
  d.TrendTable = rows;
  for (const TrendEntry& e : rows) {
    d.TableMin = std::min(d.TableMin, e.TrendTemp);
    d.TableMax = std::max(d.TableMax, e.TrendTemp);
  }
}

// `rows` hourly rows back from 07:00 of the fixed day, with every summary
// line filled.
inline void FullTrend(cCity& city, int rows, bool longWeather = false) {
  QList<TrendEntry> table;
  const char* winds[] = {"NW 12", "W 8 G20", "Calm", "SW 15", "N 4"};
  const char* weather[] = {"Light Snow", "", "Fog", "Cloudy", "Haze"};
  for (int i = 0; i < rows; ++i) {
    table.append(Row(OnDay(0, 7 - i), 34 - (i % 9) * 1.5, i % 7 == 3 ? -999 : 25 - (i % 5),
                     i % 11 == 5 ? -999 : 30.05 - (i % 6) * 0.03, winds[i % 5],
                     longWeather ? "Heavy Snow Blowing Snow Freezing Fog" : weather[i % 5]));
  }
  SetTrend(city, table);
  TrendData& d = *city.MyTrendData;
  d.TrendMin6 = 28;
  d.TrendMax6 = 34;
  d.TrendDate6 = OnDay(0, 6, 55);
  d.TrendMin24 = 21.5;
  d.TrendMax24 = 39;
  d.TrendDate24 = OnDay(0, 6, 55);
  d.Trace3 = 0;
  d.Trace3Date = OnDay(0, 6, 55);
  d.Trace6 = 0.12;
  d.Trace6Date = OnDay(0, 6, 55);
  d.Trace24 = 0.48;
  d.Trace24Date = OnDay(0, 6, 55);
}

// `count` periods "Day i": low and high alternate, some chances of rain.
inline void SetForecast(cCity& city, int count, bool longTexts = false) {
  const char* icons[] = {"p01", "p11", "p26", "p14", "NOAA", "p32", "p03", "", "p20", "p44"};
  city.FCSTList.clear();
  for (int i = 0; i < count; ++i) {
    ForecastDay d;
    d.DayDesc = QStringLiteral("Day %1").arg(i);
    d.LongDayDesc = QStringLiteral("Long %1").arg(i);
    d.ShortDesc = longTexts ? QStringLiteral("Snow Showers Likely then Blowing Snow")
                            : QStringLiteral("Short %1").arg(i);
    d.LongDesc = longTexts ? QStringLiteral("Text of period %1. ").arg(i).repeated(40).trimmed()
                           : QStringLiteral("Text of period %1").arg(i);
    d.IconName = QString::fromLatin1(icons[i % 10]);
    d.LowTemp = i % 2 == 1 ? 20 + i : -999;
    d.HiTemp = i % 2 == 0 ? 35 + i : (i % 4 == 1 ? 38 : -999);
    d.POP = (i * 20) % 100;
    city.FCSTList.append(d);
  }
}

// A statement with its expiry at `utcHour` of the fixed day (UTC, carried
// over into the next day above 23).
inline void AddStatement(QStringList& list, QList<Date>& expiries, const char* entry, int utcHour) {
  list.append(QString::fromUtf8(entry));
  expiries.append(Date::FromFields(2026, 12, 17, utcHour, 0));
}

// A radar-like PNG of that size: dark ground, echoes, a range ring.
inline bool WritePng(const QString& path, const QSize& size) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(QColor(20, 24, 30));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.setBrush(Qt::NoBrush);
  const QPointF centre(size.width() / 2.0, size.height() / 2.0);
  p.drawEllipse(centre, size.width() * 0.4, size.height() * 0.4);
  const QColor echoes[] = {QColor(0, 200, 0), QColor(230, 230, 0), QColor(230, 40, 30)};
  for (int i = 0; i < 3; ++i) {
    QRadialGradient g(centre + QPointF(size.width() * (0.1 * i - 0.1), size.height() * 0.05 * i),
                      size.width() * (0.25 - 0.06 * i));
    QColor c = echoes[i];
    g.setColorAt(0, c);
    c.setAlpha(0);
    g.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(g.center(), g.radius(), g.radius() * 0.7);
  }
  p.end();
  return picture.save(path, "PNG");
}

// Keeps every request the city sends; the test answers through its
// receiver.
class CapturedStarts {
public:
  struct Download : CityDownload {
    void Abort() override {}
  };
  CapturedStarts() {
    CityRequests::SetStarter([this](const CityRequest& r) {
      Requests.append(r);
      return std::make_unique<Download>();
    });
  }
  ~CapturedStarts() { CityRequests::SetStarter({}); }
  QList<CityRequest> Requests;
};

// Fills every page of a fixture city by its look ("day", "night",
// "missing", "long"), with its radar file in `radarFolder`.
inline void FillPages(cCity& city, const QString& look, const QString& radarFolder) {
  city.CityNumber = look == QLatin1String("day")       ? 1
                    : look == QLatin1String("night")   ? 2
                    : look == QLatin1String("missing") ? 3
                                                       : 4;
  city.RadarCode = look == QLatin1String("night") ? QStringLiteral("KMQT") : QStringLiteral("KGRR");
  city.RadarType = 1;
  if (look == QLatin1String("missing")) {
    city.MyTrendData = std::make_shared<TrendData>();
    city.MyTrendData->TableMin = 999;
    city.MyTrendData->TableMax = kMissingValue;
    return;
  }
  const bool isLong = look == QLatin1String("long");
  FullTrend(city, look == QLatin1String("night") ? 24 : 14, isLong);
  SetForecast(city, look == QLatin1String("night") ? 7 : 10, isLong);
  if (look == QLatin1String("day")) {
    AddStatement(city.SpecialStatements, city.SpecialExpDate,
                 "Winter Weather Advisory|Snow, mixed with freezing drizzle at times, is "
                 "expected.\rTotal snow accumulations of 2 to 4 inches.",
                 23);
    AddStatement(city.TStormString, city.TStormExpDate,
                 "Severe Thunderstorm Watch|Watch until 10 PM.", 20);
  } else if (look == QLatin1String("night")) {
    AddStatement(city.NonAlertStatements, city.NonAlertExpDate,
                 "Hazardous Weather Outlook|Lake effect snow showers are possible.", 29);
    AddStatement(city.FloodStatements, city.FloodExpDate, "Flood & Flash Flood Watch|Rivers.", 40);
  } else {
    const QString text =
        QStringLiteral("...BLIZZARD WARNING REMAINS IN EFFECT UNTIL 6 PM GMT THURSDAY... ")
            .repeated(30);
    for (const char* heading :
         {"Blizzard Warning For The Entire Isle Of Anglesey And The North Wales Coast",
          "Winter Storm Warning", "Wind Chill Warning"}) {
      city.SpecialStatements.append(QString::fromUtf8(heading) + u'|' + text);
      city.SpecialExpDate.append(Date::FromFields(2026, 12, 18, 18, 0));
    }
    AddStatement(city.TornadoString, city.TornadoExpDate,
                 "Tornado Warning For Northern Anglesey Until Further Notice|Take cover.", 30);
  }
  WritePng(QDir(radarFolder)
               .filePath(QString::number(city.CityNumber) + city.RadarCode.toLower() +
                         QStringLiteral("10")),
           QSize(600, 550));
}

} // namespace citywindowtest

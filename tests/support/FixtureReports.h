#pragma once
// Every observation report of the fixtures: the decoder's collection
// (metar/reports.txt) and the station files the fixture server gives the
// cities. Window tests take them into a city, as a download does, to show
// the texts that real reports make.

#include "TestSupport.h"
#include "city/cCity.h"
#include "parse/MetarDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

struct FixtureReport {
  QString Station;
  QString Text;
};

inline QList<FixtureReport> FixtureReports() {
  QList<FixtureReport> reports;
  // reports.txt: "@STATION", then the file's lines up to an empty line.
  const QStringList lines =
      QString::fromUtf8(ReadFile(FixturePath(QStringLiteral("metar/reports.txt"))))
          .split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1Char('@'))) continue;
    FixtureReport r{lines[i].mid(1).trimmed(), QString()};
    for (++i; i < lines.size() && !lines[i].isEmpty(); ++i) r.Text += lines[i] + QLatin1Char('\n');
    reports << r;
  }
  // The server's station files, named after their station (KMKG.1.txt).
  for (const char* folder : {"city/pub/data/observations/metar/stations", "city/data/METAR"}) {
    const QDir dir(FixturePath(QString::fromLatin1(folder)));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files))
      reports << FixtureReport{f.fileName().left(4).toUpper(),
                               QString::fromUtf8(ReadFile(f.filePath()))};
  }
  return reports;
}

// Fills `city` from the report through the city's own parsing, by day or by
// night; false when the report does not decode.
inline bool TakeReport(cCity& city, const FixtureReport& report, bool night = false) {
  if (!city.MyMetar) city.MyMetar = std::make_shared<MetarDecoder>();
  city.ICAOCode = report.Station;
  city.CurrConditions = report.Text;
  city.DayCheckString = night ? QStringLiteral("night") : QStringLiteral("day");
  city.UseAltConditions = false;
  city.ParseMETARData(1);
  return !city.UseAltConditions;
}

} // namespace testsupport

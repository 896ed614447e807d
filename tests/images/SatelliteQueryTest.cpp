/*
 * Checks the satellite query address that MakeSatURL builds from a SatInfo record and the global
 * SatelliteHost. The tests fix the order of the keys, which field feeds which key, and the percent
 * encoding of values.
 */
#include "images/SatelliteQuery.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using GlobalStuff::MakeSatURL;

TEST(SatelliteQuery, EmptyRecordGivesEveryKeyInOrder) {
  // The host is a global that outlives a test, so each test sets its own.
  GlobalStuff::SatelliteHost = QStringLiteral("sat.example");
  EXPECT_EQ(MakeSatURL(SatInfo()),
            QStringLiteral("http://sat.example/cgi-bin/get-goes?satellite=&lat=&lon=&map=&zoom="
                           "&info=&palette=&mapcolor=&quality=&width=&height=&past=0"));
}

TEST(SatelliteQuery, ValuesGoToTheirKeys) {
  GlobalStuff::SatelliteHost = QStringLiteral("127.0.0.1:8080");
  SatInfo info;
  info.SatSat = QStringLiteral("GOES-E+CONUS");
  info.SatWidth = QStringLiteral("640");
  info.SatLong = QStringLiteral("-87.5");
  info.SatLat = QStringLiteral("41.8");
  info.SatMap = QStringLiteral("county");
  info.SatZoom = QStringLiteral("2");
  info.SatType = QStringLiteral("ir");
  info.SatPalette = QStringLiteral("ir.pal");
  info.SatColor = QStringLiteral("red");
  info.SatQuality = QStringLiteral("90");
  // SatURL holds a finished address, not an input, so it must not appear in the result.
  info.SatURL = QStringLiteral("not part of the query");
  info.SatHeight = QStringLiteral("480");
  // The plus sign in the satellite name is sent as it stands, not as %2B.
  EXPECT_EQ(MakeSatURL(info),
            QStringLiteral("http://127.0.0.1:8080/cgi-bin/get-goes?satellite=GOES-E+CONUS"
                           "&lat=41.8&lon=-87.5&map=county&zoom=2&info=ir&palette=ir.pal"
                           "&mapcolor=red&quality=90&width=640&height=480&past=0"));
}

// Typed text cannot add keys, end the query or fake the frame counter.
TEST(SatelliteQuery, ValuesArePercentEncoded) {
  GlobalStuff::SatelliteHost = QStringLiteral("sat.example");
  SatInfo info;
  // The space, ampersand, equals and hash signs must become %20, %26, %3D and %23, or the text
  // would end its value early.
  info.SatLat = QStringLiteral("41 8&past=5#x");
  // The accented letter is encoded as its two UTF-8 bytes, C3 A9.
  info.SatColor = QStringLiteral("r\u00E9d\r\n");
  const QString url = MakeSatURL(info);
  EXPECT_TRUE(url.contains(QStringLiteral("&lat=41%208%26past%3D5%23x&lon=")));
  EXPECT_TRUE(url.contains(QStringLiteral("&mapcolor=r%C3%A9d%0D%0A&quality=")));
  EXPECT_EQ(url.count(QStringLiteral("past=")), 1);
  EXPECT_TRUE(url.endsWith(QStringLiteral("&past=0")));
  // Parsing the result back must find exactly the twelve keys, none added by the typed text.
  EXPECT_EQ(QUrlQuery(url.section(QLatin1Char('?'), 1)).queryItems().size(), 12);
}

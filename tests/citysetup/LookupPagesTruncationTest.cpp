// Every prefix of every look-up page through every reader, and pages of
// garbage: each reader returns (the sanitizers watch for bad reads), and what
// it gives is either a clean failure or a result the assistant can use as it
// is: codes of their shape, positions on the globe, popups within their caps.

#include "LookupPagesTestPages.h"
#include "citysetup/LookupPages.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

using namespace LookupPages;
using lookuptest::kForecastHost;

namespace {

// A code counts as found only when it has the exact shape for the length asked: EGLL has four
// characters, NYZ072 six. One not found must still hold kNoCode, so a caller that reads Code
// without looking at Found gets the placeholder and no scrap of the page.
void CheckCode(const CodeRead& r, int length) {
  if (r.Found) {
    ASSERT_TRUE(IsCode(r.Code, length)) << r.Code.toStdString();
  } else {
    ASSERT_EQ(r.Code, kNoCode);
  }
}

void CheckRows(const QList<PopupRow>& rows) {
  ASSERT_LE(rows.size(), kMaxRows);
  for (const PopupRow& row : rows) ASSERT_LE(row.Label.size(), kMaxLabel);
}

// Everything the readers can make of one page, checked.
void ReadEverything(const QString& page) {
  const USCodesResult us = FindUSCodes(page, kForecastHost);
  ASSERT_EQ(us.Kind, ClassifyUSPage(page));
  CheckCode(us.CondCode, 4);
  CheckCode(us.FCSTCode, 6);
  CheckCode(us.CountyCode, 6);
  CheckCode(us.RadarCode, 4);
  // Looking up the station and being a usable single place are the same thing. The county code is
  // left out of the demands below, so a page without one may still go on to the station.
  ASSERT_EQ(us.StartStationLookup, us.Kind == USPageKind::SinglePlace && !us.BadLookup);
  if (us.StartStationLookup) {
    ASSERT_TRUE(us.CondCode.Found && us.FCSTCode.Found && us.RadarCode.Found);
    // The host is a dummy. What counts is that a found code is enough to build an address.
    ASSERT_FALSE(StationPositionUrl(QStringLiteral("h"), us.CondCode.Code).isEmpty());
  }
  const MultipleCodesResult m = ParseMultipleCodes(page, kForecastHost);
  // Found, the rows and the reason must agree: rows without a reason, or a reason without rows.
  ASSERT_EQ(m.Found, !m.Rows.isEmpty());
  ASSERT_EQ(m.Found, m.Reason.isEmpty());
  ASSERT_LE(m.Rows.size(), kMaxRows);
  for (const PopupRow& row : m.Rows) {
    ASSERT_FALSE(row.Tag.isEmpty());
    ASSERT_FALSE(row.Tag.contains(QLatin1Char(' ')));
    ASSERT_FALSE(row.Tag.contains(QLatin1Char('\r')));
  }

  const LatLongResult ll = FindLatLong(page);
  ASSERT_EQ(ll.Found, ll.Reason.isEmpty());
  if (ll.Found) {
    // The comparison also fails for a NaN, since a NaN is not less than or equal to anything. The
    // piece 1e999 in the marker soup is there to try a number too large for a double.
    ASSERT_TRUE(std::fabs(ll.Lat) <= 90.0 && std::fabs(ll.Long) <= 180.0);
    ASSERT_FALSE(ll.LatText.isEmpty());
    ASSERT_FALSE(ll.LongText.isEmpty());
  }

  const NonUSPageResult n = ReturnFromNonUSSocket(page);
  const CountryListResult c = FindCountries(page);
  // Both ways to a country list keep the same rules. On a page that is no country list, the unused
  // Countries result must still read as a proper failure.
  for (const CountryListResult& k : {n.Countries, c}) {
    CheckRows(k.Rows);
    ASSERT_EQ(k.Found, !k.Rows.isEmpty());
    if (k.Found) {
      // Row 0 is the prompt, so a found list needs at least one country after it.
      ASSERT_GE(k.Rows.size(), 2);
      ASSERT_EQ(k.Rows[0].Label, kPickACountryRow);
      ASSERT_EQ(k.StatusText, kCountryListReady);
    } else {
      ASSERT_EQ(k.StatusText, kCountryListFailed);
    }
  }
  const CityListResult cities = FindNonUSCities(page);
  CheckRows(cities.Rows);
  // The popup gets a row even on failure: a single one tagged kNoStation.
  ASSERT_FALSE(cities.Rows.isEmpty());
  ASSERT_EQ(cities.Found, cities.SelectFirst);
  if (cities.Found) {
    for (const PopupRow& row : cities.Rows) ASSERT_TRUE(IsCode(row.Tag, 4));
  } else {
    ASSERT_EQ(cities.Rows.size(), 1);
    ASSERT_EQ(cities.Rows[0].Tag, kNoStation);
  }
  if (!n.IsCountryList) {
    ASSERT_EQ(n.Cities.Rows.size(), cities.Rows.size());
  }

  const LookupStep step =
      NextLookupStep(QStringLiteral("127.0.0.1:81/x/zipcity.php?a=1"), 200, QString(), page, 0);
  if (step.What == LookupStep::Kind::Follow) {
    ASSERT_TRUE(step.Url.startsWith(QStringLiteral("127.0.0.1:81/")));
  }
}

TEST(LookupPagesTruncation, EveryPrefixOfEveryPageThroughEveryReader) {
  for (const QString& name : lookuptest::AllPageNames()) {
    const QString page = lookuptest::Page(name);
    // An empty page would run the loop below once, at length 0, and pass without testing anything.
    ASSERT_FALSE(page.isEmpty()) << name.toStdString();
    // The end is included, so both the empty page and the whole one are read.
    for (qsizetype length = 0; length <= page.size(); ++length) {
      SCOPED_TRACE(name.toStdString() + " cut at " + std::to_string(length));
      ReadEverything(page.left(length));
      // A failed ASSERT leaves only the helper it stands in. Without this stop the same fault
      // would be reported again for many of the longer prefixes.
      if (HasFatalFailure()) return;
    }
  }
}

// A cut page never gives more than the whole one: a place page cut before its
// radar link is a bad look-up, a cut list gives fewer rows.
TEST(LookupPagesTruncation, CutPagesFailOrGiveLess) {
  const QString single = lookuptest::Page(QStringLiteral("us-single.html"));
  const qsizetype radar = single.indexOf(QStringLiteral("DS.p19r0/si.kenx"));
  // indexOf gives -1 for a missing marker, and the loop below would then try just 15 short cuts.
  ASSERT_GT(radar, 0);
  // The marker is 16 characters long, so the longest cut tried ends one short of it and lacks the
  // final x.
  for (qsizetype length = 0; length < radar + 16; ++length)
    ASSERT_FALSE(FindUSCodes(single.left(length), kForecastHost).StartStationLookup) << length;

  const QString station = lookuptest::Page(QStringLiteral("station.html"));
  const qsizetype boldEnd = station.indexOf(QStringLiteral("(dms)</B>"));
  // The index is that of the text (dms), five characters long. The longest cut tried thus lacks
  // its closing parenthesis and the whole end tag.
  for (qsizetype length = 0; length < boldEnd + 5; ++length)
    ASSERT_FALSE(FindLatLong(station.left(length)).Found) << length;

  for (const char* name : {"countries.html", "country.html", "us-several-form2.html"}) {
    const QString page = lookuptest::Page(QString::fromLatin1(name));
    const NonUSPageResult whole = ReturnFromNonUSSocket(page);
    // Each page goes through both the US and the non-US reader, so one bound serves them all: the
    // largest row count that any of the three lists reaches on the whole page.
    const qsizetype wholeRows = std::max({whole.Countries.Rows.size(), whole.Cities.Rows.size(),
                                          FindUSCodes(page, kForecastHost).Matches.Rows.size()});
    for (qsizetype length = 0; length <= page.size(); ++length) {
      const QString cut = page.left(length);
      const NonUSPageResult r = ReturnFromNonUSSocket(cut);
      ASSERT_LE(r.Countries.Rows.size(), wholeRows) << name << " " << length;
      // A failed city list still holds its one kNoStation row, so the bound may not drop below 1.
      ASSERT_LE(r.Cities.Rows.size(), std::max<qsizetype>(wholeRows, 1)) << name << " " << length;
      ASSERT_LE(FindUSCodes(cut, kForecastHost).Matches.Rows.size(), wholeRows);
    }
  }
}

TEST(LookupPagesTruncation, GarbageAndMarkerSoup) {
  // The fixed seed gives the same pages on each run, so a failure can be repeated.
  QRandomGenerator random(21);
  // Halves of the markers the readers search for, mixed with near-codes, a huge number, a two-byte
  // character and a control character. Put together at random they open things that do not close
  // and close things that were not opened.
  static const char* const pieces[] = {"<OPTION VALUE=\"",
                                       "> ",
                                       "</OPTION>",
                                       "NAME=\"cccc\"",
                                       "</select>",
                                       "world-wide",
                                       "Select a country",
                                       "<a href=",
                                       "</a>",
                                       ">",
                                       "\"",
                                       "/",
                                       "http://",
                                       "More than one match was found",
                                       "<!-- End Web Content -->",
                                       "</form>",
                                       "<table",
                                       "</table>",
                                       "Station Position:",
                                       "<B>",
                                       "</B>",
                                       "-",
                                       "N",
                                       "W",
                                       " ",
                                       "\r",
                                       "\n",
                                       "\t",
                                       "zone=",
                                       "warnzone=",
                                       "county=",
                                       "obhistory/",
                                       "getobext.php",
                                       "sid=",
                                       "&",
                                       "radar.php?rid=",
                                       "DS.p19r0/",
                                       "document.location.replace('",
                                       "')</script>",
                                       "EGLL",
                                       "NYZ072",
                                       "40-46-45N",
                                       "1e999",
                                       "\xc3\xa9",
                                       "\x01",
                                       "|"};
  constexpr int kPieces = int(sizeof(pieces) / sizeof(pieces[0]));
  for (int round = 0; round < 400; ++round) {
    QString page;
    const int count = int(random.bounded(1, 60));
    // These pages do not pass through ToCR, so the readers also meet bare line feeds. The upper
    // bound of random.bounded is excluded: a page has 1 to 59 pieces.
    for (int i = 0; i < count; ++i) page += QString::fromUtf8(pieces[random.bounded(kPieces)]);
    SCOPED_TRACE(page.toStdString());
    ReadEverything(page);
    if (HasFatalFailure()) return;
  }
  for (int round = 0; round < 50; ++round) {
    // Raw bytes of every value, zero included, take the path of a real reply through PageText and
    // ToCR. The length runs from 0 to 1999.
    QByteArray bytes(int(random.bounded(0, 2000)), '\0');
    for (char& b : bytes) b = char(random.bounded(256));
    ReadEverything(txt::ToCR(net::PageText(bytes)));
    if (HasFatalFailure()) return;
  }
}

// Pages built to make a careless walk go back over the page again and again:
// they must still be read (and quickly: the sanitizer build would otherwise
// take minutes here).
TEST(LookupPagesTruncation, HostileRepetitionsEnd) {
  const int n = 20000;
  // One option is 23 characters, so the page has about 460,000. With no end tag after each, a
  // search to the page's end from every option would take over four billion steps.
  const QString options = QStringLiteral("<OPTION VALUE=\"EGLL\"> x").repeated(n);
  ReadEverything(QStringLiteral("NAME=\"cccc\">") + options + QStringLiteral("\r</select>"));
  ReadEverything(QStringLiteral("world-wide Select a country: ") + options +
                 QStringLiteral("</OPTION>"));
  // The marker comes back every eight characters, with letters but no digits of a code behind it.
  ReadEverything(QStringLiteral("zone=XXC").repeated(n));
  ReadEverything(QStringLiteral("<title>Choose Location</title></form><table") +
                 QStringLiteral("<a href=\"/p\">").repeated(n));
  // Here each link is complete and stands between the proper markers, so the row cap must end the
  // list.
  ReadEverything(QStringLiteral("More than one match was found") +
                 QStringLiteral("<a href = \"/p\">P</a>").repeated(n) +
                 QStringLiteral("<!-- End Web Content -->"));
  // The value after sid= is nothing but blanks, which tries the skipping of white space.
  ReadEverything(QStringLiteral("getobext.php sid=") + QString(n, QLatin1Char(' ')));
}

} // namespace

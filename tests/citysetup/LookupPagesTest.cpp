// The look-up page readers over recorded-layout pages and tables of the cases
// that decide what a city is made of.

#include "citysetup/LookupPages.h"
#include "LookupPagesTestPages.h"

#include <gtest/gtest.h>

using namespace LookupPages;
using lookuptest::kForecastHost;
using lookuptest::Page;

namespace {

// Reads literals as UTF-8, which the test with a non-ASCII country code relies on.
QString S(const char* s) { return QString::fromUtf8(s); }

// ---- whole pages ------------------------------------------------------------------

TEST(LookupPages, SinglePlacePageGivesAllFourCodesAndAStationLookup) {
  const USCodesResult r = FindUSCodes(Page("us-single.html"), kForecastHost);
  EXPECT_EQ(r.Kind, USPageKind::SinglePlace);
  EXPECT_EQ(r.CondCode.Code, "KALB");
  EXPECT_EQ(r.FCSTCode.Code, "NYZ054");
  EXPECT_EQ(r.CountyCode.Code, "NYC001");
  EXPECT_EQ(r.RadarCode.Code, "KENX");
  EXPECT_FALSE(r.BadLookup);
  EXPECT_TRUE(r.StartStationLookup);
  EXPECT_TRUE(r.Reason.isEmpty());
  // The station found on this page is the input of the next look-up. A host may carry a port and a
  // path, and the path is kept in front of the script's own.
  EXPECT_EQ(StationPositionUrl(S("127.0.0.1:9/st"), r.CondCode.Code),
            "http://127.0.0.1:9/st/cgi-bin/nsd_lookup.pl?station=KALB");
}

TEST(LookupPages, ErrorPageIsABadLookup) {
  const USCodesResult r = FindUSCodes(Page("us-error.html"), kForecastHost);
  EXPECT_EQ(r.Kind, USPageKind::Error);
  // A bad lookup comes with a reason and does not start the station look-up.
  EXPECT_TRUE(r.BadLookup);
  EXPECT_FALSE(r.StartStationLookup);
  EXPECT_FALSE(r.Reason.isEmpty());
}

TEST(LookupPages, SeveralMatchesFirstFormPutsSiteLinksOnTheForecastHost) {
  const USCodesResult r = FindUSCodes(Page("us-several-form1.html"), kForecastHost);
  ASSERT_EQ(r.Kind, USPageKind::SeveralMatches);
  ASSERT_TRUE(r.Matches.Found);
  EXPECT_FALSE(r.BadLookup);
  // Asserted because the lines below index the rows.
  ASSERT_EQ(r.Matches.Rows.size(), 3); // the script link is dropped, "About" lies past the end
  EXPECT_EQ(r.Matches.Rows[0].Label, "Springfield, IL");
  EXPECT_EQ(r.Matches.Rows[0].Tag, kForecastHost +
                                       "/MapClick.php?CityName=Springfield&state=IL&site=ILX"
                                       "&textField1=39.8017&textField2=-89.6436");
  // Labels keep the markup found inside the link.
  EXPECT_EQ(r.Matches.Rows[1].Label, "<b>Springfield</b>, MA");
  EXPECT_TRUE(r.Matches.Rows[1].Tag.startsWith(kForecastHost + "/MapClick.php?"));
  // A link that names its own host keeps it; the forecast host is not put in front.
  EXPECT_EQ(r.Matches.Rows[2].Tag,
            "forecast.weather.gov/MapClick.php?CityName=Springfield&state=MO&site=SGF");
  // The one note belongs to the dropped script link. Links past the end of the list are not looked
  // at and leave none.
  EXPECT_EQ(r.Matches.Notes.size(), 1);
}

TEST(LookupPages, SeveralMatchesSecondFormReadsTheFirstTableAfterTheForm) {
  const USCodesResult r = FindUSCodes(Page("us-several-form2.html"), kForecastHost);
  ASSERT_EQ(r.Kind, USPageKind::SeveralMatches);
  // Two rows, with the same treatment as in the first form: a link with its own host stays on it,
  // and a site link goes to the forecast host.
  ASSERT_EQ(r.Matches.Rows.size(), 2);
  EXPECT_EQ(r.Matches.Rows[0].Label, "Portland, OR");
  EXPECT_EQ(r.Matches.Rows[0].Tag,
            "forecast.weather.gov/MapClick.php?CityName=Portland&state=OR&site=PQR");
  EXPECT_EQ(r.Matches.Rows[1].Tag,
            kForecastHost + "/MapClick.php?CityName=Portland&state=ME&site=GYX");
}

TEST(LookupPages, StationPageGivesFourDecimalPosition) {
  const LatLongResult r = FindLatLong(Page("station.html"));
  ASSERT_TRUE(r.Found);
  EXPECT_EQ(r.LatText, "40.7792");
  EXPECT_EQ(r.LongText, "-73.8800");
  // Lat keeps the unrounded value of 40-46-45: 45 / 3600 + 46 / 60 + 40 = 40.779166..., which the
  // text rounds to 40.7792. West longitudes are negative.
  EXPECT_DOUBLE_EQ(r.Lat, 45.0 / 3600.0 + 46.0 / 60.0 + 40.0);
}

TEST(LookupPages, CountryListGivesPromptThenCountries) {
  const NonUSPageResult r = ReturnFromNonUSSocket(Page("countries.html"));
  ASSERT_TRUE(r.IsCountryList);
  ASSERT_TRUE(r.Countries.Found);
  EXPECT_EQ(r.Countries.StatusText, kCountryListReady);
  // The first row is a prompt with an empty tag, so it can be told from a country. The carriage
  // return within the last label is kept.
  const QList<PopupRow> expected = {{S("Pick a Country"), QString()},
                                    {S("Australia"), S("AU")},
                                    {S("United Kingdom"), S("GB")},
                                    {S("Korea,Republic of"), S("KR")},
                                    {S("New\rZealand"), S("NZ")}};
  ASSERT_EQ(r.Countries.Rows.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.Countries.Rows[i].Label, expected[i].Label) << i;
    EXPECT_EQ(r.Countries.Rows[i].Tag, expected[i].Tag) << i;
  }
}

TEST(LookupPages, CountryPageListsCitiesToTheLineEnd) {
  const NonUSPageResult r = ReturnFromNonUSSocket(Page("country.html"));
  ASSERT_FALSE(r.IsCountryList);
  ASSERT_TRUE(r.Cities.Found);
  // A list that was read asks for its first city to be selected; the failure row does not.
  EXPECT_TRUE(r.Cities.SelectFirst);
  ASSERT_EQ(r.Cities.Rows.size(), 3);
  EXPECT_EQ(r.Cities.Rows[0].Label, "Aberdeen / Dyce");
  EXPECT_EQ(r.Cities.Rows[0].Tag, "EGPD");
  EXPECT_EQ(r.Cities.Rows[2].Label, "London / Heathrow Airport");
  EXPECT_EQ(r.Cities.Rows[2].Tag, "EGLL");
}

TEST(LookupPages, CountryPageWithoutCitiesGivesTheFailureRow) {
  const CityListResult r = ReturnFromNonUSSocket(Page("country-without-cities.html")).Cities;
  EXPECT_FALSE(r.Found);
  EXPECT_FALSE(r.SelectFirst);
  // Even a failure gives one row, so there is something to display. Its tag "ZZZZ" is refused by
  // StationPositionUrl, so choosing the row leads to no station address.
  ASSERT_EQ(r.Rows.size(), 1);
  EXPECT_EQ(r.Rows[0].Label, "No Cities Possible for this Country");
  EXPECT_EQ(r.Rows[0].Tag, "ZZZZ");
}

// ---- the kind of a place-search page ----------------------------------------------

TEST(LookupPages, SeveralMatchesMarkersComeBeforeTheErrorMarker) {
  // The markers are matched without regard to case and must be complete: "More than one match"
  // without "was found" does not count. A page with no marker, even an empty one, is taken for a
  // single place.
  const struct {
    const char* page;
    USPageKind kind;
  } cases[] = {
      {"More than one match was found. An error has occurred in your search",
       USPageKind::SeveralMatches},
      {"An error has occurred in your search <TITLE>choose location</title>",
       USPageKind::SeveralMatches},
      {"please SELECT one of the following choices", USPageKind::SeveralMatches},
      {"AN ERROR HAS OCCURRED IN YOUR SEARCH", USPageKind::Error},
      {"", USPageKind::SinglePlace},
      {"More than one match", USPageKind::SinglePlace},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyUSPage(S(c.page)), c.kind) << c.page;
}

// ---- the code readers --------------------------------------------------------------

TEST(LookupPages, CodeReaders) {
  using Reader = CodeRead (*)(QStringView);
  // Codes come out in upper case. A three-letter sid such as ALB gets a leading K, a four-letter
  // one stays, and the sid must end at "&". A plain zone= passes over NYC061 and goes on to
  // NYZ072, while warnzone= takes NYC061 as it stands. A radar rid of three letters gets a K as
  // well; the "si." form already has four.
  const struct {
    Reader reader;
    // A piece of page text, just long enough to hold the marker under test; the readers do not
    // need a whole document.
    const char* page;
    const char* code; // nullptr: not found
  } cases[] = {
      // The station.
      {FindUSAirportCode, "obhistory/klga.html", "KLGA"},
      {FindUSAirportCode, "obshistory.php?obvar=kalb", "KALB"},
      {FindUSAirportCode, "getobext.php?sid=ALB&num=72", "KALB"},
      {FindUSAirportCode, "getobext.php?sid=KALB&num=72", "KALB"},
      {FindUSAirportCode, "obhistory/KALB obshistory.php?obvar=KLGA", "KALB"},
      {FindUSAirportCode, "getobext.php?sid=A/B#&num=1", nullptr},
      {FindUSAirportCode, "getobext.php?sid=ALB", nullptr},
      {FindUSAirportCode, "getobext.php?num=1&x", nullptr},
      {FindUSAirportCode, "getobext.php?sid=ALBANY&num=1", nullptr},
      {FindUSAirportCode, "obhistory/K|AB", nullptr},
      {FindUSAirportCode, "obhistory/ KL", nullptr},
      {FindUSAirportCode, "obhistory/KL", nullptr},
      {FindUSAirportCode, "obhistory/K\rLG", nullptr},
      // The first marker present decides, even when its code is bad.
      {FindUSAirportCode, "obhistory/K-LG obshistory.php?obvar=KALB", nullptr},
      {FindUSAirportCode, "no marker", nullptr},
      // The forecast zone.
      {FindUSForecastCode, "zone=NYC061&x zone=NYZ072&y", "NYZ072"},
      {FindUSForecastCode, "warnzone=NYC061 zone=NYZ072", "NYC061"},
      {FindUSForecastCode, "ZONE=nyz072", "NYZ072"},
      {FindUSForecastCode, "zone=NYZ07", nullptr},
      {FindUSForecastCode, "zone=NYC061", nullptr},
      {FindUSForecastCode, "zone=NYZ0|2", nullptr},
      {FindUSForecastCode, "zone=", nullptr},
      // The county.
      {FindUSFIPSCode, "warncounty=nyc001&county=NYC999", "NYC001"},
      {FindUSFIPSCode, "county=NYC999", "NYC999"},
      {FindUSFIPSCode, "county=NY|999", nullptr},
      {FindUSFIPSCode, "countee", nullptr},
      // The radar site.
      {FindUSRadarCode, "radar.php?rid=okx", "KOKX"},
      {FindUSRadarCode, "DS.p19r0/si.kokx", "KOKX"},
      {FindUSRadarCode, "ds.P37CR/si.kbgm radar.php?rid=okx", "KBGM"},
      {FindUSRadarCode, "radar.php?rid=ok", nullptr},
      {FindUSRadarCode, "radar.php?rid=o/x", nullptr},
      {FindUSRadarCode, "DS.p19r0/si.ko", nullptr},
      {FindUSRadarCode, "", nullptr},
  };
  for (const auto& c : cases) {
    const CodeRead r = c.reader(S(c.page));
    // Found and the code are checked separately, since a reader that fails still returns a text.
    EXPECT_EQ(r.Found, c.code != nullptr) << c.page;
    // A failed reader gives "No Code", not an empty string, so callers have to look at Found and
    // not at whether the text is empty.
    EXPECT_EQ(r.Code, c.code ? S(c.code) : S("No Code")) << c.page;
  }
}

TEST(LookupPages, WhatAPartlyReadablePlacePageLeaves) {
  // Each page leaves out one of the four codes. Only the county can be spared; a lost station,
  // zone or radar site makes the lookup bad, yet the county is still read and kept.
  const struct {
    const char* page;
    bool badLookup;
    const char* county;
  } cases[] = {
      // No county: "No Code", nothing else affected.
      {"obhistory/KALB warnzone=NYZ054 radar.php?rid=enx", false, "No Code"},
      // No radar site: BadLookup, county kept, no station look-up.
      {"obhistory/KALB warnzone=NYZ054 county=NYC001", true, "NYC001"},
      // No station.
      {"warnzone=NYZ054 county=NYC001 radar.php?rid=enx", true, "NYC001"},
      // No zone.
      {"obhistory/KALB county=NYC001 radar.php?rid=enx", true, "NYC001"},
  };
  for (const auto& c : cases) {
    const USCodesResult r = FindUSCodes(S(c.page), kForecastHost);
    EXPECT_EQ(r.Kind, USPageKind::SinglePlace);
    EXPECT_EQ(r.BadLookup, c.badLookup) << c.page;
    // The station look-up starts exactly when the lookup is not bad, and a reason is given exactly
    // when it is.
    EXPECT_EQ(r.StartStationLookup, !c.badLookup) << c.page;
    EXPECT_EQ(r.Reason.isEmpty(), !c.badLookup) << c.page;
    EXPECT_EQ(r.CountyCode.Code, c.county) << c.page;
  }
}

// ---- the several-matches list ------------------------------------------------------

TEST(LookupPages, SeveralMatchesLinks) {
  // Accepted are paths from the root, put on the forecast host, and http addresses, which lose
  // their scheme. Dropped are other schemes, a user name, a blank, a path without a leading "/",
  // an empty host and a port above 65535. The quotes around the link are optional.
  const struct {
    const char* link; // as written in the page's href
    const char* tag;  // nullptr: the row is dropped
  } cases[] = {
      {"\"/MapClick.php?a=1\"", "127.0.0.1:8080/lookup/multi/MapClick.php?a=1"},
      {"/p", "127.0.0.1:8080/lookup/multi/p"},
      {"\"http://h.example:8081/p?q=1\"", "h.example:8081/p?q=1"},
      {"\"HTTP://h.example/p\"", "h.example/p"},
      {"\"https://h.example/p\"", nullptr},
      {"\"mailto:a@b.example\"", nullptr},
      {"\"http://user@h.example/p\"", nullptr},
      {"\"/a b\"", nullptr},
      {"\"MapClick.php?a=1\"", nullptr},
      {"\"http://\"", nullptr},
      {"\"http://h.example:99999/\"", nullptr},
  };
  for (const auto& c : cases) {
    // The second link is valid in every case, so the list is found even if the first is dropped.
    // Two rows then mean that the link was taken, and one that it was not.
    const QString page = S("More than one match was found <a href=") + S(c.link) +
                         S(">Place</a> <a href=\"/ok\">OK</a><!-- End Web Content -->");
    const MultipleCodesResult r = ParseMultipleCodes(page, kForecastHost);
    ASSERT_TRUE(r.Found) << c.link;
    if (c.tag) {
      ASSERT_EQ(r.Rows.size(), 2) << c.link;
      EXPECT_EQ(r.Rows[0].Tag, c.tag) << c.link;
      EXPECT_EQ(r.Rows[0].Label, "Place");
    } else {
      ASSERT_EQ(r.Rows.size(), 1) << c.link;
      // A dropped link is not passed over silently: it leaves one note.
      EXPECT_EQ(r.Notes.size(), 1) << c.link;
    }
  }
}

TEST(LookupPages, SeveralMatchesPagesThatListNothing) {
  // Each page has the marker of one of the two forms but breaks a single later step, so it is
  // recognised as a list and then yields nothing.
  const char* pages[] = {
      // First form without its end comment.
      "More than one match was found <a href=\"/p\">P</a>",
      // Second form without "</form>" or "<table".
      "<title>Choose Location</title><table><a href=\"/p\">P</a></table>",
      "<title>Choose Location</title></form><a href=\"/p\">P</a>",
      // No link, or a link that never closes.
      "<title>Choose Location</title></form><table></table>",
      "<title>Choose Location</title></form><table><a href=\"/p\">P</table>",
      "<title>Choose Location</title></form><table><a href=\"/p\"</table>",
  };
  for (const char* page : pages) {
    // Goes through FindUSCodes instead of the list parser, to check that an unreadable list also
    // marks the whole lookup as bad and gives a reason.
    const USCodesResult r = FindUSCodes(S(page), kForecastHost);
    ASSERT_EQ(r.Kind, USPageKind::SeveralMatches) << page;
    EXPECT_FALSE(r.Matches.Found) << page;
    EXPECT_TRUE(r.BadLookup) << page;
    EXPECT_TRUE(r.Matches.Rows.isEmpty()) << page;
    EXPECT_FALSE(r.Reason.isEmpty()) << page;
  }
}

TEST(LookupPages, SeveralMatchesWalkKeepsRowsBeforeAnUnclosedLink) {
  // The second link has no "</a>", which ends the walk there. The row already read stays, and the
  // list still counts as found.
  const MultipleCodesResult r =
      ParseMultipleCodes(S("<title>Choose Location</title></form><table>"
                           "<a href=\"/a\">A</a><a href=\"/b\">B</table>"),
                         kForecastHost);
  ASSERT_TRUE(r.Found);
  ASSERT_EQ(r.Rows.size(), 1);
  EXPECT_EQ(r.Rows[0].Label, "A");
}

// ---- the station position -----------------------------------------------------------

TEST(LookupPages, StationPositions) {
  // Degrees, minutes and seconds are joined by "-", and the last two may be absent. S and W, in
  // either case, make the value negative: 33-56-00S is -(33 + 56 / 60) = -33.9333. The limits of
  // 90 and 180 themselves are allowed, and one second more is not. Zero west is "0.0000" without a
  // minus sign.
  const struct {
    const char* position; // between <B> and </B>
    const char* lat;      // nullptr: not found
    const char* lon;
  } cases[] = {
      {"40-46-45N  073-52-48W", "40.7792", "-73.8800"},
      {"33-56-00S  151-10-00E", "-33.9333", "151.1667"},
      {"33-56-00s  151-10-00w (dms)", "-33.9333", "-151.1667"},
      {"40N  73W", "40.0000", "-73.0000"},
      {"00-00-00N  000-00-00W", "0.0000", "0.0000"},
      {"90-00-00S  180-00-00W", "-90.0000", "-180.0000"},
      {"95-00-00N  073-52-48W", nullptr, nullptr},
      {"40-46-45N  180-00-01E", nullptr, nullptr},
      {"40-46-45N 073-52-48W", nullptr, nullptr}, // one blank: no third field
      {"", nullptr, nullptr},
      {"N  W", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The position has to follow the label and stand between the bold tags; the table's text is
    // put exactly there.
    const LatLongResult r = FindLatLong(
        QString(S("<TD>Station Position:</TD><TD><B>") + S(c.position) + S("</B></TD>")));
    EXPECT_EQ(r.Found, c.lat != nullptr) << c.position;
    // A reason is given exactly when no position was found.
    EXPECT_EQ(r.Reason.isEmpty(), c.lat != nullptr) << c.position;
    if (c.lat) {
      EXPECT_EQ(r.LatText, c.lat) << c.position;
      EXPECT_EQ(r.LongText, c.lon) << c.position;
    }
  }
}

TEST(LookupPages, StationPageWithoutItsMarkersChangesNothing) {
  // In turn the label, both bold tags and the closing tag are left out. In the last page the tags
  // enclose the label, so no "<B>" follows it and the position behind is not read.
  for (const char* page :
       {"<B>40-46-45N  073-52-48W</B>", "Station Position: 40-46-45N  073-52-48W",
        "Station Position: <B>40-46-45N  073-52-48W", "<B>Station Position:</B> 40N  73W"}) {
    const LatLongResult r = FindLatLong(S(page));
    EXPECT_FALSE(r.Found) << page;
    // The result stays empty, with no half-read latitude left in it.
    EXPECT_TRUE(r.LatText.isEmpty());
  }
}

// ---- the country list and a country's page ------------------------------------------

TEST(LookupPages, CountryRowsStripLineFeedsAndTabsKeepCarriageReturns) {
  // The label starts after "> ", so the blank before the A is not part of it; the tab and the line
  // feed go, and the text closes up to "Abc".
  const CountryListResult r =
      FindCountries(S("world-wide Select a country: <OPTION VALUE=\"XA\"> A\tb\nc\rd</OPTION>"));
  ASSERT_TRUE(r.Found);
  // The prompt is row 0, so the one country is row 1.
  ASSERT_EQ(r.Rows.size(), 2);
  EXPECT_EQ(r.Rows[1].Label, "Abc\rd");
  EXPECT_EQ(r.Rows[1].Tag, "XA");
}

TEST(LookupPages, CountryListsThatListNothing) {
  // "world-wide" alone is enough to make each page a country list, even if nothing can be read
  // from it. The option needs both the "> " before its label and the "</OPTION>" after it.
  for (const char* page : {
           "world-wide and no options",
           "world-wide Select a country: <OPTION VALUE=\"XA\">A</OPTION>", // no "> "
           "world-wide Select a country: <OPTION VALUE=\"XA\"> A",         // no "</OPTION>"
           "world-wide",
       }) {
    const NonUSPageResult r = ReturnFromNonUSSocket(S(page));
    ASSERT_TRUE(r.IsCountryList) << page;
    EXPECT_FALSE(r.Countries.Found) << page;
    // On failure there is not even the prompt row, unlike a city list, which gets a failure row;
    // the status text carries the message.
    EXPECT_TRUE(r.Countries.Rows.isEmpty()) << page;
    EXPECT_EQ(r.Countries.StatusText, kCountryListFailed) << page;
  }
}

TEST(LookupPages, AnyPageHoldingWorldWideIsTheCountryList) {
  // This page also holds a readable city list, but "world-wide" is looked for first, so the cities
  // are not read at all.
  const NonUSPageResult r = ReturnFromNonUSSocket(
      S("NAME=\"cccc\"><OPTION VALUE=\"EGLL\"> London\r</select> world-wide"));
  EXPECT_TRUE(r.IsCountryList);
  EXPECT_FALSE(r.Countries.Found);
  EXPECT_TRUE(r.Cities.Rows.isEmpty());
}

TEST(LookupPages, CityRows) {
  // A label runs from "> " to the carriage return, or to a line feed if no return follows. The tag
  // keeps its case, so "egkk" stays as it is. In the row without a "> " of its own, EGKK takes the
  // label "M" of EGCC, and EGCC gives no row.
  const struct {
    const char* list; // after NAME="cccc", "</select>" appended
    QList<PopupRow> rows;
  } cases[] = {
      {"<OPTION VALUE=\"EGLL\"> London\r<OPTION VALUE=\"egkk\"> Gatwick\r",
       {{S("London"), S("EGLL")}, {S("Gatwick"), S("egkk")}}},
      // No line end before the list's end: 9 characters.
      {"<OPTION VALUE=\"EGLL\"> London Heathrow", {{S("London He"), S("EGLL")}}},
      {"<OPTION VALUE=\"EGLL\"> Lon", {{S("Lon<"), S("EGLL")}}},
      // A LF counts only when no CR follows.
      {"<OPTION VALUE=\"EGLL\"> Lon\ndon", {{S("Lon"), S("EGLL")}}},
      {"<OPTION VALUE=\"EGLL\"> Lon\ndon\r", {{S("Lon\ndon"), S("EGLL")}}},
      // A row with a bad station code is left out.
      {"<OPTION VALUE=\"EG|L\"> Bad\r<OPTION VALUE=\"EGLL\"> London\r", {{S("London"), S("EGLL")}}},
      {"<OPTION VALUE=\"EGL\"> Short\r", {{S("No Cities Possible for this Country"), S("ZZZZ")}}},
      // An option without "> " takes the next one's label.
      {"<OPTION VALUE=\"EGLL\"> London\r<OPTION VALUE=\"EGKK\">Gatwick\r<OPTION VALUE=\"EGCC\"> "
       "M\r",
       {{S("London"), S("EGLL")}, {S("M"), S("EGKK")}}},
      // One without "> " at all ends the walk.
      {"<OPTION VALUE=\"EGLL\"> London\r<OPTION VALUE=\"EGKK\">Gatwick\r",
       {{S("London"), S("EGLL")}}},
      {"", {{S("No Cities Possible for this Country"), S("ZZZZ")}}},
  };
  for (const auto& c : cases) {
    // The closing tag follows the text directly, so a label without a line end can run into it: "
    // Lon" gives "Lon<".
    const CityListResult r =
        FindNonUSCities(QString(S("<SELECT NAME=\"cccc\">") + S(c.list) + S("</select>")));
    // A case that expects nothing is recognised by the failure row's tag, which saves a separate
    // column in the table.
    const bool failed = c.rows.size() == 1 && c.rows[0].Tag == "ZZZZ";
    EXPECT_EQ(r.Found, !failed) << c.list;
    EXPECT_EQ(r.SelectFirst, !failed) << c.list;
    // The loop below indexes both lists, so a difference in length has to end the test here.
    ASSERT_EQ(r.Rows.size(), c.rows.size()) << c.list;
    for (qsizetype i = 0; i < r.Rows.size(); ++i) {
      EXPECT_EQ(r.Rows[i].Label, c.rows[i].Label) << c.list;
      EXPECT_EQ(r.Rows[i].Tag, c.rows[i].Tag) << c.list;
    }
  }
}

TEST(LookupPages, CountryPagesWithoutAList) {
  // The options must lie between NAME="cccc" and a "</select>" that comes after it. Each page
  // breaks this in another way, although the option itself is well formed.
  for (const char* page : {
           "<OPTION VALUE=\"EGLL\"> London\r</select>",                // no NAME="cccc"
           "NAME=\"cccc\"><OPTION VALUE=\"EGLL\"> London\r",           // no "</select>"
           "</select> NAME=\"cccc\"><OPTION VALUE=\"EGLL\"> London\r", // "</select>" before it
           "NAME=\"cccc\"></select><OPTION VALUE=\"EGLL\"> London\r",  // option after it
       }) {
    const CityListResult r = FindNonUSCities(S(page));
    EXPECT_FALSE(r.Found) << page;
    // Reading outside the list would give a London row here; the single row has to be the failure
    // row instead.
    ASSERT_EQ(r.Rows.size(), 1) << page;
    EXPECT_EQ(r.Rows[0].Tag, "ZZZZ");
  }
}

TEST(LookupPages, ListsStopAtTheRowCapAndLabelsAtTheirCap) {
  QString cities = S("NAME=\"cccc\">");
  QString countries = S("world-wide Select a country: ");
  // 50 options more than the cap, so both lists must be cut; the repeated codes also show that
  // equal rows are not merged.
  for (int i = 0; i < kMaxRows + 50; ++i) {
    cities += S("<OPTION VALUE=\"EGLL\"> London\r");
    countries += S("<OPTION VALUE=\"GB\"> United Kingdom</OPTION>\r");
  }
  cities += S("</select>");
  const CityListResult c = FindNonUSCities(cities);
  EXPECT_EQ(c.Rows.size(), kMaxRows);
  // Cutting the list leaves one note in all, not one for each option left out.
  EXPECT_EQ(c.Notes.size(), 1);
  const CountryListResult k = ReturnFromNonUSSocket(countries).Countries;
  // The prompt counts towards the cap, so a full country list holds one country less than
  // kMaxRows.
  EXPECT_EQ(k.Rows.size(), kMaxRows);
  EXPECT_EQ(k.Notes.size(), 1);

  // Options that never reach a line end or "</OPTION>" each label the rest.
  const QString longLine = S("NAME=\"cccc\"><OPTION VALUE=\"EGLL\"> ") + QString(1000, 'x') +
                           S("<OPTION VALUE=\"EGKK\"> y\r</select>");
  const CityListResult l = FindNonUSCities(longLine);
  // The long label does not use up the text behind it: the second option still gives its own row.
  ASSERT_EQ(l.Rows.size(), 2);
  EXPECT_EQ(l.Rows[0].Label, QString(kMaxLabel, 'x'));
}

// ---- addresses and redirects ---------------------------------------------------------

TEST(LookupPages, LookupAddresses) {
  // The station is trimmed and put in upper case before it goes into the address.
  EXPECT_EQ(StationPositionUrl(S("h.example"), S(" klga ")),
            "http://h.example/cgi-bin/nsd_lookup.pl?station=KLGA");
  // An empty result means that there is no address to ask. It is given for the failure row's tag
  // in either case, for a length other than four and for a blank or sign within the code.
  for (const char* bad : {"", "ZZZZ", "zzzz", "KL&A", "KLG", "KLGA1", "K LG"})
    EXPECT_TRUE(StationPositionUrl(S("h.example"), S(bad)).isEmpty()) << bad;
  EXPECT_EQ(CountryPageUrl(S("127.0.0.1:9/st"), S("GB")),
            "http://127.0.0.1:9/st/weather/GB_cc.html");
  // An empty country code is not refused here; it simply leaves its place in the file name empty.
  EXPECT_EQ(CountryPageUrl(S("h"), QString()), "http://h/weather/_cc.html");
  EXPECT_EQ(CountryPageUrl(S("h"), S("G B")), "http://h/weather/G%20B_cc.html");
  // The code is percent-encoded as UTF-8, "/" and "?" included, so it stays one part of the path
  // and cannot begin a query.
  EXPECT_EQ(CountryPageUrl(S("h"), S("é/?")), "http://h/weather/%C3%A9%2F%3F_cc.html");
  EXPECT_EQ(CountryListUrl(S("h:81")), "http://h:81/international.html");
}

TEST(LookupPages, NextLookupStep) {
  using K = LookupStep::Kind;
  // The same kind of address without and with its scheme; both must work as the base for a
  // relative target.
  const QString bare = S("127.0.0.1:81/x/zipcity.php?inputstring=Albany%2C%20NY");
  const QString full = S("http://forecast.weather.gov/zipcity.php?inputstring=a");
  // The call is found whatever its case. Its target must be in single quotes, start with "/" and
  // have a "</script>" behind it.
  const QString script = S("<script>DOCUMENT.location.replace('/x/p?a=1')</script>");
  // The address kept for a page is always whole, the first request's too.
  const char* const bareWhole = "http://127.0.0.1:81/x/zipcity.php?inputstring=Albany%2C%20NY";
  // Status 302 is followed to its Location, while 301 and 404 are handed on as pages. At 4 hops a
  // redirect is still followed and at 5 it fails, but a page that needs no further hop is accepted
  // at 5 too.
  const struct {
    QString url;
    int status;
    // The Location header; blanks around it are removed. It may be a path on the current host or a
    // full http address, and other schemes fail.
    const char* location;
    QString page;
    int hops;
    K kind;
    // The address kept with a page or the one to ask next; empty when the step fails. A path
    // replaces the whole old path, so "/p" drops the "/x" of the bare address.
    const char* next;
  } cases[] = {
      {bare, 200, "", S("<html>a page</html>"), 0, K::Page, bareWhole},
      {full, 200, "", S("<html>a page</html>"), 3, K::Page,
       "http://forecast.weather.gov/zipcity.php?inputstring=a"},
      {bare, 301, "http://h/moved", S("<html>moved</html>"), 0, K::Page, bareWhole},
      {bare, 404, "", S("not found"), 5, K::Page, bareWhole},
      {bare, 302, "/p", QString(), 0, K::Follow, "http://127.0.0.1:81/p"},
      {full, 302, " http://h.example/q?b=2 ", QString(), 4, K::Follow, "http://h.example/q?b=2"},
      {bare, 302, "", QString(), 0, K::Failed, ""},
      {bare, 302, "ftp://h.example/p", QString(), 0, K::Failed, ""},
      {bare, 302, "https://h.example/p", QString(), 0, K::Failed, ""},
      {bare, 302, "/p", QString(), 5, K::Failed, ""},
      {bare, 200, "", script, 0, K::Follow, "http://127.0.0.1:81/x/p?a=1"},
      {full, 200, "", script, 4, K::Follow, "http://forecast.weather.gov/x/p?a=1"},
      {full, 200, "", script, 5, K::Failed, ""},
      {full, 200, "", S("document.location.replace('http://h/p')</script>"), 0, K::Failed, ""},
      {full, 200, "", S("document.location.replace('/a b')</script>"), 0, K::Failed, ""},
      {full, 200, "", S("document.location.replace('/a\r')</script>"), 0, K::Failed, ""},
      {full, 200, "", S("document.location.replace(\"/p\")</script>"), 0, K::Failed, ""},
      {full, 200, "", S("document.location.replace('/p')"), 0, K::Failed, ""},
      {S("/zipcity.php"), 200, "", script, 0, K::Failed, ""},
  };
  for (const auto& c : cases) {
    // The current address supplies the host for a path target. "/zipcity.php" has none, so its
    // script redirect fails although the script is well formed.
    const LookupStep s = NextLookupStep(c.url, c.status, S(c.location), c.page, c.hops);
    EXPECT_EQ(s.What, c.kind) << c.status << " " << c.page.toStdString();
    EXPECT_EQ(s.Url, c.next) << c.status << " " << c.page.toStdString();
    // A reason accompanies a failed step and no other.
    EXPECT_EQ(s.Reason.isEmpty(), c.kind != K::Failed);
  }
}

} // namespace

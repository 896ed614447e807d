// The steps every forecast reader shares: text clean-up, day labels, county
// code, the kind of a page, the change test, and the US dispatch's refusals.

#include "ForecastTestPages.h"
#include "parse/ForecastPages.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

using namespace ForecastPages;
using forecasttest::EchoIcon;
using forecasttest::Page;

namespace {

// CR and LF count as blanks here: a run that mixes them with blanks shrinks to a single blank, so
// "rain\r\n\r\nlater" loses its empty line. The ends are shrunk but not trimmed, which is why "
// lead and trail " keeps one blank on both sides. Tabs are left as they are. QString compares null
// and empty as equal, so the last check does not tell the two apart.
TEST(ForecastCleanText, LineEndsAndBlankRunsBecomeOneBlank) {
  EXPECT_EQ(CleanText(QStringLiteral("rain\r\n\r\nlater")), QStringLiteral("rain later"));
  EXPECT_EQ(CleanText(QStringLiteral("a       b")), QStringLiteral("a b"));
  EXPECT_EQ(CleanText(QStringLiteral("  lead and trail \r")), QStringLiteral(" lead and trail "));
  EXPECT_EQ(CleanText(QStringLiteral("tab\t\tstays")), QStringLiteral("tab\t\tstays"));
  EXPECT_EQ(CleanText(QString()), QString());
}

// A day name is shortened only where a blank stands before or after it: "Monday" alone stays
// whole, while "Late Wednesday" becomes "Late Wed.". "Through" between two days becomes a dash, so
// "Monday Through Wednesday" gives "Mon. - Wed.".
TEST(ForecastDayLabels, DayNamesNextToABlankAreShortened) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Sunday Night", "Sun. Night"},
      {"Monday Through Wednesday", "Mon. - Wed."},
      {"Saturday Through Monday", "Sat. - Mon."},
      {"Monday", "Monday"},
      {"Tonight", "Tonight"},
      {"Late Wednesday", "Late Wed."},
      {"Thursday Night And Friday", "Thu. Night And Fri."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortDayLabel(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected))
        << c.name;
}

// A stored code is kept if it has the county shape: two letters, a C and three digits, in either
// letter case. Otherwise the code after the page's first "warncounty=" is taken if it has that
// shape, with its letter case unchanged. Failing both, the result is the text "No Code", which
// itself fails the shape test and so lets a later page supply the code.
TEST(ForecastCountyCode, KeepsACodeLearnsOtherwiseAndChecksTheShape) {
  // The county code here differs from the stored MIC121, so a result shows whether it came from
  // the stored value or from the page. The zone code OHZ011 in the same link must not be picked
  // up.
  const QString page = QStringLiteral("<a href=\"x?warncounty=OHC035&firewxzone=OHZ011\">");
  const struct {
    const char* fips;
    QString page;
    const char* expected;
  } cases[] = {
      {"MIC121", page, "MIC121"},  // already a county code
      {"mic121", page, "mic121"},  // the shape ignores letter case
      {"MIZ050", page, "OHC035"},  // a zone code is replaced
      {"No Code", page, "OHC035"}, //
      {"", page, "OHC035"},        //
      {"", QStringLiteral("warncounty=ohc035"), "ohc035"},
      {"", QStringLiteral("<p>no link</p>"), "No Code"},
      {"", QStringLiteral("warncounty=OHC03"), "No Code"},              // cut short by the page
      {"", QStringLiteral("warncounty=OH\"035&x"), "No Code"},          // quote in the code
      {"", QStringLiteral("warncounty=O1C035"), "No Code"},             // digit for a letter
      {"", QStringLiteral("warncounty=OHZ035"), "No Code"},             // a zone, not a county
      {"", QStringLiteral("warncounty=OHC0 5"), "No Code"},             //
      {"", QStringLiteral("warncounty=&warncounty=OHC035"), "No Code"}, // first one counts
      {"MIC12", QStringLiteral("warncounty=OHC035"), "OHC035"},         // malformed stored code
      {"MI/121", QStringLiteral("warncounty=OHC035"), "OHC035"},        //
  };
  for (const auto& c : cases)
    EXPECT_EQ(LearnCountyCode(QString::fromLatin1(c.fips), c.page), QString::fromLatin1(c.expected))
        << c.fips << " / " << c.page.toStdString();
}

// With a complete title the title alone decides, in the order printable, gridpoint, zone; a title
// without a kind word gives None even when the body says "Zone Forecast". Body markers count only
// when no closing tag follows the opening one. Among them the gridpoint marker beats zone, but
// zone beats pinpoint.
TEST(ForecastPageKind, TitleRulesBeforeBodyMarkersFirstRuleWins) {
  const struct {
    const char* name;
    const char* page;
    PageKind kind;
  } cases[] = {
      {"upper-case tags", "<HTML><TITLE>NWS ZONE FORECAST</TITLE></HTML>", PageKind::Zone},
      {"printable before zone", "<title>Printable zone forecast</title>", PageKind::Printable},
      {"point forecast", "<title>NWS Point Forecast: Boise</title>", PageKind::Gridpoint},
      {"latitude", "<title>7-Day Forecast for Latitude 42.96N</title>", PageKind::Gridpoint},
      {"pinpoint", "<title>Pinpoint forecast</title>", PageKind::Gridpoint},
      {"gridpoint before zone", "<title>gridpoint zone forecast</title>", PageKind::Gridpoint},
      {"title without a kind word wins over the body",
       "<title>Forecast</title><p>Zone Forecast</p>", PageKind::None},
      {"no closing title: body markers, zone before pinpoint",
       "<title>x<p>Pinpoint forecast for y</p><p>Zone Forecast</p>", PageKind::Zone},
      {"no title: gridpoint marker first", "<p>Zone Forecast</p><p>Gridpoint forecast for y</p>",
       PageKind::Gridpoint},
      {"no title: print link", "<a title=Print>", PageKind::Printable},
      {"no title, no marker", "<p>hello</p>", PageKind::None},
      {"closing tag before the opening one, none after: body markers",
       "</title><title>x Zone Forecast", PageKind::Zone},
      {"closing tag before the opening one, one after: the title",
       "</title><title>Printable</title> Zone Forecast", PageKind::Printable},
      {"empty page", "", PageKind::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecidePageKind(QString::fromLatin1(c.page)), c.kind) << c.name;
}

TEST(ForecastPageKind, FixturePagesAreRecognised) {
  EXPECT_EQ(DecidePageKind(Page("zone-table.html")), PageKind::Zone);
  EXPECT_EQ(DecidePageKind(Page("zone-no-table.html")), PageKind::Zone);
  EXPECT_EQ(DecidePageKind(Page("gridpoint.html")), PageKind::Gridpoint);
  EXPECT_EQ(DecidePageKind(Page("printable.html")), PageKind::Printable);
  EXPECT_EQ(DecidePageKind(Page("error-not-found.html")), PageKind::None);
}

// The second period starts as a copy of the first, so both share the icon, the short and long text
// and a low of 28. The edits in the change table rely on these values: HiTemp 42, for example, is
// a change only because 41 is set here.
QList<ForecastDay> TwoPeriods() {
  ForecastDay a;
  a.DayDesc = QStringLiteral("Tonight");
  a.LongDayDesc = QStringLiteral("Tonight");
  a.IconName = QStringLiteral("p33");
  a.ShortDesc = QStringLiteral("Clear");
  a.LongDesc = QStringLiteral("Clear. Lows around 28.");
  a.LowTemp = 28;
  ForecastDay b = a;
  b.DayDesc = QStringLiteral("Mon. Night");
  b.LongDayDesc = QStringLiteral("Monday Night");
  b.HiTemp = 41;
  b.POP = 30;
  return {a, b};
}

// Some rows edit the first period and some the second, so a comparison that stopped after one of
// them would fail. LongDesc is compared without regard to letter case, and POP going from 30 to 80
// is no change.
TEST(ForecastChangeTest, EachComparedFieldAndTheCountCountPopDoesNot) {
  const QList<ForecastDay> before = TwoPeriods();
  const struct {
    const char* name;
    std::function<void(QList<ForecastDay>&)> edit;
    bool changed;
  } cases[] = {
      {"identical", [](QList<ForecastDay>&) {}, false},
      {"letter case only", [](QList<ForecastDay>& l) { l[1].LongDesc = l[1].LongDesc.toUpper(); },
       false},
      {"POP alone", [](QList<ForecastDay>& l) { l[1].POP = 80; }, false},
      {"one more", [](QList<ForecastDay>& l) { l.append(l[0]); }, true},
      {"one fewer", [](QList<ForecastDay>& l) { l.removeLast(); }, true},
      {"DayDesc", [](QList<ForecastDay>& l) { l[1].DayDesc = QStringLiteral("x"); }, true},
      {"HiTemp", [](QList<ForecastDay>& l) { l[1].HiTemp = 42; }, true},
      {"IconName", [](QList<ForecastDay>& l) { l[0].IconName = QStringLiteral("p34"); }, true},
      {"LongDayDesc", [](QList<ForecastDay>& l) { l[1].LongDayDesc = QStringLiteral("x"); }, true},
      {"LongDesc", [](QList<ForecastDay>& l) { l[0].LongDesc += QLatin1Char('!'); }, true},
      {"LowTemp", [](QList<ForecastDay>& l) { l[0].LowTemp = -999; }, true},
      {"ShortDesc", [](QList<ForecastDay>& l) { l[1].ShortDesc = QString(); }, true},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row keeps the edits from adding up; QList detaches on the first write,
    // so the original list stays as built.
    QList<ForecastDay> after = before;
    c.edit(after);
    EXPECT_EQ(ForecastChanged(before, after), c.changed) << c.name;
  }
  EXPECT_FALSE(ForecastChanged({}, {}));
  EXPECT_TRUE(ForecastChanged({}, before));
}

// A refusal has one form whatever its cause: no forecast, no periods and a reason. The last three
// rows do have a recognised kind, so there it is the reader that comes back without a period.
TEST(ForecastDispatch, PagesThatGiveNoForecastSayWhy) {
  const struct {
    const char* name;
    QString page;
  } cases[] = {
      {"empty", QString()},
      {"no </html>", Page("error-cut-off.html")},
      {"error page (kind none)", Page("error-not-found.html")},
      {"zone page without any period",
       QStringLiteral("<html><title>Zone Forecast</title><p>Service unavailable</p></html>")},
      {"gridpoint page without an icon row",
       QStringLiteral("<html><title>Point Forecast</title><table></table></html>")},
      {"printable page without a cell",
       QStringLiteral("<html><title>Printable</title>title=Print<table></table></html>")},
  };
  for (const auto& c : cases) {
    const ForecastResult r = ParseUSForecast(c.page, QStringLiteral("MIC121"), EchoIcon);
    EXPECT_FALSE(r.GaveForecast) << c.name;
    EXPECT_TRUE(r.Periods.isEmpty()) << c.name;
    // An empty reason is reserved for a page that gave a forecast, as the next test checks.
    EXPECT_FALSE(r.Reason.isEmpty()) << c.name;
    // The reason is for a log line: it never carries page text.
    EXPECT_FALSE(r.Reason.contains(QStringLiteral("unavailable"))) << c.name;
  }
}

TEST(ForecastDispatch, EachKindGoesToItsReaderAndTheSamePageGivesTheSamePeriods) {
  const struct {
    const char* page;
    PageKind kind;
    qsizetype periods;
  } cases[] = {
      {"zone-table.html", PageKind::Zone, 9},     {"zone-strong.html", PageKind::Zone, 9},
      {"zone-no-table.html", PageKind::Zone, 9},  {"gridpoint.html", PageKind::Gridpoint, 10},
      {"printable.html", PageKind::Printable, 8},
  };
  for (const auto& c : cases) {
    const QString page = Page(c.page);
    const ForecastResult first = ParseUSForecast(page, QStringLiteral("No Code"), EchoIcon);
    EXPECT_TRUE(first.GaveForecast) << c.page;
    EXPECT_TRUE(first.Reason.isEmpty()) << c.page;
    EXPECT_EQ(first.Kind, c.kind) << c.page;
    // The counts belong to the fixture pages, so a period added to or removed from a page needs
    // its number changed here.
    EXPECT_EQ(first.Periods.size(), c.periods) << c.page;
    // A city's first forecast changes it; the same page again does not.
    EXPECT_TRUE(ForecastChanged({}, first.Periods)) << c.page;
    // The second run passes the code the first one returned instead of "No Code"; a learned county
    // code must not alter the periods.
    const ForecastResult second = ParseUSForecast(page, first.FIPS, EchoIcon);
    EXPECT_FALSE(ForecastChanged(first.Periods, second.Periods)) << c.page;
  }
}

TEST(ForecastDispatch, CountyCodeIsLearnedByZoneAndGridpointOnly) {
  EXPECT_EQ(ParseUSForecast(Page("zone-table.html"), {}, EchoIcon).FIPS, QStringLiteral("MIC081"));
  EXPECT_EQ(ParseUSForecast(Page("gridpoint.html"), QStringLiteral("MIZ050"), EchoIcon).FIPS,
            QStringLiteral("MIC081"));
  // The stored county code wins although this page offers MIC081, as the check before it shows.
  EXPECT_EQ(ParseUSForecast(Page("gridpoint.html"), QStringLiteral("OHC035"), EchoIcon).FIPS,
            QStringLiteral("OHC035"));
  EXPECT_EQ(ParseUSForecast(Page("printable.html"), QStringLiteral("MIZ050"), EchoIcon).FIPS,
            QStringLiteral("MIZ050"));
  EXPECT_EQ(ParseForignFCST(Page("nonus.html"), QStringLiteral("ZZZ"), EchoIcon).FIPS,
            QStringLiteral("ZZZ"));
}

TEST(ForecastDispatch, WithoutAnIconRuleIconNamesStayEmpty) {
  const ForecastResult r = ParseUSForecast(Page("printable.html"), {}, nullptr);
  // Stops here on a refusal, since the loop below would pass without checking anything on an empty
  // list.
  ASSERT_TRUE(r.GaveForecast);
  for (const ForecastDay& d : r.Periods) EXPECT_TRUE(d.IconName.isEmpty());
}

} // namespace

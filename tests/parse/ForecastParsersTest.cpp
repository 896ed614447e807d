// The four forecast page readers: each fixture page read whole, then each
// reader's edge cases as one table over small variants.

#include "ForecastTestPages.h"
#include "parse/ForecastPages.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ForecastPages;
using forecasttest::EchoIcon;
using forecasttest::Icon;
using forecasttest::Page;

namespace {

// Runs the four readers over stored pages and over small pages built in place, and checks the
// periods in the ForecastResult. CheckPeriods holds a whole page against a list of Expect rows,
// while RunVariants calls one reader for each Variant and hands the result to that variant's own
// lambda. The page and cell builders supply the surrounding markup a reader looks for, so a
// variant spells out little more than the detail it is about. The tests pass EchoIcon as the icon
// rule and rebuild the expected name with Icon, which shows what the reader asked with.
const QString kCR = QStringLiteral("\r");

// One period as a reader should return it. The strings are plain pointers that the struct does not
// own, so what they point to must outlive every use: literals do, and the test that builds its own
// texts keeps them in a vector. A temperature the period lacks is M, and a probability that was
// not read is 0.
struct Expect {
  const char* day;
  const char* longDay;
  const char* shortDesc;
  int hi;
  int lo;
  int pop;
  const char* longDesc;
};

// Checks every field; the icon must have been asked with `iconPeriod` of the
// period (its short or its long name) and its long text.
void CheckPeriods(const ForecastResult& r, const std::vector<Expect>& expected, bool iconByLongName,
                  const char* page) {
  // These two checks are ASSERTs because the loop below indexes r.Periods by the expected count.
  // They leave only this function, which has to return void for that; the calling test goes on.
  ASSERT_TRUE(r.GaveForecast) << page << ": " << r.Reason.toStdString();
  ASSERT_EQ(r.Periods.size(), qsizetype(expected.size())) << page;
  for (size_t i = 0; i < expected.size(); ++i) {
    const ForecastDay& d = r.Periods[qsizetype(i)];
    const Expect& e = expected[i];
    SCOPED_TRACE(std::string(page) + " period " + std::to_string(i));
    EXPECT_EQ(d.DayDesc, QString::fromUtf8(e.day));
    EXPECT_EQ(d.LongDayDesc, QString::fromUtf8(e.longDay));
    EXPECT_EQ(d.ShortDesc, QString::fromUtf8(e.shortDesc));
    EXPECT_EQ(d.HiTemp, e.hi);
    EXPECT_EQ(d.LowTemp, e.lo);
    EXPECT_EQ(d.POP, e.pop);
    EXPECT_EQ(d.LongDesc, QString::fromUtf8(e.longDesc));
    // The expected name is rebuilt from the returned period's own fields, which the checks above
    // have just held against the table. With iconByLongName the reader must have passed "Monday
    // Night", otherwise "Mon. Night"; for a name like "Tonight", which is not shortened, the two
    // cannot be told apart.
    EXPECT_EQ(d.IconName, Icon(iconByLongName ? d.LongDayDesc : d.DayDesc, d.LongDesc));
  }
}

constexpr int M = kMissingValue;

// ---- whole fixture pages ---------------------------------------------------------

const std::vector<Expect> kZoneTable = {
    {"Tonight", "Tonight", "Partly Cloudy", M, 28, 0,
     "..Partly cloudy. Lows around 28. Northwest winds 5 to 10 mph."},
    {"Monday", "Monday", "Partly Sunny", 41, M, 0,
     "..Partly sunny. Highs in the lower 40s. West winds 10 to 15 mph."},
    {"Mon. Night", "Monday Night", "Chance Snow", M, 25, 0,
     "..Mostly cloudy with a 40 percent chance of snow showers. Lows around 25."},
    {"Tuesday", "Tuesday", "Snow Likely", 33, M, 0,
     "..Snow likely. Highs around 33. Chance of snow 60 percent."},
    {"Tue. Night", "Tuesday Night", "Mostly Cloudy", M, 19, 0, "..Mostly cloudy. Lows around 19."},
    {"Wednesday", "Wednesday", "Sunny", 30, M, 0, "..Sunny. Highs around 30."},
    {"Wed. Night", "Wednesday Night", "Mostly Clear", M, -2, 0,
     "..Mostly clear and cold. Lows around 2 below."},
    {"Thursday", "Thursday", "Partly Sunny", 29, M, 0, "..Partly sunny. Highs in the upper 20s."},
    {"Friday", "Friday", "Rain", 45, M, 0, "..Rain. Highs in the mid 40s."},
};

// kZoneTable expects a probability of 0 even where the text says "40 percent chance of snow
// showers", so this reader takes none from the paragraphs. The texts start with two dots because
// the first of the three dots after a bold name is dropped.
TEST(ForecastZonePage, TableAndParagraphs) {
  CheckPeriods(ParseZONEFCST(Page("zone-table.html"), {}, EchoIcon), kZoneTable, false,
               "zone-table");
}

// The same table serves both forms of the page, so paragraphs with strong names must yield exactly
// what bold ones do. How a mix of the two is read is settled in the edge cases below.
TEST(ForecastZonePage, StrongParagraphsBeforeAnyBold) {
  CheckPeriods(ParseZONEFCST(Page("zone-strong.html"), {}, EchoIcon), kZoneTable, false,
               "zone-strong");
}

// Without the table there are no short descriptions and no temperatures. The rows expect M
// although the texts speak of highs and lows, because numbers in the paragraphs are not used.
TEST(ForecastZonePage, WithoutTablePeriodsComeFromParagraphsWithLineEndsKept) {
  const ForecastResult r = ParseZONEFCST(Page("zone-no-table.html"), {}, EchoIcon);
  std::vector<Expect> expected;
  // Owns the strings that expected points into through c_str(). It is filled and edited before
  // those pointers are taken; adding or assigning an entry afterwards could leave them dangling.
  std::vector<std::string> texts;
  for (const Expect& e : kZoneTable) texts.emplace_back(e.longDesc);
  // The fixture's paragraphs that run over two lines keep their line end.
  texts[1] = "..Partly sunny. Highs in the lower 40s. West winds\r10 to 15 mph.";
  texts[2] = "..Mostly cloudy with a 40 percent chance of snow showers. Lows\raround 25.";
  for (size_t i = 0; i < kZoneTable.size(); ++i)
    expected.push_back({kZoneTable[i].day, kZoneTable[i].longDay, "", M, M, 0, texts[i].c_str()});
  CheckPeriods(r, expected, false, "zone-no-table");
  // The code was found on the page, as an empty one was passed in.
  EXPECT_EQ(r.FIPS, QStringLiteral("MIC081"));
}

TEST(ForecastGridpointPage, CellsAndDetails) {
  // Thursday Night expects 30 although its text names no number, so the probability must come from
  // somewhere other than the detail text. Wednesday Night expects -5 where the text says "5
  // below".
  const std::vector<Expect> expected = {
      {"Tonight", "Tonight", "Partly Cloudy", M, 28, 0,
       "Partly cloudy, with a low around 28. North wind around 5 mph."},
      // A name without " (" keeps its text as it is, line end and all.
      {"Monday", "Monday", "Partly Sunny", 41, M, 0,
       "Partly sunny, with a high near 41. West wind between\r10 and 15 mph."},
      {"Mon. Night", "Monday Night", "Chance Snow Showers", M, 25, 40,
       "A 40 percent chance of snow showers. Mostly cloudy, with a low around 25."},
      // A name with a remark in brackets: its text is cleaned.
      {"Tuesday", "Tuesday", "Snow Likely", 33, M, 70,
       "Snow likely. Cloudy, with a high near 33. Chance of precipitation is 70%."},
      {"Tue. Night", "Tuesday Night", "Mostly Cloudy", M, 19, 0,
       "Mostly cloudy, with a low around 19."},
      {"Wednesday", "Wednesday", "Sunny", 30, M, 0, "Sunny, with a high near 30."},
      {"Wed. Night", "Wednesday Night", "Mostly Clear", M, -5, 0,
       "Mostly clear, with a low around 5 below."},
      {"Thursday", "Thursday", "Partly Sunny", 29, M, 0, "Partly sunny, with a high near 29."},
      {"Thu. Night", "Thursday Night", "Chance Rain", M, 27, 30,
       "A chance of rain. Mostly cloudy, with a low around 27."},
      {"Friday", "Friday", "Rain", 45, M, 0, "Rain. Cloudy, with a high near 45."},
  };
  CheckPeriods(ParseGRIDFCST(Page("gridpoint.html"), QStringLiteral("No Code"), EchoIcon), expected,
               false, "gridpoint");
}

TEST(ForecastPrintablePage, ColoursAndDetailsByPosition) {
  const std::vector<Expect> expected = {
      {"Tonight", "Tonight", "Partly Cloudy", M, 28, 0, " Partly cloudy, with a low around 28."},
      {"Monday", "Monday", "Partly Sunny", 41, M, 0,
       " Partly sunny, with a high near 41. West wind between 10 and 15 mph."},
      {"Mon. Night", "Monday Night", "Chance Snow Showers", M, 25, 40,
       " A 40 percent chance of snow showers. Mostly cloudy."},
      {"Tuesday", "Tuesday", "Snow Likely", 33, M, 70,
       " Snow likely. Cloudy, with a high near 33."},
      {"Tue. Night", "Tuesday Night", "Mostly Cloudy", M, 19, 0,
       " Mostly cloudy, with a low around 19."},
      {"Wednesday", "Wednesday", "Sunny", 30, M, 0, " Sunny, with a high near 30."},
      {"Wed. Night", "Wednesday Night", "Mostly Clear", M, -5, 0,
       " Mostly clear, with a low around 5 below."},
      {"Thursday", "Thursday", "Partly Sunny", 29, M, 0, " Partly sunny, with a high near 29."},
  };
  // The argument true is for the icon: this reader asks with the long name, where the three others
  // use the short one. The expected texts also keep the blank after the bold name, which the
  // gridpoint reader drops.
  CheckPeriods(ParsePRINTFCST(Page("printable.html"), {}, EchoIcon), expected, true, "printable");
}

// This reader fills only names, text and icon. Temperatures stay missing even where the text has
// "High 8 C", and the short description stays empty.
TEST(ForecastNonUSPage, CellsWithTheirMarkupAndCleanUp) {
  const std::vector<Expect> expected = {
      {"Today", "Today", "", M, M, 0, "Partly cloudy. High 8 C Winds W 15 km/h."},
      {"Tonight", "Tonight", "", M, M, 0, "Light rain.Low 4 C Winds SW 10 km/h."},
      {"Monday", "Monday", "", M, M, 0, "Overcast with showers. High 9 C"},
      {"Mon. Night", "Monday Night", "", M, M, 0, "Clear. Low 2 C"},
      {"Tuesday", "Tuesday", "", M, M, 0, "Mostly sunny. High 7 C"},
      {"Tue. Night", "Tuesday Night", "", M, M, 0, "Fog. Low 1 C"},
      {"Wednesday", "Wednesday", "", M, M, 0, "Chance of rain. High 10 C"},
      {"Thursday", "Thursday", "", M, M, 0, "Scattered clouds. High 11 C"},
  };
  CheckPeriods(ParseForignFCST(Page("nonus.html"), {}, EchoIcon), expected, false, "nonus");
}

// Pages whose last closing marker is missing: once read as an endless loop
// from the top of the page, now the scan ends and the complete periods stay.
TEST(ForecastRegressionPages, EndMarkWithoutBreakIsTheLastParagraph) {
  CheckPeriods(ParseZONEFCST(Page("zone-end-mark-without-break.html"), {}, EchoIcon), kZoneTable,
               false, "zone-end-mark-without-break");
}

TEST(ForecastRegressionPages, LastNonUSCellWithoutRowEndIsLeftOut) {
  // The intact page is the yardstick. The other one must give one period less, and what it does
  // give must not count as changed against the same number of leading periods, which mid() copies
  // out.
  const ForecastResult whole = ParseForignFCST(Page("nonus.html"), {}, EchoIcon);
  const ForecastResult r =
      ParseForignFCST(Page("nonus-last-cell-without-row-end.html"), {}, EchoIcon);
  ASSERT_TRUE(r.GaveForecast);
  ASSERT_EQ(r.Periods.size(), whole.Periods.size() - 1);
  EXPECT_FALSE(ForecastChanged(whole.Periods.mid(0, r.Periods.size()), r.Periods));
}

// ---- edge cases, one table per reader ---------------------------------------------

struct Variant {
  const char* name;
  QString page;
  // An ASSERT in here leaves only the lambda, so the variants after it still run. It is needed
  // wherever Periods is indexed, since a wrong count would otherwise read past the end.
  std::function<void(const ForecastResult&)> check;
};

// The four readers share this signature, so a plain function pointer picks the one under test. "No
// Code" goes in as the county code; a result that still holds it shows that the page named none.
void RunVariants(const std::vector<Variant>& variants,
                 ForecastResult (*reader)(const QString&, const QString&, IconRule)) {
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    v.check(reader(v.page, QStringLiteral("No Code"), EchoIcon));
  }
}

// The "7-Day Forecast" picture stands ahead of the rows, and its alt text must not be taken for
// the first description: the variants expect "Clear" for period 0. The rows go into the period
// table, the detail into a cell of a second table.
QString ZonePage(const QString& rows, const QString& detail) {
  return QStringLiteral("<html><title>Zone Forecast</title><table><tr><td><img "
                        "alt=\"7-Day Forecast\"></td></tr>") +
         rows + QStringLiteral("</table><table><tr><td>") + detail +
         QStringLiteral("</td></tr></table></html>");
}

// One name runs over a break tag and the other is in capitals; they must come out as "Sunday
// Night" and "Monday".
const QString kTwoNames =
    QStringLiteral("<tr><td><b>Sunday<BR>Night</b></td><td><b>MONDAY</b></td></tr>");
// The blanks around "rain" tell a stored alt text from a cleaned one.
const QString kTwoAlts =
    QStringLiteral("<tr><td><img alt=\"Clear\"></td><td><img alt=\" rain \"></td></tr>");
// The first text holds a line end followed by two blanks, which must shrink to one blank. The
// second is closed by a break and "&&", and those marks must not end up in the text, which reads
// "..Rain.".
const QString kTwoParagraphs = QStringLiteral(
    "<b>SUNDAY NIGHT</b>...Clear.\r  Cold.<br><br><b>MONDAY</b>...Rain.<br>&&<br><br>");

TEST(ForecastZonePage, EdgeCases) {
  RunVariants(
      {
          {"names with <BR> and capitals; alt text stored as it is",
           ZonePage(kTwoNames + kTwoAlts, kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             EXPECT_EQ(r.Periods[0].LongDayDesc, QStringLiteral("Sunday Night"));
             // The night name gets a shortened day, while the plain "Monday" below is its own
             // short name.
             EXPECT_EQ(r.Periods[0].DayDesc, QStringLiteral("Sun. Night"));
             EXPECT_EQ(r.Periods[1].LongDayDesc, QStringLiteral("Monday"));
             EXPECT_EQ(r.Periods[1].DayDesc, QStringLiteral("Monday"));
             EXPECT_EQ(r.Periods[1].ShortDesc, QStringLiteral(" rain "));
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral("..Clear. Cold."));
             EXPECT_EQ(r.Periods[1].LongDesc, QStringLiteral("..Rain."));
             EXPECT_EQ(r.FIPS, QStringLiteral("No Code"));
           }},
          {"fewer alt texts than periods, then more",
           ZonePage(kTwoNames + QStringLiteral("<tr><td><img alt=\"Clear\"></td></tr>"),
                    kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // Descriptions go to periods by position. The second period finds none left and keeps
             // an empty one, but is not dropped.
             EXPECT_EQ(r.Periods[0].ShortDesc, QStringLiteral("Clear"));
             EXPECT_EQ(r.Periods[1].ShortDesc, QString());
           }},
          {"extra alt texts are ignored",
           ZonePage(kTwoNames + QStringLiteral("<tr><td alt=\"a\">x</td><td alt=\"b\"></td><td "
                                               "alt=\"c\"></td></tr>"),
                    kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // The alt texts here sit on the cells themselves, not on pictures, and still count.
             // "c" comes third and has no period to go to.
             EXPECT_EQ(r.Periods[1].ShortDesc, QStringLiteral("b"));
           }},
          {"no alt text: row 3 is the text row, row 4 the temperatures",
           ZonePage(kTwoNames +
                        QStringLiteral("<tr><td><img src=\"a.jpg\"></td></tr>"
                                       "<tr><td>partly<BR>CLOUDY</td><td>rain</td></tr>"
                                       "<tr><td>Lo <span class=\"lo\">28&deg;</span></td>"
                                       "<td>Hi <span class=\"hi\">41&deg;</span></td></tr>"),
                    kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // The text row stands in for the absent alt texts. Unlike them it is recased, and its
             // break tag becomes a blank, so "partly", break, "CLOUDY" gives "Partly Cloudy".
             EXPECT_EQ(r.Periods[0].ShortDesc, QStringLiteral("Partly Cloudy"));
             EXPECT_EQ(r.Periods[1].ShortDesc, QStringLiteral("Rain"));
             EXPECT_EQ(r.Periods[0].LowTemp, 28);
             EXPECT_EQ(r.Periods[1].HiTemp, 41);
           }},
          {"Hi and Lo in one cell with <BR>, negatives, no word, too large, extra cells",
           ZonePage(kTwoNames + kTwoAlts +
                        QStringLiteral("<tr><td>Hi <span class=\"hi\">75&deg;</span><BR>Lo <span "
                                       "class=\"lo\">-5&deg;</span></td>"
                                       "<td>Hi <span class=\"x\">99999999999&deg;</span></td>"
                                       "<td>Lo <span class=\"lo\">1&deg;</span></td></tr>"),
                    kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // A number goes by the word before it, so one cell can fill both fields: 75 after Hi
             // and -5 after Lo. The second cell's number does not fit a 32-bit int and is dropped,
             // and the third cell has no period.
             EXPECT_EQ(r.Periods[0].HiTemp, 75);
             EXPECT_EQ(r.Periods[0].LowTemp, -5);
             EXPECT_EQ(r.Periods[1].HiTemp, kMissingValue);
             EXPECT_EQ(r.Periods[1].LowTemp, kMissingValue);
           }},
          {"a cell whose word is neither changes nothing",
           ZonePage(kTwoNames + kTwoAlts +
                        QStringLiteral("<tr><td>Near <span class=\"x\">75&deg;</span></td></tr>"),
                    kTwoParagraphs),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // 75 is readable, but with neither Hi nor Lo in front of it there is no field to put
             // it in.
             EXPECT_EQ(r.Periods[0].HiTemp, kMissingValue);
             EXPECT_EQ(r.Periods[0].LowTemp, kMissingValue);
           }},
          {"paragraphs strictly in order: a missing one leaves it and all after it",
           ZonePage(QStringLiteral("<tr><td><b>Tonight</b></td><td><b>Monday</b></td><td><b>"
                                   "Tuesday</b></td></tr>") +
                        kTwoAlts,
                    QStringLiteral("<b>Tonight</b>...A.<br><br><b>Extra</b>...X.<br><br>"
                                   "<b>Tuesday</b>...C.<br><br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 3);
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral("..A."));
             // Monday has no paragraph, and that ends the filling for the periods after it too:
             // Tuesday stays empty although its own paragraph is on the page. A period left
             // without text gets no icon either.
             EXPECT_EQ(r.Periods[1].LongDesc, QString());
             EXPECT_EQ(r.Periods[1].IconName, QString());
             EXPECT_EQ(r.Periods[2].LongDesc, QString());
           }},
          {"bold before strong: bold form",
           ZonePage(kTwoNames + kTwoAlts,
                    QStringLiteral("<b>SUNDAY NIGHT</b>...B.<br><br><strong>MONDAY</strong>..."
                                   "S.<br><br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral("..B."));
             // A bold name ahead of the first strong one settles the form for the page, so
             // Monday's strong paragraph is not found.
             EXPECT_EQ(r.Periods[1].LongDesc, QString());
           }},
          {"\"<br>&&\" with no \"<br><br>\" after it ends the split as the last paragraph",
           ZonePage(kTwoNames + kTwoAlts,
                    QStringLiteral("<b>SUNDAY NIGHT</b>...A.<br><br><b>MONDAY</b>...B.<br>&&"
                                   "<b>MONDAY</b>...late")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // Another MONDAY paragraph follows the marks; "..B." shows that it does not replace
             // the first.
             EXPECT_EQ(r.Periods[1].LongDesc, QStringLiteral("..B."));
           }},
          {"a name cell without its closing tag ends the names",
           ZonePage(QStringLiteral("<tr><td><b>Tonight</b></td><td><b>Monday</tr>") + kTwoAlts,
                    kTwoParagraphs),
           [](const ForecastResult& r) { ASSERT_EQ(r.Periods.size(), 1); }},
          {"no table anchor: read from the top",
           QStringLiteral("<html><table>") + kTwoNames + kTwoAlts + QStringLiteral("</table><td>") +
               kTwoParagraphs + QStringLiteral("</td></html>"),
           [](const ForecastResult& r) {
             // This page lacks the title and the picture that ZonePage puts in front of the rows,
             // and its periods are found all the same.
             ASSERT_EQ(r.Periods.size(), 2);
             EXPECT_EQ(r.Periods[0].ShortDesc, QStringLiteral("Clear"));
           }},
          {"a table and no paragraph still gives its periods",
           ZonePage(kTwoNames + kTwoAlts, QString()),
           [](const ForecastResult& r) {
             // Periods are what makes a forecast, from the table here or from paragraphs as in the
             // page without a table. Missing texts only leave LongDesc empty.
             ASSERT_TRUE(r.GaveForecast);
             ASSERT_EQ(r.Periods.size(), 2);
             EXPECT_EQ(r.Periods[0].LongDesc, QString());
           }},
          {"no period anywhere: no forecast", ZonePage(QString(), QStringLiteral("<p>down</p>")),
           [](const ForecastResult& r) {
             EXPECT_FALSE(r.GaveForecast);
             EXPECT_TRUE(r.Periods.isEmpty());
           }},
      },
      ParseZONEFCST);
}

// The value after "warncounty=" is what the reader returns in FIPS, in place of the code passed
// in.
QString GridPage(const QString& cells, const QString& detail) {
  return QStringLiteral("<html>warncounty=MIC121<table><tr>") + cells +
         QStringLiteral("</tr></table><table><tr><td>") + detail +
         QStringLiteral("</td></tr></table></html>");
}

// The name and temps go in as raw markup, so a caller can put a break or a coloured font tag into
// them. The alt text lands between double quotes and must not contain one.
QString GridCell(const char* name, const char* alt, const char* temps) {
  return QStringLiteral("<td width=\"11%\"><b>") + QString::fromLatin1(name) +
         QStringLiteral("</b><br><img alt=\"") + QString::fromLatin1(alt) +
         QStringLiteral("\"><br>") + QString::fromLatin1(temps) + QStringLiteral("</td>");
}

TEST(ForecastGridpointPage, EdgeCases) {
  const QString twoCells =
      GridCell("Tonight", "Rain Chance for Measurable Precipitation 70%",
               "Lo <font color=\"#0033CC\">-5&deg;F</font>") +
      GridCell("Wednesday<br>Night", " Fog ", "Hi <font color=\"#FF0000\">41&deg;F</font>");
  RunVariants(
      {
          {"POP split, negative low, Hi without Lo, two-line name, details with \":\" and \" (\"",
           GridPage(twoCells, QStringLiteral("<b>Tonight:</b> Rain.\r  Cold.<br><br>"
                                             "<b>Wednesday Night (New Year):</b> Fog.\r  Mild."
                                             "<br><br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             const ForecastDay& a = r.Periods[0];
             // The alt text is split around "Chance for Measurable Precipitation": "Rain" is kept
             // without its trailing blank, and 70 becomes the probability.
             EXPECT_EQ(a.ShortDesc, QStringLiteral("Rain"));
             EXPECT_EQ(a.POP, 70);
             EXPECT_EQ(a.LowTemp, -5);
             EXPECT_EQ(a.HiTemp, kMissingValue);
             // The entry "Tonight:" has no remark in brackets, so its line end and blanks stay.
             // "Wednesday Night (New Year):" has one, and there the same sequence shrinks to a
             // single blank, giving "Fog. Mild.".
             EXPECT_EQ(a.LongDesc, QStringLiteral("Rain.\r  Cold."));
             const ForecastDay& b = r.Periods[1];
             EXPECT_EQ(b.LongDayDesc, QStringLiteral("Wednesday Night"));
             EXPECT_EQ(b.DayDesc, QStringLiteral("Wed. Night"));
             // With no probability in it the alt text is not split, and the blanks at both ends
             // survive.
             EXPECT_EQ(b.ShortDesc, QStringLiteral(" Fog "));
             EXPECT_EQ(b.POP, 0);
             EXPECT_EQ(b.HiTemp, 41);
             EXPECT_EQ(b.LowTemp, kMissingValue);
             EXPECT_EQ(b.LongDesc, QStringLiteral("Fog. Mild."));
             EXPECT_EQ(r.FIPS, QStringLiteral("MIC121"));
           }},
          {"entries strictly in order: an extra one is skipped, a missing one stops the rest",
           GridPage(twoCells + GridCell("Thursday", "Sun", ""),
                    QStringLiteral("<b>Tonight:</b> A.<br><br><b>Extra:</b> X.<br><br>"
                                   "<b>Thursday:</b> C.<br><br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 3);
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral("A."));
             // Wednesday Night has no entry, so it and the period after it stay empty, even though
             // Thursday's entry is on the page.
             EXPECT_EQ(r.Periods[1].LongDesc, QString());
             EXPECT_EQ(r.Periods[2].LongDesc, QString());
             EXPECT_EQ(r.Periods[2].IconName, QString());
           }},
          {"a detail text without \"<br>\" fills nothing",
           GridPage(twoCells, QStringLiteral("<b>Tonight:</b> A.")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // The break tag is what closes a detail text. Text that runs on without one is not
             // used, and the icon is then not asked for.
             EXPECT_EQ(r.Periods[0].LongDesc, QString());
             EXPECT_EQ(r.Periods[0].IconName, QString());
           }},
          {"a probability or temperature too large to hold",
           GridPage(GridCell("Tonight", "Rain Chance for Measurable Precipitation 99999999999%",
                             "Lo <font color=\"#0033CC\">-99999999999&deg;F</font>"),
                    QString()),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 1);
             // The fallbacks differ: a probability that does not fit becomes 0, the same as none
             // given, while a temperature becomes kMissingValue, since 0 would pass for a real
             // reading.
             EXPECT_EQ(r.Periods[0].POP, 0);
             EXPECT_EQ(r.Periods[0].LowTemp, kMissingValue);
           }},
          {"a cell without \"</td>\" ends the row, complete cells stay",
           GridPage(twoCells + QStringLiteral("<td width=\"11%\"><b>Friday</b><br>"), QString()),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 2); }},
          {"no icon row: no forecast, the county code is still learned",
           GridPage(QStringLiteral("<td>nothing</td>"), QString()),
           [](const ForecastResult& r) {
             EXPECT_FALSE(r.GaveForecast);
             EXPECT_EQ(r.FIPS, QStringLiteral("MIC121"));
           }},
      },
      ParseGRIDFCST);
}

// "title=Print" comes before the cells as the place to start from; a variant below leaves it out
// and is read from the top.
QString PrintPage(const QString& cells, const QString& detail) {
  return QStringLiteral("<html>title=Print<table><tr>") + cells +
         QStringLiteral("</tr></table><table><tr><td>") + detail +
         QStringLiteral("</td></tr></table></html>");
}

// The width of 11% is what makes this a period cell: variants below use 2% and 50%, and those
// cells yield no period.
QString PrintCell(const char* name, const char* alt, const char* temps) {
  return QStringLiteral("<td width=\"11%\"><b>") + QString::fromLatin1(name) +
         QStringLiteral("</b><br><img src=\"/images/a.jpg\" alt=\"") + QString::fromLatin1(alt) +
         QStringLiteral("\"><br>") + QString::fromLatin1(temps) + QStringLiteral("</td>");
}

TEST(ForecastPrintablePage, EdgeCases) {
  RunVariants(
      {
          {"colours decide, not words; letters read as 0; other cells passed over",
           PrintPage(PrintCell("Today", "Sun", "Hi <font color=\"#0033CC\">12&deg;F</font>") +
                         QStringLiteral("<td width=\"2%\">|</td>") +
                         PrintCell("Monday<BR>Night",
                                   "Rain Chance for Measurable Precipitation 70%",
                                   "Lo <font color=\"#FF0000\">none</font>"),
                     QStringLiteral("<b>Whatever:</b> First.<br><b>x</b>Second<br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // The colour #0033CC makes 12 a low although the word before it is Hi. In the second
             // cell #FF0000 makes a high of the entry after Lo, and "none", having no digits,
             // counts as 0 and not as missing.
             EXPECT_EQ(r.Periods[0].LowTemp, 12);
             EXPECT_EQ(r.Periods[0].HiTemp, kMissingValue);
             EXPECT_EQ(r.Periods[1].HiTemp, 0);
             EXPECT_EQ(r.Periods[1].LowTemp, kMissingValue);
             EXPECT_EQ(r.Periods[1].LongDayDesc, QStringLiteral("Monday Night"));
             EXPECT_EQ(r.Periods[1].ShortDesc, QStringLiteral("Rain"));
             EXPECT_EQ(r.Periods[1].POP, 70);
             // By position, whatever the names before them.
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral(" First."));
             EXPECT_EQ(r.Periods[1].LongDesc, QStringLiteral("Second"));
           }},
          {"fewer details than periods: empty text, icon still asked",
           PrintPage(PrintCell("Today", "Sun", "") + PrintCell("Tonight", "Clear", ""),
                     QStringLiteral("<b>Today:</b> Sunny.<br>")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             EXPECT_EQ(r.Periods[1].LongDesc, QString());
             // Unlike the zone and gridpoint readers, this one asks for the icon even when the
             // period has no text.
             EXPECT_EQ(r.Periods[1].IconName, Icon(QStringLiteral("Tonight"), QString()));
           }},
          {"a cell without \"</td>\" ends the row",
           PrintPage(PrintCell("Today", "Sun", "") +
                         QStringLiteral("<td width=\"11%\"><b>Tonight</b><br>"),
                     QString()),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 1); }},
          {"no \"title=Print\": read from the top",
           QStringLiteral("<html><title>Printable</title><table><tr>") +
               PrintCell("Today", "Sun", "") + QStringLiteral("</tr></table></html>"),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 1); }},
          {"a cell without a picture keeps to itself: the next cell's alt text stays there",
           PrintPage(QStringLiteral("<td width=\"11%\"><b>Today</b><br>Sun</td>") +
                         PrintCell("Tonight", "Clear", "Lo <font color=\"#0033CC\">40</font>"),
                     QString()),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 2);
             // The search for a picture and a temperature must stop at the end of the cell. If it
             // ran on, Today would take "Clear" and 40 from the cell that belongs to Tonight.
             EXPECT_EQ(r.Periods[0].ShortDesc, QString());
             EXPECT_EQ(r.Periods[0].LowTemp, kMissingValue);
             EXPECT_EQ(r.Periods[1].LongDayDesc, QStringLiteral("Tonight"));
             EXPECT_EQ(r.Periods[1].ShortDesc, QStringLiteral("Clear"));
             EXPECT_EQ(r.Periods[1].LowTemp, 40);
           }},
          {"no period cell: no forecast",
           PrintPage(QStringLiteral("<td width=\"50%\"><b>Today</b></td>"), QString()),
           [](const ForecastResult& r) { EXPECT_FALSE(r.GaveForecast); }},
      },
      ParsePRINTFCST);
}

// The "Forecast as of" row is the marker: without it even complete cells give no forecast. The
// closing html tag is required as well, and the variant that lacks it cuts off exactly its seven
// characters with chopped(7).
QString NonUSPage(const QString& cells) {
  return QStringLiteral("<html><table><tr><td><b>Forecast as of 5:00 AM</b></td></tr>") + cells +
         QStringLiteral("</table></html>");
}

// A cell counts only when it is complete: the left-aligned opening, the bold name, the break right
// after the name and the closing cell and row tags. The first cell that lacks one of them ends the
// scan, and the periods before it stay.
QString NonUSCell(const char* name, const char* body) {
  return QStringLiteral("<tr><td align=left><b>") + QString::fromLatin1(name) +
         QStringLiteral("</b><br>") + QString::fromLatin1(body) + QStringLiteral("</td></tr>");
}

TEST(ForecastNonUSPage, EdgeCases) {
  RunVariants(
      {
          {"names, units and joined lines",
           NonUSPage(NonUSCell("monday night", "Highs 25&deg; C. Lows 18&deg; C.") +
                     NonUSCell("Saturday Through Monday", "High 75 F.") +
                     NonUSCell("Monday", "Rain\rlater. <i>Windy</i>\r")),
           [](const ForecastResult& r) {
             ASSERT_EQ(r.Periods.size(), 3);
             EXPECT_EQ(r.Periods[0].LongDayDesc, QStringLiteral("Monday Night"));
             EXPECT_EQ(r.Periods[0].DayDesc, QStringLiteral("Mon. Night"));
             // The degree entity is removed and "C." loses its dot. The Fahrenheit form also loses
             // the blank before the letter, so "High 75 F." becomes "High 75F".
             EXPECT_EQ(r.Periods[0].LongDesc, QStringLiteral("Highs 25 C Lows 18 C"));
             // In a span of days both names are shortened and "Through" becomes a dash.
             EXPECT_EQ(r.Periods[1].DayDesc, QStringLiteral("Sat. - Mon."));
             EXPECT_EQ(r.Periods[1].LongDesc, QStringLiteral("High 75F"));
             EXPECT_EQ(r.Periods[2].DayDesc, QStringLiteral("Monday"));
             EXPECT_EQ(r.Periods[2].LongDayDesc, QStringLiteral("Monday"));
             // Line ends are dropped with no blank in their place, which joins "Rain" and "later"
             // into one word. Markup inside the text, such as the italic tags, is left in.
             EXPECT_EQ(r.Periods[2].LongDesc, QStringLiteral("Rainlater. <i>Windy</i>"));
             for (const ForecastDay& d : r.Periods) {
               EXPECT_EQ(d.HiTemp, kMissingValue);
               EXPECT_EQ(d.LowTemp, kMissingValue);
               EXPECT_EQ(d.ShortDesc, QString());
               EXPECT_EQ(d.POP, 0);
             }
           }},
          {"a cell without \"</td></tr>\" ends the scan without it",
           NonUSPage(NonUSCell("Today", "Sun.") +
                     QStringLiteral("<tr><td align=left><b>Tonight</b><br>Clear.")),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 1); }},
          {"a cell without \"<b>\" after it ends the scan",
           NonUSPage(NonUSCell("Today", "Sun.") + QStringLiteral("<tr><td align=left>x</td></tr>")),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 1); }},
          {"a name without \"</b><br>\" ends the scan",
           NonUSPage(NonUSCell("Today", "Sun.") +
                     QStringLiteral("<tr><td align=left><b>Tonight</b></td></tr>")),
           [](const ForecastResult& r) { EXPECT_EQ(r.Periods.size(), 1); }},
          {"the marker without cells: no forecast", NonUSPage(QString()),
           [](const ForecastResult& r) { EXPECT_FALSE(r.GaveForecast); }},
          {"no marker: no forecast",
           QStringLiteral("<html>") + NonUSCell("Today", "Sun.") + QStringLiteral("</html>"),
           [](const ForecastResult& r) { EXPECT_FALSE(r.GaveForecast); }},
          {"empty page: no forecast", QString(),
           [](const ForecastResult& r) { EXPECT_FALSE(r.GaveForecast); }},
          {"no </html>: no forecast", NonUSPage(NonUSCell("Today", "Sun.")).chopped(7),
           [](const ForecastResult& r) { EXPECT_FALSE(r.GaveForecast); }},
      },
      ParseForignFCST);
}

} // namespace

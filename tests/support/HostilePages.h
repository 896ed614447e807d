/*
 * Pairs page builders with page readers in one table, Cases(), which a caller walks, choosing a
 * size for each page. A case's Page function calls Flood to repeat one fragment between a fixed
 * head and tail, and its Read function hands that text to one parser and reduces the result to a
 * number. GivesNothing then says how that number is to be judged. Nothing is shared between cases
 * but a few constant strings, so they can run in any order and at any size.
 */
#pragma once
// Pages built to make a page reader go back over the page: markers repeated
// with their closing partner missing, rows of cells without their ends, lines
// of nothing but separators. Each case names a reader, builds a page of about
// the given number of characters and reads it, answering the number of items
// the reader gave (periods, rows, statements, codes). Shared by the readers'
// test (results at two sizes) and their benchmark (time at three sizes).

#include "app/ConditionIcons.h"
#include "city/Statements.h"
#include "city/TrendData.h"
#include "citysetup/LookupPages.h"
#include "images/SatellitePage.h"
#include "parse/ForecastPages.h"

#include <QString>
#include <vector>

namespace hostile {

// `head`, then `unit` until the page holds `size` characters, then `tail`.
inline QString Flood(const QString& head, const QString& unit, qsizetype size,
                     const QString& tail = QString()) {
  // The head counts towards `size` but the tail does not. With a head of 4, a unit of 4 and a size
  // of 10 the page grows 4, 8, 12, and the tail comes on top. A head that already fills `size`
  // gets no unit at all. The unit must not be empty, or the loop would never end.
  QString page = head;
  // The last unit may pass `size` by up to its own length less one, so room for a whole extra unit
  // is kept.
  page.reserve(size + unit.size() + tail.size());
  while (page.size() < size) page += unit;
  // The tail is added whole after the filling, so a closing marker in it is never cut off,
  // whatever the size.
  return page + tail;
}

inline QString S(const char* text) { return QString::fromLatin1(text); }

// Page and Read are plain function pointers, so the lambdas in the table must capture nothing: a
// page depends on its size alone and comes out the same each time.
struct Case {
  const char* Name;
  QString (*Page)(qsizetype size);
  qsizetype (*Read)(const QString& page);
  // The page must give nothing at all; otherwise the items grow at most with
  // the page.
  bool GivesNothing;
};

inline qsizetype Periods(const ForecastPages::ForecastResult& r) { return r.Periods.size(); }
inline const QString kFips = QStringLiteral("No Code");
inline const QString kHost = QStringLiteral("forecast.weather.gov");

inline qsizetype ReadPrint(const QString& p) {
  return Periods(ForecastPages::ParsePRINTFCST(p, kFips, GlobalStuff::ReturnIcon));
}
inline qsizetype ReadZone(const QString& p) {
  return Periods(ForecastPages::ParseZONEFCST(p, kFips, GlobalStuff::ReturnIcon));
}
inline qsizetype ReadGrid(const QString& p) {
  return Periods(ForecastPages::ParseGRIDFCST(p, kFips, GlobalStuff::ReturnIcon));
}
inline qsizetype ReadForeign(const QString& p) {
  return Periods(ForecastPages::ParseForignFCST(p, kFips, GlobalStuff::ReturnIcon));
}
inline qsizetype ReadDispatch(const QString& p) {
  return Periods(ForecastPages::ParseUSForecast(p, kFips, GlobalStuff::ReturnIcon));
}
// There is no list to count here. The answer is -1 for a page the parser reports as failed and 0
// otherwise, so it cannot grow with the page.
inline qsizetype ReadCC(const QString& p) {
  const ForecastPages::CCPageResult r = ForecastPages::ParseCCPage(p);
  return r.Failed ? -1 : 0;
}
inline qsizetype ReadStatements(const QString& p) {
  // A fixed moment instead of the clock keeps the outcome the same on whatever day the program
  // runs.
  const Date now = Date::FromFields(2024, 3, 15, 12, 0, 0);
  const Statements::StatementLists s = Statements::Parse(p, now, true, true);
  // All five lists are summed, so a case that must give nothing fails if a statement lands in any
  // of them.
  return s.FloodStatements.size() + s.TStormString.size() + s.TornadoString.size() +
         s.SpecialStatements.size() + s.NonAlertStatements.size();
}
// A new TrendData for each page keeps rows of an earlier read out of the count.
inline qsizetype ReadTrend(const QString& p) {
  TrendData t;
  t.BreakItDown(p);
  return t.TrendTable.size();
}
inline qsizetype ReadPlaceSearch(const QString& p) {
  const LookupPages::USCodesResult r = LookupPages::FindUSCodes(p, kHost);
  // Up to four single codes are added to the matches, so a page without match rows can still
  // answer 1 to 4. Zero means that neither a row nor a code was found.
  return r.Matches.Rows.size() + (r.CondCode.Found ? 1 : 0) + (r.FCSTCode.Found ? 1 : 0) +
         (r.CountyCode.Found ? 1 : 0) + (r.RadarCode.Found ? 1 : 0);
}
inline qsizetype ReadNonUS(const QString& p) {
  const LookupPages::NonUSPageResult r = LookupPages::ReturnFromNonUSSocket(p);
  // The parser's own verdict on the page picks the table to count; rows in the other one would go
  // unnoticed.
  return r.IsCountryList ? r.Countries.Rows.size() : r.Cities.Rows.size();
}
inline qsizetype ReadStation(const QString& p) { return LookupPages::FindLatLong(p).Found ? 1 : 0; }
inline qsizetype ReadSatellite(const QString& p) {
  return SatellitePage::PictureAddress(p) ? 1 : 0;
}

inline const QString kEnd = QStringLiteral("</html>");
// Five summary lines, then the table line.
inline const QString kTrendHead = QStringLiteral("\r\r\r\r\r");

inline const std::vector<Case>& Cases() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. It holds functions, not pages: a page takes memory only when its Page function is
  // called.
  static const std::vector<Case> cases = {
      // Cells without a picture, an alt text or a colour: every marker a cell
      // looks for is missing from the whole row.
      {"printable cells without pictures",
       [](qsizetype n) {
         // A cell is 29 characters and the head 52, so a size of 29,000 gives 999 cells, all in
         // one row that is never closed.
         return Flood(S("<html><title>Printable</title>title=Print<table><tr>"),
                      S("<td width=\"11%\"><b>X</b></td>"), n, kEnd);
       },
       ReadPrint, false},
      {"printable picture paths without quotes",
       [](qsizetype n) {
         // The path has no quote of its own to end it; the next one in the text belongs to the
         // following cell's width.
         return Flood(S("<html><title>Printable</title><table><tr>"),
                      S("<td width=\"11%\"><b>X</b>/images/</td>"), n, kEnd);
       },
       ReadPrint, false},
      {"printable alt texts without an end",
       [](qsizetype n) {
         return Flood(S("<html><title>Printable</title><table><tr>"),
                      S("<td width=\"11%\"><b>X</b> alt=\"y"), n, kEnd);
       },
       ReadPrint, true},
      {"printable details without line breaks",
       [](qsizetype n) {
         // One complete cell in a closed table comes first, so the flood falls on the details
         // after it.
         return Flood(S("<html><title>Printable</title><table><tr><td width=\"11%\"><b>A</b></td>"
                        "</tr></table>"),
                      S("</b>x"), n, kEnd);
       },
       ReadPrint, false},
      {"zone paragraphs without an end",
       [](qsizetype n) {
         return Flood(S("<html><title>Zone Forecast</title></table><b>x</b>."), S("<br><br>"), n,
                      kEnd);
       },
       ReadZone, false},
      {"zone names without a row end",
       [](qsizetype n) {
         // Each unit opens one quote, so the next unit's alt=" supplies the quote that closes it,
         // with a whole cell in between.
         return Flood(S("<html><title>Zone Forecast</title>alt=\"7-Day Forecast\"<table>"),
                      S("<td><b>Today</b></td><td>alt=\""), n, kEnd);
       },
       ReadZone, false},
      {"gridpoint details without a cell end",
       [](qsizetype n) {
         return Flood(S("<html><td width=\"1\"></tr><td><b>"), S("<b>Tonight:</b> x<br>"), n, kEnd);
       },
       ReadGrid, true},
      {"gridpoint cells without alt texts",
       [](qsizetype n) {
         return Flood(S("<html><td width=\"1\">"), S("<td width=\"5\"><b>X</b><br>Lo </td>"), n,
                      S("</tr>") + kEnd);
       },
       ReadGrid, false},
      {"non-US cells without bodies",
       [](qsizetype n) {
         return Flood(S("<html><b>Forecast as"), S("<td align=left><b>x</b><br>y"), n, kEnd);
       },
       ReadForeign, true},
      {"non-US periods",
       [](qsizetype n) {
         // The cell of the case before with its closing marks added, and the flag changes with
         // them.
         return Flood(S("<html><b>Forecast as"), S("<td align=left><b>x</b><br>y</td></tr>"), n,
                      kEnd);
       },
       ReadForeign, false},
      {"non-US body of unit marks",
       [](qsizetype n) {
         // Here a single cell's body grows, not the number of cells, and the tail closes it.
         return Flood(S("<html><b>Forecast as<td align=left><b>x</b><br>"), S(" F.&deg; C.\r"), n,
                      S("</td></tr></html>"));
       },
       ReadForeign, false},
      {"zone name of line breaks",
       [](qsizetype n) {
         return Flood(S("<html><title>Zone Forecast</title>alt=\"7-Day Forecast\"<table><td><b>"),
                      S("<BR>"), n, S("</b></td></html>"));
       },
       ReadZone, false},
      {"dispatch of an unclosed title",
       [](qsizetype n) { return Flood(S("<html><title>"), S("Zone Forecas "), n, kEnd); },
       ReadDispatch, true},
      {"dispatch of printable cells",
       [](qsizetype n) {
         // Much the same page as in the first case, but read through ParseUSForecast instead of
         // ParsePRINTFCST directly.
         return Flood(S("<html><title>Printable</title><table><tr>"),
                      S("<td width=\"11%\"><b>X</b></td>"), n, kEnd);
       },
       ReadDispatch, false},
      {"labelled page of one endless line",
       [](qsizetype n) {
         // The last line break stands before "Temperature:", so everything after it is one line,
         // with brackets that open and never close.
         return Flood(S("Station\rx / 2024.03.01 1653 UTC\rTemperature:"),
                      S(" 1 (Wind: ( Visibility "), n);
       },
       ReadCC, true},
      {"statements of heading starts",
       [](qsizetype n) { return Flood(S("</h3><pre>"), S("<h3>"), n); }, ReadStatements, true},
      {"statements without an expiry",
       [](qsizetype n) { return Flood(QString(), S("<h3>Flood</h3><pre>-1-</pre>"), n); },
       ReadStatements, true},
      {"trend of separators", [](qsizetype n) { return Flood(kTrendHead, S("#"), n); }, ReadTrend,
       true},
      {"trend of field separators", [](qsizetype n) { return Flood(kTrendHead, S(":"), n); },
       ReadTrend, true},
      {"trend summary of separators", [](qsizetype n) { return Flood(QString(), S("#"), n); },
       ReadTrend, true},
      {"trend of rows",
       [](qsizetype n) {
         // These rows are complete: eight fields parted by colons and ended by #. At 51 characters
         // a row after a head of 5, a size of 5,105 holds exactly 100 rows.
         return Flood(kTrendHead, S("KGRR:x:3|14:72 (22):50 (10):30.01 (1016):W 5:Clear#"), n);
       },
       ReadTrend, false},
      {"look-up city options without line ends",
       [](qsizetype n) {
         return Flood(S("NAME=\"cccc\">"), S("<OPTION VALUE=\"EGLL\"> x"), n, S("\r</select>"));
       },
       ReadNonUS, false},
      {"look-up country options without ends",
       [](qsizetype n) {
         // The one </OPTION> is at the very end, so it is the nearest end for every option before
         // it.
         return Flood(S("world-wide Select a country: "), S("<OPTION VALUE=\"GB\"> x"), n,
                      S("</OPTION>"));
       },
       ReadNonUS, false},
      {"look-up links that never close",
       [](qsizetype n) {
         return Flood(S("<title>Choose Location</title></form><table"), S("<a href=\"/p\">"), n);
       },
       ReadPlaceSearch, true},
      {"look-up matches that never end",
       [](qsizetype n) {
         return Flood(S("More than one match was found"), S("<a href = \"/p\">P</a>"), n,
                      S("<!-- End Web Content -->"));
       },
       ReadPlaceSearch, false},
      {"look-up zone soup", [](qsizetype n) { return Flood(QString(), S("zone=NYC"), n); },
       ReadPlaceSearch, true},
      {"look-up station position without an end",
       [](qsizetype n) { return Flood(S("Station Position:"), S("<B> 42-53-00N "), n); },
       ReadStation, true},
      {"satellite picture without an end",
       [](qsizetype n) { return Flood(S("IMG SRC=\""), S("/a"), n); }, ReadSatellite, true},
  };
  return cases;
}

} // namespace hostile

// Reading speed of the forecast page readers on pages of a typical size: a
// fixture page's periods inside the navigation, script and footer markup that
// makes a real forecast page 20 to 60 KB. Aim: 2,000 pages per second and
// more for every reader on one core.

#include "app/ConditionIcons.h"
#include "parse/ForecastPages.h"
#include "platform/Text.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

// An unreadable file gives an empty string, not an error. ReadPages stops with an error when the
// page built from it yields no period.
QString Fixture(const char* name) {
  QFile f(QStringLiteral(STRATOVANE_FIXTURES_DIR "/forecast/") + QString::fromLatin1(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return txt::ToCR(QString::fromUtf8(f.readAll()));
}

// Markup of the kind that surrounds a forecast: menus, scripts, style rules,
// hidden forms. None of it holds a marker the readers look for.
QString Filler(int kilobytes, int seed) {
  // The length is counted in characters and checked once per round, so the result runs over by up
  // to one round's markup; zero kilobytes gives an empty string.
  QString out;
  for (int i = 0; out.size() < kilobytes * 1024; ++i) {
    // The seed keeps the two blocks of a page apart: seed 1 numbers its items from 1000, seed 2
    // from 2000. The largest block, 44 KB, needs fewer than 300 rounds, so the ranges don't meet.
    const QString n = QString::number(seed * 1000 + i);
    out += QStringLiteral("<div class=\"menu-item\" id=\"m") + n +
           QStringLiteral("\"><a href=\"/region/office") + n +
           QStringLiteral(".php?site=grr&amp;map.x=174&amp;map.y=88\" onmouseover=\"hl(this, ") +
           n + QStringLiteral(")\">Office ") + n + QStringLiteral("</a></div>\r");
    // Round 0 passes this test and the next one, so even the smallest block holds a script, a
    // style rule and a form.
    if (i % 8 == 0)
      out += QStringLiteral("<script type=\"text/javascript\">var loc") + n +
             QStringLiteral(" = { lat: 42.96, lon: -85.67, zoom: 7 }; if (window.x) { "
                            "document.write('<span class=\"sp\">&nbsp;</span>'); }</script>\r");
    if (i % 16 == 0)
      out += QStringLiteral("<style>.c") + n +
             QStringLiteral(" { font-family: Arial, Helvetica; font-size: 11px; color: #333366; "
                            "}</style>\r<form action=\"/search\" method=\"get\"><input "
                            "type=\"hidden\" name=\"q") +
             n + QStringLiteral("\" value=\"\"></form>\r");
  }
  return out;
}

// The fixture with filler after "<body>" and before "</body>".
QString TypicalPage(const char* fixture, int kilobytesBefore, int kilobytesAfter) {
  QString page = Fixture(fixture);
  const qsizetype body = page.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
  // The search for the closing bracket steps over attributes in the body tag. Without a body tag
  // the front filler is left out.
  const qsizetype bodyTag = body < 0 ? -1 : page.indexOf(QLatin1Char('>'), body);
  if (bodyTag >= 0) page.insert(bodyTag + 1, QStringLiteral("\r") + Filler(kilobytesBefore, 1));
  // This is looked up after the first insertion, because that one shifts everything behind it.
  const qsizetype end = page.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
  if (end >= 0) page.insert(end, Filler(kilobytesAfter, 2));
  return page;
}

using Reader = ForecastPages::ForecastResult (*)(const QString&, const QString&,
                                                 ForecastPages::IconRule);

void ReadPages(benchmark::State& state, const char* fixture, Reader reader) {
  const QString page = TypicalPage(fixture, int(state.range(0)), int(state.range(1)));
  // One untimed reading proves that the reader finds periods in this page. Otherwise a missing
  // fixture or an unmatched layout would show up as a very fast reader.
  const qsizetype expected =
      reader(page, QStringLiteral("No Code"), GlobalStuff::ReturnIcon).Periods.size();
  if (expected == 0) {
    state.SkipWithError("the typical page gives no period");
    return;
  }
  for (auto _ : state) {
    auto r = reader(page, QStringLiteral("No Code"), GlobalStuff::ReturnIcon);
    benchmark::DoNotOptimize(r);
  }
  // kIsRate divides the count by the elapsed time: 5,000 iterations in 2 s show as 2,500 pages/s.
  state.counters["pages/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // This counts characters, 20,480 of them showing as 20, while the byte rate below counts the two
  // bytes each QChar takes.
  state.counters["KB"] = double(page.size()) / 1024.0;
  state.counters["periods"] = double(expected);
  state.SetBytesProcessed(state.iterations() * page.size() * qint64(sizeof(QChar)));
}

// Filler before and after the forecast, in KB: about 20, 40 and 60 KB pages.
void Sizes(benchmark::internal::Benchmark* b) { b->Args({12, 6})->Args({28, 10})->Args({44, 14}); }

// ParseCCPage takes the page alone, so it doesn't fit the Reader signature and has its own loop.
// The fixture is read bare, without filler.
void CCPage(benchmark::State& state) {
  const QString page = Fixture("labelled.txt");
  for (auto _ : state) {
    auto r = ForecastPages::ParseCCPage(page);
    benchmark::DoNotOptimize(r);
  }
  state.counters["pages/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Hostile pages of many markers: reading time must grow with the page, not
// with its square. Sizes in characters.
QString Flood(const QString& head, const QString& unit, qsizetype size) {
  QString page = head;
  // The spare 64 characters cover the last unit's overshoot: the longest unit has 38 characters,
  // so the loop ends at most 37 past the size.
  page.reserve(size + 64);
  while (page.size() < size) page += unit;
  return page + QStringLiteral("</html>");
}

// `which` picks both the page and its reader, so the two selections must keep the same order.
void Hostile(benchmark::State& state, int which) {
  const qsizetype size = state.range(0);
  const QString page =
      which == 0   ? Flood(QStringLiteral("<html><title>Zone Forecast</title></table><b>x</b>."),
                           QStringLiteral("<br><br>"), size)
      : which == 1 ? Flood(QStringLiteral("<html><td width=\"1\"></tr><td><b>"),
                           QStringLiteral("<b>Tonight:</b> x<br>"), size)
                   : Flood(QStringLiteral("<html><b>Forecast as"),
                           QStringLiteral("<td align=left><b>x</b><br>y</td></tr>"), size);
  const Reader reader = which == 0   ? ForecastPages::ParseZONEFCST
                        : which == 1 ? ForecastPages::ParseGRIDFCST
                                     : ForecastPages::ParseForignFCST;
  for (auto _ : state) {
    auto r = reader(page, QStringLiteral("No Code"), GlobalStuff::ReturnIcon);
    benchmark::DoNotOptimize(r);
  }
  // With linear reading this rate stays about level between sizes; with quadratic reading it would
  // fall about eightfold from 1 << 20 to 1 << 23.
  state.SetBytesProcessed(state.iterations() * page.size() * qint64(sizeof(QChar)));
}

} // namespace

BENCHMARK_CAPTURE(Hostile, ZoneParagraphs, 0)
    ->Arg(1 << 20)
    ->Arg(1 << 23)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hostile, GridpointEntries, 1)
    ->Arg(1 << 20)
    ->Arg(1 << 23)
    ->Unit(benchmark::kMillisecond);
// Each size is four times the one before, so the time per iteration should also grow about
// fourfold.
BENCHMARK_CAPTURE(Hostile, NonUSCells, 2)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Arg(1 << 24)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadPages, Zone, "zone-table.html", ForecastPages::ParseZONEFCST)->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPages, ZoneStrong, "zone-strong.html", ForecastPages::ParseZONEFCST)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPages, Gridpoint, "gridpoint.html", ForecastPages::ParseGRIDFCST)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPages, Printable, "printable.html", ForecastPages::ParsePRINTFCST)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPages, NonUS, "nonus.html", ForecastPages::ParseForignFCST)->Apply(Sizes);
// Same page as the Zone case, read through ParseUSForecast, so the two results can be compared
// directly.
BENCHMARK_CAPTURE(ReadPages, DispatchZone, "zone-table.html", ForecastPages::ParseUSForecast)
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ReadPages, DispatchGridpoint, "gridpoint.html", ForecastPages::ParseUSForecast)
    ->Apply(Sizes);
BENCHMARK(CCPage);

// The registrations above run during static initialisation, before the main function this macro
// defines.
BENCHMARK_MAIN();

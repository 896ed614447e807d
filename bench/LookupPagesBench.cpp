// The look-up page readers over a recorded-layout page, and over pages built
// to make a walk that goes back over the page on every row slow. A reader
// whose time grows with the square of the page shows here as a 16-fold
// slower 4 MiB page than the 1 MiB one would predict from 4-fold.

#include "citysetup/LookupPages.h"
#include "net/HttpRequest.h"
#include "platform/Text.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

using namespace LookupPages;

namespace {

QString Repeated(const QString& head, const QString& piece, qsizetype size,
                 const QString& tail = QString()) {
  QString out = head;
  out.reserve(size + piece.size() + tail.size() + head.size());
  while (out.size() < size) out += piece;
  return out + tail;
}

const QString kHost = QStringLiteral("forecast.weather.gov");

void Read(benchmark::State& state, const QString& page) {
  qsizetype rows = 0;
  for (auto _ : state) {
    rows += FindUSCodes(page, kHost).Matches.Rows.size();
    rows += ReturnFromNonUSSocket(page).Cities.Rows.size();
    rows += FindCountries(page).Rows.size();
    rows += FindLatLong(page).Found ? 1 : 0;
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * page.size() * 2);
}

void FixturePage(benchmark::State& state) {
  QFile f(QStringLiteral(STRATOVANE_FIXTURES_DIR "/lookup/country.html"));
  if (!f.open(QIODevice::ReadOnly)) {
    state.SkipWithError("no fixture page");
    return;
  }
  Read(state, txt::ToCR(net::PageText(f.readAll())));
}

// City options whose labels all run to one line end at the list's end.
void CityOptionsWithoutLineEnds(benchmark::State& state) {
  Read(state,
       Repeated(QStringLiteral("NAME=\"cccc\">"), QStringLiteral("<OPTION VALUE=\"EGLL\"> x"),
                state.range(0), QStringLiteral("\r</select>")));
}
// Country options whose names all run to one "</OPTION>" at the end.
void CountryOptionsWithoutEnds(benchmark::State& state) {
  Read(state, Repeated(QStringLiteral("world-wide Select a country: "),
                       QStringLiteral("<OPTION VALUE=\"GB\"> x"), state.range(0),
                       QStringLiteral("</OPTION>")));
}
// "zone=" after "zone=", none of them a zone.
void ZoneSoup(benchmark::State& state) {
  Read(state, Repeated(QString(), QStringLiteral("zone=NYC"), state.range(0)));
}
// Links that never close.
void UnclosedLinks(benchmark::State& state) {
  Read(state, Repeated(QStringLiteral("<title>Choose Location</title></form><table"),
                       QStringLiteral("<a href=\"/p\">"), state.range(0)));
}

} // namespace

BENCHMARK(FixturePage);
BENCHMARK(CityOptionsWithoutLineEnds)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(CountryOptionsWithoutEnds)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoneSoup)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(UnclosedLinks)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

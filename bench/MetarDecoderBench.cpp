// Decoding speed over the realistic observation files of the fixtures.

#include "parse/MetarDecoder.h"
#include "platform/Date.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace {

// Records of "@STATION" followed by the file's lines, separated by an empty line.
std::vector<std::pair<QString, QString>> LoadReports() {
  std::vector<std::pair<QString, QString>> out;
  QFile f(QStringLiteral(STRATOVANE_FIXTURES_DIR "/metar/reports.txt"));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].startsWith(QLatin1Char('@'))) continue;
    QString text;
    const QString station = lines[i].mid(1);
    for (++i; i < lines.size() && !lines[i].isEmpty(); ++i) text += lines[i] + QLatin1Char('\n');
    out.emplace_back(station, text);
  }
  return out;
}

void DecodeReports(benchmark::State& state) {
  const auto reports = LoadReports();
  if (reports.empty()) {
    state.SkipWithError("no fixture reports");
    return;
  }
  // The system clock unless asked for a fixed one (arg 1).
  if (state.range(0) == 1) Clock::Set(2024, 3, 14, 12, 0, 0, -300);
  MetarDecoder decoder;
  int decoded = 0;
  for (auto _ : state) {
    for (const auto& [station, text] : reports) decoded += decoder.DecodeThis(text, station);
    benchmark::DoNotOptimize(decoded);
  }
  Clock::Clear();
  state.SetItemsProcessed(state.iterations() * qint64(reports.size()));
  state.counters["reports/s"] =
      benchmark::Counter(double(state.iterations() * reports.size()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(DecodeReports)->Arg(0)->Arg(1)->ArgName("fixedClock")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Statement page parsing: a realistic page, and 16 MiB pages built to make a
// walk that searches from the start of the rest on every pass slow.

#include "city/Statements.h"
#include "platform/Date.h"

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

// Adds whole pieces until size is reached, so the page can run over by less than one piece, which
// the reserve covers. The piece must not be empty, or the loop would not end.
QString Repeated(const QString& piece, qsizetype size) {
  QString out = QStringLiteral("</h3><pre>");
  out.reserve(size + piece.size() + 16);
  while (out.size() < size) out += piece;
  return out;
}

void Parse(benchmark::State& state, const QString& page) {
  // The clock is fixed before now is read, so that each run parses against the same moment.
  Clock::Set(2026, 3, 15, 12, 0, 0, 0);
  const Date now = Statements::UTCNow();
  qsizetype statements = 0;
  for (auto _ : state) {
    const Statements::StatementLists s = Statements::Parse(page, now, true, false);
    statements += s.SpecialStatements.size() + s.FloodStatements.size();
    benchmark::DoNotOptimize(statements);
  }
  Clock::Clear();
  state.SetBytesProcessed(state.iterations() * page.size());
}

void FixturePage(benchmark::State& state) {
  QFile f(QStringLiteral(STRATOVANE_FIXTURES_DIR "/city/statements/each-kind.html"));
  if (!f.open(QIODevice::ReadOnly)) {
    state.SkipWithError("no fixture page");
    return;
  }
  // Latin-1 gives one character per byte, so the characters that Parse counts equal the file's
  // bytes.
  Parse(state, QString::fromLatin1(f.readAll()));
}

const qsizetype kHuge = 16 * 1024 * 1024;

// The page's sole heading end stands at its front, so a search for one after any heading start
// runs to the end of the page.
void RepeatedHeadingStarts(benchmark::State& state) {
  Parse(state, Repeated(QStringLiteral("<h3>"), kHuge));
}
// The only heading start comes last, behind some 16.8 million characters.
void RepeatedTextEnds(benchmark::State& state) {
  Parse(state, Repeated(QStringLiteral("</pre>"), kHuge) + QStringLiteral("<h3>"));
}
// The piece has 41 characters, so the page holds 409,201 copies of it.
void ManyStatements(benchmark::State& state) {
  Parse(state, Repeated(QStringLiteral("<h3>Wind Advisory</h3><pre>-151800-</pre>"), kHuge));
}

} // namespace

BENCHMARK(FixturePage);
BENCHMARK(RepeatedHeadingStarts)->Unit(benchmark::kMillisecond);
BENCHMARK(RepeatedTextEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyStatements)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

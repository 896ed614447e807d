// Reading a long run of interim answers before the real one, fed whole and in
// small pieces: the time must grow with the input, not with its square. The
// header cap is lifted so that the whole run is read.

#include "net/HttpResponseParser.h"

#include <benchmark/benchmark.h>

namespace {

void InterimAnswers(benchmark::State& state, qsizetype pieceSize) {
  const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
  const QByteArray input = interim.repeated(state.range(0)) +
                           QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const qsizetype piece = pieceSize == 0 ? input.size() : pieceSize;
  net::HttpResponseParser::Limits limits;
  limits.MaxHeaderBytes = input.size();
  for (auto _ : state) {
    net::HttpResponseParser p(true, limits);
    for (qsizetype i = 0; i < input.size(); i += piece)
      p.Feed(QByteArrayView(input).sliced(i, std::min(piece, input.size() - i)));
    if (!p.IsComplete()) {
      state.SkipWithError("response not complete");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * input.size());
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(InterimAnswers, whole, 0)
    ->RangeMultiplier(2)
    ->Range(7500, 60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(InterimAnswers, pieces_of_1460, 1460)
    ->RangeMultiplier(2)
    ->Range(7500, 60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

// The response parser fed arbitrary bytes: headers, chunked decoding and
// completion. The first input byte picks the page rule, small or default caps
// and the size of the pieces the rest arrives in; the same bytes fed whole
// and in pieces must give the same response.

#include "net/HttpResponseParser.h"

#include <cstdint>
#include <cstdlib>

using net::HttpResponseParser;

namespace {

struct Result {
  HttpResponseParser::State State;
  int Status;
  QByteArray Body;
  QByteArray Headers;
};

Result Run(QByteArrayView input, qsizetype piece, bool html, HttpResponseParser::Limits limits,
           bool close) {
  HttpResponseParser p(html, limits);
  QByteArray body;
  for (qsizetype i = 0; i < input.size(); i += piece) {
    p.Feed(input.sliced(i, std::min(piece, input.size() - i)));
    body += p.TakeBody();
    if (p.HeldBytes() < 0) std::abort();
  }
  if (close) p.FinishAtClose();
  body += p.TakeBody();
  if (p.IsComplete() && body.size() != p.BodyBytes()) std::abort();
  if (p.BodyBytes() > limits.MaxBodyBytes) std::abort();
  if (p.HeaderBlock().size() > limits.MaxHeaderBytes) std::abort();
  if (p.HeadersDone()) {
    (void)p.HeaderValue("Location");
    (void)p.HasHeader("Content-Type");
  }
  return {p.GetState(), p.StatusCode(), body, p.HeaderBlock()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  HttpResponseParser::Limits limits;
  if (mode & 0x02) {
    limits.MaxHeaderBytes = 48;
    limits.MaxBodyBytes = 40;
  }
  const bool html = mode & 0x01;
  const bool close = mode & 0x04;
  const qsizetype piece = 1 + (mode >> 3);

  const Result whole = Run(input, std::max<qsizetype>(1, input.size()), html, limits, close);
  const Result pieces = Run(input, piece, html, limits, close);
  // With the page rule a body holds what had arrived when "</html>" came, so
  // only the framing without it is compared.
  if (!html) {
    if (whole.State != pieces.State) std::abort();
    if (whole.State == HttpResponseParser::State::Complete &&
        (whole.Body != pieces.Body || whole.Status != pieces.Status ||
         whole.Headers != pieces.Headers))
      std::abort();
  }
  return 0;
}

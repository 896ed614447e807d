#pragma once
// The response side of the program's HTTP/1.1 format, shared by both client
// generations: it is fed the bytes as they arrive and tells when the header
// block is read and when the body is complete. No socket is involved, so it
// can be driven by tests and fuzzers directly.
//
// - The header block ends at the first empty line; lines may end in CR LF, LF
//   or a lone CR. It is kept byte for byte as received.
// - The body is framed by chunked coding (when "Transfer-Encoding" is exactly
//   "chunked"), else by "Content-Length", else it runs to the close of the
//   connection; with the page rule on, a body without a length also completes
//   as soon as it holds "</html>" in any letter case.
// - The first line must be "HTTP/<digit>.<digit> <three digits>", alone or
//   followed by a blank and a reason; anything else fails the response as
//   soon as it shows.
// - 204 and 304 answers have no body; interim 1xx answers are skipped.
// - Caps: everything before the body (interim answers included) 64 KiB, the
//   body 64 MiB unless the request gives a smaller limit for its kind of
//   answer (net/AnswerLimits.h); past them the response fails, as soon as a
//   declared length, a chunk size or the bytes received show it, as does a
//   malformed length or chunk framing.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace net {

class HttpResponseParser {
public:
  struct Limits {
    qsizetype MaxHeaderBytes = 64 * 1024;
    qint64 MaxBodyBytes = 64LL * 1024 * 1024;
  };
  enum class State { Headers, Body, Complete, Failed };

  explicit HttpResponseParser(bool htmlEndRule = true);
  HttpResponseParser(bool htmlEndRule, Limits limits);

  // Takes the next bytes received. Bytes that follow a complete response, and
  // everything after a failure, are dropped.
  void Feed(QByteArrayView data);
  // The peer closed the connection: a body that runs to the close completes;
  // any other unfinished response fails. Answers IsComplete().
  bool FinishAtClose();

  State GetState() const { return m_state; }
  bool HeadersDone() const { return m_headersDone; }
  bool IsComplete() const { return m_state == State::Complete; }
  bool HasFailed() const { return m_state == State::Failed; }
  // Why the response failed, for the log; empty otherwise. A body past its
  // limit names the size (declared, or at least received) and the limit.
  const QString& FailReason() const { return m_failReason; }
  // The response failed because its body is larger than MaxBodyBytes.
  bool PastBodyLimit() const { return m_pastLimit; }

  int StatusCode() const { return m_status; }
  // The header block from the status line through the empty line.
  const QByteArray& HeaderBlock() const { return m_headerBlock; }
  // The declared body length, -1 when the response declares none.
  qint64 ContentLength() const { return m_contentLength; }
  // The media type; "text/plain" when the response names none.
  const QByteArray& ContentType() const { return m_contentType; }
  bool Chunked() const { return m_chunked; }
  // The first header field of that name (any letter case), trimmed; empty
  // when there is none.
  QByteArray HeaderValue(QByteArrayView name) const;
  bool HasHeader(QByteArrayView name) const;

  // Body bytes go to `sink` as they are decoded instead of being kept.
  void SetBodySink(std::function<void(QByteArrayView)> sink) { m_sink = std::move(sink); }

  // The (decoded) body bytes not yet taken.
  const QByteArray& Body() const { return m_body; }
  // Hands over the body bytes held so far, for writing them away as they come.
  QByteArray TakeBody();
  // All body bytes produced, taken or not.
  qint64 BodyBytes() const { return m_bodyBytes; }
  // Bytes held: the bytes of the unfinished header block, then the body bytes.
  qint64 HeldBytes() const { return m_headersDone ? m_bodyBytes : m_buf.size() - m_blockStart; }

private:
  enum class Framing { None, Length, Chunked, ToClose };
  enum class ChunkState { SizeLine, Data, DataEnd, Trailer };

  void scanHeaders(bool atClose);
  void parseHeaderBlock();
  void feedBody(QByteArrayView data);
  void feedChunked(QByteArrayView data);
  bool appendBody(QByteArrayView data);
  // The first header field of that name; its trimmed value into `value`.
  bool findHeader(QByteArrayView name, QByteArray* value) const;
  void fail(const QString& reason);
  void failTooLarge(qint64 size, bool atLeast);
  // A declared length beyond this is only checked for its digits.
  static constexpr qint64 kHugeLength = 1'000'000'000'000'000LL;
  void complete() { m_state = State::Complete; }

  bool m_htmlRule;
  Limits m_limits;
  State m_state = State::Headers;
  QString m_failReason;
  bool m_pastLimit = false;

  QByteArray m_buf;           // the bytes before the body not yet done with
  qsizetype m_bufBase = 0;    // bytes before the body already dropped from m_buf
  qsizetype m_blockStart = 0; // where the unfinished header block starts in m_buf
  qsizetype m_scanPos = 0;    // where the search for the next line end goes on
  qsizetype m_lineStart = 0;  // where the unfinished line starts

  bool m_headersDone = false;
  QByteArray m_headerBlock;
  int m_status = 0;
  qint64 m_contentLength = -1;
  QByteArray m_contentType;
  bool m_chunked = false;
  Framing m_framing = Framing::None;

  QByteArray m_body;
  std::function<void(QByteArrayView)> m_sink;
  qint64 m_bodyBytes = 0;
  QByteArray m_htmlTail; // the last bytes of the body, for "</html>" across reads

  ChunkState m_chunkState = ChunkState::SizeLine;
  QByteArray m_line; // the chunk size line or trailer line being read
  qint64 m_chunkLeft = 0;
  qsizetype m_trailerBytes = 0;
  bool m_sawCR = false;
};

} // namespace net

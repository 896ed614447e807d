/*
 * Reads one HTTP answer from pieces cut at any point. Feed collects bytes in m_buf until
 * scanHeaders finds the end of a header block; parseHeaderBlock then reads the status and the
 * fields that decide how the body ends. From there feedBody passes the body on, by way of
 * feedChunked when it is chunked, to appendBody, which hands it to the sink or keeps it in m_body.
 * FinishAtClose must be called when the connection closes, as a body without a length or chunks
 * may end only there. m_state steers all of this, and a failure is final.
 */
#include "net/HttpResponseParser.h"

namespace net {

namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The result is a view into the same bytes, so it lives no longer than they do.
QByteArrayView TrimBlanks(QByteArrayView v) {
  while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t')) v = v.sliced(1);
  while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t')) v.chop(1);
  return v;
}

// Calls f(line) for every line of a header block; lines end in CR LF, LF or CR.
template <typename F> void ForEachLine(QByteArrayView block, F f) {
  // Empty lines are passed on too, and so is a last line without an ending: "A: 1\r\n\r\n" gives
  // "A: 1" and "". `f` cannot stop the walk, so callers that are done early skip the remaining
  // lines by a flag.
  qsizetype start = 0;
  qsizetype i = 0;
  while (i < block.size()) {
    const char c = block[i];
    if (c == '\r' || c == '\n') {
      f(block.sliced(start, i - start));
      i += (c == '\r' && i + 1 < block.size() && block[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < block.size()) f(block.sliced(start));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bounds m_line, which otherwise would grow from call to call while no LF arrives.
constexpr qsizetype kMaxChunkLine = 4096;

} // namespace

HttpResponseParser::HttpResponseParser(bool htmlEndRule) : HttpResponseParser(htmlEndRule, {}) {}

HttpResponseParser::HttpResponseParser(bool htmlEndRule, Limits limits)
    : m_htmlRule(htmlEndRule), m_limits(limits), m_contentType("text/plain") {}

// Only records the failure; the caller must return or test m_state itself. A second call would
// overwrite the first reason.
void HttpResponseParser::fail(const QString& reason) {
  m_state = State::Failed;
  m_failReason = reason;
}

// `atLeast` is for a size that is only a lower bound, as when the body is still arriving: "answer
// of at least 5001 bytes past its limit of 5000 bytes".
void HttpResponseParser::failTooLarge(qint64 size, bool atLeast) {
  m_pastLimit = true;
  fail(QStringLiteral("answer of %1%2 bytes past its limit of %3 bytes")
           .arg(atLeast ? QStringLiteral("at least ") : QString())
           .arg(size)
           .arg(m_limits.MaxBodyBytes));
}

// Bytes that arrive once the answer is complete or has failed are dropped.
void HttpResponseParser::Feed(QByteArrayView data) {
  if (data.isEmpty()) return;
  if (m_state == State::Headers) {
    m_buf.append(data);
    scanHeaders(false);
  } else if (m_state == State::Body) {
    feedBody(data);
  }
}

bool HttpResponseParser::FinishAtClose() {
  if (m_state == State::Headers) {
    // A CR at the end of the buffer was left waiting for a possible LF. Now none can come, so the
    // scan runs once more and takes it as a line end, which may complete the block.
    scanHeaders(true);
    if (m_state == State::Headers) {
      fail(QStringLiteral("connection closed before the header block ended"));
      return false;
    }
  }
  if (m_state == State::Body) {
    // Only a body without a length or chunks may end with the connection. A chunked one fails even
    // after its last chunk if the empty line that ends the trailer is missing.
    if (m_framing == Framing::ToClose)
      complete();
    else
      fail(QStringLiteral("connection closed before the body was complete"));
  }
  return IsComplete();
}

namespace {

// Whether `line` (the first line of a header block, or the start of it while
// it is still arriving) is, or can still become, "HTTP/<digit>.<digit> <three
// digits>" followed by the end of the line or a blank and a reason.
bool StatusLineFits(QByteArrayView line, bool whole) {
  // A "9" in the shape stands for any digit; the other characters must match exactly.
  static constexpr char kShape[] = "HTTP/9.9 999";
  constexpr qsizetype kShapeLength = sizeof(kShape) - 1;
  const qsizetype n = std::min(line.size(), kShapeLength);
  for (qsizetype i = 0; i < n; ++i) {
    const char want = kShape[i];
    const char c = line[i];
    if (want == '9' ? (c < '0' || c > '9') : c != want) return false;
  }
  // A line shorter than the shape is fine only while it is arriving: "HTTP/1.1 2" passes then but
  // fails as a whole line. "HTTP/1.1 2000" fails either way, since a blank must follow the third
  // digit.
  if (line.size() < kShapeLength) return !whole;
  return line.size() == kShapeLength || line[kShapeLength] == ' ';
}

} // namespace

// m_blockStart is where the current block begins, m_lineStart where its current line does, and
// m_scanPos where the next call goes on, so bytes already scanned are not scanned again. Each
// round of the outer loop handles one block, interim or final.
void HttpResponseParser::scanHeaders(bool atClose) {
  // Offsets into m_buf: nothing is removed from the front while scanning, so
  // that a long run of interim answers or empty lines is read in linear time.
  while (m_state == State::Headers) {
    qsizetype i = m_scanPos;
    qsizetype lineStart = m_lineStart;
    bool found = false;
    qsizetype blockEnd = 0;
    while (i < m_buf.size()) {
      const char c = m_buf.at(i);
      if (c != '\r' && c != '\n') {
        ++i;
        continue;
      }
      qsizetype endLen = 1;
      if (c == '\r') {
        if (i + 1 < m_buf.size())
          endLen = m_buf.at(i + 1) == '\n' ? 2 : 1;
        else if (!atClose)
          break; // a CR at the end may be the first half of CR LF
      }
      const bool empty = i == lineStart;
      if (lineStart == m_blockStart && !empty &&
          !StatusLineFits(QByteArrayView(m_buf).sliced(lineStart, i - lineStart), true)) {
        fail(QStringLiteral("no status line"));
        return;
      }
      i += endLen;
      if (empty && lineStart == m_blockStart) {
        // Empty lines before the status line are skipped.
        m_blockStart = i;
        lineStart = i;
        continue;
      }
      if (empty) {
        found = true;
        // `i` is already past the empty line's ending, so this is the offset of the first byte
        // after the block.
        blockEnd = i;
        break;
      }
      lineStart = i;
    }
    // Every byte read before the answer's body counts against the cap:
    // interim answers and empty lines too.
    if (!found) {
      // `i` may stand on a CR at the end of the buffer; it is looked at again when the next byte
      // is there.
      m_scanPos = i;
      m_lineStart = lineStart;
      // Testing the unfinished first line refuses a peer that does not speak HTTP at its first
      // wrong byte, instead of collecting its bytes up to the cap.
      if (lineStart == m_blockStart &&
          !StatusLineFits(QByteArrayView(m_buf).sliced(lineStart, i - lineStart), false)) {
        fail(QStringLiteral("no status line"));
        return;
      }
      // m_bufBase counts the bytes already removed from the front, so the sum is all that was
      // received so far.
      if (m_bufBase + m_buf.size() > m_limits.MaxHeaderBytes) {
        fail(QStringLiteral("header block larger than its cap"));
        return;
      }
      // Waiting until at least half the buffer is done with keeps the copying linear: with 600 of
      // 1000 bytes done, 400 are moved to drop 600. The offsets below must all shift by the same
      // amount.
      if (m_blockStart > 0 && m_blockStart * 2 >= m_buf.size()) {
        // What lies before the unfinished block is done with.
        m_buf.remove(0, m_blockStart);
        m_bufBase += m_blockStart;
        m_scanPos -= m_blockStart;
        m_lineStart -= m_blockStart;
        m_blockStart = 0;
      }
      return;
    }
    // Measured to the block's end and not the buffer's, since what follows may already be body.
    if (m_bufBase + blockEnd > m_limits.MaxHeaderBytes) {
      fail(QStringLiteral("header block larger than its cap"));
      return;
    }
    m_headerBlock = m_buf.mid(m_blockStart, blockEnd - m_blockStart);
    parseHeaderBlock();
    if (m_state == State::Failed) return;
    // 101 is excluded because it is a final answer: after it the connection changes protocol and
    // no further HTTP answer follows. For the others the loop goes on in the same buffer, where
    // the real answer may already be waiting.
    if (m_status >= 100 && m_status < 200 && m_status != 101) {
      // An interim answer: the real one follows.
      m_headerBlock.clear();
      m_status = 0;
      m_contentLength = -1;
      m_contentType = "text/plain";
      m_chunked = false;
      m_blockStart = blockEnd;
      m_scanPos = blockEnd;
      m_lineStart = blockEnd;
      continue;
    }
    // The buffer may hold the start of the body behind the block. It is moved to a local so that
    // the members can be reset before feedBody reads that rest.
    const QByteArray buf = std::move(m_buf);
    m_buf = QByteArray();
    m_bufBase = 0;
    m_blockStart = 0;
    m_scanPos = 0;
    m_lineStart = 0;
    m_headersDone = true;
    m_state = State::Body;
    // These two have no body whatever their fields say, so they are tested before chunks and
    // length.
    if (m_status == 204 || m_status == 304) {
      m_framing = Framing::Length;
      m_contentLength = 0;
      complete();
    } else if (m_chunked) {
      m_framing = Framing::Chunked;
    } else if (m_contentLength >= 0) {
      m_framing = Framing::Length;
      // No body byte will come to trigger the completion in feedBody, so it has to happen here.
      if (m_contentLength == 0) complete();
    } else {
      m_framing = Framing::ToClose;
    }
    if (m_state == State::Body) feedBody(QByteArrayView(buf).sliced(blockEnd));
    return;
  }
}

// Of each of the three fields looked for, the first one counts and repeats are ignored. The
// members are reset first, because an interim answer may have set them.
void HttpResponseParser::parseHeaderBlock() {
  bool first = true;
  bool haveLength = false, haveType = false, haveEncoding = false;
  m_status = 0;
  m_contentLength = -1;
  m_chunked = false;
  ForEachLine(m_headerBlock, [&](QByteArrayView line) {
    if (m_state == State::Failed) return;
    if (first) {
      first = false;
      // The number between the first blank and the next one.
      const qsizetype blank = line.indexOf(' ');
      if (blank < 0) return;
      qsizetype i = blank + 1;
      while (i < line.size() && line[i] == ' ') ++i;
      int status = 0;
      int digits = 0;
      // At most four digits are read, which keeps the int small; scanHeaders has already made sure
      // that there are exactly three.
      for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 4; ++i, ++digits)
        status = status * 10 + (line[i] - '0');
      m_status = status;
      return;
    }
    const qsizetype colon = line.indexOf(':');
    // A line without a colon, or with nothing before it, is skipped and does not fail the answer.
    if (colon <= 0) return;
    const QByteArrayView name = TrimBlanks(line.first(colon));
    const QByteArrayView value = TrimBlanks(line.sliced(colon + 1));
    if (!haveLength && EqualsNoCase(name, "Content-Length")) {
      haveLength = true;
      if (value.isEmpty()) {
        fail(QStringLiteral("unreadable Content-Length"));
        return;
      }
      qint64 length = 0;
      bool huge = false;
      for (const char c : value) {
        // Only plain digits pass: "+5" and "5, 5" are both unreadable.
        if (c < '0' || c > '9') {
          fail(QStringLiteral("unreadable Content-Length"));
          return;
        }
        // Past any limit: only the digits are checked from here on.
        if (length > kHugeLength) huge = true;
        if (!huge) length = length * 10 + (c - '0');
      }
      // When the value was too long to add up, the message names kHugeLength as a lower bound.
      if (huge || length > m_limits.MaxBodyBytes) {
        failTooLarge(huge ? kHugeLength : length, huge);
        return;
      }
      m_contentLength = length;
    } else if (!haveType && EqualsNoCase(name, "Content-Type")) {
      haveType = true;
      m_contentType = value.toByteArray();
    } else if (!haveEncoding && EqualsNoCase(name, "Transfer-Encoding")) {
      haveEncoding = true;
      m_chunked = EqualsNoCase(value, "chunked");
    }
  });
  // A chunked body is judged by its chunks alone.
  if (m_chunked && m_state != State::Failed) m_contentLength = -1;
}

// Finds the first field of that name, in any letter case. `value` may be null when only its
// presence matters, and is left untouched when nothing is found.
bool HttpResponseParser::findHeader(QByteArrayView name, QByteArray* value) const {
  bool found = false;
  bool first = true;
  ForEachLine(m_headerBlock, [&](QByteArrayView line) {
    // The status line is passed over, since its reason text may hold a colon.
    if (first) {
      first = false;
      return;
    }
    if (found) return;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !EqualsNoCase(TrimBlanks(line.first(colon)), name)) return;
    found = true;
    if (value) *value = TrimBlanks(line.sliced(colon + 1)).toByteArray();
  });
  return found;
}

// A missing field and an empty one both give an empty result; HasHeader tells them apart.
QByteArray HttpResponseParser::HeaderValue(QByteArrayView name) const {
  QByteArray value;
  findHeader(name, &value);
  return value;
}

bool HttpResponseParser::HasHeader(QByteArrayView name) const { return findHeader(name, nullptr); }

// m_bodyBytes is not reset, so the length and the limit still count what was taken. With a sink
// set there is nothing here to take.
QByteArray HttpResponseParser::TakeBody() {
  QByteArray out;
  out.swap(m_body);
  return out;
}

namespace {

constexpr char kHtmlEnd[] = "</html>";
constexpr qsizetype kHtmlEndLength = 7;

bool HoldsHtmlEnd(QByteArrayView v) {
  for (qsizetype i = 0; i + kHtmlEndLength <= v.size(); ++i) {
    if (v[i] != '<') continue;
    qsizetype k = 1;
    while (k < kHtmlEndLength && Lower(v[i + k]) == kHtmlEnd[k]) ++k;
    if (k == kHtmlEndLength) return true;
  }
  return false;
}

} // namespace

// False means the limit was passed. True does not mean the body goes on: the "</html>" mark may
// have completed it, in which case the whole piece, with the bytes after the mark, has been passed
// on.
bool HttpResponseParser::appendBody(QByteArrayView data) {
  if (data.isEmpty()) return true;
  // Tested before the piece is handed over, so neither the sink nor m_body gets a byte past the
  // limit.
  if (m_bodyBytes + data.size() > m_limits.MaxBodyBytes) {
    failTooLarge(m_bodyBytes + data.size(), true);
    return false;
  }
  if (m_sink)
    m_sink(data);
  else
    m_body.append(data);
  m_bodyBytes += data.size();
  if (m_framing == Framing::ToClose && m_htmlRule) {
    // The mark may span two reads: the end of the earlier body counts too.
    QByteArray seam = m_htmlTail;
    // A mark cut by the read boundary has at most six of its seven bytes on either side, so six
    // from each are enough: "</ht" and then "ml>" meet in the seam.
    seam.append(data.first(std::min(data.size(), kHtmlEndLength - 1)));
    if (HoldsHtmlEnd(seam) || HoldsHtmlEnd(data)) {
      complete();
      return true;
    }
    // A read shorter than six bytes keeps part of the older tail, so a mark spread over several
    // reads is still found: "</h", "tm", "l>" leaves "</h", then "</htm", then matches.
    m_htmlTail = seam.right(kHtmlEndLength - 1);
    if (data.size() >= kHtmlEndLength - 1) m_htmlTail = data.last(kHtmlEndLength - 1).toByteArray();
  }
  return true;
}

void HttpResponseParser::feedBody(QByteArrayView data) {
  if (data.isEmpty() || m_state != State::Body) return;
  switch (m_framing) {
  case Framing::Length: {
    // Bytes past the declared length are dropped: with a length of 10, 8 received and 5 arriving,
    // 2 are taken and the body is complete.
    const qint64 need = m_contentLength - m_bodyBytes;
    const qsizetype take = qsizetype(std::min<qint64>(need, data.size()));
    if (!appendBody(data.first(take))) return;
    if (m_bodyBytes >= m_contentLength) complete();
    break;
  }
  case Framing::Chunked:
    feedChunked(data);
    break;
  case Framing::ToClose:
  case Framing::None:
    appendBody(data);
    break;
  }
}

// Walks through size line, data and line end for each chunk, then the trailer:
// "5\r\nhello\r\n0\r\n\r\n" passes on "hello", and the last empty line completes it. The step, the
// partial line and the bytes left are members, so the input may be cut anywhere.
void HttpResponseParser::feedChunked(QByteArrayView data) {
  qsizetype p = 0;
  while (p < data.size() && m_state == State::Body) {
    switch (m_chunkState) {
    case ChunkState::SizeLine:
    case ChunkState::Trailer: {
      const qsizetype nl = data.indexOf('\n', p);
      const qsizetype end = nl < 0 ? data.size() : nl;
      m_line.append(data.sliced(p, end - p));
      // Trailer lines are counted, with their LF, and dropped. The count stops a trailer of
      // endless short lines, which the cap on a single line would let through.
      if (m_chunkState == ChunkState::Trailer) m_trailerBytes += end - p + (nl < 0 ? 0 : 1);
      if (m_line.size() > kMaxChunkLine || m_trailerBytes > m_limits.MaxHeaderBytes) {
        fail(QStringLiteral("chunk line too long"));
        return;
      }
      // The line goes on in the next piece; m_line keeps what has come.
      if (nl < 0) return;
      p = nl + 1;
      if (m_line.endsWith('\r')) m_line.chop(1);
      if (m_chunkState == ChunkState::Trailer) {
        if (m_line.isEmpty()) {
          complete();
          return;
        }
        m_line.clear();
        break;
      }
      // The size: leading hexadecimal digits; what follows them (a chunk
      // extension) is not looked at.
      qsizetype i = 0;
      while (i < m_line.size() && (m_line.at(i) == ' ' || m_line.at(i) == '\t')) ++i;
      qint64 size = 0;
      int digits = 0;
      for (; i < m_line.size() && HexValue(m_line.at(i)) >= 0; ++i, ++digits) {
        // "1A" gives 1, then 1 * 16 + 10 = 26. The limit is tested after each digit, so a long
        // size fails early.
        size = size * 16 + HexValue(m_line.at(i));
        if (size > m_limits.MaxBodyBytes) {
          failTooLarge(m_bodyBytes + size, true);
          return;
        }
      }
      m_line.clear();
      if (digits == 0) {
        fail(QStringLiteral("unreadable chunk size"));
        return;
      }
      // The announced size is enough to refuse the chunk, before any of its data is passed on.
      if (m_bodyBytes + size > m_limits.MaxBodyBytes) {
        failTooLarge(m_bodyBytes + size, true);
        return;
      }
      if (size == 0) {
        m_chunkState = ChunkState::Trailer;
        m_trailerBytes = 0;
      } else {
        m_chunkLeft = size;
        m_chunkState = ChunkState::Data;
      }
      break;
    }
    case ChunkState::Data: {
      // A chunk may span several pieces, and a piece may hold several chunks, so the smaller of
      // the two amounts is taken.
      const qsizetype take = qsizetype(std::min<qint64>(m_chunkLeft, data.size() - p));
      if (!appendBody(data.sliced(p, take))) return;
      p += take;
      m_chunkLeft -= take;
      if (m_chunkLeft == 0) {
        m_chunkState = ChunkState::DataEnd;
        m_sawCR = false;
      }
      break;
    }
    case ChunkState::DataEnd: {
      const char c = data[p++];
      // One CR may precede the LF, and a bare LF is accepted too; a second CR fails. m_sawCR is a
      // member because the pair may be split between two pieces.
      if (c == '\r' && !m_sawCR) {
        m_sawCR = true;
      } else if (c == '\n') {
        m_chunkState = ChunkState::SizeLine;
      } else {
        fail(QStringLiteral("chunk not followed by CR LF"));
        return;
      }
      break;
    }
    }
  }
}

} // namespace net

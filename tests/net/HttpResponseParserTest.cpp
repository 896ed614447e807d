// The response parser fed bytes directly: header block line ends, framing by
// length, chunks, the close and "</html>", and the caps.

#include "net/HttpResponseParser.h"

#include <gtest/gtest.h>

using net::HttpResponseParser;

namespace {

// Feeds `response` in pieces of `step` bytes.
HttpResponseParser FeedAll(const QByteArray& response, qsizetype step = 0, bool html = true) {
  // html switches on the rule that "</html>" ends a body which has neither length nor chunks.
  HttpResponseParser p(html);
  // A step of 0 means one single read. An empty response leaves the step at 0, but the loop below
  // then does not run.
  if (step <= 0) step = response.size();
  for (qsizetype i = 0; i < response.size(); i += step) p.Feed(response.mid(i, step));
  return p;
}

} // namespace

// These answers show their own end, so IsComplete must hold without FinishAtClose. What follows a
// declared length is cut off, chunks override a length, and an interim 100 is skipped before the
// real answer. The chunk containing "0" and line ends guards against searching for the last
// chunk's text instead of counting bytes.
TEST(HttpResponseParser, FramingOfCompleteResponses) {
  struct Case {
    const char* name;
    QByteArray response;
    QByteArray body;
  };
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello"},
      {"length cuts what follows", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
      {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
      {"one chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
       "abcde"},
      {"chunk data ending in 0 CR LF",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
       "6\r\nabc0\r\n\r\n3\r\nxyz\r\n0\r\n\r\n",
       "abc0\r\nxyz"},
      {"chunk extension and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
       "3;name=v\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n",
       "abc"},
      {"chunks win over a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n"
       "4\r\nabcd\r\n0\r\n\r\n",
       "abcd"},
      {"</html> in any case", "HTTP/1.1 200 OK\r\n\r\n<html>x</HTML>", "<html>x</HTML>"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", ""},
      {"interim 100 skipped",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok"},
  };
  for (const Case& c : cases) {
    // Single bytes put a read boundary inside every token, and steps of three shift the
    // boundaries, so state must carry over between reads.
    for (qsizetype step : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
      HttpResponseParser p = FeedAll(c.response, step);
      EXPECT_TRUE(p.IsComplete()) << c.name << " step " << step;
      EXPECT_EQ(p.Body(), c.body) << c.name << " step " << step;
    }
  }
}

TEST(HttpResponseParser, HeaderBlockLineEndsAndFields) {
  // The same header block with CR LF, bare LF and bare CR as its line end; each must be
  // recognised, including the empty line that closes the block.
  const QByteArray blocks[] = {
      "HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\n",
      "HTTP/1.1 302 Found\nContent-Type: text/html\nContent-Length: 2\n\n",
      "HTTP/1.1 302 Found\rContent-Type: text/html\rContent-Length: 2\r\r",
  };
  for (const QByteArray& block : blocks) {
    // Read one byte at a time, a CR arrives before it is known whether an LF follows, which is the
    // hard case for bare CR.
    for (qsizetype step : {qsizetype(0), qsizetype(1)}) {
      HttpResponseParser p = FeedAll(block + "ok", step);
      ASSERT_TRUE(p.IsComplete()) << block.constData();
      EXPECT_EQ(p.StatusCode(), 302);
      // The block is kept as received, with its own line ends and the closing empty line.
      EXPECT_EQ(p.HeaderBlock(), block);
      EXPECT_EQ(p.ContentType(), "text/html");
      EXPECT_EQ(p.ContentLength(), 2);
      EXPECT_EQ(p.Body(), "ok");
    }
  }
  HttpResponseParser p = FeedAll("HTTP/1.1 200 OK\r\nX-Content-Length: 9\r\n"
                                 "Content-Location: /wrong\r\nlocation: /right\r\n\r\n");
  // -1 stands for no declared length, which keeps it apart from a real length of 0.
  EXPECT_EQ(p.ContentLength(), -1) << "a name only counts at the start of its line";
  // No Content-Type was sent, so this is the parser's default.
  EXPECT_EQ(p.ContentType(), "text/plain");
  // Field names match in any case but only as a whole, so Content-Location is not taken for
  // Location.
  EXPECT_EQ(p.HeaderValue("Location"), "/right");
  EXPECT_FALSE(p.Chunked());

  HttpResponseParser gzip = FeedAll("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
                                    "3\r\nabc");
  // Only "chunked" by itself turns chunk decoding on; a list with another coding in it does not.
  EXPECT_FALSE(gzip.Chunked());
  EXPECT_FALSE(gzip.IsComplete());
}

TEST(HttpResponseParser, BodyWithoutLengthEndsAtTheClose) {
  HttpResponseParser p = FeedAll("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nplain text");
  EXPECT_TRUE(p.HeadersDone());
  EXPECT_FALSE(p.IsComplete());
  // The close is the proper end for this framing, so it succeeds and the body received so far is
  // the whole one.
  EXPECT_TRUE(p.FinishAtClose());
  EXPECT_EQ(p.Body(), "plain text");

  // "</html>" split over two reads.
  HttpResponseParser html(true);
  // The closing tag is split after "</ht", so the match has to look back over bytes from the
  // earlier read, and in any case.
  html.Feed("HTTP/1.1 200 OK\r\n\r\n<p></ht");
  EXPECT_FALSE(html.IsComplete());
  html.Feed("ML>");
  EXPECT_TRUE(html.IsComplete());

  // Without the page rule (file downloads) only the close ends it.
  HttpResponseParser file = FeedAll("HTTP/1.1 200 OK\r\n\r\nGIF</html>more", 0, false);
  // Binary data may happen to contain "</html>", and a download must not be cut short there.
  EXPECT_FALSE(file.IsComplete());
  EXPECT_TRUE(file.FinishAtClose());
  EXPECT_EQ(file.Body(), "GIF</html>more");
}

// The answers stop inside the headers, inside a counted body, inside a chunk, and after the last
// chunk but before the empty line that ends the trailer. In the last one every data byte has
// arrived, yet the framing is unfinished, so it fails like the others.
TEST(HttpResponseParser, CloseBeforeTheEndFails) {
  const QByteArray cut[] = {
      "HTTP/1.1 200 OK\r\nContent-Len",
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n",
  };
  for (const QByteArray& r : cut) {
    HttpResponseParser p = FeedAll(r);
    EXPECT_FALSE(p.IsComplete());
    EXPECT_FALSE(p.FinishAtClose()) << r.constData();
    EXPECT_TRUE(p.HasFailed());
  }
}

// A length must be digits only and a chunk size hexadecimal, and chunk data must be followed by a
// line end, which the X after "abc" violates.
TEST(HttpResponseParser, MalformedFramingFails) {
  const QByteArray bad[] = {
      "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcX",
  };
  for (const QByteArray& r : bad) {
    HttpResponseParser p = FeedAll(r);
    EXPECT_TRUE(p.HasFailed()) << r.constData();
    // Nothing after a failure changes it.
    p.Feed("0\r\n\r\n");
    // Failure is final: neither a well-formed last chunk nor the close can turn it into success.
    EXPECT_FALSE(p.FinishAtClose());
  }
}

TEST(HttpResponseParser, CapsEndTheResponse) {
  HttpResponseParser::Limits small;
  small.MaxHeaderBytes = 64;
  small.MaxBodyBytes = 10;

  HttpResponseParser header(true, small);
  // 125 bytes with no empty line at the end: the cap of 64 must act while the block is still open,
  // or a peer could send headers without end.
  const QByteArray longLine = QByteArray("HTTP/1.1 200 OK\r\nX-Long: ") + QByteArray(100, 'h');
  header.Feed(longLine);
  EXPECT_TRUE(header.HasFailed()) << "an unfinished header block past the cap";

  HttpResponseParser declared(true, small);
  // The header is 39 bytes and fits; the declared 11 bytes exceed the body cap of 10, so it fails
  // before any body byte comes.
  declared.Feed("HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n");
  EXPECT_TRUE(declared.HasFailed());

  HttpResponseParser toClose(true, small);
  // Exactly ten bytes are allowed, and the eleventh below is the one that fails.
  toClose.Feed("HTTP/1.1 200 OK\r\n\r\n0123456789");
  EXPECT_FALSE(toClose.HasFailed());
  toClose.Feed("A");
  EXPECT_TRUE(toClose.HasFailed());

  HttpResponseParser chunk(true, small);
  // Twenty F digits are 80 bits, more than a 64-bit number holds, so the size must be refused and
  // not wrap to a small one.
  chunk.Feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n");
  EXPECT_TRUE(chunk.HasFailed());

  // The default caps: 64 KiB of header, 64 MiB of body.
  HttpResponseParser big(true);
  // 67108864 is 64 * 1024 * 1024, the cap itself, which is still accepted; one byte more is not.
  big.Feed("HTTP/1.1 200 OK\r\nContent-Length: 67108864\r\n\r\n");
  EXPECT_FALSE(big.HasFailed());
  HttpResponseParser tooBig(true);
  tooBig.Feed("HTTP/1.1 200 OK\r\nContent-Length: 67108865\r\n\r\n");
  EXPECT_TRUE(tooBig.HasFailed());
  HttpResponseParser longHeader(true);
  const QByteArray block =
      QByteArray("HTTP/1.1 200 OK\r\nX: ") + QByteArray(64 * 1024, 'h') + QByteArray("\r\n\r\n");
  // This block is properly ended and arrives in one read, yet it is still over the cap, so being
  // complete does not excuse it.
  longHeader.Feed(block);
  EXPECT_TRUE(longHeader.HasFailed());
}

// A body past its limit fails as soon as its framing or its bytes show it,
// and the reason names the size and the limit; a body of the limit itself
// passes.
TEST(HttpResponseParser, BodyLimitNamesSizeAndLimit) {
  HttpResponseParser::Limits limits;
  limits.MaxBodyBytes = 1000;
  // A reason says "at least" where the full size isn't known. In the chunk case 0x3e8 is 1000 and
  // fills the limit, so announcing 2 more gives 1002 before their data arrive. The twenty-digit
  // length is too large for 64 bits, so a fixed lower bound is named instead.
  const struct {
    const char* name;
    QByteArray response;
    bool failed;
    const char* reason;
  } cases[] = {
      {"declared length over", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", true,
       "answer of 1001 bytes past its limit of 1000 bytes"},
      {"declared length of twenty digits",
       "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", true,
       "answer of at least 1000000000000000 bytes past its limit of 1000 bytes"},
      {"declared length at the limit",
       "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'x'), false, ""},
      {"chunk size over",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + QByteArray(1000, 'x') +
           "\r\n2\r\n",
       true, "answer of at least 1002 bytes past its limit of 1000 bytes"},
      {"bytes to the close over", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(1001, 'x'), true,
       "answer of at least 1001 bytes past its limit of 1000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Pieces of 7 bytes and one single read must give the same reason, so the size named can't
    // depend on how the bytes were split.
    for (const qsizetype step : {qsizetype(7), c.response.size()}) {
      HttpResponseParser p(false, limits);
      for (qsizetype i = 0; i < c.response.size(); i += step) p.Feed(c.response.mid(i, step));
      EXPECT_EQ(p.HasFailed(), c.failed);
      EXPECT_EQ(p.PastBodyLimit(), c.failed);
      // Bytes past the limit are not added to the body, even when the read that brings them causes
      // the failure.
      EXPECT_LE(p.BodyBytes(), limits.MaxBodyBytes);
      if (c.failed) {
        EXPECT_EQ(p.FailReason(), QString::fromLatin1(c.reason));
      }
    }
  }
}

TEST(HttpResponseParser, TrailerCapCountsBytesNotReads) {
  HttpResponseParser::Limits small;
  small.MaxHeaderBytes = 48;
  const QByteArray response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              "0\r\nX-One: 1234567890\r\nX-Two: 12345678\r\n\r\n";
  for (qsizetype step : {qsizetype(1), qsizetype(2), response.size()}) {
    HttpResponseParser p(false, small);
    for (qsizetype i = 0; i < response.size(); i += step) p.Feed(response.mid(i, step));
    EXPECT_TRUE(p.IsComplete()) << step;
  }
}

TEST(HttpResponseParser, HeldBytesCountHeadersUntilTheBlockEnds) {
  HttpResponseParser p(true);
  p.Feed("HTTP/1.1 200 OK\r\n");
  // "HTTP/1.1 200 OK" and its CR LF make 17 bytes, held because the block is still open.
  EXPECT_EQ(p.HeldBytes(), 17);
  p.Feed("Content-Length: 4\r\n\r\nab");
  // Once the empty line has come, the header bytes no longer count and only "ab" is held.
  EXPECT_EQ(p.HeldBytes(), 2);
  EXPECT_EQ(p.TakeBody(), "ab");
  p.Feed("cd");
  EXPECT_TRUE(p.IsComplete());
  // TakeBody empties the buffer but not the count. The framing relies on that: 2 bytes taken plus
  // 2 new ones reach the declared 4.
  EXPECT_EQ(p.BodyBytes(), 4);
  EXPECT_EQ(p.Body(), "cd");
}

TEST(HttpResponseParser, AStatusLineMustBeAStatusLine) {
  // A reply that does not start with "HTTP/<d>.<d> <ddd>" fails, also when it
  // would have ended as a page by its close or its "</html>".
  const QByteArray bad[] = {
      "hello world\r\n\r\n<html>raw</html>",
      "<html>a raw body without any status line</html>",
      "HTTP/1.1 OK\r\n\r\n",
      "HTTP/11 200 OK\r\n\r\n",
      "HTTP/1.1 2000 OK\r\n\r\n",
      "HTTP/1.1 20 OK\r\n\r\n",
      "HTTP/1.1  200 OK\r\n\r\n",
      "http/1.1 200 OK\r\n\r\n",
      "ICY 200 OK\r\n\r\n",
      "HTTP/1.1 100 Continue\r\n\r\nnot a status line\r\n\r\n",
  };
  for (const QByteArray& r : bad) {
    for (qsizetype step : {qsizetype(0), qsizetype(1)}) {
      HttpResponseParser p = FeedAll(r, step);
      // The result is ignored on purpose; the close is only there to show that it can't rescue a
      // bad reply.
      p.FinishAtClose();
      EXPECT_TRUE(p.HasFailed()) << r.constData() << " step " << step;
      // In the last case a valid 100 came first, so its status must not linger once the next block
      // proves bad.
      EXPECT_EQ(p.StatusCode(), 0) << r.constData();
      EXPECT_TRUE(p.Body().isEmpty());
    }
  }
  // It fails as soon as the bytes show it, without waiting for more.
  HttpResponseParser early(true);
  // "<" already differs from the "H" that must come first, so there is nothing to wait for.
  early.Feed("<ht");
  EXPECT_TRUE(early.HasFailed());

  // The reason phrase may be missing, and empty lines ahead of the status line are skipped.
  const std::pair<QByteArray, int> good[] = {
      {"HTTP/1.0 200\r\nContent-Length: 1\r\n\r\nx", 200},
      {"HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx", 404},
      {"\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", 200},
  };
  for (const auto& [r, status] : good) {
    HttpResponseParser p = FeedAll(r, 1);
    EXPECT_TRUE(p.IsComplete()) << r.constData();
    EXPECT_EQ(p.StatusCode(), status);
  }
}

TEST(HttpResponseParser, InterimAnswersCountAgainstTheHeaderCap) {
  const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
  const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  HttpResponseParser::Limits small;
  // An interim answer is 25 bytes and the final header 38. One of each makes 63 and fits into 80,
  // while three interim answers bring the sum to 113. The count must therefore run on across
  // blocks and not restart after each 100.
  small.MaxHeaderBytes = 80;
  for (qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(1000)}) {
    HttpResponseParser one(true, small);
    const QByteArray both = interim + final;
    for (qsizetype i = 0; i < both.size(); i += step) one.Feed(both.mid(i, step));
    EXPECT_TRUE(one.IsComplete()) << "one interim answer fits, step " << step;

    HttpResponseParser many(true, small);
    const QByteArray all = interim.repeated(3) + final;
    for (qsizetype i = 0; i < all.size(); i += step) many.Feed(all.mid(i, step));
    EXPECT_TRUE(many.HasFailed()) << "step " << step;
  }

  // An endless series of them ends at the default cap, whatever the pieces.
  HttpResponseParser endless(true);
  const QByteArray lots = interim.repeated(60000); // 1.5 MB
  endless.Feed(lots);
  EXPECT_TRUE(endless.HasFailed());
  HttpResponseParser trickled(true);
  // At 25 bytes apiece the 64 KiB cap is passed at about the 2622nd answer; the bound of 3000
  // keeps the loop finite if the parser does not fail.
  for (int i = 0; i < 3000 && !trickled.HasFailed(); ++i) trickled.Feed(interim);
  EXPECT_TRUE(trickled.HasFailed());
  // Empty lines before the status line count too.
  HttpResponseParser blank(true);
  // 71680 line ends exceed the 65536 allowed. Skipping them without counting would let a peer keep
  // the parser busy forever.
  blank.Feed(QByteArray(70 * 1024, '\n'));
  EXPECT_TRUE(blank.HasFailed());
}

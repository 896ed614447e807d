// The download socket against the fixture server, directly and through
// danted (SOCKS4, SOCKS5), microsocks (SOCKS5 with login) and tinyproxy.

#include "FileFaults.h"
#include "PeerSupport.h"

#include "net/ProxyHTTPSocket.h"
#include "net/ProxySettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// Byte i is (i * 7 + 3) % 256, so the bytes start 3, 10, 17 and wrap at i = 37, where 262 becomes
// 6. Because 7 and 256 share no factor, 256 bytes in a row hold every value once, zero, CR and LF
// included, so a text conversion or a stop at a zero byte would show. The formula has to match
// what the fixture serves under /binary.
QByteArray BinaryBytes(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char((i * 7 + 3) % 256);
  return b;
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file and
// makes a comparison with the expected bytes fail with a telling text.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held, and the bytes are on disk on return because the QFile closes at
// the end of the scope. The ASSERT leaves only this helper: the calling test is marked as failed
// but runs on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Each TEST_P of this suite runs once per route. SetUp switches the proxy settings before the
// body, so a body needs no UseRoute of its own.
class EveryRoute : public ::testing::TestWithParam<Route> {
protected:
  void SetUp() override { UseRoute(GetParam()); }
};

// GoogleTest accepts only letters, digits and underscores in a parameter name and wants each one
// unique, so RouteName has to keep to that.
std::string RouteParamName(const ::testing::TestParamInfo<Route>& info) {
  return RouteName(info.param);
}

} // namespace

TEST_P(EveryRoute, PagesOfEveryShape) {
  struct Case {
    QString path;
    int status;
    QString content;
  };
  // Pages come with every line end as one CR. The fixture's /lineends body is "a\r\nb\nc\rd", and
  // CRLF, LF and CR alike end as CR: "a\rb\rc\rd". A 404 is a page like any other, and a 303 is
  // handed over as it came instead of being followed.
  const Case cases[] = {
      {"/length", 200, "length body\rline 2\r"},
      {"/chunked", 200, "Helloabc0\r0123456789abcdef"},
      {"/close", 200, "body ended by the close\rsecond line\r"},
      {"/html", 200, "<HTML><BODY>page</BODY></HTML>\r"},
      {"/lineends", 200, "a\rb\rc\rd"},
      {"/status?code=404", 404, "<html>status 404</html>"},
      {"/zero", 200, ""},
      {"/redirect?code=303&to=/length", 303, "moved"},
  };
  for (const Case& c : cases) {
    auto r = Fetch(Url(c.path));
    // This has to be an ASSERT: first() on an empty list is not allowed, so the test must stop
    // here when no outcome came.
    ASSERT_EQ(r->Outcomes.size(), 1) << c.path.toStdString();
    const Outcome& o = r->Outcomes.first();
    EXPECT_EQ(o.What, Outcome::Page) << c.path.toStdString() << " code " << o.Code;
    EXPECT_EQ(o.Status, c.status) << c.path.toStdString();
    EXPECT_EQ(o.Content, c.content) << c.path.toStdString();
    // The header block is handed over with its closing blank line, and its line ends stay CRLF,
    // unlike those of the content.
    EXPECT_TRUE(o.Headers.endsWith(QLatin1String("\r\n\r\n")));
  }
  // Nothing arrives twice, also once the servers close.
  Settle(100);
}

TEST_P(EveryRoute, BinaryFilesByteForByte) {
  QTemporaryDir dir;
  const QByteArray expected = BinaryBytes(300000);
  // The same bytes are served under three modes, each into a file of its own, so the count of
  // files below is 3.
  for (const char* mode : {"length", "chunked", "close"}) {
    const QString file = dir.filePath(QStringLiteral("radar-%1.gif").arg(QLatin1String(mode)));
    auto r = Fetch(Url(QStringLiteral("/binary?size=300000&mode=") + QLatin1String(mode)), 5, file);
    ASSERT_EQ(r->Outcomes.size(), 1) << mode;
    EXPECT_EQ(r->Outcomes.first().What, Outcome::File) << mode << r->Outcomes.first().Code;
    EXPECT_EQ(r->Outcomes.first().Status, 200);
    EXPECT_EQ(r->Outcomes.first().FilePath, file);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes twice.
    EXPECT_TRUE(ReadAll(file) == expected) << mode;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no temporary file is left";
}

TEST_P(EveryRoute, StalledBodyTimesOutOnce) {
  const auto started = std::chrono::steady_clock::now();
  auto r = Fetch(Url("/stall"), 1);
  // Gives a second outcome time to arrive after the time-out; the size check below would then see
  // two.
  Settle(300);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().What, Outcome::Error);
  EXPECT_EQ(r->Outcomes.first().Code, ProxyHTTPSocket::kIdleTimeout);
  EXPECT_GE(seconds.count(), 0.9);
}

TEST_P(EveryRoute, RedirectsAreFollowed) {
  const QString absolute = QStringLiteral("/redirect?code=302&to=") + Url("/length");
  // "to=length" has no leading slash and is resolved against /redirect, which gives /length. All
  // four paths end at that page, so the one outcome carries its status 200 and the 301 or 302
  // never reaches the recorder.
  for (const QString& path :
       {absolute, QStringLiteral("/redirect?code=301&to=length"), QStringLiteral("/redirect-lower"),
        QStringLiteral("/redirect-content-location")}) {
    auto r = Fetch(Url(path));
    ASSERT_EQ(r->Outcomes.size(), 1) << path.toStdString();
    EXPECT_EQ(r->Outcomes.first().What, Outcome::Page) << path.toStdString();
    EXPECT_EQ(r->Outcomes.first().Status, 200);
    EXPECT_EQ(r->Outcomes.first().Content, "length body\rline 2\r");
  }
}

// What reaches the server names its port, tinyproxy's forwarding included.
TEST_P(EveryRoute, TheHostLineCarriesThePort) {
  // The page from /echo is the request as the server got it, with its line ends turned into CR.
  // The CR on both sides of the expected text makes sure that the whole line matches, with nothing
  // after the port.
  auto r = Fetch(Url("/echo"));
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_TRUE(r->Outcomes.first().Content.contains(
      QStringLiteral("\rHost: 127.0.0.1:%1\r").arg(Get().Http)))
      << r->Outcomes.first().Content.toStdString();
}

// The routes are listed by hand: a new Route value is tested only once it is added here and in the
// like list of the QuobSock tests. With the empty prefix the test names start at EveryRoute.
INSTANTIATE_TEST_SUITE_P(, EveryRoute,
                         ::testing::Values(Route::Direct, Route::Socks4, Route::Socks5,
                                           Route::Socks5Login, Route::HttpProxy),
                         RouteParamName);

TEST(ProxyHTTPSocket, HeaderBlockAndProgressAsReceived) {
  UseRoute(Route::Direct);
  auto r = Fetch(Url("/length"));
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Headers, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                         "Content-Length: 21\r\n\r\n");
  ASSERT_FALSE(r->Data.isEmpty());
  // The outcome is handed over before the byte count of the read that completed it, so one data
  // call follows the outcome. Callers must accept DataReceived after their result.
  EXPECT_EQ(r->DataAfterOutcome, 1) << "the completing read still reports its count";
  EXPECT_EQ(r->Data.last(), 21);

  for (const char* path : {"/headers-lf", "/headers-cr"}) {
    auto h = Fetch(Url(QLatin1String(path)));
    ASSERT_EQ(h->Outcomes.size(), 1);
    EXPECT_EQ(h->Outcomes.first().Status, 200);
    // "/headers-" is nine characters long, so path + 9 leaves "lf" or "cr" and the expected page
    // is "lf headers" or "cr headers".
    EXPECT_EQ(h->Outcomes.first().Content, QString::fromLatin1(path + 9) + " headers");
  }
}

TEST(ProxyHTTPSocket, TheConnectionClosesOnceTheOutcomeIsHandedOver) {
  UseRoute(Route::Direct);
  // A whole answer, after which the server would keep the connection.
  FakePeer peer([](QTcpSocket* s, const QByteArray& got) {
    // `got` is everything sent so far, so the test for the blank line holds once the request is
    // whole, however many reads it took.
    if (got.endsWith("\r\n\r\n")) s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  });
  QTemporaryDir dir;
  // An empty name makes Fetch ask for a page, the other one for a file, so both ways of ending a
  // download are seen to close the connection.
  for (const QString& file : {QString(), dir.filePath(QStringLiteral("hello.txt"))}) {
    SCOPED_TRACE(file.isEmpty() ? "page" : "file");
    // The socket stays with the application object after its outcome.
    auto r = Fetch(QStringLiteral("http://127.0.0.1:%1/hello").arg(peer.Port()), 5, file);
    ASSERT_EQ(r->Outcomes.size(), 1);
    EXPECT_EQ(r->Outcomes.first().Status, 200);
    // The close may need more turns of the event loop after the outcome, so the count is waited
    // for instead of being read at once.
    EXPECT_TRUE(WaitUntil([&] { return peer.OpenConnections() == 0; }))
        << "the connection stayed open";
  }
}

TEST(ProxyHTTPSocket, ExactRequestBytes) {
  // The fixture server is not on port 80, so the Host line names its port.
  const QByteArray host = "127.0.0.1:" + QByteArray::number(Get().Http);
  // HttpProxy is left out because there the request is addressed to the proxy, which writes its
  // own one to the server. What the proxy gets is captured from the fake one below.
  for (Route route : {Route::Direct, Route::Socks4, Route::Socks5, Route::Socks5Login}) {
    UseRoute(route);
    auto r = Fetch(Url("/echo?q=a,b"));
    ASSERT_EQ(r->Outcomes.size(), 1) << RouteName(route);
    // The echoed request comes back as a page, where CRLF has become CR, so the expected bytes get
    // the same change before they are compared.
    EXPECT_EQ(
        r->Outcomes.first().Content,
        QString::fromLatin1(peers::ExpectedRequest("/echo?q=a,b", host)).replace("\r\n", "\r"))
        << RouteName(route);
  }

  // What an HTTP proxy is sent: the absolute URI and a Host that keep the port.
  FakePeer proxy([](QTcpSocket* s, const QByteArray& got) {
    if (got.endsWith("\r\n\r\n")) s->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  // Type 6 is the HTTP proxy. The fake one answers by itself, so no server has to stand behind
  // example.com.
  UseProxy(6, proxy.Port(), "user", "secret");
  auto r = Fetch("http://example.com:8080/a/b?c=d");
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Content, "ok");
  EXPECT_EQ(proxy.Received(),
            ExpectedRequest("http://example.com:8080/a/b?c=d", "example.com:8080"));
  // A login set for an HTTP proxy does not go out: the request is the same fixed one as without
  // it.
  EXPECT_FALSE(proxy.Received().contains("secret"));

  // Port 80, named or not, is left out of both.
  for (const char* url : {"http://example.com/x", "http://example.com:80/x"}) {
    auto plain = Fetch(QString::fromLatin1(url));
    ASSERT_EQ(plain->Outcomes.size(), 1) << url;
    // Every Fetch opens a connection of its own, so the newest request is the last entry: index 1
    // for the first URL, index 2 for the second.
    EXPECT_TRUE(proxy.Received(proxy.Connections() - 1)
                    .startsWith("GET http://example.com/x HTTP/1.1\r\nHost: example.com\r\n"))
        << url;
  }
}

TEST(ProxyHTTPSocket, KeepsTheProxySettingsOfItsMaking) {
  UseRoute(Route::Direct);
  auto recorder = std::make_shared<Recorder>();
  // The socket has to be made before UseProxy and started after it. If it read the settings only
  // in GetFile, it would go to port 1 and report an error instead of the page. QuobSock does the
  // opposite and reads them for each request.
  auto socket = std::make_unique<ProxyHTTPSocket>(recorder, 5, 1);
  UseProxy(5, 1); // nothing listens there
  socket->GetFile(Url("/length"));
  ASSERT_TRUE(WaitUntil([&] { return !recorder->Outcomes.isEmpty(); }));
  EXPECT_EQ(recorder->Outcomes.first().What, Outcome::Page);
}

TEST(ProxyHTTPSocket, RedirectFailures) {
  for (Route route : {Route::Direct, Route::HttpProxy}) {
    UseRoute(route);
    // Redirects to https and ftp are not followed: they end as errors with -999, and the page of
    // the 301 or 302 is not handed over in their place. The proxy route must give the same codes
    // as the direct one.
    for (const char* path : {"/loop", "/redirect-none", "/redirect?code=302&to=https://127.0.0.1/x",
                             "/redirect?code=301&to=ftp://127.0.0.1/x"}) {
      auto r = Fetch(Url(QLatin1String(path)));
      ASSERT_EQ(r->Outcomes.size(), 1) << path;
      EXPECT_EQ(r->Outcomes.first().What, Outcome::Error) << path;
      EXPECT_EQ(r->Outcomes.first().Code, -999) << path;
    }
    // Every hop has its own idle time-out.
    auto silent = Fetch(Url("/redirect?code=302&to=/silent"), 1);
    ASSERT_EQ(silent->Outcomes.size(), 1);
    // -10 is the value of ProxyHTTPSocket::kIdleTimeout. The redirect itself is answered, so it is
    // the second hop that falls silent.
    EXPECT_EQ(silent->Outcomes.first().Code, -10);
  }
}

TEST(ProxyHTTPSocket, FileDownloadsNeverSpoilTheOldFile) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  const QString file = dir.filePath("radar.gif");
  WriteFile(file, "old picture");

  // A 301 hands the same file to the follow-up socket.
  auto moved = Fetch(Url("/redirect?code=301&to=/binary%3Fsize%3D1000"), 5, file);
  ASSERT_EQ(moved->Outcomes.size(), 1);
  EXPECT_EQ(moved->Outcomes.first().What, Outcome::File);
  EXPECT_EQ(moved->Outcomes.first().FilePath, file);
  // The target is escaped so that its own ? and = stay inside the `to` value; decoded it is
  // /binary?size=1000. Those 1000 bytes take the place of "old picture".
  EXPECT_TRUE(ReadAll(file) == BinaryBytes(1000));

  // The download above has replaced the file, so the old content is written again for the two
  // failures that follow.
  WriteFile(file, "old picture");
  auto missing = Fetch(Url("/no-such-picture.gif"), 5, file);
  ASSERT_EQ(missing->Outcomes.size(), 1);
  // A 404 for a file is reported as File, not as Error, and the old file stays. A caller has to
  // look at Status before it takes the file for the new picture.
  EXPECT_EQ(missing->Outcomes.first().What, Outcome::File);
  EXPECT_EQ(missing->Outcomes.first().Status, 404);
  EXPECT_EQ(ReadAll(file), "old picture");

  auto dropped = Fetch(Url("/dropped"), 5, file);
  ASSERT_EQ(dropped->Outcomes.size(), 1);
  EXPECT_EQ(dropped->Outcomes.first().Code, 102);
  EXPECT_EQ(ReadAll(file), "old picture");
  // Only the old file is in the folder, so the failed downloads left no partial file beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"radar.gif"});

  // Without the folder the file cannot be created, so the download fails although the server would
  // answer. The reason must then hold the system's text for ENOENT.
  auto noFolder = Fetch(Url("/length"), 5, dir.filePath("no-such-folder/radar.gif"));
  ASSERT_EQ(noFolder->Outcomes.size(), 1);
  EXPECT_EQ(noFolder->Outcomes.first().What, Outcome::Error);
  EXPECT_EQ(noFolder->Outcomes.first().Code, -999);
  // The number stays; the reason says what the system said.
  EXPECT_TRUE(
      noFolder->Outcomes.first().Reason.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
      << noFolder->Outcomes.first().Reason.toStdString();
}

TEST(ProxyHTTPSocket, AFolderThatRefusesTheFileSaysWhy) {
  QTemporaryDir dir;
  const QString file = dir.filePath("radar.gif");
  WriteFile(file, "old picture");
  for (Route route : {Route::Direct, Route::Socks5}) {
    SCOPED_TRACE(RouteName(route));
    UseRoute(route);
    // Declared outside the block, so that the folder guard lives only for the download and the
    // recorder is still there for the checks after it.
    std::shared_ptr<Recorder> r;
    {
      testsupport::ReadOnlyFolder readOnly(dir.path());
      r = Fetch(Url("/binary?size=100000"), 5, file);
    }
    ASSERT_EQ(r->Outcomes.size(), 1);
    EXPECT_EQ(r->Outcomes.first().What, Outcome::Error);
    EXPECT_EQ(r->Outcomes.first().Code, -999);
    EXPECT_TRUE(r->Outcomes.first().Reason.contains(QString::fromLocal8Bit(std::strerror(EACCES))))
        << r->Outcomes.first().Reason.toStdString();
    EXPECT_TRUE(r->Outcomes.first().Reason.contains(dir.path()));
    EXPECT_EQ(ReadAll(file), "old picture");
    // QDir::Hidden is added so that a leftover with a leading dot would be listed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"radar.gif"});
  }
  // Other failures say theirs.
  UseRoute(Route::Direct);
  auto stalled = Fetch(Url("/stall"), 1, file);
  ASSERT_EQ(stalled->Outcomes.size(), 1);
  EXPECT_EQ(stalled->Outcomes.first().Code, -10);
  EXPECT_FALSE(stalled->Outcomes.first().Reason.isEmpty());
  auto raw = Fetch(Url("/raw"), 5, file);
  ASSERT_EQ(raw->Outcomes.size(), 1);
  EXPECT_EQ(raw->Outcomes.first().Code, -999);
  EXPECT_FALSE(raw->Outcomes.first().Reason.isEmpty());
  EXPECT_EQ(ReadAll(file), "old picture");
}

TEST(ProxyHTTPSocket, LostAndRefusedConnections) {
  UseRoute(Route::Direct);
  auto dropped = Fetch(Url("/dropped"));
  ASSERT_EQ(dropped->Outcomes.size(), 1);
  EXPECT_EQ(dropped->Outcomes.first().Code, 102);

  int closedPort = 0;
  {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Port 0 lets the system pick a free port. The listener is gone at the end of the block, so a
    // connection to the remembered number is refused.
    closedPort = s.serverPort();
  }
  auto refused = Fetch(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
  ASSERT_EQ(refused->Outcomes.size(), 1);
  EXPECT_EQ(refused->Outcomes.first().Code, 102);

  // The proxy cannot be reached at all.
  UseProxy(5, closedPort);
  auto noProxy = Fetch(Url("/length"));
  ASSERT_EQ(noProxy->Outcomes.size(), 1);
  // The target itself can be reached, so the 102 comes from the proxy's port: a proxy that refuses
  // the connection looks the same as a server that does.
  EXPECT_EQ(noProxy->Outcomes.first().Code, 102);

  // A proxy port no socket can have.
  for (int type : {4, 5, 6}) {
    UseProxy(type, 0);
    auto badPort = Fetch(Url("/length"));
    ASSERT_EQ(badPort->Outcomes.size(), 1);
    // Port 0 gives -999 and not the 102 of a refused connection, so the two cases can be told
    // apart by their code.
    EXPECT_EQ(badPort->Outcomes.first().Code, -999);
  }
}

TEST(ProxyHTTPSocket, TargetsWithControlCharactersAreNeverSent) {
  FakePeer server;
  for (Route route : {Route::Direct, Route::HttpProxy}) {
    // Both rounds lead to the same fake peer, once as the server and once as the proxy, so one
    // count of connections covers them.
    if (route == Route::Direct)
      UseRoute(route);
    else
      UseProxy(6, server.Port());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    // A space or a tab would split the request line, and CR LF would end it and turn the rest of
    // the path into a header line of its own.
    for (const QString& path : {QStringLiteral("/a b"), QStringLiteral("/a\r\nX-Evil: 1"),
                                QStringLiteral("/a\tb"), QStringLiteral("/\x01")}) {
      auto r = Fetch(base + path);
      ASSERT_EQ(r->Outcomes.size(), 1);
      EXPECT_EQ(r->Outcomes.first().Code, -999);
    }
  }
  Settle(50);
  // Not even a connection may be opened, so the target has to be refused before connecting. The
  // short wait before lets a late connection be counted.
  EXPECT_EQ(server.Connections(), 0);
}

TEST(ProxyHTTPSocket, ResponsesPastTheCapsFail) {
  UseRoute(Route::Direct);
  for (const char* path : {"/bigheader", "/huge-length"}) {
    auto r = Fetch(Url(QLatin1String(path)));
    ASSERT_EQ(r->Outcomes.size(), 1) << path;
    // -999 shows that the socket itself gave up on the response; an idle time-out would give -10
    // and a lost connection 102.
    EXPECT_EQ(r->Outcomes.first().Code, -999) << path;
  }
}

TEST(ProxyHTTPSocket, IdleTimeOutMeasuresSilenceNotLength) {
  UseRoute(Route::Direct);
  // Pieces every 0.5 s for 2.5 s in all, with a time-out of 2 s: a busy
  // machine has 1.5 s to spare between two pieces.
  auto trickle = Fetch(Url("/trickle"), 2);
  ASSERT_EQ(trickle->Outcomes.size(), 1);
  // The 2.5 s in all are longer than the 2 s time-out, so all ten characters arrive only if each
  // piece starts the countdown anew.
  EXPECT_EQ(trickle->Outcomes.first().Content, "ababababab");

  // Nothing at all: the countdown runs from the socket's making.
  auto silent = Fetch(Url("/silent"), 1);
  ASSERT_EQ(silent->Outcomes.size(), 1);
  EXPECT_EQ(silent->Outcomes.first().Code, -10);
}

namespace {

// Sets the overall deadline for one test.
class Deadline {
public:
  explicit Deadline(int seconds) : m_old(net::DownloadDeadlineSeconds) {
    // The deadline is one value for the whole process, so it also holds for the sockets that Fetch
    // makes later in the test.
    net::DownloadDeadlineSeconds = seconds;
  }
  // Runs also when an ASSERT leaves the test early, so the tests that follow get the former
  // deadline back.
  ~Deadline() { net::DownloadDeadlineSeconds = m_old; }

private:
  int m_old;
};

} // namespace

TEST(ProxyHTTPSocket, OverallDeadlineEndsATrickle) {
  // A byte every 0.2 s never lets the idle timer (1 s) run out; the deadline
  // (2 s) ends the download, in the headers or in the body, like the idle
  // time-out. Through a redirect the deadline covers every hop.
  Deadline deadline(2);
  for (Route route : {Route::Direct, Route::Socks5}) {
    UseRoute(route);
    for (const char* path :
         {"/trickle-body", "/trickle-headers", "/redirect?code=302&to=/trickle-body"}) {
      const auto started = std::chrono::steady_clock::now();
      // The idle time-out is 1 s, and the wait is cut to 10 s so that a download that never ends
      // fails soon.
      auto r = Fetch(Url(QLatin1String(path)), 1, QString(), 10000);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ASSERT_EQ(r->Outcomes.size(), 1) << path;
      EXPECT_EQ(r->Outcomes.first().What, Outcome::Error) << path;
      EXPECT_EQ(r->Outcomes.first().Code, -10) << path;
      // The idle time-out gives -10 as well, so only the elapsed time tells them apart: it would
      // end the download after about 1 s, the deadline after 2 s.
      EXPECT_GE(seconds, 1.9) << path;
      // With a byte every 0.2 s, 300 ms are enough for at least one more to be due, and it must
      // not lead to a second outcome.
      Settle(300);
      EXPECT_EQ(r->Outcomes.size(), 1) << path;
    }
  }
}

TEST(ProxyHTTPSocket, RepliesThatAreNotHttpFail) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  const QString file = dir.filePath("radar.gif");
  // Endless interim answers end at the header cap; a raw body without a status
  // line is no page with status 0.
  for (const char* path : {"/continue-forever", "/raw"}) {
    auto page = Fetch(Url(QLatin1String(path)));
    ASSERT_EQ(page->Outcomes.size(), 1) << path;
    EXPECT_EQ(page->Outcomes.first().What, Outcome::Error) << path;
    EXPECT_EQ(page->Outcomes.first().Code, -999) << path;

    WriteFile(file, "old picture");
    auto toFile = Fetch(Url(QLatin1String(path)), 5, file);
    ASSERT_EQ(toFile->Outcomes.size(), 1) << path;
    EXPECT_EQ(toFile->Outcomes.first().Code, -999) << path;
    EXPECT_EQ(ReadAll(file), "old picture") << path;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"radar.gif"});
}

TEST(ProxyHTTPSocket, AnEmptyBodyNeverReplacesAFile) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  const QString file = dir.filePath("radar.gif");
  const std::pair<const char*, int> cases[] = {{"/no-content", 204}, {"/zero", 200}};
  for (const auto& [path, status] : cases) {
    WriteFile(file, "old picture");
    auto r = Fetch(Url(QLatin1String(path)), 5, file);
    ASSERT_EQ(r->Outcomes.size(), 1) << path;
    // File says that the download ended in order, not that the file was written: with an empty
    // body the old one stays, for a 204 and a 200 alike.
    EXPECT_EQ(r->Outcomes.first().What, Outcome::File) << path;
    EXPECT_EQ(r->Outcomes.first().Status, status) << path;
    EXPECT_EQ(ReadAll(file), "old picture") << path;

    auto page = Fetch(Url(QLatin1String(path)));
    ASSERT_EQ(page->Outcomes.size(), 1) << path;
    EXPECT_EQ(page->Outcomes.first().What, Outcome::Page) << path;
    EXPECT_EQ(page->Outcomes.first().Status, status) << path;
    EXPECT_EQ(page->Outcomes.first().Content, "") << path;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"radar.gif"});
}

TEST(ProxyHTTPSocket, LocationBytesAreEncodedAsTheyCame) {
  UseRoute(Route::Direct);
  auto r = Fetch(Url("/redirect-raw"));
  ASSERT_EQ(r->Outcomes.size(), 1);
  ASSERT_EQ(r->Outcomes.first().What, Outcome::Page);
  // %C3%BC is the letter ü in UTF-8, while a lone %E9 is not valid UTF-8. Both come through only
  // when each byte is encoded as it stands, without being decoded to text first.
  EXPECT_TRUE(r->Outcomes.first().Content.startsWith("GET /echo?city=Z%C3%BCrich&x=%E9 HTTP/1.1\r"))
      << r->Outcomes.first().Content.toStdString();
}

TEST(ProxyHTTPSocket, ABodyCutByAResetFails) {
  QTemporaryDir dir;
  const QString file = dir.filePath("radar.gif");
  // Directly only: a proxy passes the server's reset on as it sees fit.
  for (Route route : {Route::Direct}) {
    UseRoute(route);
    WriteFile(file, "old picture");
    auto toFile = Fetch(Url("/reset"), 5, file);
    ASSERT_EQ(toFile->Outcomes.size(), 1) << RouteName(route);
    EXPECT_EQ(toFile->Outcomes.first().What, Outcome::Error) << RouteName(route);
    // A body may end with the connection, as /close shows, but a reset is no such end: it gives
    // 102, and the part received so far does not replace the file.
    EXPECT_EQ(toFile->Outcomes.first().Code, 102) << RouteName(route);
    EXPECT_EQ(ReadAll(file), "old picture");

    auto page = Fetch(Url("/reset"));
    ASSERT_EQ(page->Outcomes.size(), 1);
    EXPECT_EQ(page->Outcomes.first().Code, 102);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"radar.gif"});
}

// The first-generation client against the fixture server: its events, page
// and file results, and proxy settings read afresh per request.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "net/ProxySettings.h"
#include "net/QuobSock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// Records the client's events as texts and closes the connection at the end
// of each request, as the image sockets do.
class Probe : public QuobSock {
public:
  QStringList Events;
  // Written only when a request finishes; after an error it still holds the text of an earlier
  // request.
  QString Text;
  // Counts finished and failed requests alike and is never set back; RunRequest waits for it to
  // grow.
  int Ends = 0;

protected:
  void DLFinished(const QString& text) override {
    Events << QStringLiteral("Finished");
    Text = text;
    ++Ends;
    // Closes after every end, so that one Probe can run request after request, each on a new
    // connection.
    Close();
  }
  // Records ContentLength as it stands at the event, which shows whether the headers had been read
  // by then.
  void MoreData() override { Events << QStringLiteral("MoreData %1").arg(ContentLength); }
  void ReceivedHeaders(int status, const QString& contentType) override {
    Events << QStringLiteral("Headers %1 %2 %3").arg(status).arg(contentType).arg(ContentLength);
  }
  void RequestConnected() override { Events << QStringLiteral("Connected"); }
  void RequestError() override {
    Events << QStringLiteral("Error %1").arg(LastErrorCode());
    ++Ends;
    Close();
  }
  void ProxyConnected() override { Events << QStringLiteral("ProxyConnected"); }
};

// Runs one request to its end and answers false when none came within WaitUntil's 30 s. The count
// is taken before start(), so an end that is reported from inside the call is noticed too. Events
// is cleared first and holds this request only.
bool RunRequest(Probe& p, const std::function<void()>& start) {
  const int before = p.Ends;
  p.Events.clear();
  start();
  return WaitUntil([&] { return p.Ends > before; });
}

// Has no SetUp, so each test has to call UseRoute(GetParam()) itself before its first request.
class QuobRoute : public ::testing::TestWithParam<Route> {};

} // namespace

TEST(QuobSock, PageLineEndsEachLFBecomesCR) {
  UseRoute(Route::Direct);
  Probe p;
  // Here only LF is turned into CR and a CR is kept, so CRLF becomes two: "a\r\nb\nc\rd" gives
  // "a\r\rb\rc\rd". ProxyHTTPSocket makes one CR of each line end, so the two clients' texts are
  // not interchangeable.
  const std::pair<const char*, const char*> cases[] = {
      {"/lineends", "a\r\rb\rc\rd"},
      {"/length", "length body\r\rline 2\r\r"},
      {"/close", "body ended by the close\rsecond line\r"},
      {"/status?code=404", "<html>status 404</html>"},
  };
  for (const auto& [path, text] : cases) {
    ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url(QLatin1String(path))); })) << path;
    EXPECT_EQ(p.Text, QLatin1String(text)) << path;
    EXPECT_EQ(p.Events.last(), "Finished") << path;
  }
  // The last case was the 404, which ends with Finished and not with an error; the status has to
  // be read from HeaderCode.
  EXPECT_EQ(p.HeaderCode, 404);
}

TEST(QuobSock, EventOrder) {
  UseRoute(Route::Direct);
  Probe p;
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/zero")); }));
  // The 0 in "MoreData 0" is the length before the headers are read, the one in "Headers" is what
  // the server announced.
  EXPECT_EQ(p.Events,
            (QStringList{"Connected", "MoreData 0", "Headers 200 text/plain 0", "Finished"}));
  EXPECT_EQ(p.Text, "");

  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/html")); }));
  // Guards the at() calls below. It is no exact count, since the number of MoreData events depends
  // on how the bytes arrive.
  ASSERT_GE(p.Events.size(), 4);
  EXPECT_EQ(p.Events.at(1), "MoreData 0") << "MoreData comes before the data is looked at";
  EXPECT_EQ(p.Events.at(2), "Headers 200 text/html -1");
  EXPECT_EQ(p.Events.last(), "Finished");
}

TEST(QuobSock, FilesByteForByte) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  Probe p;
  const QString file = dir.filePath("image.gif");
  ASSERT_TRUE(RunRequest(p, [&] { p.DownloadFile(Url("/lineends"), file); }));
  EXPECT_EQ(p.Events.last(), "Finished");
  EXPECT_EQ(p.Text, "");
  // A file keeps the line ends as they were sent, where the same path fetched as a page has them
  // changed.
  EXPECT_EQ(testsupport::ReadFile(file), QByteArray("a\r\nb\nc\rd"));

  ASSERT_TRUE(RunRequest(p, [&] { p.DownloadFile(Url("/binary?size=5000&mode=chunked"), file); }));
  QByteArray expected(5000, '\0');
  // The same pattern as BinaryBytes in the ProxyHTTPSocket tests: byte i is (i * 7 + 3) % 256.
  for (int i = 0; i < 5000; ++i) expected[i] = char((i * 7 + 3) % 256);
  EXPECT_TRUE(testsupport::ReadFile(file) == expected);

  // No file given: the body is read whole, then the request fails.
  ASSERT_TRUE(RunRequest(p, [&] { p.DownloadFile(Url("/length"), QString()); }));
  EXPECT_TRUE(p.Events.contains("Headers 200 text/plain 21"));
  EXPECT_EQ(p.Events.last(), "Error -999");
}

TEST(QuobSock, RequestAfterRequestWithFreshSettings) {
  UseRoute(Route::Direct);
  Probe p;
  p.SetFormData({"a b"}, {"1&2"});
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/echo")); }));
  EXPECT_TRUE(p.Text.startsWith("POST /echo HTTP/1.1\r\r")) << p.Text.toStdString();
  // The length 9 fits "a+b=1%262": three characters for the name, the equals sign and five for the
  // value, whose & has to be escaped.
  EXPECT_TRUE(p.Text.contains("content-length: 9\r\r"));

  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/echo")); }));
  // The second request on the same object is a GET again, without SetFormData having been called
  // to clear the form.
  EXPECT_TRUE(p.Text.startsWith("GET /echo HTTP/1.1\r\r")) << "a form body serves one request";

  // The settings change between two requests of one object.
  UseRoute(Route::Socks5);
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/length")); }));
  // Through a proxy the first event is ProxyConnected, on a direct connection Connected, so the
  // first entry shows which settings the request used.
  EXPECT_EQ(p.Events.first(), "ProxyConnected");
  EXPECT_EQ(p.Text, "length body\r\rline 2\r\r");

  UseRoute(Route::Direct);
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/length")); }));
  EXPECT_EQ(p.Events.first(), "Connected");
}

TEST(QuobSock, Failures) {
  UseRoute(Route::Direct);
  Probe p;
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/dropped")); }));
  EXPECT_EQ(p.Events.last(), "Error 102");

  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/a b")); }));
  // The error is the only event: a target with a space is turned down before a connection is made.
  EXPECT_EQ(p.Events, QStringList{"Error -999"});

  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/bigheader")); }));
  EXPECT_EQ(p.Events.last(), "Error -999");

  // A SOCKS refusal reaches the subclass as its event, the connection closed.
  UseProxy(5, Get().Microsocks, QString::fromLatin1(kSocksUser), "wrong");
  struct Refusal : Probe {
    void ProxyBadPassword() override {
      Events << QStringLiteral("BadPassword");
      // Counted here because RunRequest would otherwise wait out its time. Close() is left out on
      // purpose of the check below: the client has to have closed the connection itself.
      ++Ends;
    }
  } refusal;
  ASSERT_TRUE(RunRequest(refusal, [&] { refusal.GetFile(Url("/length")); }));
  EXPECT_EQ(refusal.Events.last(), "BadPassword");
  EXPECT_FALSE(refusal.IsConnected());
}

TEST_P(QuobRoute, ChunkedPageThroughEveryRoute) {
  UseRoute(GetParam());
  Probe p;
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/chunked")); }));
  // The CRLF inside the chunked body shows as two CR here, and the chunk sizes are not part of the
  // text.
  EXPECT_EQ(p.Text, "Helloabc0\r\r0123456789abcdef");
  EXPECT_TRUE(p.Chunked);
  QTemporaryDir dir;
  ASSERT_TRUE(RunRequest(
      p, [&] { p.DownloadFile(Url("/binary?size=70000&mode=close"), dir.filePath("f")); }));
  // The body is served with mode=close, and all 70000 bytes must be in the file when the request
  // finishes.
  EXPECT_EQ(testsupport::ReadFile(dir.filePath("f")).size(), 70000);
}

TEST_P(QuobRoute, TheHostLineCarriesThePort) {
  UseRoute(GetParam());
  Probe p;
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/echo")); }));
  // The echoed CRLF has become two CR, so the line is followed by both.
  EXPECT_TRUE(p.Text.contains(QStringLiteral("\rHost: 127.0.0.1:%1\r\r").arg(Get().Http)))
      << p.Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, QuobRoute,
                         ::testing::Values(Route::Direct, Route::Socks4, Route::Socks5,
                                           Route::Socks5Login, Route::HttpProxy),
                         [](const ::testing::TestParamInfo<Route>& info) {
                           return std::string(RouteName(info.param));
                         });

TEST(QuobSock, RepairedFailures) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  const QString file = dir.filePath("image.gif");
  // Writes the old content anew before a download, so each check starts from a known file. The
  // ASSERT inside leaves only the lambda, which therefore has to return nothing.
  auto writeOld = [&] {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old picture");
  };
  Probe p;
  // No status line, and an endless run of interim answers.
  for (const char* path : {"/raw", "/continue-forever"}) {
    ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url(QLatin1String(path))); })) << path;
    EXPECT_EQ(p.Events.last(), "Error -999") << path;
  }
  // A body ended by a reset is no body.
  writeOld();
  ASSERT_TRUE(RunRequest(p, [&] { p.DownloadFile(Url("/reset"), file); }));
  EXPECT_EQ(p.Events.last(), "Error 102");
  EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old picture"));
  // An empty body leaves the file as it was.
  for (const char* path : {"/no-content", "/zero"}) {
    writeOld();
    ASSERT_TRUE(RunRequest(p, [&] { p.DownloadFile(Url(QLatin1String(path)), file); })) << path;
    // An empty body still counts as a finished request, so Finished alone does not say that the
    // file is new.
    EXPECT_EQ(p.Events.last(), "Finished") << path;
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old picture")) << path;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"image.gif"});

  // The overall deadline ends a trickle like a time-out.
  const int old = net::DownloadDeadlineSeconds;
  net::DownloadDeadlineSeconds = 1;
  ASSERT_TRUE(RunRequest(p, [&] { p.GetFile(Url("/trickle-body")); }));
  EXPECT_EQ(p.Events.last(), "Error -10");
  net::DownloadDeadlineSeconds = old;
}

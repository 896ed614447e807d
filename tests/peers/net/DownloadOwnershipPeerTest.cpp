// Downloads belong to their requester: aborted or destroyed at any stage they
// deliver nothing more and leave no connection, timer or file behind, and the
// requester may destroy them from inside any of their callbacks. Run under
// AddressSanitizer, a use of a destroyed socket fails the test.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "net/ProxyHTTPSocket.h"
#include "net/ProxySettings.h"
#include "net/QuobSock.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// A requester that owns its download socket and may destroy it from inside a
// callback.
class Owner : public ProxyHTTPSocketCallbacks {
public:
  // The read's length is dropped, so reads of different sizes leave equal "Data" entries and a
  // test can count them or compare whole lists.
  void DataReceived(int) override { event(QStringLiteral("Data")); }
  void FileDownloaded(int status, const QString&, const QString&) override {
    event(QStringLiteral("File %1").arg(status));
  }
  void SocketDownloadError(int code, const QString&) override {
    event(QStringLiteral("Error %1").arg(code));
  }
  void PageReceived(int status, const QString&, const QString&) override {
    event(QStringLiteral("Page %1").arg(status));
  }

  std::unique_ptr<ProxyHTTPSocket> Socket;
  QStringList Events;
  // The socket is destroyed at the event whose text starts with this, its
  // DestroyAtCount-th one.
  QString DestroyAt;
  int DestroyAtCount = 1;

private:
  // The event is logged before the socket goes, so the last entry names the callback that
  // destroyed it. Only matching events count down: with DestroyAt "Data" and DestroyAtCount 2, a
  // first "Data" leaves 1 and a second reaches 0 and resets Socket. Nothing may touch Socket after
  // that, since this still runs inside the destroyed socket's callback.
  void event(const QString& e) {
    Events << e;
    if (!DestroyAt.isEmpty() && e.startsWith(DestroyAt) && --DestroyAtCount == 0) Socket.reset();
  }
};

// Sets the process-wide download deadline for one scope. The destructor puts the old value back
// even when a failed ASSERT returns early, so later tests don't inherit the short deadline.
class Deadline {
public:
  explicit Deadline(int seconds) : m_old(net::DownloadDeadlineSeconds) {
    net::DownloadDeadlineSeconds = seconds;
  }
  ~Deadline() { net::DownloadDeadlineSeconds = m_old; }

private:
  int m_old;
};

// A failed ASSERT returns from this helper alone and the calling test runs on. The bytes are
// flushed when f closes at the end of the scope.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The blank line that ends a header block is missing, so a client that got this is still waiting
// for headers.
const QByteArray kHalfHeader = "HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\n";
// Ten of the promised 100 bytes: the headers are complete, but the body stays 90 bytes short and
// the download can't finish.
const QByteArray kHalfBody = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789";

// Answers every request with `reply` and keeps the connection open.
FakePeer::Handler Answer(const QByteArray& reply) {
  // A FakePeer passes all the bytes its connection has received so far, so a request that arrives
  // in parts is answered once its closing blank line is in.
  return [reply](QTcpSocket* s, const QByteArray& got) {
    if (got.endsWith("\r\n\r\n")) s->write(reply);
  };
}

enum class Stage { Connecting, SocksHandshake, Headers, Body, BetweenHops };
enum class End { Abort, Destroy };

const char* StageName(Stage s) {
  switch (s) {
  case Stage::Connecting:
    return "Connecting";
  case Stage::SocksHandshake:
    return "SocksHandshake";
  case Stage::Headers:
    return "Headers";
  case Stage::Body:
    return "Body";
  case Stage::BetweenHops:
    return "BetweenHops";
  }
  return "?";
}

// Five stages by two ways to end make ten separate tests, each with its own peers and directory.
class EndedAtEveryStage : public ::testing::TestWithParam<std::tuple<Stage, End>> {};

} // namespace

TEST_P(EndedAtEveryStage, DownloadSocket) {
  const auto [stage, end] = GetParam();
  // Both timers would fire within the settling time if anything survived.
  Deadline deadline(1);
  // The proxy settings are global and outlast a test, so the route is reset first; the
  // SocksHandshake stage then overrides it before the download starts.
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  const QString target = dir.filePath("radar.gif");
  // The target exists beforehand, so the checks at the end can tell an untouched file from one
  // that an unfinished download replaced or removed.
  WriteFile(target, "old picture");

  FakePeer second; // the redirect's target: never answers
  // For Connecting and SocksHandshake no branch applies: a request that got this far would stay
  // unanswered.
  FakePeer server([&](QTcpSocket* s, const QByteArray& got) {
    if (!got.endsWith("\r\n\r\n")) return;
    if (stage == Stage::Headers) s->write(kHalfHeader);
    if (stage == Stage::Body) s->write(kHalfBody);
    if (stage == Stage::BetweenHops)
      s->write(QStringLiteral("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:%1/next\r\n"
                              "Content-Length: 0\r\n\r\n")
                   .arg(second.Port())
                   .toLatin1());
  });
  FakePeer socksProxy; // takes the greeting and never answers
  if (stage == Stage::SocksHandshake) UseProxy(5, socksProxy.Port());

  auto owner = std::make_shared<Owner>();
  owner->Socket = std::make_unique<ProxyHTTPSocket>(owner, 1, 1);
  owner->Socket->GetFile(QStringLiteral("http://127.0.0.1:%1/picture.gif").arg(server.Port()),
                         target);
  switch (stage) {
  // No event loop runs between GetFile and the end, so the download is stopped before a peer in
  // this thread can even accept it.
  case Stage::Connecting:
    break;
  case Stage::SocksHandshake:
    // Three bytes are the shortest SOCKS5 greeting: version, number of methods and one method.
    // Once they are in, the client is waiting for the proxy's choice.
    ASSERT_TRUE(WaitUntil([&] { return socksProxy.Received().size() >= 3; }));
    break;
  case Stage::Headers:
    ASSERT_TRUE(WaitUntil([&] { return owner->Events.contains("Data"); }));
    break;
  case Stage::Body:
    // Part of the body has been written away.
    ASSERT_TRUE(WaitUntil([&] { return owner->Events.contains("Data"); }));
    break;
  case Stage::BetweenHops:
    // The first hop's answer is in; the follow-up is on its way.
    ASSERT_TRUE(WaitUntil([&] { return owner->Events.contains("Data"); }));
    break;
  }
  const QStringList before = owner->Events;
  // Taken before the end because the Abort checks below need it. After Destroy it dangles and must
  // not be followed.
  ProxyHTTPSocket* socket = owner->Socket.get();
  if (end == End::Abort)
    socket->Abort();
  else
    owner->Socket.reset();

  // Longer than the one second given to both the idle time-out and the deadline, so a timer left
  // running would show up as an extra event.
  Settle(1500);
  EXPECT_EQ(owner->Events, before) << "nothing is delivered after the end";
  // The peers notice a close only while the event loop turns, hence the wait. A peer that this
  // stage never used has no connections and passes at once.
  for (const FakePeer* peer : {&server, &second, &socksProxy})
    EXPECT_TRUE(WaitUntil([&] { return peer->OpenConnections() == 0; }, 30000))
        << "no connection outlives the download";
  // A partly written file left beside the target would add a second name to this list.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"radar.gif"});
  EXPECT_EQ(testsupport::ReadFile(target), QByteArray("old picture"));
  if (end == End::Abort) {
    EXPECT_FALSE(socket->MyProxyHTTPTimer->IsActive());
    EXPECT_FALSE(socket->IsConnected());
    // Starting it again does nothing.
    socket->GetFile(QStringLiteral("http://127.0.0.1:%1/again").arg(server.Port()));
    Settle(200);
    EXPECT_EQ(owner->Events, before);
  }
  // An aborted socket has lived up to here; after Destroy the pointer is already empty and this
  // does nothing.
  owner->Socket.reset();
}

INSTANTIATE_TEST_SUITE_P(, EndedAtEveryStage,
                         ::testing::Combine(::testing::Values(Stage::Connecting,
                                                              Stage::SocksHandshake, Stage::Headers,
                                                              Stage::Body, Stage::BetweenHops),
                                            ::testing::Values(End::Abort, End::Destroy)),
                         [](const ::testing::TestParamInfo<std::tuple<Stage, End>>& info) {
                           // Joins both parameters into a name such as HeadersAbort. GoogleTest
                           // needs these names to be unique and made of letters, digits and
                           // underscores.
                           return std::string(StageName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) == End::Abort ? "Abort" : "Destroy");
                         });

TEST(DownloadOwnership, TheOwnerMayDestroyTheSocketInsideEveryCallback) {
  UseRoute(Route::Direct);
  QTemporaryDir dir;
  // One download per row: the socket is destroyed at the count-th event that starts with
  // destroyAt, and last is the full text expected there. "Error" as a prefix thus matches "Error
  // 102", while last still pins the code.
  struct Case {
    const char* path;
    bool toFile;
    int timeout;
    const char* destroyAt;
    int count;
    const char* last; // the event at which the socket went
  };
  const Case cases[] = {
      {"/length", false, 30, "Data", 1, "Data"},
      {"/length", false, 30, "Page", 1, "Page 200"},
      {"/binary?size=100000&mode=chunked", true, 30, "File", 1, "File 200"},
      // The chunks come 20 ms apart: several reads.
      {"/chunked", true, 30, "Data", 2, "Data"},
      {"/dropped", false, 30, "Error", 1, "Error 102"},
      {"/silent", false, 1, "Error", 1, "Error -10"},
      {"/raw", false, 30, "Error", 1, "Error -999"},
      // From a redirect's follow-up socket, which the first one owns.
      {"/redirect?code=302&to=/length", false, 30, "Data", 2, "Data"},
      {"/redirect?code=302&to=/length", false, 30, "Page", 1, "Page 200"},
  };
  for (const Case& c : cases) {
    auto owner = std::make_shared<Owner>();
    owner->DestroyAt = QLatin1String(c.destroyAt);
    owner->DestroyAtCount = c.count;
    owner->Socket = std::make_unique<ProxyHTTPSocket>(owner, c.timeout, 1);
    const QString file = dir.filePath("f.bin");
    if (c.toFile)
      owner->Socket->GetFile(Url(QLatin1String(c.path)), file);
    else
      owner->Socket->GetFile(Url(QLatin1String(c.path)));
    // Waits for the socket to be gone rather than for an outcome, since a row that destroys at
    // "Data" never gets one.
    ASSERT_TRUE(WaitUntil([&] { return !owner->Socket; })) << c.path << " " << c.destroyAt;
    // Gives a stray callback time to arrive. It would be appended after the destroying event, and
    // the comparison with last would fail.
    Settle(100);
    ASSERT_FALSE(owner->Events.isEmpty());
    EXPECT_EQ(owner->Events.last(), QLatin1String(c.last)) << c.path << " " << c.destroyAt;
  }
}

TEST(DownloadOwnership, AfterItsOutcomeTheSocketWaitsForItsOwner) {
  UseRoute(Route::Direct);
  auto owner = std::make_shared<Owner>();
  // Turns null if the socket deletes itself, which the owner's unique_ptr would not notice.
  QPointer<ProxyHTTPSocket> watch;
  // A peer in this process, whose answer no busy machine puts behind the
  // 1 s idle time-out.
  FakePeer server([](QTcpSocket* s, const QByteArray& got) {
    if (!got.endsWith("\r\n\r\n")) return;
    s->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    s->disconnectFromHost();
  });
  owner->Socket = std::make_unique<ProxyHTTPSocket>(owner, 1, 1);
  watch = owner->Socket.get();
  owner->Socket->GetFile(QStringLiteral("http://127.0.0.1:%1/length").arg(server.Port()));
  ASSERT_TRUE(WaitUntil([&] { return owner->Events.contains("Page 200"); }));
  // Past its idle time-out: the socket is still there, silent and closed.
  Settle(1500);
  EXPECT_TRUE(watch);
  EXPECT_FALSE(owner->Socket->IsConnected());
  EXPECT_FALSE(owner->Socket->MyProxyHTTPTimer->IsActive());
  // Counts entries instead of looking for one, so a page delivered twice fails as well.
  EXPECT_EQ(owner->Events.filter("Page").size(), 1);
  EXPECT_EQ(owner->Events.filter("Error").size(), 0);
  owner->Socket.reset();

  // A QObject parent owns it just as well.
  auto owned = std::make_shared<Owner>();
  {
    // Leaving this block destroys the parent and with it the child socket, in the middle of a body
    // that is still arriving. The Owner's own Socket stays empty here.
    QObject parent;
    auto* child = new ProxyHTTPSocket(owned, 5, 1, &parent);
    child->GetFile(Url("/trickle-body"));
    ASSERT_TRUE(WaitUntil([&] { return owned->Events.contains("Data"); }));
  }
  const QStringList before = owned->Events;
  Settle(500);
  EXPECT_EQ(owned->Events, before);
}

namespace {

// The first generation: the owner's hook runs at every event and may destroy
// the object there.
class Quob : public QuobSock {
public:
  // Gets the object that raised the event, so that the hook can delete it without capturing the
  // pointer.
  std::function<void(Quob*, const QString&)> Hook;
  QStringList Events;

protected:
  void DLFinished(const QString&) override { event(QStringLiteral("Finished")); }
  void MoreData() override { event(QStringLiteral("MoreData")); }
  void ReceivedHeaders(int status, const QString&) override {
    event(QStringLiteral("Headers %1").arg(status));
  }
  void RequestConnected() override { event(QStringLiteral("Connected")); }
  void RequestError() override { event(QStringLiteral("Error %1").arg(LastErrorCode())); }
  void ProxyConnected() override { event(QStringLiteral("ProxyConnected")); }

private:
  // The hook may delete this object, so the event is logged first and nothing may follow the call.
  void event(const QString& e) {
    Events << e;
    if (Hook) Hook(this, e);
  }
};

} // namespace

TEST(DownloadOwnership, FirstGenerationAbortedAtEveryStage) {
  Deadline deadline(1);
  // BetweenHops is left out here; the servers below give no redirect.
  for (Stage stage : {Stage::Connecting, Stage::SocksHandshake, Stage::Headers, Stage::Body}) {
    UseRoute(Route::Direct);
    QTemporaryDir dir;
    const QString target = dir.filePath("image.gif");
    WriteFile(target, "old picture");
    FakePeer server(Answer(stage == Stage::Headers ? kHalfHeader : kHalfBody));
    FakePeer socksProxy;
    if (stage == Stage::SocksHandshake) UseProxy(5, socksProxy.Port());
    for (End end : {End::Abort, End::Destroy}) {
      auto* q = new Quob;
      // Tells after the end whether the object still exists, whichever way it was ended.
      QPointer<Quob> alive(q);
      q->DownloadFile(QStringLiteral("http://127.0.0.1:%1/image.gif").arg(server.Port()), target);
      if (stage == Stage::SocksHandshake) {
        ASSERT_TRUE(WaitUntil([&] { return socksProxy.Received().size() >= 3; }));
      }
      // Half a header block is already enough for a MoreData event, so both stages can wait for
      // the same one.
      if (stage == Stage::Headers || stage == Stage::Body) {
        ASSERT_TRUE(WaitUntil([&] { return q->Events.contains("MoreData"); }));
      }
      const QStringList before = q->Events;
      if (end == End::Abort)
        q->Abort();
      else
        delete q;
      // Outlasts the one-second deadline set at the top of the test.
      Settle(1300);
      // Asks the guarded pointer, not the kind of end: a deleted object has no events or
      // connection left to look at, but the peer and file checks below hold for both ends.
      if (alive) {
        EXPECT_EQ(q->Events, before) << StageName(stage);
        EXPECT_FALSE(q->IsConnected());
        delete q;
      }
      for (const FakePeer* peer : {&server, &socksProxy})
        EXPECT_TRUE(WaitUntil([&] { return peer->OpenConnections() == 0; }, 30000))
            << StageName(stage);
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"image.gif"})
          << StageName(stage);
      EXPECT_EQ(testsupport::ReadFile(target), QByteArray("old picture"));
    }
  }
}

TEST(DownloadOwnership, FirstGenerationDestroyedInsideItsEvents) {
  UseRoute(Route::Direct);
  struct Case {
    const char* path;
    const char* at;
  };
  const Case cases[] = {
      {"/length", "Connected"}, {"/length", "MoreData"},   {"/length", "Headers 200"},
      {"/length", "Finished"},  {"/close", "Finished"},    {"/dropped", "Error 102"},
      {"/raw", "Error -999"},   {"/close", "Headers 200"}, {"/chunked", "MoreData"},
  };
  for (const Case& c : cases) {
    auto* q = new Quob;
    QPointer<Quob> alive(q);
    QStringList seen;
    // Deleting self also destroys Hook and the captures stored in it, so the delete has to stay
    // the last statement. The log is kept in seen, outside the object, to be readable afterwards.
    // The match is on the whole text, unlike Owner's prefix.
    q->Hook = [&, at = QLatin1String(c.at)](Quob* self, const QString& e) {
      seen << e;
      if (e == at) delete self;
    };
    q->GetFile(Url(QLatin1String(c.path)));
    ASSERT_TRUE(WaitUntil([&] { return !alive; })) << c.path << " " << c.at;
    Settle(100);
    EXPECT_EQ(seen.last(), QLatin1String(c.at)) << c.path;
  }
}

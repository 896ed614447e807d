// The look-up pumps and requests against the fixture server's look-up route
// and the proxies: completion rules, redirects, watchdogs, one outcome per
// request, and the generations that keep stale answers out.

#include "PeerSupport.h"

#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "citysetup/LookupRequests.h"
#include "net/LookupPump.h"
#include "platform/Timer.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

using namespace peers;

namespace {

// The scenario is the path part that picks the server's behaviour: "ok" with "/MapClick.php?p=1"
// asks for /lookup/ok/MapClick.php?p=1.
QString LookupUrl(const QString& scenario, const QString& path) {
  return Url(QStringLiteral("/lookup/") + scenario + path);
}

// The address as the assistant builds it: no scheme.
QString Bare(const QString& url) { return url.mid(int(qstrlen("http://"))); }

// A pump owner that records what it is told, with a watchdog of its own
// that the pump restarts.
class PumpOwner : public LookupPumpOwner {
public:
  // A time-out is only counted here and does not stop the pump, so a test can see whether the
  // watchdog would have fired. The constructor sets the period but does not start the timer.
  explicit PumpOwner(int watchdogMs = 1000) {
    watchdog.SetMode(Timer::ModeSingle);
    watchdog.SetPeriod(watchdogMs);
    QObject::connect(&watchdog, &Timer::action, [this] { ++timeouts; });
  }
  void ResetWatchdog() override {
    ++resets;
    watchdog.Reset();
  }
  // Only the latest values are kept; a second delivery shows up in the count of dones.
  void DownloadDone(const QString& url, int status, const QString& location,
                    const QString& content) override {
    ++dones;
    this->url = url;
    this->status = status;
    this->location = location;
    this->content = content;
  }
  void DownloadError() override { ++errors; }
  // Success and failure are added together because a request may have one outcome in total, not
  // one of each kind.
  int Outcomes() const { return dones + errors; }

  Timer watchdog;
  int resets = 0, dones = 0, errors = 0, timeouts = 0, status = 0;
  QString url, location, content;
};

// Waits for the first outcome, then 300 ms more so that a wrongly repeated one would be counted.
// The pump keeps a plain pointer to the owner, so callers declare the owner first and the pump is
// destroyed before it.
template <typename Pump> std::unique_ptr<Pump> Pumped(PumpOwner& owner, const QString& url) {
  auto pump = std::make_unique<Pump>();
  pump->SetOwner(&owner);
  pump->GetFile(url);
  EXPECT_TRUE(WaitUntil([&] { return owner.Outcomes() > 0; }, 30000)) << url.toStdString();
  Settle(300);
  EXPECT_EQ(owner.Outcomes(), 1) << url.toStdString();
  return pump;
}

class PumpTest : public ::testing::Test {
protected:
  void SetUp() override { UseRoute(Route::Direct); }
};

} // namespace

TEST_F(PumpTest, RedirectWithoutLengthCompletesAtItsHeaderBlock) {
  for (const Route route : {Route::Direct, Route::HttpProxy}) {
    SCOPED_TRACE(RouteName(route));
    UseRoute(route);
    PumpOwner owner;
    const QString url = Bare(LookupUrl("redirect", "/zipcity.php?inputstring=x"));
    auto pump = Pumped<NWSSockPump>(owner, url);
    EXPECT_EQ(owner.dones, 1);
    EXPECT_EQ(owner.status, 302);
    EXPECT_EQ(owner.url, url);
    // Resolved against the request's own host, also through the proxy.
    EXPECT_EQ(owner.location, LookupUrl("ok", "/MapClick.php?p=1"));
  }
  // The other pumps pass the value on as it came.
  PumpOwner owner;
  auto pump = Pumped<LatLongSockPump>(owner, LookupUrl("redirect", "/zipcity.php"));
  // The target stays relative here, whereas NWSSockPump above turned the same kind of answer into
  // a full address.
  EXPECT_EQ(owner.location, "/lookup/ok/MapClick.php?p=1");
}

TEST_F(PumpTest, PageWithLengthArrivesOnceAsReceived) {
  PumpOwner owner;
  auto pump = Pumped<NonUSSockPump>(owner, Url("/lineends"));
  EXPECT_EQ(owner.dones, 1);
  EXPECT_EQ(owner.status, 200);
  // The pump leaves CRLF, LF and CR as they are; turning them into CR happens later, in the
  // requests.
  EXPECT_EQ(owner.content, QStringLiteral("a\r\nb\nc\rd"));
  EXPECT_GE(owner.resets, 1);
}

TEST_F(PumpTest, EndOfHtmlAndNon200WithoutLengthComplete) {
  {
    // The server keeps the connection open: "</html>" ends the page.
    PumpOwner owner;
    auto pump = Pumped<NWSSockPump>(owner, Url("/html"));
    EXPECT_EQ(owner.status, 200);
    // The marker is in capitals in this page, so a match on lower case alone would not find its
    // end.
    EXPECT_TRUE(owner.content.contains("</HTML>"));
  }
  {
    PumpOwner owner;
    auto pump = Pumped<LatLongSockPump>(owner, LookupUrl("status404", "/x"));
    EXPECT_EQ(owner.dones, 1);
    EXPECT_EQ(owner.status, 404);
    // Without a length the answer may complete before its body is in, so whatever part of the page
    // has arrived is accepted, even none.
    EXPECT_TRUE(QStringLiteral("<html>gone").startsWith(owner.content));
  }
  {
    // A body that runs to the close after a whole header block is whole.
    PumpOwner owner;
    auto pump = Pumped<NonUSSockPump>(owner, Url("/close"));
    EXPECT_EQ(owner.dones, 1);
    EXPECT_EQ(owner.content, QStringLiteral("body ended by the close\nsecond line\n"));
  }
}

TEST_F(PumpTest, TricklingPageRestartsTheWatchdogAndNeverTimesOut) {
  // 12 pieces 0.3 s apart outlast the watchdog's period of 3 s.
  const QByteArray page = "<html>slow\r\npage</html>";
  // Twelve pieces have eleven pauses between them, about 3.3 s in all, just over the 3 s period.
  // Without restarts the watchdog would fire before the last piece.
  FakePeer peer(InPieces(page, 12, 300));
  PumpOwner owner(3000);
  // Started by hand, so the time before the first piece counts as well.
  owner.watchdog.Reset();
  auto pump = Pumped<NWSSockPump>(
      owner, QStringLiteral("http://127.0.0.1:%1/zipcity.php").arg(peer.Port()));
  EXPECT_EQ(owner.dones, 1);
  EXPECT_EQ(owner.content, QString::fromLatin1(page));
  EXPECT_EQ(owner.timeouts, 0);
  // Ten rather than twelve leaves room for pieces that arrive together.
  EXPECT_GE(owner.resets, 10);
}

TEST_F(PumpTest, DroppedConnectionAndProxyRefusalGiveOneError) {
  {
    // A page cut short of its declared length: never handed over.
    for (int kind = 0; kind < 3; ++kind) {
      // Each of the three pump types gets a fresh owner, so the counts of one cannot hide a
      // mistake in another.
      PumpOwner owner;
      const QString url = LookupUrl("dropped", "/zipcity.php");
      std::unique_ptr<LookupPump> pump;
      if (kind == 0) pump = Pumped<NWSSockPump>(owner, url);
      if (kind == 1) pump = Pumped<LatLongSockPump>(owner, url);
      if (kind == 2) pump = Pumped<NonUSSockPump>(owner, url);
      EXPECT_EQ(owner.errors, 1) << kind;
      EXPECT_EQ(owner.dones, 0) << kind;
    }
  }
  {
    // The wrong password makes the SOCKS proxy refuse, so the request fails before a page can
    // arrive.
    UseProxy(5, Get().Microsocks, QString::fromLatin1(kSocksUser), QStringLiteral("wrong"));
    PumpOwner owner;
    auto pump = Pumped<NWSSockPump>(owner, LookupUrl("ok", "/zipcity.php"));
    EXPECT_EQ(owner.errors, 1);
    EXPECT_EQ(owner.dones, 0);
  }
}

TEST_F(PumpTest, ChunkedBodyHoldingTheEndMarkerInItsDataDecodesWhole) {
  PumpOwner owner;
  auto pump = Pumped<NWSSockPump>(owner, LookupUrl("chunked", "/zipcity.php"));
  EXPECT_EQ(owner.dones, 1);
  // The data itself holds a 0 followed by a line end. A decoder that searched for the closing
  // chunk by its text would stop after "Helloabc"; counting by chunk sizes gives the whole body.
  EXPECT_EQ(owner.content, QStringLiteral("Helloabc0\r\n0123456789abcdef"));
}

// ---- the requests ------------------------------------------------------------------

namespace {

// The assistant as the requests see it: every call recorded in order.
class FakeSetup : public QObject, public USSetupInterface {
public:
  QString FCSTURL() const override { return fcst; }
  // Setting the address is recorded but reading it is not, so the call lists show only changes.
  void SetFCSTURL(const QString& url) override {
    fcst = url;
    calls << "FCSTURL " + url;
  }
  void HideIndicator(LookupKind kind) override {
    calls << QStringLiteral("Hide %1").arg(int(kind));
  }
  void FindUSCodes(const QString& page) override {
    calls << "FindUSCodes";
    pages << page;
  }
  void FindLatLong(const QString& page) override {
    calls << "FindLatLong";
    pages << page;
  }
  void ReturnFromNonUSSocket(const QString& page) override {
    calls << "ReturnFromNonUSSocket";
    pages << page;
  }
  void BadLookup() override { calls << "BadLookup"; }
  void NonUSLookupFailed(bool countryList) override {
    calls << QStringLiteral("NonUSLookupFailed %1").arg(countryList ? 1 : 0);
  }
  QString fcst;
  QStringList calls;
  QStringList pages;
};

class RequestTest : public ::testing::Test {
protected:
  // wUSSetupPTR marks the assistant that is open now. A test that uses a FakeSetup of its own must
  // point it there before starting a request, or the answer will not be applied.
  void SetUp() override {
    UseRoute(Route::Direct);
    app.TimeoutInSeconds = 5;
    GlobalStuff::wUSSetupPTR = &setup;
  }
  // The pointer is cleared before the fixture's setup is destroyed, so nothing can reach it
  // afterwards.
  void TearDown() override {
    GlobalStuff::wUSSetupPTR = nullptr;
    FlushDeletes();
  }
  // Runs until the calls end with `last`, then a little longer to see that
  // nothing follows.
  bool RunUntil(FakeSetup& s, const QString& last, int ms = 30000) {
    const bool ok = WaitUntil([&] { return !s.calls.isEmpty() && s.calls.last() == last; }, ms);
    Settle(300);
    return ok;
  }
  App app;
  FakeSetup setup;
};

} // namespace

TEST_F(RequestTest, WatchdogPeriodIsTheTimeOutInMilliseconds) {
  app.TimeoutInSeconds = 20;
  // QPointer turns null when the request is deleted, which is how the test sees it release itself.
  // The period is read before the event loop runs, while the request is sure to exist.
  QPointer<NWSSock> r = NWSSock::Start(&setup, Bare(LookupUrl("ok", "/zipcity.php")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->WatchdogPeriod(), 20000);
  EXPECT_TRUE(RunUntil(setup, "FindUSCodes"));
  FlushDeletes();
  EXPECT_FALSE(r) << "a request releases itself after its outcome";
}

TEST_F(RequestTest, PlaceSearchRedirectsAndFailures) {
  // The scenario fills the %1 in the search address, and calls is the complete expected list in
  // order.
  struct Case {
    const char* scenario;
    QStringList calls;
  };
  const QString port = QString::number(Get().Http);
  const QString redirected = LookupUrl("ok", "/MapClick.php?p=1");
  const QString search = Bare(LookupUrl("%1", "/zipcity.php?inputstring=x"));
  // A followed 302 records the address twice, once for the redirect and once for the page it leads
  // to, while "moved" is itself the page and records it once. "loop" gives up after five recorded
  // addresses and ends like any failed search.
  const QList<Case> cases = {
      // A 302 starts the next request and leaves caLookup shown.
      {"redirect", {"FCSTURL " + redirected, "FCSTURL " + redirected, "FindUSCodes"}},
      {"redirect-none", {"Hide 0", "BadLookup"}},
      // A 301 is a page; its address is kept whole though the request named
      // no scheme.
      {"moved", {"FCSTURL " + LookupUrl("moved", "/zipcity.php?inputstring=x"), "FindUSCodes"}},
      // A script target is put behind the request's host, with the scheme.
      {"script",
       {"FCSTURL http://127.0.0.1:" + port + "/lookup/ok/x/p?a=1",
        "FCSTURL http://127.0.0.1:" + port + "/lookup/ok/x/p?a=1", "FindUSCodes"}},
      {"loop", QStringList(5, "FCSTURL " + LookupUrl("loop", "/zipcity.php?again")) +
                   QStringList{"Hide 0", "BadLookup"}},
      {"dropped", {"Hide 0", "BadLookup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    // Each case has its own recorder, made current before the request starts.
    FakeSetup s;
    GlobalStuff::wUSSetupPTR = &s;
    NWSSock::Start(&s, search.arg(QLatin1String(c.scenario)));
    EXPECT_TRUE(RunUntil(s, c.calls.last()));
    EXPECT_EQ(s.calls, c.calls);
    if (c.calls.last() == "FindUSCodes") {
      // value(0) gives an empty string when no page came, so a failure is reported here instead of
      // ending the program.
      EXPECT_TRUE(s.pages.value(0).contains("obhistory/KALB"));
      EXPECT_FALSE(s.pages.value(0).contains('\n'));
    }
  }
}

TEST_F(RequestTest, LineEndsBecomeCRAndIndicatorsHideInTheirOrder) {
  LatLongSock::Start(&setup, LookupUrl("lineends", "/cgi-bin/nsd_lookup.pl?station=KALB"));
  EXPECT_TRUE(RunUntil(setup, "Hide 1"));
  // The position look-up applies its page first and then hides its indicator; the non-US request
  // below does it the other way round. That is why the two waits look for different last calls.
  EXPECT_EQ(setup.calls, (QStringList{"FindLatLong", "Hide 1"}));
  // CRLF becomes a single CR, not two, so no empty line appears between a and b.
  EXPECT_EQ(setup.pages, QStringList{"a\rb\rc\rd"});

  FakeSetup s;
  GlobalStuff::wUSSetupPTR = &s;
  NonUSSock::Start(&s, LookupUrl("lineends", "/international.html"), true);
  EXPECT_TRUE(RunUntil(s, "ReturnFromNonUSSocket"));
  EXPECT_EQ(s.calls, (QStringList{"Hide 2", "ReturnFromNonUSSocket"}));
}

TEST_F(RequestTest, WatchdogEndsStalledAndSilentRequestsOnce) {
  // One second keeps the test short, as all three requests can end only through their watchdogs.
  app.TimeoutInSeconds = 1;
  testsupport::ClearLog();
  NWSSock::Start(&setup, LookupUrl("stall", "/zipcity.php"));
  LatLongSock::Start(&setup, LookupUrl("silent", "/cgi-bin/nsd_lookup.pl?station=KALB"));
  NonUSSock::Start(&setup, LookupUrl("silent", "/weather/FR_cc.html"), false);
  EXPECT_TRUE(WaitUntil([&] { return setup.calls.size() >= 5; }, 30000));
  // Longer than the 1 s period, so a watchdog that fired a second time would add calls and break
  // the comparison.
  Settle(1500);
  // The three requests run side by side and their order is not fixed, so the calls are compared
  // sorted. Five are expected: two from the place search, one from the position look-up and two
  // from the non-US page.
  QStringList sorted = setup.calls;
  sorted.sort();
  EXPECT_EQ(sorted,
            (QStringList{"BadLookup", "Hide 0", "Hide 1", "Hide 2", "NonUSLookupFailed 0"}));
}

TEST_F(RequestTest, OnlyTheCurrentRequestOfTheOpenAssistantApplies) {
  // Two Lookups: the first answers later, but only the second applies.
  NWSSock::Start(&setup, LookupUrl("trickle", "/zipcity.php"));
  NWSSock::Start(&setup, LookupUrl("ok", "/zipcity.php"));
  EXPECT_TRUE(RunUntil(setup, "FindUSCodes"));
  // Gives the slow first request time to finish, so that its answer would be counted if it were
  // applied.
  Settle(2500);
  EXPECT_EQ(setup.calls.count("FindUSCodes"), 1);
  EXPECT_TRUE(setup.pages.value(0).contains("obhistory/KALB"));

  // A request of a closed assistant changes nothing in the one open now, nor
  // in the closed one.
  auto closed = std::make_unique<FakeSetup>();
  // This assistant stays alive while another is made the open one. Its requests therefore keep
  // running and must be held back by the check on the open assistant, not by being destroyed.
  NWSSock::Start(closed.get(), LookupUrl("trickle", "/zipcity.php"));
  LatLongSock::Start(closed.get(), LookupUrl("stall", "/x"));
  FakeSetup reopened;
  GlobalStuff::wUSSetupPTR = &reopened;
  // Long enough for the trickling answer, but shorter than the 5 s time-out, so the stalled
  // request is still waiting when its assistant is destroyed below.
  Settle(3000);
  EXPECT_TRUE(closed->calls.isEmpty());
  EXPECT_TRUE(reopened.calls.isEmpty());
  closed.reset();
  Settle(200);
}

TEST_F(RequestTest, AClosedAssistantTakesItsRequestsUnderWayWithIt) {
  auto closing = std::make_unique<FakeSetup>();
  const QPointer<NWSSock> search =
      NWSSock::Start(closing.get(), LookupUrl("stall", "/zipcity.php"));
  const QPointer<LatLongSock> position =
      LatLongSock::Start(closing.get(), LookupUrl("stall", "/x"));
  const QPointer<NonUSSock> page =
      NonUSSock::Start(closing.get(), LookupUrl("silent", "/weather/FR_cc.html"), false);
  ASSERT_TRUE(search && position && page);
  // The pointers are checked straight after this, with no turn of the event loop between, so the
  // requests must go together with their assistant and not by a deferred delete.
  closing.reset();
  EXPECT_FALSE(search);
  EXPECT_FALSE(position);
  EXPECT_FALSE(page);
  Settle(300);
  // The fixture's setup is the open assistant throughout, so a stray failure report would show up
  // here.
  EXPECT_TRUE(setup.calls.isEmpty());
}

TEST_F(RequestTest, PlaceSearchThroughProxies) {
  for (const Route route : {Route::Socks5, Route::HttpProxy}) {
    SCOPED_TRACE(RouteName(route));
    UseRoute(route);
    FakeSetup s;
    GlobalStuff::wUSSetupPTR = &s;
    NWSSock::Start(&s, Bare(LookupUrl("redirect", "/zipcity.php?inputstring=x")));
    EXPECT_TRUE(RunUntil(s, "FindUSCodes"));
    // The address kept is the redirect's target on the fixture server, with no trace of the proxy.
    EXPECT_EQ(s.fcst, LookupUrl("ok", "/MapClick.php?p=1"));
  }
  // A refusal by the proxy must reach the assistant as an ordinary failed search, with the same
  // two calls as a dropped connection.
  UseProxy(5, Get().Microsocks, QString::fromLatin1(kSocksUser), QStringLiteral("wrong"));
  FakeSetup s;
  GlobalStuff::wUSSetupPTR = &s;
  NWSSock::Start(&s, Bare(LookupUrl("ok", "/zipcity.php?inputstring=x")));
  EXPECT_TRUE(RunUntil(s, "BadLookup"));
  EXPECT_EQ(s.calls, (QStringList{"Hide 0", "BadLookup"}));
}

// The SOCKS handshakes on the wire: the bytes captured by scripted fake
// proxies, and the refusals of the real ones.

#include "PeerSupport.h"

#include "net/ProxyHTTPSocket.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// Takes int because values such as 0x90 would be a narrowing error in a list of char. The cast
// keeps the low eight bits, and characters and numbers can be mixed in one list.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b += char(v);
  return b;
}

// "through" has the seven characters that Content-Length names, so the page is complete without a
// close.
const QByteArray kPage = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nthrough";

// A SOCKS4 proxy that answers `result` and then serves kPage.
FakePeer::Handler Socks4Proxy(int result) {
  return [result](QTcpSocket* s, const QByteArray& got) {
    const qsizetype end = got.indexOf('\0', 8);
    if (end < 0) return;
    // Nothing after the user id means that the client is still waiting for the reply. Later calls
    // see the HTTP request behind it and go to the other branch.
    if (got.size() == end + 1) {
      s->write(Bytes({0x00, result, 0, 0, 0, 0, 0, 0}));
      // 90 grants the request; any other result closes the connection once the reply has been
      // written.
      if (result != 90) s->disconnectFromHost();
    } else if (got.endsWith("\r\n\r\n")) {
      s->write(kPage);
    }
  };
}

} // namespace

TEST(ProxyHandshake, Socks4RequestCarriesTheLoginName) {
  FakePeer proxy(Socks4Proxy(90));
  UseProxy(4, proxy.Port(), "alice", "secret");
  auto r = Fetch("http://127.0.0.1:8080/socks4");
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Content, "through");
  const QByteArray sent = proxy.Received();
  // The 14 bytes are the eight fixed ones, the five letters of "alice" and the closing zero. 0x1F
  // 0x90 is port 8080, high byte first.
  EXPECT_EQ(sent.left(14),
            Bytes({0x04, 0x01, 0x1F, 0x90, 0x7F, 0x00, 0x00, 0x01, 'a', 'l', 'i', 'c', 'e', 0x00}));
  EXPECT_EQ(sent.mid(14), ExpectedRequest("/socks4", "127.0.0.1:8080"));
  EXPECT_FALSE(sent.contains("secret")) << "the password never goes out in the SOCKS4 user id";

  // A host name is resolved here: localhost gives 127.0.0.1.
  FakePeer named(Socks4Proxy(90));
  UseProxy(4, named.Port());
  auto n = Fetch("http://localhost/x");
  ASSERT_EQ(n->Outcomes.size(), 1);
  // Port 80 is 0x00 0x50. Without a login the user id is empty, so the closing zero follows the
  // address at once and the request is nine bytes long.
  EXPECT_EQ(named.Received().left(9), Bytes({0x04, 0x01, 0x00, 0x50, 0x7F, 0, 0, 1, 0x00}));
}

TEST(ProxyHandshake, Socks4Refusals) {
  const std::pair<int, int> cases[] = {{91, ProxyHTTPSocket::kProxyIncompatibleVersionCode},
                                       {93, ProxyHTTPSocket::kProxyBadPasswordCode}};
  for (const auto& [result, code] : cases) {
    FakePeer proxy(Socks4Proxy(result));
    UseProxy(4, proxy.Port());
    auto r = Fetch("http://127.0.0.1/x");
    ASSERT_EQ(r->Outcomes.size(), 1) << result;
    EXPECT_EQ(r->Outcomes.first().Code, code);
  }
  // 92 names no reason: the connection closes without an event and the idle
  // timer ends the request.
  FakePeer quiet(Socks4Proxy(92));
  UseProxy(4, quiet.Port());
  auto r = Fetch("http://127.0.0.1/x", 1);
  Settle(100);
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Code, -10);
}

TEST(ProxyHandshake, Socks5WithLoginAndASplitConnectReply) {
  // The handler gets all bytes so far at each call, so `step` remembers which reply is due. The
  // sizes add up: 4 for the greeting, 14 for the login (1 + 1 + 5 + 1 + 6) and 18 for the connect
  // request (5 + 11 + 2).
  int step = 0;
  FakePeer proxy([&step](QTcpSocket* s, const QByteArray& got) {
    if (step == 0 && got.size() >= 4) {
      s->write(Bytes({0x05, 0x02}));
      step = 1;
    } else if (step == 1 && got.size() >= 4 + 14) {
      s->write(Bytes({0x01, 0x00}));
      step = 2;
    } else if (step == 2 && got.size() >= 4 + 14 + 18) {
      // The reply in two pieces, the second a little later.
      s->write(Bytes({0x05, 0x00, 0x00}));
      // The socket is the timer's context, so the second piece is dropped if the connection object
      // is gone by then. The 3 and 7 bytes make up the ten-byte reply.
      QTimer::singleShot(50, s, [s] { s->write(Bytes({0x01, 10, 0, 0, 1, 0x1F, 0x90})); });
      step = 3;
    } else if (step == 3 && got.endsWith("\r\n\r\n")) {
      s->write(kPage);
      step = 4;
    }
  });
  UseProxy(5, proxy.Port(), "alice", "secret");
  auto r = Fetch("http://example.com/x");
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Content, "through");
  const QByteArray expected = Bytes({0x05, 0x02, 0x02, 0x00}) +
                              Bytes({0x01, 5, 'a', 'l', 'i', 'c', 'e', 6}) + QByteArray("secret") +
                              Bytes({0x05, 0x01, 0x00, 0x03, 11}) + QByteArray("example.com") +
                              Bytes({0x00, 0x50}) + ExpectedRequest("/x", "example.com");
  EXPECT_EQ(proxy.Received(), expected) << "nothing is sent twice";
}

TEST(ProxyHandshake, Socks5WithoutLogin) {
  FakePeer proxy([](QTcpSocket* s, const QByteArray& got) {
    // A greeting of three bytes offers one method, the one without a login: a password without a
    // name does not count as a login.
    if (got.size() == 3)
      s->write(Bytes({0x05, 0x00}));
    else if (got.size() == 3 + 15)
      s->write(Bytes({0x05, 0x00, 0x00, 0x01, 1, 2, 3, 4, 0, 80}));
    else if (got.endsWith("\r\n\r\n"))
      s->write(kPage);
  });
  UseProxy(5, proxy.Port(), "", "secret");
  auto r = Fetch("http://www.host:8080/");
  ASSERT_EQ(r->Outcomes.size(), 1);
  EXPECT_EQ(r->Outcomes.first().Content, "through");
  // 18 is the greeting of 3 and the connect request of 15: five bytes up to the length 8, the name
  // and the port. The name goes out unresolved, unlike with SOCKS4.
  EXPECT_EQ(proxy.Received().left(18), Bytes({0x05, 0x01, 0x00, 0x05, 0x01, 0x00, 0x03, 8}) +
                                           QByteArray("www.host") + Bytes({0x1F, 0x90}));
}

TEST(ProxyHandshake, RealProxiesRefuse) {
  // microsocks wants a login: a wrong password, and none at all.
  UseProxy(5, Get().Microsocks, QString::fromLatin1(kSocksUser), "wrong");
  auto bad = Fetch(Url("/length"));
  ASSERT_EQ(bad->Outcomes.size(), 1);
  EXPECT_EQ(bad->Outcomes.first().Code, ProxyHTTPSocket::kProxyBadPasswordCode);

  UseProxy(5, Get().Microsocks);
  auto none = Fetch(Url("/length"));
  ASSERT_EQ(none->Outcomes.size(), 1);
  // With no login to offer, the refusal comes before a password is tried, so the code differs from
  // that of the wrong password above.
  EXPECT_EQ(none->Outcomes.first().Code, ProxyHTTPSocket::kProxyIncompatibleVersionCode);

  // danted cannot reach the target.
  int closedPort = 0;
  {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    closedPort = s.serverPort();
  }
  // SOCKS4 and SOCKS5 have reply codes of their own for an unreachable target, and both must end
  // in the same error code.
  for (int type : {4, 5}) {
    UseProxy(type, Get().Danted);
    auto r = Fetch(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    ASSERT_EQ(r->Outcomes.size(), 1) << type;
    EXPECT_EQ(r->Outcomes.first().Code, ProxyHTTPSocket::kProxyIncompatibleVersionCode) << type;
  }
}

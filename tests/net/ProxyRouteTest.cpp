// Where a request's connection goes, by the proxy settings, for both client
// generations.

#include "net/ProxyRoute.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using net::ProxyRoute;
using net::ProxySettings;

namespace {

// The defaults let a row name only what it varies; the password stays as ProxySettings makes it.
ProxySettings Proxy(int type, int port = 1080, const QString& login = QString()) {
  ProxySettings s;
  s.Type = type;
  s.Address = QStringLiteral("proxy.lan");
  s.Port = port;
  s.LoginName = login;
  return s;
}

} // namespace

TEST(ProxyRoute, EndpointAndHandshakeBySettings) {
  struct Case {
    const char* name;
    ProxySettings settings;
    QString host;
    bool ok;
    QString address;
    int port;
    QString target;
    bool handshakes;
    bool lookup;
  };
  // A SOCKS4 request carries a numeric address, so a host name leaves the target empty and the
  // handshake off until a lookup is done, while SOCKS5 and HTTP get the name itself. The two
  // length rows use 256 characters, one more than a SOCKS5 length byte can count.
  const Case cases[] = {
      {"direct", ProxySettings(), "example.com", true, "example.com", 8080, "", false, false},
      {"SOCKS4 to an address", Proxy(4), "192.0.2.7", true, "proxy.lan", 1080, "192.0.2.7", true,
       false},
      {"SOCKS4 to a name", Proxy(4), "example.com", true, "proxy.lan", 1080, "", false, true},
      {"SOCKS5", Proxy(5), "example.com", true, "proxy.lan", 1080, "example.com", true, false},
      {"HTTP proxy", Proxy(6), "example.com", true, "proxy.lan", 1080, "example.com", false, false},
      {"other type: the proxy, no handshake", Proxy(9), "example.com", true, "proxy.lan", 1080,
       "example.com", false, false},
      {"proxy port 0", Proxy(5, 0), "example.com", false, "", 0, "", false, false},
      {"proxy port too high", Proxy(6, 65536), "example.com", false, "", 0, "", false, false},
      {"SOCKS5 name too long", Proxy(5), QString(256, 'h'), false, "", 0, "", false, false},
      {"SOCKS5 login too long", Proxy(5, 1080, QString(256, 'u')), "example.com", false, "", 0, "",
       false, false},
  };
  for (const Case& c : cases) {
    ProxyRoute r;
    EXPECT_EQ(r.Plan(c.host, 8080, c.settings), c.ok) << c.name;
    // A refused plan is checked only for offering no handshake; the address, port and target in
    // those rows are fillers.
    if (!c.ok) {
      EXPECT_FALSE(r.Handshakes()) << c.name;
      continue;
    }
    EXPECT_EQ(r.Address(), c.address) << c.name;
    EXPECT_EQ(r.Port(), c.port) << c.name;
    EXPECT_EQ(r.TargetAddress(), c.target) << c.name;
    // The target keeps the requested port 8080 even where the connection itself goes to the
    // proxy's 1080.
    EXPECT_EQ(r.TargetPort(), 8080) << c.name;
    EXPECT_EQ(r.Handshakes(), c.handshakes) << c.name;
    EXPECT_EQ(r.NeedsLookup(), c.lookup) << c.name;
  }
}

TEST(ProxyRoute, Socks4LookupGivesTheFirstIPv4AddressOr0001) {
  QObject context;
  for (const auto& [host, expected] : {std::pair<QString, QString>{"localhost", "127.0.0.1"},
                                       std::pair<QString, QString>{"bad..name", "0.0.0.1"}}) {
    ProxyRoute r;
    ASSERT_TRUE(r.Plan(host, 80, Proxy(4, 1080, "bob")));
    ASSERT_TRUE(r.NeedsLookup());
    bool resolved = false;
    r.StartLookup(&context, [&] { resolved = true; });
    QEventLoop loop;
    QTimer poll;
    // The flag is polled because a quit() sent before exec() starts would be lost. The five second
    // timer ends the loop if the callback never comes, so the test fails instead of hanging.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (resolved) loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    ASSERT_TRUE(resolved) << host.toStdString();
    EXPECT_EQ(r.TargetAddress(), expected);
    EXPECT_FALSE(r.NeedsLookup());
    // The login name is the user id.
    EXPECT_TRUE(r.Opening().endsWith(QByteArray("bob\0", 4)));
  }
}

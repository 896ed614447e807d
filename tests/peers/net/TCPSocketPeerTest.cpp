// The socket under the HTTP clients, on its own: what it still had to send
// goes out after a disconnect, a host name connects on whichever of its
// addresses listens, and a failure found while connecting arrives from the
// event loop, after Connect has returned.

#include "PeerSupport.h"

#include "net/TCPSocket.h"

#include <QHostInfo>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <memory>

using namespace peers;

namespace {

// Records the socket's signals in order.
struct Watched {
  explicit Watched(TCPSocket& socket) {
    QObject::connect(&socket, &TCPSocket::connected,
                     [this] { Events.append(QStringLiteral("connected")); });
    QObject::connect(&socket, &TCPSocket::error,
                     [this](int code) { Events.append(QStringLiteral("error %1").arg(code)); });
  }
  QStringList Events;
};

} // namespace

TEST(TCPSocket, WhatWasStillQueuedGoesOutAfterADisconnect) {
  FakePeer peer;
  auto socket = std::make_unique<TCPSocket>();
  Watched watched(*socket);
  socket->Address = QStringLiteral("127.0.0.1");
  socket->Port = peer.Port();
  socket->Connect();
  ASSERT_TRUE(WaitUntil([&] { return !watched.Events.isEmpty(); }));
  ASSERT_EQ(watched.Events, QStringList{QStringLiteral("connected")});
  // More than the system's buffers on both ends take at once, so that most
  // of it is still queued when the socket lets go.
  QByteArray data(24 * 1024 * 1024, Qt::Uninitialized);
  for (qsizetype i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 4093);
  socket->Write(data);
  socket->Disconnect();
  socket.reset();
  ASSERT_TRUE(WaitUntil([&] { return peer.Connections() == 1 && peer.OpenConnections() == 0; }))
      << peer.Received().size() << " bytes arrived";
  EXPECT_TRUE(peer.Received() == data) << peer.Received().size() << " bytes arrived";
}

TEST(TCPSocket, AHostNameConnectsOnWhicheverOfItsAddressesListens) {
  const QList<QHostAddress> named = QHostInfo::fromName(QStringLiteral("localhost")).addresses();
  for (const QHostAddress& where :
       {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}) {
    SCOPED_TRACE(where.toString().toStdString());
    QTcpServer server;
    if (!named.contains(where) || !server.listen(where)) continue; // not on this machine
    TCPSocket socket;
    Watched watched(socket);
    socket.Address = QStringLiteral("localhost");
    socket.Port = server.serverPort();
    socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !watched.Events.isEmpty(); }));
    EXPECT_EQ(watched.Events, QStringList{QStringLiteral("connected")});
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }));
  }
}

TEST(TCPSocket, AnAddressConnectsInEveryFormTheSystemReads) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // The plain dotted form is read by the socket itself; the short and the
  // zero-led ones go to the lookup, which reads them as the system does.
  for (const char* address : {"127.0.0.1", "127.1", "127.0.0.01"}) {
    SCOPED_TRACE(address);
    TCPSocket socket;
    Watched watched(socket);
    socket.Address = QString::fromLatin1(address);
    socket.Port = server.serverPort();
    socket.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !watched.Events.isEmpty(); }));
    EXPECT_EQ(watched.Events, QStringList{QStringLiteral("connected")});
    ASSERT_TRUE(WaitUntil([&] { return server.hasPendingConnections(); }));
    delete server.nextPendingConnection();
  }
}

TEST(TCPSocket, AFailureWhileConnectingArrivesFromTheEventLoop) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const int closedPort = closed.serverPort();
  closed.close();
  struct Case {
    QString address;
    int port;
    int code;
    QString text;
  };
  for (const Case& c :
       {Case{QStringLiteral("127.0.0.1"), closedPort, 102, QStringLiteral("Connection refused")},
        // Refused by the system inside connect() itself, without a
        // packet sent.
        Case{QStringLiteral("255.255.255.255"), 80, 102, QStringLiteral("Network unreachable")},
        Case{QString(), 80, 103, QStringLiteral("Host not found")}}) {
    SCOPED_TRACE(c.text.toStdString());
    TCPSocket socket;
    Watched watched(socket);
    socket.Address = c.address;
    socket.Port = c.port;
    socket.Connect();
    EXPECT_TRUE(watched.Events.isEmpty()) << "an event came inside Connect";
    ASSERT_TRUE(WaitUntil([&] { return !watched.Events.isEmpty(); }));
    Settle(50);
    EXPECT_EQ(watched.Events, QStringList{QStringLiteral("error %1").arg(c.code)});
    EXPECT_EQ(socket.LastErrorCode(), c.code);
    EXPECT_EQ(socket.LastErrorText(), c.text);
    EXPECT_FALSE(socket.IsConnected());
  }
}

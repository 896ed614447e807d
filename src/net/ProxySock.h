#pragma once
// The first generation's connection layer: a TCP socket that goes to the web
// server directly or through a proxy, runs the SOCKS4 or SOCKS5 handshake when
// the connection to a SOCKS proxy comes up, and then hands the connection to
// its subclass (QuobSock, the look-up pumps). The subclass starts every
// request with StartConnection, which reads the proxy settings afresh.
//
// Events raised to the subclass (protected virtuals): Connected (the way to
// the web server is open), DataAvailable (bytes that belong to HTTP),
// ProxyIncompatibleVersion and ProxyBadPassword (the SOCKS proxy refused; the
// connection is closed before the event), ProxyConnected (connected to the
// SOCKS proxy, before the handshake) and Error (LastErrorCode tells which).
// The proxy password is not kept here: the handshake takes it when the
// connection starts.

#include "net/ProxyRoute.h"
#include "net/ProxySettings.h"
#include "net/TCPSocket.h"

class ProxySock : public TCPSocket {
  Q_OBJECT
public:
  explicit ProxySock(QObject* parent = nullptr);

  int targetPort = 0;
  QString targetAddress;
  bool useProxy = false;
  bool proxyLinked = false;
  int socksVersion = 0;
  QString proxyUsername;
  bool sentPass = false;

protected:
  virtual void Connected() {}
  virtual void DataAvailable() {}
  virtual void ProxyIncompatibleVersion() {}
  virtual void ProxyConnected() {}
  virtual void ProxyBadPassword() {}
  virtual void Error() {}

  // Sets the endpoint and the handshake fields from `settings` (by default the
  // settings as they are now) and connects: directly to host:port, or to the
  // proxy. SOCKS4 resolves the host first, without blocking. False, with
  // nothing started, when the proxy port is not a port or a value cannot be
  // sent to the proxy.
  bool StartConnection(const QString& host, int port);
  bool StartConnection(const QString& host, int port, const net::ProxySettings& settings);
  // The current request goes to an HTTP proxy (its target in absolute form).
  bool ViaHttpProxy() const { return m_viaHttpProxy; }
  // Drops the connection, or the look-up before it; no event follows.
  void StopConnection();

private:
  void SocketConnected() override;
  void SocketDataAvailable() override;
  void SocketError() override;

  net::ProxyRoute m_route;
  bool m_viaHttpProxy = false;
};

#pragma once
// Where one request's connection goes and the SOCKS handshake that opens the
// way to the web server, for both client generations (ProxySock and
// NewProxySock). They differ in when they read the proxy settings, who writes
// the request and how they report; the endpoint, the SOCKS4 target's look-up
// and the handshake itself are the same, and live here.

#include "net/ProxySettings.h"
#include "net/SocksHandshake.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QHostInfo;
class QObject;
class TCPSocket;

namespace net {

class ProxyRoute {
public:
  ProxyRoute() = default;
  ~ProxyRoute();
  ProxyRoute(const ProxyRoute&) = delete;
  ProxyRoute& operator=(const ProxyRoute&) = delete;

  // Plans the connection to host:port under `settings`: directly, or to the
  // proxy, with the SOCKS4 or SOCKS5 handshake for types 4 and 5 (any other
  // proxy type goes to the proxy without one). False when the request cannot
  // go that way: the proxy port is not a port, or a value does not fit its
  // SOCKS field. A look-up still under way is stopped. A SOCKS5 handshake with
  // a login takes the proxy password (ProxyPassword) here.
  bool Plan(const QString& host, int port, const ProxySettings& settings);

  // Where the socket connects.
  const QString& Address() const { return m_address; }
  int Port() const { return m_port; }
  // The destination given to the proxy: for SOCKS4 the IPv4 address in dotted
  // decimal once it is known, otherwise the host name; and the URL's port.
  const QString& TargetAddress() const { return m_targetAddress; }
  int TargetPort() const { return m_targetPort; }

  // SOCKS4 to a host name: the name is resolved (StartLookup) before the
  // connection is made.
  bool NeedsLookup() const { return m_needsLookup; }
  // Resolves the SOCKS4 target without blocking; `resolved` runs once the
  // answer is in (its first IPv4 address, or 0.0.0.1 without one), never after
  // CancelLookup or once `context` is gone.
  void StartLookup(QObject* context, std::function<void()> resolved);
  void CancelLookup();

  // A SOCKS handshake opens the connection.
  bool Handshakes() const { return m_socks.has_value(); }
  // The first message for the proxy: the SOCKS4 request or the SOCKS5 greeting.
  QByteArray Opening() const { return m_socks ? m_socks->Opening() : QByteArray(); }
  // The SOCKS5 username/password message has been written.
  bool SentPass() const { return m_socks && m_socks->SentPass(); }
  // One handshake step on the waiting bytes of `socket`. A refusal closes the
  // socket before the caller raises its event, so that nothing of this
  // connection follows the event.
  SocksHandshake::Result Step(TCPSocket& socket);

private:
  void takeLookup(const QHostInfo& info);
  void setSocks4Target(quint32 ipv4);

  QString m_address;
  int m_port = 0;
  QString m_targetAddress;
  int m_targetPort = 0;
  QString m_host;
  QByteArray m_user;
  bool m_needsLookup = false;
  int m_lookupId = -1;
  std::optional<SocksHandshake> m_socks;
};

} // namespace net

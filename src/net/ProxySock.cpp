/*
 * Opens the connection for a request and stands between the TCP socket's events and the subclass.
 * StartConnection plans the route and connects, at once or when the SOCKS4 look-up answers. On a
 * SOCKS route the first bytes go to the handshake, and Connected is raised after the proxy has
 * linked; on other routes both events pass straight through.
 */
#include "net/ProxySock.h"

#include "platform/ErrorReport.h"

#include <QPointer>

using net::SocksHandshake;

ProxySock::ProxySock(QObject* parent) : TCPSocket(parent) {}

bool ProxySock::StartConnection(const QString& host, int port) {
  return StartConnection(host, port, net::ProxySettings::Current());
}

bool ProxySock::StartConnection(const QString& host, int port, const net::ProxySettings& s) {
  proxyLinked = false;
  sentPass = false;
  m_viaHttpProxy = s.Type == net::kHttpProxy;
  if (!m_route.Plan(host, port, s)) return false;
  Address = m_route.Address();
  Port = m_route.Port();
  useProxy = s.Type == net::kSocks4 || s.Type == net::kSocks5;
  if (s.Type != net::kDirect) {
    targetPort = m_route.TargetPort();
    proxyUsername = s.LoginName;
    socksVersion = s.Type;
  }
  if (m_route.NeedsLookup()) {
    // Address and Port already name the proxy and only the target is missing. The true returned
    // below means under way, not connected.
    m_route.StartLookup(this, [this] {
      targetAddress = m_route.TargetAddress();
      Connect();
    });
    return true;
  }
  if (s.Type != net::kDirect) targetAddress = m_route.TargetAddress();
  Connect();
  return true;
}

void ProxySock::StopConnection() {
  // A look-up answering later would otherwise call Connect for a request already dropped.
  m_route.CancelLookup();
  Close();
}

void ProxySock::SocketConnected() {
  ErrorReport::Guarded(QStringLiteral("ProxySock:Connected"), [&] {
    if (!useProxy || !m_route.Handshakes()) {
      Connected();
      return;
    }
    ProxyConnected();
    proxyLinked = false;
    sentPass = false;
    Write(m_route.Opening());
  });
}

void ProxySock::SocketDataAvailable() {
  ErrorReport::Guarded(QStringLiteral("ProxySock:DataAvailable"), [&] {
    if (proxyLinked || !useProxy || !m_route.Handshakes()) {
      DataAvailable();
      return;
    }
    const SocksHandshake::Result r = m_route.Step(*this);
    sentPass = m_route.SentPass();
    switch (r) {
    case SocksHandshake::Result::NeedMore:
      return;
    case SocksHandshake::Result::Linked:
      proxyLinked = true;
      {
        QPointer<ProxySock> alive(this);
        // Connected may destroy this object or move it to another connection. The serial from
        // before the event shows whether the waiting bytes still belong to the connection that was
        // just linked.
        const quint64 serial = ConnectionSerial();
        Connected();
        // Bytes that came with the reply belong to HTTP.
        if (alive && serial == ConnectionSerial() && BytesAvailable() > 0) DataAvailable();
      }
      return;
    case SocksHandshake::Result::IncompatibleVersion:
      ProxyIncompatibleVersion();
      return;
    case SocksHandshake::Result::BadPassword:
      ProxyBadPassword();
      return;
    case SocksHandshake::Result::Refused:
      return;
    }
  });
}

void ProxySock::SocketError() {
  ErrorReport::Guarded(QStringLiteral("ProxySock:Error"), [&] { Error(); });
}

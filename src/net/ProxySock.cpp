#include "net/ProxySock.h"

#include "app/App.h"

#include <QHostAddress>

using net::SocksHandshake;

ProxySock::ProxySock(QObject* parent) : TCPSocket(parent) {}

ProxySock::~ProxySock() { abortLookup(); }

void ProxySock::abortLookup() {
  if (m_lookupId != -1) QHostInfo::abortHostLookup(m_lookupId);
  m_lookupId = -1;
}

bool ProxySock::StartConnection(const QString& host, int port) {
  return StartConnection(host, port, net::ProxySettings::Current());
}

bool ProxySock::StartConnection(const QString& host, int port, const net::ProxySettings& s) {
  abortLookup();
  m_socks.reset();
  proxyLinked = false;
  sentPass = false;
  m_viaHttpProxy = s.Type == net::kHttpProxy;
  if (s.Type == net::kDirect) {
    useProxy = false;
    Address = host;
    Port = port;
    Connect();
    return true;
  }
  if (s.Port < 1 || s.Port > 65535) return false;
  Address = s.Address;
  Port = s.Port;
  useProxy = s.Type == net::kSocks4 || s.Type == net::kSocks5;
  targetPort = port;
  proxyUsername = s.LoginName;
  proxyPassword = s.Password;
  socksVersion = s.Type;
  if (s.Type == net::kSocks4) {
    if (!SocksHandshake::Socks4(0, port, proxyUsername.toUtf8()).Valid()) return false;
    QHostAddress literal;
    m_lookupHost = host;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
      onSocks4Lookup(QHostInfo());
      return true;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, &ProxySock::onSocks4Lookup);
    return true;
  }
  targetAddress = host;
  if (s.Type == net::kSocks5) {
    m_socks =
        SocksHandshake::Socks5(host.toUtf8(), port, proxyUsername.toUtf8(), proxyPassword.toUtf8());
    if (!m_socks->Valid()) {
      m_socks.reset();
      return false;
    }
  }
  Connect();
  return true;
}

void ProxySock::onSocks4Lookup(const QHostInfo& info) {
  m_lookupId = -1;
  quint32 ip = 1; // 0.0.0.1 when the name gives no IPv4 address
  QHostAddress literal;
  if (literal.setAddress(m_lookupHost) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
    ip = literal.toIPv4Address();
  } else {
    for (const QHostAddress& a : info.addresses()) {
      if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        ip = a.toIPv4Address();
        break;
      }
    }
  }
  targetAddress = QHostAddress(ip).toString();
  m_socks = SocksHandshake::Socks4(ip, targetPort, proxyUsername.toUtf8());
  Connect();
}

void ProxySock::SocketConnected() {
  try {
    if (!useProxy || !m_socks) {
      Connected();
      return;
    }
    ProxyConnected();
    proxyLinked = false;
    sentPass = false;
    Write(m_socks->Opening());
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("ProxySock:Connected"));
  }
}

void ProxySock::SocketDataAvailable() {
  try {
    if (proxyLinked || !useProxy || !m_socks) {
      DataAvailable();
      return;
    }
    const SocksHandshake::Result r = net::RunHandshakeStep(*this, *m_socks);
    sentPass = m_socks->SentPass();
    switch (r) {
    case SocksHandshake::Result::NeedMore:
      return;
    case SocksHandshake::Result::Linked:
      proxyLinked = true;
      {
        const quint64 serial = ConnectionSerial();
        Connected();
        // Bytes that came with the reply belong to HTTP.
        if (serial == ConnectionSerial() && BytesAvailable() > 0) DataAvailable();
      }
      return;
    case SocksHandshake::Result::IncompatibleVersion:
    case SocksHandshake::Result::BadPassword:
    case SocksHandshake::Result::Refused:
      // Closed before the event: its handler may start the next request.
      Close();
      if (r == SocksHandshake::Result::IncompatibleVersion)
        ProxyIncompatibleVersion();
      else if (r == SocksHandshake::Result::BadPassword)
        ProxyBadPassword();
      return;
    }
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("ProxySock:DataAvailable"));
  }
}

void ProxySock::SocketError() {
  try {
    Error();
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("ProxySock:Error"));
  }
}

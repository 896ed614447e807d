/*
 * Works out the endpoint of one request and runs the SOCKS exchange that may come before HTTP.
 * Plan drops the earlier state and fills the endpoint. A SOCKS5 handshake exists from then on, a
 * SOCKS4 one only once the target's IPv4 address is known, which for a host name means after
 * StartLookup's answer. The caller then connects, writes Opening and calls Step as bytes arrive,
 * for as long as it returns NeedMore.
 */
#include "net/ProxyRoute.h"

#include "net/TCPSocket.h"

#include <QHostAddress>
#include <QHostInfo>

namespace net {

ProxyRoute::~ProxyRoute() { CancelLookup(); }

bool ProxyRoute::Plan(const QString& host, int port, const ProxySettings& s) {
  CancelLookup();
  m_socks.reset();
  m_needsLookup = false;
  m_host = host;
  m_targetPort = port;
  m_targetAddress.clear();
  m_user = s.LoginName.toUtf8();
  if (s.Type == kDirect) {
    m_address = host;
    m_port = port;
    return true;
  }
  if (s.Port < 1 || s.Port > 65535) return false;
  m_address = s.Address;
  m_port = s.Port;
  if (s.Type == kSocks4) {
    // A trial handshake with address 0 tests port and login before a look-up is spent on them;
    // setSocks4Target builds the real one.
    if (!SocksHandshake::Socks4(0, port, m_user).Valid()) return false;
    QHostAddress literal;
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol)
      setSocks4Target(literal.toIPv4Address());
    else
      m_needsLookup = true;
    return true;
  }
  m_targetAddress = host;
  if (s.Type == kSocks5) {
    // The password goes into the handshake now, as the request starts, and
    // nowhere else.
    m_socks = SocksHandshake::Socks5(host.toUtf8(), port, m_user,
                                     m_user.isEmpty() ? QByteArray() : ProxyPassword().toUtf8());
    if (!m_socks->Valid()) {
      m_socks.reset();
      return false;
    }
  }
  return true;
}

void ProxyRoute::setSocks4Target(quint32 ipv4) {
  m_targetAddress = QHostAddress(ipv4).toString();
  m_socks = SocksHandshake::Socks4(ipv4, m_targetPort, m_user);
}

void ProxyRoute::StartLookup(QObject* context, std::function<void()> resolved) {
  CancelLookup();
  // The route lives inside `context`, so the answer never outlives it.
  m_lookupId = QHostInfo::lookupHost(m_host, context,
                                     [this, resolved = std::move(resolved)](const QHostInfo& info) {
                                       takeLookup(info);
                                       resolved();
                                     });
}

void ProxyRoute::CancelLookup() {
  if (m_lookupId != -1) QHostInfo::abortHostLookup(m_lookupId);
  m_lookupId = -1;
}

void ProxyRoute::takeLookup(const QHostInfo& info) {
  // The look-up has answered, so a later CancelLookup has nothing to abort.
  m_lookupId = -1;
  m_needsLookup = false;
  // No IPv4 address: 0.0.0.1, and the proxy's answer decides.
  quint32 ip = 1;
  for (const QHostAddress& a : info.addresses()) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
      ip = a.toIPv4Address();
      break;
    }
  }
  setSocks4Target(ip);
}

SocksHandshake::Result ProxyRoute::Step(TCPSocket& socket) {
  if (!m_socks) return SocksHandshake::Result::NeedMore;
  // Peek, so that bytes after the reply stay for HTTP.
  const QByteArray waiting = socket.Lookahead();
  qsizetype consumed = 0;
  QByteArray toWrite;
  const SocksHandshake::Result r = m_socks->Feed(waiting, consumed, toWrite);
  // Removes just what the handshake used: if Feed takes 8 of 28 waiting bytes, 20 stay in the
  // socket.
  if (consumed > 0) socket.Read(consumed);
  if (!toWrite.isEmpty()) socket.Write(toWrite);
  if (r != SocksHandshake::Result::NeedMore && r != SocksHandshake::Result::Linked) socket.Close();
  return r;
}

} // namespace net

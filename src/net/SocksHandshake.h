#pragma once
// The client side of the SOCKS4 and SOCKS5 (RFC 1928, with the
// username/password method of RFC 1929) handshakes as a state machine that is
// fed the bytes the proxy sent, without a socket, so that tests and fuzzers
// can drive it. Both client generations run it through ProxyRoute.
//
// SOCKS4 sends the login name as its user id. SOCKS5 offers "no
// authentication" alone when the login name is empty, else
// username/password first; each reply is read whole (a connect reply to the
// end of its address, whatever its type) before anything else is sent. Any
// reply that does not fit the state it comes in is a refusal.

#include <QByteArray>
#include <QByteArrayView>

namespace net {

class SocksHandshake {
public:
  enum class Result {
    NeedMore,            // waiting for more of the proxy's reply
    Linked,              // the way to the web server is open
    IncompatibleVersion, // refused: the proxy's method, version or connect refusal
    BadPassword,         // refused: the login (SOCKS4 result 93, RFC 1929 failure)
    Refused              // SOCKS4 refusal that names no reason: no event
  };

  // SOCKS4 connect request to an IPv4 address (4 bytes, network order).
  static SocksHandshake Socks4(quint32 ipv4, int port, const QByteArray& userId);
  // SOCKS5 connect request to a host name.
  static SocksHandshake Socks5(const QByteArray& host, int port, const QByteArray& userName,
                               const QByteArray& password);

  // False when a value cannot be sent: a host name, login name or password
  // longer than 255 bytes, an empty host name, or a NUL in a SOCKS4 user id.
  bool Valid() const { return m_valid; }
  int Version() const { return m_version; }
  // The first message: the SOCKS4 request or the SOCKS5 greeting.
  QByteArray Opening() const;
  // The SOCKS5 username/password message has been written.
  bool SentPass() const { return m_sentPass; }

  // Offers every byte waiting from the proxy. `consumed` tells how many of
  // them the handshake took (the caller removes them; bytes after a Linked
  // answer belong to HTTP); `toWrite` is what to send to the proxy now.
  Result Feed(QByteArrayView waiting, qsizetype& consumed, QByteArray& toWrite);

private:
  enum class Step { Socks4Reply, MethodReply, AuthReply, ConnectReply, Done };

  QByteArray connectRequest() const;
  QByteArray authMessage() const;

  int m_version = 5;
  bool m_valid = true;
  quint32 m_ipv4 = 0;
  int m_port = 0;
  QByteArray m_host;
  QByteArray m_user;
  QByteArray m_password;
  Step m_step = Step::Done;
  bool m_sentPass = false;
  Result m_final = Result::NeedMore;
};

} // namespace net

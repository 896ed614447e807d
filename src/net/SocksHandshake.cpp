/*
 * Builds the messages a client sends to a SOCKS4 or SOCKS5 proxy and judges the replies, one step
 * at a time. Socks4 or Socks5 fills in a handshake and sets which reply it expects first; Opening
 * gives the bytes to send before that. Feed then moves the step forward on each whole reply,
 * queuing the login or connect message that comes next, until a final result is stored.
 */
#include "net/SocksHandshake.h"

namespace net {

namespace {

// High byte first, as the protocol wants it: port 8080 (0x1F90) goes out as 0x1F, 0x90.
void AppendPort(QByteArray& out, int port) {
  out += char((port >> 8) & 0xFF);
  out += char(port & 0xFF);
}

// Plain char may be signed; without the cast a name length of 200 would read as -56.
quint8 Byte(QByteArrayView v, qsizetype i) { return static_cast<quint8>(v[i]); }

} // namespace

SocksHandshake SocksHandshake::Socks4(quint32 ipv4, int port, const QByteArray& userId) {
  SocksHandshake h;
  h.m_version = 4;
  h.m_ipv4 = ipv4;
  h.m_port = port;
  h.m_user = userId;
  // The user id is ended by a zero byte on the wire, so one inside it would cut it short.
  h.m_valid = !userId.contains('\0') && port >= 0 && port <= 65535;
  h.m_step = Step::Socks4Reply;
  return h;
}

SocksHandshake SocksHandshake::Socks5(const QByteArray& host, int port, const QByteArray& userName,
                                      const QByteArray& password) {
  SocksHandshake h;
  h.m_version = 5;
  h.m_host = host;
  h.m_port = port;
  h.m_user = userName;
  h.m_password = password;
  // Each length travels in a single byte, hence 255. The password is checked only along with a
  // login name, since without one it is never sent.
  h.m_valid = !host.isEmpty() && host.size() <= 255 && port >= 0 && port <= 65535 &&
              (userName.isEmpty() || (userName.size() <= 255 && password.size() <= 255));
  h.m_step = Step::MethodReply;
  return h;
}

QByteArray SocksHandshake::Opening() const {
  QByteArray out;
  if (m_version == 4) {
    out += char(0x04);
    out += char(0x01);
    AppendPort(out, m_port);
    out += char((m_ipv4 >> 24) & 0xFF);
    out += char((m_ipv4 >> 16) & 0xFF);
    out += char((m_ipv4 >> 8) & 0xFF);
    out += char(m_ipv4 & 0xFF);
    out += m_user;
    out += char(0x00);
  } else if (m_user.isEmpty()) {
    // The explicit sizes matter: the messages contain zero bytes, which would otherwise end the
    // literal early.
    out = QByteArray("\x05\x01\x00", 3);
  } else {
    out = QByteArray("\x05\x02\x02\x00", 4);
  }
  return out;
}

// The host goes out as a name (address type 0x03), so the proxy does the look-up.
QByteArray SocksHandshake::connectRequest() const {
  QByteArray out("\x05\x01\x00\x03", 4);
  out += char(m_host.size());
  out += m_host;
  AppendPort(out, m_port);
  return out;
}

QByteArray SocksHandshake::authMessage() const {
  QByteArray out;
  out += char(0x01);
  out += char(m_user.size());
  out += m_user;
  out += char(m_password.size());
  out += m_password;
  return out;
}

SocksHandshake::Result SocksHandshake::Feed(QByteArrayView waiting, qsizetype& consumed,
                                            QByteArray& toWrite) {
  consumed = 0;
  toWrite.clear();
  // Stores the outcome, so later calls return it again and take no bytes.
  auto finish = [this](Result r) {
    m_step = Step::Done;
    m_final = r;
    return r;
  };
  while (true) {
    // A view fixed for this pass: raising `consumed` below doesn't shift the indexes read from it.
    const QByteArrayView rest = waiting.sliced(consumed);
    switch (m_step) {
    case Step::Done:
      return m_final;

    case Step::Socks4Reply: {
      if (rest.size() < 8) return Result::NeedMore;
      consumed += 8;
      switch (Byte(rest, 1)) {
      case 90:
        return finish(Result::Linked);
      case 91:
        return finish(Result::IncompatibleVersion);
      case 93:
        return finish(Result::BadPassword);
      default:
        return finish(Result::Refused);
      }
    }

    case Step::MethodReply: {
      if (rest.size() < 2) return Result::NeedMore;
      consumed += 2;
      if (Byte(rest, 0) != 0x05) return finish(Result::IncompatibleVersion);
      const quint8 method = Byte(rest, 1);
      if (method == 0x00) {
        toWrite += connectRequest();
        m_step = Step::ConnectReply;
      } else if (method == 0x02 && !m_user.isEmpty()) {
        toWrite += authMessage();
        m_sentPass = true;
        m_step = Step::AuthReply;
      } else {
        // 0xFF (no acceptable method) or any method we did not offer, 0x01
        // (GSSAPI) among them: the proxy wants what this client cannot give,
        // so it is told as an incompatible proxy, not as a lost connection.
        return finish(Result::IncompatibleVersion);
      }
      break;
    }

    case Step::AuthReply: {
      if (rest.size() < 2) return Result::NeedMore;
      consumed += 2;
      const quint8 first = Byte(rest, 0);
      const quint8 status = Byte(rest, 1);
      // A reply starting with 0x05 is tolerated too, but read more narrowly: 1,2 is a bad
      // password, while 5,2 is an incompatible proxy.
      if ((first == 0x01 || first == 0x05) && status == 0x00) {
        toWrite += connectRequest();
        m_step = Step::ConnectReply;
      } else if (first == 0x01 || (first == 0x05 && status == 0x01)) {
        return finish(Result::BadPassword);
      } else {
        return finish(Result::IncompatibleVersion);
      }
      break;
    }

    case Step::ConnectReply: {
      if (rest.size() < 2) return Result::NeedMore;
      if (Byte(rest, 0) != 0x05) {
        consumed += 2;
        return finish(Result::IncompatibleVersion);
      }
      // A refusal is settled on two bytes, without waiting for the address that may follow.
      if (Byte(rest, 1) != 0x00) {
        consumed += 2;
        // "General failure" after a login stands for the proxy's refusal of
        // the credentials; every other failure code refuses the target.
        if (Byte(rest, 1) == 0x01 && m_sentPass) return finish(Result::BadPassword);
        return finish(Result::IncompatibleVersion);
      }
      if (rest.size() < 4) return Result::NeedMore;
      if (Byte(rest, 3) == 0x03 && rest.size() < 5) return Result::NeedMore;
      qsizetype total = 0;
      switch (Byte(rest, 3)) {
      case 0x01:
        total = 4 + 4 + 2;
        break;
      case 0x03:
        // The name's length byte counts too: an 11-byte name makes 4 + 1 + 11 + 2 = 18.
        total = 4 + 1 + Byte(rest, 4) + 2;
        break;
      case 0x04:
        total = 4 + 16 + 2;
        break;
      default:
        consumed += 4;
        return finish(Result::IncompatibleVersion);
      }
      // Nothing is taken from a partial reply, so the next call must offer it again from its first
      // byte.
      if (rest.size() < total) return Result::NeedMore;
      consumed += total;
      return finish(Result::Linked);
    }
    }
    // NeedMore can come with bytes in `toWrite`, which must be sent for the proxy to go on.
    if (consumed >= waiting.size()) return Result::NeedMore;
  }
}

} // namespace net

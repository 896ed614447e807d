#include "net/TCPSocket.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A host name that resolves to more addresses than this is tried on the
// first ones only.
constexpr qsizetype kMaxAddresses = 16;

// 0 stands for the peer's orderly close.
int CodeOf(int error) {
  switch (error) {
  case 0:
  case ECONNRESET:
  case EPIPE:
  case ECONNREFUSED:
  case ECONNABORTED:
  case ETIMEDOUT:
  case ENETUNREACH:
  case ENETDOWN:
  case ENETRESET:
  case EHOSTUNREACH:
  case EHOSTDOWN:
    return TCPSocket::kLostConnection;
  case EADDRINUSE:
  case EADDRNOTAVAIL:
    return TCPSocket::kAddressInUse;
  default:
    return TCPSocket::kOtherError;
  }
}

// The framework's words for what ended a connection.
QString TextOf(int error) {
  switch (error) {
  case 0:
  case ECONNRESET:
  case EPIPE:
    return QStringLiteral("The remote host closed the connection");
  case ECONNREFUSED:
    return QStringLiteral("Connection refused");
  case ETIMEDOUT:
    return QStringLiteral("Connection timed out");
  case ENETUNREACH:
    return QStringLiteral("Network unreachable");
  case EHOSTUNREACH:
    return QStringLiteral("Host unreachable");
  default:
    return QString::fromLocal8Bit(std::strerror(error));
  }
}

// A dotted IPv4 address as the system reads one: four decimal parts of at
// most 255, none with a leading zero.
bool ParseIPv4(QStringView text, quint32* address) {
  quint32 value = 0;
  int parts = 0;
  qsizetype i = 0;
  while (parts < 4) {
    const qsizetype first = i;
    quint32 part = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - first < 3; ++i)
      part = part * 10 + quint32(text[i].unicode() - u'0');
    const qsizetype digits = i - first;
    if (digits == 0 || part > 255 || (digits > 1 && text[first] == u'0')) return false;
    value = value << 8 | part;
    if (++parts < 4) {
      if (i >= text.size() || text[i] != u'.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  *address = value;
  return true;
}

// The address to connect to for the IPv4 `address` (host order):`port`.
sockaddr_storage PeerOfIPv4(quint32 address, int port) {
  sockaddr_storage peer{};
  auto* in4 = reinterpret_cast<sockaddr_in*>(&peer);
  in4->sin_family = AF_INET;
  in4->sin_port = htons(quint16(port));
  in4->sin_addr.s_addr = htonl(address);
  return peer;
}

// The address to connect to for `address`:`port`.
sockaddr_storage PeerOf(const QHostAddress& address, int port) {
  if (address.protocol() == QAbstractSocket::IPv4Protocol)
    return PeerOfIPv4(address.toIPv4Address(), port);
  sockaddr_storage peer{};
  if (address.protocol() == QAbstractSocket::IPv6Protocol) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&peer);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(quint16(port));
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
    in6->sin6_scope_id = address.scopeId().toUInt();
  }
  return peer;
}

// An address written out as one (IPv4 or IPv6), without a lookup. An IPv4
// one, what the program mostly meets, is read here without the framework's
// address class.
bool ParseLiteral(const QString& text, int port, sockaddr_storage* peer) {
  quint32 v4 = 0;
  if (ParseIPv4(text, &v4)) {
    *peer = PeerOfIPv4(v4, port);
    return true;
  }
  in6_addr v6{};
  if (!text.contains(u':') || ::inet_pton(AF_INET6, text.toLatin1().constData(), &v6) != 1)
    return false;
  *peer = PeerOf(QHostAddress(v6.s6_addr), port);
  return true;
}

void DropWatch(QSocketNotifier*& watch) {
  // A watch may go from inside its own event: it guards itself, and the event
  // loop's dispatch tolerates it.
  delete std::exchange(watch, nullptr);
}

// Sends what a disconnected socket still had to write, then closes it; it
// gives up when the peer stops taking data for kConnectMs.
class Drain : public QObject {
public:
  Drain(int fd, QByteArray rest)
      : m_fd(fd), m_rest(std::move(rest)), m_watch(fd, QSocketNotifier::Write) {
    connect(&m_watch, &QSocketNotifier::activated, this, &Drain::send);
    m_timer.start(TCPSocket::kConnectMs, this);
  }
  ~Drain() override { ::close(m_fd); }

protected:
  void timerEvent(QTimerEvent*) override { finish(); }

private:
  void send() {
    while (!m_rest.isEmpty()) {
      const ssize_t n = ::send(m_fd, m_rest.constData(), size_t(m_rest.size()), MSG_NOSIGNAL);
      if (n > 0) {
        m_rest.remove(0, n);
        m_timer.start(TCPSocket::kConnectMs, this);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        break;
      }
    }
    finish();
  }
  void finish() {
    m_watch.setEnabled(false);
    m_timer.stop();
    deleteLater();
  }
  int m_fd;
  QByteArray m_rest;
  QSocketNotifier m_watch;
  QBasicTimer m_timer;
};

} // namespace

TCPSocket::TCPSocket(QObject* parent) : QObject(parent) {}

TCPSocket::~TCPSocket() { release(); }

void TCPSocket::PrepareSocketLayer() {
  static bool prepared = false;
  if (prepared) return;
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->thread() != QThread::currentThread() ||
      !QAbstractEventDispatcher::instance())
    return;
  prepared = true;
  // A descriptor watched as a connection's would be, and let go again; it is
  // never connected.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  {
    QSocketNotifier watch(fd, QSocketNotifier::Read);
    watch.setEnabled(false);
  }
  ::close(fd);
}

void TCPSocket::release() {
  if (m_lookupId >= 0) QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
  m_attemptTimer.stop();
  DropWatch(m_readWatch);
  DropWatch(m_writeWatch);
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  m_out.clear();
  m_outSent = 0;
  m_writeError = 0;
  m_state = State::Idle;
}

void TCPSocket::Connect() {
  release();
  m_in.clear();
  m_blockNeeded = false;
  ++m_serial;
  m_errorRaised = false;
  m_peerClosed = false;
  m_lastErrorCode = 0;
  m_lastErrorText.clear();
  m_addresses.clear();
  m_nextAddress = 0;
  m_attemptError = 0;
  m_connecting = true;
  sockaddr_storage literal{};
  if (ParseLiteral(Address, Port, &literal)) {
    m_addresses.push_back(literal);
    tryNextAddress();
  } else if (Address.isEmpty()) {
    raiseErrorLater(kHostNotFound, QStringLiteral("Host not found"));
  } else {
    m_state = State::LookingUp;
    m_lookupId = QHostInfo::lookupHost(Address, this, &TCPSocket::lookedUp);
  }
  m_connecting = false;
}

void TCPSocket::lookedUp(const QHostInfo& info) {
  if (m_state != State::LookingUp || info.lookupId() != m_lookupId) return;
  m_lookupId = -1;
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
    m_state = State::Idle;
    raiseError(kHostNotFound, info.error() != QHostInfo::NoError
                                  ? info.errorString()
                                  : QStringLiteral("Host not found"));
    return;
  }
  for (const QHostAddress& address : info.addresses()) {
    if (qsizetype(m_addresses.size()) >= kMaxAddresses) break;
    const sockaddr_storage peer = PeerOf(address, Port);
    if (peer.ss_family != AF_UNSPEC) m_addresses.push_back(peer);
  }
  tryNextAddress();
}

void TCPSocket::tryNextAddress() {
  while (m_nextAddress < qsizetype(m_addresses.size())) {
    const sockaddr_storage& peer = m_addresses[size_t(m_nextAddress++)];
    const socklen_t length = peer.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    const int fd = ::socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      m_attemptError = errno;
      continue;
    }
    int r;
    do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), length);
    while (r < 0 && errno == EINTR);
    if (r < 0 && errno != EINPROGRESS) {
      m_attemptError = errno;
      ::close(fd);
      continue;
    }
    // Even a connection made at once is reported from the event loop, when
    // the socket shows itself writable.
    m_fd = fd;
    m_state = State::Connecting;
    watchWrites(true);
    m_attemptTimer.start(kConnectMs, this);
    return;
  }
  m_state = State::Idle;
  const int error = m_attemptError ? m_attemptError : ECONNREFUSED;
  if (m_connecting)
    raiseErrorLater(CodeOf(error), TextOf(error));
  else
    raiseError(CodeOf(error), TextOf(error));
}

void TCPSocket::attemptFailed(int error) {
  m_attemptTimer.stop();
  DropWatch(m_writeWatch);
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  m_attemptError = error;
  tryNextAddress();
}

void TCPSocket::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_attemptTimer.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  if (m_state == State::Connecting) attemptFailed(ETIMEDOUT);
}

void TCPSocket::watchReads(bool on) {
  watch(m_readWatch, QSocketNotifier::Read, &TCPSocket::onReadable, on);
}

void TCPSocket::watchWrites(bool on) {
  watch(m_writeWatch, QSocketNotifier::Write, &TCPSocket::onWritable, on);
}

void TCPSocket::watch(QSocketNotifier*& watch, int type, void (TCPSocket::*handler)(), bool on) {
  if (!watch) {
    // Made on first need, enabled as it is made.
    if (!on || m_fd < 0) return;
    watch = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Type(type), this);
    connect(watch, &QSocketNotifier::activated, this, handler);
    return;
  }
  if (watch->isEnabled() != on) watch->setEnabled(on);
}

void TCPSocket::onWritable() {
  if (m_state == State::Connected) {
    flushOutput();
    return;
  }
  if (m_state != State::Connecting) return;
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == EINPROGRESS || error == EALREADY || error == EINTR) return;
  if (error != 0) {
    attemptFailed(error);
    return;
  }
  connectionMade();
}

void TCPSocket::connectionMade() {
  m_attemptTimer.stop();
  m_state = State::Connected;
  watchWrites(false);
  watchReads(true);
  const QPointer<TCPSocket> alive(this);
  SocketConnected();
  if (alive) Q_EMIT connected();
}

void TCPSocket::Write(const QByteArray& data) {
  if (!IsConnected() || m_writeError) return;
  m_out.append(data);
  // Out at once, in one piece, rather than on the next turn of the event
  // loop: the peer's answer to it is what the connection waits for. A
  // failure found here is reported from the event loop, so that the caller
  // of Write finishes first.
  flushOutput();
}

bool TCPSocket::flushOutput() {
  while (m_outSent < m_out.size()) {
    const ssize_t n =
        ::send(m_fd, m_out.constData() + m_outSent, size_t(m_out.size() - m_outSent), MSG_NOSIGNAL);
    if (n > 0) {
      m_outSent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      watchWrites(true);
      return true;
    }
    // The connection is gone. What came in before the failure is still read
    // out and handed over before the error, from the event loop.
    m_writeError = n < 0 ? errno : EPIPE;
    m_out.clear();
    m_outSent = 0;
    watchWrites(false);
    const quint64 serial = m_serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
          if (serial == m_serial && m_state == State::Connected) onReadable();
        },
        Qt::QueuedConnection);
    return false;
  }
  m_out.clear();
  m_outSent = 0;
  watchWrites(false);
  return true;
}

void TCPSocket::onReadable() {
  if (m_state != State::Connected) return;
  const qsizetype held = m_in.size();
  const qsizetype room = qsizetype(m_readBlock) - held;
  if (room <= 0) {
    watchReads(false);
    return;
  }
  // Straight into the block, which keeps its memory from read to read; the
  // block is reserved at its exact size (a resize alone would round it up).
  // Until a connection needs one, a small answer is read into memory of its
  // own size: most answers are small, and a block is fresh memory to fault
  // in.
  qsizetype want = room;
  if (!m_blockNeeded && m_in.capacity() == 0) {
    int waiting = 0;
    // Nothing waiting is most often the end: a few bytes' room tells.
    if (::ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting < room / 4)
      want = waiting > 0 ? waiting : std::min<qsizetype>(room, 512);
    else
      m_blockNeeded = true;
  }
  if (want == room)
    m_in.reserve(qsizetype(m_readBlock));
  else
    m_in.reserve(held + want);
  m_in.resize(held + want);
  ssize_t n;
  do n = ::recv(m_fd, m_in.data() + held, size_t(want), 0);
  while (n < 0 && errno == EINTR);
  const int error = n < 0 ? errno : 0;
  m_in.resize(held + std::max<qsizetype>(n, 0));
  if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
    if (m_writeError) connectionEnded(m_writeError);
    return;
  }
  if (n <= 0) {
    connectionEnded(error);
    return;
  }
  if (m_in.size() >= m_readBlock) watchReads(false);
  const QPointer<TCPSocket> alive(this);
  SocketDataAvailable();
  if (alive) Q_EMIT dataAvailable();
}

void TCPSocket::connectionEnded(int error) {
  if (m_errorRaised) return;
  const QPointer<TCPSocket> alive(this);
  const quint64 serial = m_serial;
  // Data that came in before the end is handed over before the error, so
  // that a response ended by the close is whole when the error arrives. A
  // handler takes a block at a time; one that takes nothing waits for more,
  // which will not come.
  for (qsizetype left = m_in.size(); left > 0;) {
    SocketDataAvailable();
    if (!alive) return;
    Q_EMIT dataAvailable();
    // The handler may have closed or reconnected the socket, or its owner
    // destroyed it.
    if (!alive || serial != m_serial) return;
    const qsizetype now = m_in.size();
    if (now >= left) break;
    left = now;
  }
  m_peerClosed = error == 0;
  release();
  raiseError(CodeOf(error), TextOf(error));
}

void TCPSocket::raiseError(int code, const QString& text) {
  if (m_errorRaised) return;
  const QPointer<TCPSocket> alive(this);
  m_lastErrorCode = code;
  m_lastErrorText = text;
  m_errorRaised = true;
  SocketError();
  if (alive) Q_EMIT error(m_lastErrorCode);
}

void TCPSocket::raiseErrorLater(int code, const QString& text) {
  // Found inside Connect: no event reaches the owner while it is still
  // starting the request.
  const quint64 serial = m_serial;
  QMetaObject::invokeMethod(
      this,
      [this, serial, code, text] {
        if (serial == m_serial) raiseError(code, text);
      },
      Qt::QueuedConnection);
}

QByteArray TCPSocket::Read(qint64 count) {
  const qsizetype n = qsizetype(std::clamp<qint64>(count, 0, m_in.size()));
  QByteArray out = m_in.first(n);
  m_in.remove(0, n);
  if (m_state == State::Connected) watchReads(true);
  return out;
}

void TCPSocket::SetReadBlock(qint64 bytes) { m_readBlock = std::max<qint64>(bytes, 512); }

QByteArray TCPSocket::ReadAll() {
  if (m_in.isEmpty()) return QByteArray();
  QByteArray out;
  if (m_in.size() * 4 < m_in.capacity()) {
    // A small read is copied out, and the block stays for the next one.
    out = QByteArray(m_in.constData(), m_in.size());
    m_in.resize(0);
  } else {
    // A full one is handed over as it is.
    out = std::exchange(m_in, QByteArray());
  }
  if (m_state == State::Connected) watchReads(true);
  return out;
}

QByteArray TCPSocket::Lookahead() const { return m_in; }

qint64 TCPSocket::BytesAvailable() const { return m_in.size(); }

void TCPSocket::Close() {
  release();
  m_in.clear();
  ++m_serial;
}

void TCPSocket::Disconnect() {
  ++m_serial;
  if (m_state == State::Connected && m_outSent < m_out.size() && m_fd >= 0) {
    // What is still queued goes out before the close, without this object.
    new Drain(std::exchange(m_fd, -1), m_out.sliced(m_outSent));
  }
  release();
  m_in.clear();
}

bool TCPSocket::IsConnected() const { return m_state == State::Connected; }

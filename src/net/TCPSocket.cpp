#include "net/TCPSocket.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// The QTcpSocket is made by Connect: one per connection, and none while
// there is no connection.
TCPSocket::TCPSocket(QObject* parent) : QObject(parent) {}

TCPSocket::~TCPSocket() {
  closeWatch();
  if (!m_socket) return;
  m_socket->disconnect(this);
  m_socket->abort();
  if (m_inSocketEvent > 0) {
    // Destroyed by an owner from inside one of this socket's events: the
    // QTcpSocket is still inside its own signal, so it goes once that returns.
    m_socket->setParent(nullptr);
    m_socket->deleteLater();
  }
}

// Counts the events of the QTcpSocket running on the stack, for the
// destructor's sake, and tells whether the object outlived the event.
class TCPSocket::InEvent {
public:
  explicit InEvent(TCPSocket* socket) : m_socket(socket) { ++socket->m_inSocketEvent; }
  ~InEvent() {
    if (m_socket) --m_socket->m_inSocketEvent;
  }
  InEvent(const InEvent&) = delete;
  InEvent& operator=(const InEvent&) = delete;
  bool Alive() const { return !m_socket.isNull(); }

private:
  QPointer<TCPSocket> m_socket;
};

void TCPSocket::watchConnection() {
  closeWatch();
  // A second descriptor of the connection keeps it from being released when
  // QTcpSocket closes its own at the peer's close, so that its TCP state can
  // still be read then: a reset leaves it closed, an orderly close from the
  // peer leaves it waiting for our close. QTcpSocket reports both as
  // RemoteHostClosedError.
  const qintptr fd = m_socket->socketDescriptor();
  if (fd >= 0) m_watchFd = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
}

void TCPSocket::closeWatch() {
  if (m_watchFd >= 0) ::close(m_watchFd);
  m_watchFd = -1;
}

bool TCPSocket::connectionWasReset() const {
  if (m_watchFd < 0) return false;
  tcp_info info{};
  socklen_t len = sizeof(info);
  if (::getsockopt(m_watchFd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
  return info.tcpi_state == TCP_CLOSE;
}

void TCPSocket::PrepareSocketLayer() {
  static bool prepared = false;
  if (prepared) return;
  const QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->thread() != QThread::currentThread() ||
      !QAbstractEventDispatcher::instance())
    return;
  prepared = true;
  // A socket made and handed a descriptor as a download's would be: the
  // framework sets up its engine and the event loop's watch on it, and both
  // are gone again at the close. The descriptor is never connected.
  TCPSocket socket;
  socket.makeSocket();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0 && !socket.m_socket->setSocketDescriptor(fd, QAbstractSocket::UnconnectedState))
    ::close(fd);
  socket.Close();
}

void TCPSocket::makeSocket() {
  m_socket = new QTcpSocket(this);
  // The program reaches its proxies itself: no application-wide proxy of the
  // framework may stand between, and none is looked for at each connection.
  m_socket->setProxy(QNetworkProxy::NoProxy);
  // While the socket holds a block, it takes nothing more from the system,
  // whose window then holds the sender back; reading the block lets the next
  // one in.
  m_socket->setReadBufferSize(m_readBlock);
  connect(m_socket, &QTcpSocket::connected, this, &TCPSocket::onConnected);
  connect(m_socket, &QTcpSocket::readyRead, this, &TCPSocket::onReadyRead);
  connect(m_socket, &QTcpSocket::errorOccurred, this, &TCPSocket::onError);
}

void TCPSocket::dropSocket() {
  QTcpSocket* old = m_socket;
  m_socket = nullptr;
  old->disconnect(this);
  old->abort();
  // Inside one of its own signals it must outlive the signal; otherwise it
  // goes at once, so that no socket object outlives its connection.
  if (m_inSocketEvent > 0) {
    old->setParent(nullptr);
    old->deleteLater();
  } else {
    delete old;
  }
}

void TCPSocket::Connect() {
  // A fresh QTcpSocket per connection: no event of an earlier connection can
  // reach the new one.
  if (m_socket) dropSocket();
  closeWatch();
  makeSocket();
  ++m_serial;
  m_errorRaised = false;
  m_peerClosed = false;
  m_lastErrorCode = 0;
  m_lastErrorText.clear();
  m_connecting = true;
  m_socket->connectToHost(Address, quint16(Port));
  m_connecting = false;
}

void TCPSocket::Write(const QByteArray& data) {
  if (!IsConnected()) return;
  m_socket->write(data);
  // Out at once, in one piece, rather than on the next turn of the event
  // loop: the peer's answer to it is what the connection waits for. A
  // failure found here is reported from the event loop, as one found while
  // connecting, so that the caller of Write finishes first.
  m_writing = true;
  m_socket->flush();
  m_writing = false;
}

QByteArray TCPSocket::Read(qint64 count) { return m_socket ? m_socket->read(count) : QByteArray(); }

void TCPSocket::SetReadBlock(qint64 bytes) {
  m_readBlock = std::max<qint64>(bytes, 512);
  if (m_socket) m_socket->setReadBufferSize(m_readBlock);
}

QByteArray TCPSocket::ReadAll() {
  // Asking for all the socket holds lets the framework pass its buffer over
  // instead of copying it into another.
  const qint64 n = std::min(BytesAvailable(), m_readBlock);
  if (n <= 0) return QByteArray();
  return m_socket->read(n);
}

QByteArray TCPSocket::Lookahead() const {
  return m_socket ? m_socket->peek(m_socket->bytesAvailable()) : QByteArray();
}

qint64 TCPSocket::BytesAvailable() const { return m_socket ? m_socket->bytesAvailable() : 0; }

void TCPSocket::Close() {
  closeWatch();
  if (m_socket) dropSocket();
  ++m_serial;
}

void TCPSocket::Disconnect() {
  closeWatch();
  ++m_serial;
  if (!m_socket) return;
  QTcpSocket* old = std::exchange(m_socket, nullptr);
  old->disconnect(this);
  // The old socket sends what is still queued and goes once it is closed.
  connect(old, &QAbstractSocket::disconnected, old, &QObject::deleteLater);
  old->disconnectFromHost();
  if (old->state() == QAbstractSocket::UnconnectedState) old->deleteLater();
}

bool TCPSocket::IsConnected() const {
  return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Each handler runs the subclass's event and then its signal; the subclass's
// owner may destroy this object inside the event, so nothing of it is touched
// once it is gone.

void TCPSocket::onConnected() {
  InEvent in(this);
  watchConnection();
  SocketConnected();
  if (in.Alive()) Q_EMIT connected();
}

void TCPSocket::onReadyRead() {
  if (m_socket->bytesAvailable() <= 0) return;
  InEvent in(this);
  SocketDataAvailable();
  if (in.Alive()) Q_EMIT dataAvailable();
}

void TCPSocket::onError() {
  if (m_errorRaised) return;
  InEvent in(this);
  QTcpSocket* socket = m_socket;
  if (m_connecting || m_writing) {
    // An error found inside Connect or Write is reported from the event
    // loop, so that no event reaches the owner while it is still starting the
    // request or writing.
    const quint64 serial = m_serial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
          if (serial == m_serial) onError();
        },
        Qt::QueuedConnection);
    return;
  }
  // Data that came in with the close is handed over before the error, so that
  // a response ended by the close is whole when the error arrives. A handler
  // takes a block at a time; one that takes nothing waits for more, which
  // will not come.
  for (qint64 left = socket->bytesAvailable(); left > 0;) {
    SocketDataAvailable();
    if (!in.Alive()) return;
    Q_EMIT dataAvailable();
    // The handler may have closed or reconnected the socket, or its owner
    // destroyed it.
    if (!in.Alive() || socket != m_socket) return;
    const qint64 now = socket->bytesAvailable();
    if (now >= left) break;
    left = now;
  }
  m_peerClosed = socket->error() == QAbstractSocket::RemoteHostClosedError && !connectionWasReset();
  closeWatch();
  switch (socket->error()) {
  case QAbstractSocket::RemoteHostClosedError:
  case QAbstractSocket::ConnectionRefusedError:
  case QAbstractSocket::NetworkError:
  case QAbstractSocket::SocketTimeoutError:
    m_lastErrorCode = kLostConnection;
    break;
  case QAbstractSocket::HostNotFoundError:
    m_lastErrorCode = kHostNotFound;
    break;
  case QAbstractSocket::AddressInUseError:
    m_lastErrorCode = kAddressInUse;
    break;
  default:
    m_lastErrorCode = kOtherError;
    break;
  }
  m_lastErrorText = socket->errorString();
  m_errorRaised = true;
  SocketError();
  if (in.Alive()) Q_EMIT error(m_lastErrorCode);
}

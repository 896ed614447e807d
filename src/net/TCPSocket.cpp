#include "net/TCPSocket.h"

#include <QTcpSocket>

TCPSocket::TCPSocket(QObject* parent) : QObject(parent) { makeSocket(); }

TCPSocket::~TCPSocket() {
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
  }
}

void TCPSocket::makeSocket() {
  m_socket = new QTcpSocket(this);
  connect(m_socket, &QTcpSocket::connected, this, &TCPSocket::onConnected);
  connect(m_socket, &QTcpSocket::readyRead, this, &TCPSocket::onReadyRead);
  connect(m_socket, &QTcpSocket::errorOccurred, this, &TCPSocket::onError);
}

void TCPSocket::Connect() {
  // A fresh QTcpSocket per connection: no event of an earlier connection can
  // reach the new one.
  if (m_socket) {
    m_socket->disconnect(this);
    m_socket->abort();
    m_socket->deleteLater();
  }
  makeSocket();
  ++m_serial;
  m_errorRaised = false;
  m_peerClosed = false;
  m_lastErrorCode = 0;
  m_connecting = true;
  m_socket->connectToHost(Address, quint16(Port));
  m_connecting = false;
}

void TCPSocket::Write(const QByteArray& data) {
  if (m_socket->state() != QAbstractSocket::ConnectedState) return;
  m_socket->write(data);
}

QByteArray TCPSocket::Read(qint64 count) { return m_socket->read(count); }

QByteArray TCPSocket::ReadAll() {
  // Read into one buffer kept for the socket's life: a fresh allocation per
  // read costs more than the copy on a fast link. A caller that keeps the
  // bytes shares them, and the next read then allocates anew.
  const qint64 n = m_socket->bytesAvailable();
  if (n <= 0) return QByteArray();
  m_readBuffer.resize(n);
  const qint64 got = m_socket->read(m_readBuffer.data(), n);
  m_readBuffer.resize(std::max<qint64>(got, 0));
  return m_readBuffer;
}

QByteArray TCPSocket::Lookahead() const { return m_socket->peek(m_socket->bytesAvailable()); }

qint64 TCPSocket::BytesAvailable() const { return m_socket->bytesAvailable(); }

void TCPSocket::Close() {
  m_socket->disconnect(this);
  m_socket->abort();
  // A fresh socket keeps a later Connect on this object clean.
  m_socket->deleteLater();
  makeSocket();
  ++m_serial;
}

void TCPSocket::Disconnect() {
  QTcpSocket* old = m_socket;
  old->disconnect(this);
  // The old socket sends what is still queued and goes once it is closed.
  connect(old, &QAbstractSocket::disconnected, old, &QObject::deleteLater);
  old->disconnectFromHost();
  if (old->state() == QAbstractSocket::UnconnectedState) old->deleteLater();
  makeSocket();
  ++m_serial;
}

bool TCPSocket::IsConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

void TCPSocket::onConnected() {
  SocketConnected();
  Q_EMIT connected();
}

void TCPSocket::onReadyRead() {
  if (m_socket->bytesAvailable() <= 0) return;
  SocketDataAvailable();
  Q_EMIT dataAvailable();
}

void TCPSocket::onError() {
  if (m_errorRaised) return;
  QTcpSocket* socket = m_socket;
  if (m_connecting) {
    // An error found inside Connect is reported from the event loop, so that
    // no event reaches the owner while it is still starting the request.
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
  // a response ended by the close is whole when the error arrives.
  if (socket->bytesAvailable() > 0) {
    SocketDataAvailable();
    Q_EMIT dataAvailable();
    // The handler may have closed or reconnected the socket.
    if (socket != m_socket) return;
  }
  m_peerClosed = socket->error() == QAbstractSocket::RemoteHostClosedError;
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
  m_errorRaised = true;
  SocketError();
  Q_EMIT error(m_lastErrorCode);
}

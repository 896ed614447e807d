#pragma once
// The framework's TCP client over QTcpSocket. Subclasses handle the three
// socket events by overriding SocketConnected, SocketDataAvailable and
// SocketError (the framework's Connected, DataAvailable and Error events; the
// HTTP clients above re-raise events of those very names, so the socket-level
// ones carry the "Socket" prefix). Received data stays bytes.
//
// An owner may destroy the object from inside any of its events.
//
// Error numbers follow the framework: 102 when the connection is lost or
// refused, 103 when the host name does not resolve, 105 when the address is in
// use, 100 for any other socket failure.

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

class TCPSocket : public QObject {
  Q_OBJECT
public:
  static constexpr int kLostConnection = 102;
  static constexpr int kHostNotFound = 103;
  static constexpr int kAddressInUse = 105;
  static constexpr int kOtherError = 100;

  explicit TCPSocket(QObject* parent = nullptr);
  ~TCPSocket() override;

  // Sets up, once per process, what the framework builds on a process's
  // first socket: its socket engine, the proxy-free route and the event
  // loop's watch on a socket. The program calls it as it starts, so that its
  // first download costs what every later one does. It opens no connection
  // and sends nothing; without an application object or an event loop in
  // this thread it does nothing.
  static void PrepareSocketLayer();

  // Where Connect goes; set before Connect. A host name is resolved by the
  // socket without blocking.
  QString Address;
  int Port = 0;

  // The number of the latest error (0 before any).
  int LastErrorCode() const { return m_lastErrorCode; }
  // The latest socket error in words ("Connection refused"); empty before
  // any.
  const QString& LastErrorText() const { return m_lastErrorText; }

  // Starts connecting to Address:Port; an earlier connection is dropped first.
  void Connect();
  void Write(const QByteArray& data);
  // The most one read takes, and the most the socket holds unread: a body of
  // any size streams through one buffer of this size, and a reader slower
  // than the network slows the sender instead of filling memory.
  // 64 KiB: every page of the block is new memory to a process's first
  // download, and faulting in 128 KiB blocks cost a 1 MiB download more than
  // the extra reads of the smaller block cost a 32 MiB one.
  static constexpr qint64 kReadBlock = 64 * 1024;
  // Another block size for this object (at least 512 bytes, so that a
  // proxy's reply fits in one block); tests use it to put block boundaries
  // where they want them.
  void SetReadBlock(qint64 bytes);

  // Removes and answers up to `count` waiting bytes.
  QByteArray Read(qint64 count);
  // Removes and answers every waiting byte: at most one block, as the socket
  // holds no more. Data beyond it comes with the next dataAvailable event.
  // The block the socket read into is handed over as it is, not copied: once
  // the caller lets it go, the next read reuses its memory, so a download
  // keeps touching the same pages from its first block to its last.
  QByteArray ReadAll();
  // Every waiting byte, left in place.
  QByteArray Lookahead() const;
  qint64 BytesAvailable() const;
  // Data arrives by event; nothing to pump here.
  void Poll() {}
  // Drops the connection at once; no event follows.
  void Close();
  // Ends the connection after the written data has gone out; no event follows.
  void Disconnect();
  bool IsConnected() const;
  // The latest error was the peer closing the connection in order, not a
  // refusal and not a reset: a body that runs to the close is then whole.
  bool PeerClosed() const { return m_peerClosed; }
  // Changes with every Connect, Close and Disconnect, so that a handler can
  // tell whether the connection it was reading was dropped or replaced while
  // an event it raised ran.
  quint64 ConnectionSerial() const { return m_serial; }

Q_SIGNALS:
  // Emitted after the matching virtual event has run, for owners that do not
  // subclass.
  void connected();
  void dataAvailable();
  void error(int code);

protected:
  virtual void SocketConnected() {}
  virtual void SocketDataAvailable() {}
  virtual void SocketError() {}
  // For errors the program itself decides (-999, refusals) so that handlers
  // reading LastErrorCode see them.
  void SetLastErrorCode(int code) { m_lastErrorCode = code; }

private:
  void onConnected();
  void onReadyRead();
  void onError();
  class InEvent;
  void makeSocket();
  void dropSocket();
  void watchConnection();
  void closeWatch();
  bool connectionWasReset() const;

  QTcpSocket* m_socket = nullptr;
  qint64 m_readBlock = kReadBlock;
  int m_lastErrorCode = 0;
  QString m_lastErrorText;
  // Raised once per connection: a lost connection reports itself once.
  bool m_errorRaised = false;
  bool m_peerClosed = false;
  bool m_connecting = false;
  bool m_writing = false;
  quint64 m_serial = 0;
  // A second descriptor of the open connection, for telling a reset from an
  // orderly close; -1 when there is none.
  int m_watchFd = -1;
  int m_inSocketEvent = 0;
};

#pragma once
// The framework's TCP client: a non-blocking socket of the system's, watched
// by the event loop. Subclasses handle the three socket events by overriding
// SocketConnected, SocketDataAvailable and SocketError (the framework's
// Connected, DataAvailable and Error events; the HTTP clients above re-raise
// events of those very names, so the socket-level ones carry the "Socket"
// prefix). Received data stays bytes.
//
// An owner may destroy the object from inside any of its events.
//
// Error numbers follow the framework: 102 when the connection is lost or
// refused, 103 when the host name does not resolve, 105 when the address is in
// use, 100 for any other socket failure.

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

#include <sys/socket.h>

class QHostInfo;
class QSocketNotifier;

class TCPSocket : public QObject {
  Q_OBJECT
public:
  static constexpr int kLostConnection = 102;
  static constexpr int kHostNotFound = 103;
  static constexpr int kAddressInUse = 105;
  static constexpr int kOtherError = 100;

  explicit TCPSocket(QObject* parent = nullptr);
  ~TCPSocket() override;

  // Sets up, once per process, the event loop's watch on a socket, which the
  // framework builds on a process's first watched descriptor. The program
  // calls it as it starts. It opens no connection and sends nothing; without
  // an application object or an event loop in this thread it does nothing.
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
  // A host name is looked up first, and each of its addresses is tried in
  // turn, each for at most kConnectMs.
  void Connect();
  static constexpr int kConnectMs = 30000;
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
  // A read that filled most of the block is handed over as it is, not
  // copied; a small one is copied out and the block kept for the next read.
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
  void timerEvent(QTimerEvent* event) override;

private:
  enum class State { Idle, LookingUp, Connecting, Connected };

  void lookedUp(const QHostInfo& info);
  void tryNextAddress();
  void attemptFailed(int error);
  void onWritable();
  void onReadable();
  void connectionMade();
  void connectionEnded(int error);
  void raiseError(int code, const QString& text);
  void raiseErrorLater(int code, const QString& text);
  bool flushOutput();
  void watchReads(bool on);
  void watchWrites(bool on);
  void watch(QSocketNotifier*& watch, int type, void (TCPSocket::*handler)(), bool on);
  void release();

  State m_state = State::Idle;
  int m_fd = -1;
  QSocketNotifier* m_readWatch = nullptr;
  QSocketNotifier* m_writeWatch = nullptr;
  // Received and not yet taken: at most m_readBlock bytes.
  QByteArray m_in;
  // The connection has had more waiting than a small answer's worth: it
  // reads into a block from then on.
  bool m_blockNeeded = false;
  // Written by the owner; the system has taken its first m_outSent bytes.
  QByteArray m_out;
  qsizetype m_outSent = 0;
  // The error a write met, while what came before it is read out.
  int m_writeError = 0;
  std::vector<sockaddr_storage> m_addresses;
  qsizetype m_nextAddress = 0;
  int m_lookupId = -1;
  int m_attemptError = 0;
  QBasicTimer m_attemptTimer;
  qint64 m_readBlock = kReadBlock;
  int m_lastErrorCode = 0;
  QString m_lastErrorText;
  // Raised once per connection: a lost connection reports itself once.
  bool m_errorRaised = false;
  bool m_peerClosed = false;
  bool m_connecting = false;
  quint64 m_serial = 0;
};

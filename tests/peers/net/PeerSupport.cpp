/*
 * Gives the peer tests servers to talk to, a route to reach them by and ways to wait on the event
 * loop. The fixture servers' ports come from a state file, and UseRoute turns them into global
 * proxy settings that last until the next change, so a route is chosen before a download starts.
 * FakePeer listens inside the test process, and its handlers run only while an event loop turns,
 * as in WaitUntil and Settle. Fetch combines these: it starts a socket with a Recorder, waits for
 * an outcome and returns the record.
 */
#include "PeerSupport.h"

#include "app/GlobalStuff.h"
#include "net/ProxyHTTPSocket.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace peers {

// The file is read on the first call and the result kept, so ports written later go unseen. A
// missing file or http entry leaves Http at 0, and each call then adds a test failure but still
// returns.
const Ports& Get() {
  static Ports ports = [] {
    Ports p;
    QFile f(QStringLiteral(STRATOVANE_PEERS_STATE "/ports.env"));
    if (f.open(QIODevice::ReadOnly)) {
      for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> kv = line.trimmed().split('=');
        // A line counts only as one name and one value: "http=8080" splits in two, a blank line
        // doesn't.
        if (kv.size() != 2) continue;
        const int port = kv.at(1).toInt();
        if (kv.at(0) == "http")
          p.Http = port;
        else if (kv.at(0) == "danted")
          p.Danted = port;
        else if (kv.at(0) == "microsocks")
          p.Microsocks = port;
        else if (kv.at(0) == "tinyproxy")
          p.Tinyproxy = port;
      }
    }
    return p;
  }();
  if (ports.Http == 0)
    ADD_FAILURE() << "the peers are not running: start them with ctest (fixture peers.start)";
  return ports;
}

QString Url(const QString& path) {
  return QStringLiteral("http://127.0.0.1:%1").arg(Get().Http) + path;
}

const char* RouteName(Route route) {
  switch (route) {
  case Route::Direct:
    return "Direct";
  case Route::Socks4:
    return "Socks4";
  case Route::Socks5:
    return "Socks5";
  case Route::Socks5Login:
    return "Socks5Login";
  case Route::HttpProxy:
    return "HttpProxy";
  }
  return "?";
}

void UseProxy(int type, int port, const QString& login, const QString& password) {
  GlobalStuff::GlobalUseProxy = true;
  GlobalStuff::ProxyType = type;
  GlobalStuff::ProxyAddress = QStringLiteral("127.0.0.1");
  GlobalStuff::ProxyPort = port;
  GlobalStuff::ProxyLoginName = login;
  GlobalStuff::ProxyLoginPassword = password;
}

void UseRoute(Route route) {
  switch (route) {
  case Route::Direct:
    // Only the switch is cleared; type, address and login keep the values of the previous route.
    GlobalStuff::GlobalUseProxy = false;
    break;
  case Route::Socks4:
    UseProxy(4, Get().Danted);
    break;
  case Route::Socks5:
    UseProxy(5, Get().Danted);
    break;
  case Route::Socks5Login:
    UseProxy(5, Get().Microsocks, QString::fromLatin1(kSocksUser), QString::fromLatin1(kSocksPass));
    break;
  case Route::HttpProxy:
    UseProxy(6, Get().Tinyproxy);
    break;
  }
}

// The condition is tested at once, then about every 5 ms, and again after the loop. It must
// therefore stay true once met, and be harmless to call repeatedly.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  deadline.start(ms);
  poll.start(5);
  loop.exec();
  return done();
}

FakePeer::Handler InPieces(QByteArray body, int pieces, int gapMs) {
  return [body, pieces, gapMs](QTcpSocket* socket, const QByteArray& received) {
    if (!received.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\n\r\n");
    // Rounds up so that a piece is never empty: 100 bytes in 4 pieces gives 26, sent as 26, 26, 26
    // and 22. pieces must not be 0.
    const qsizetype piece = body.size() / pieces + 1;
    // Owned by the socket, so the timer dies with it and its callback never sees a deleted socket.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, piece] {
      // The property is unset before the first piece and reads as 0.
      const qsizetype sent = socket->property("sent").toLongLong();
      socket->write(body.mid(sent, piece));
      socket->setProperty("sent", qlonglong(sent + piece));
      if (sent + piece >= body.size()) timer->stop();
    });
    timer->start(gapMs);
  };
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void FlushDeletes() {
  // Deleting one object may schedule others for deletion, so the queue is run three times.
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Recorder::FileDownloaded(int status, const QString& headers, const QString& file) {
  Outcome o;
  o.What = Outcome::File;
  o.Status = status;
  o.Headers = headers;
  o.FilePath = file;
  Outcomes.append(o);
}

void Recorder::SocketDownloadError(int code, const QString& reason) {
  Outcome o;
  o.What = Outcome::Error;
  o.Code = code;
  o.Reason = reason;
  Outcomes.append(o);
}

void Recorder::PageReceived(int status, const QString& headers, const QString& content) {
  Outcome o;
  o.What = Outcome::Page;
  o.Status = status;
  o.Headers = headers;
  o.Content = content;
  Outcomes.append(o);
}

std::shared_ptr<Recorder> Fetch(const QString& url, int timeoutSeconds, const QString& file,
                                int waitMs) {
  // The socket of the latest fetch stays until the next one, so that a test
  // can see that nothing more arrives after its outcome; the application
  // object owns it.
  static QPointer<ProxyHTTPSocket> latest;
  // Null on the first call, which delete accepts. Should the application have deleted the socket
  // already, the QPointer is null too.
  delete latest.data();
  auto recorder = std::make_shared<Recorder>();
  auto* socket = new ProxyHTTPSocket(recorder, timeoutSeconds, 1, QCoreApplication::instance());
  latest = socket;
  if (file.isEmpty())
    socket->GetFile(url);
  else
    socket->GetFile(url, file);
  // Not fatal: after a time-out the caller gets a recorder whose Outcomes is empty.
  EXPECT_TRUE(WaitUntil([&] { return !recorder->Outcomes.isEmpty(); }, waitMs))
      << "no outcome for " << url.toStdString();
  FlushDeletes();
  return recorder;
}

FakePeer::FakePeer(Handler handler) : m_handler(std::move(handler)) {
  m_server.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
      // Connections are numbered in order of arrival and their entries are never removed, so an
      // index stays valid after its connection closes.
      const int index = int(m_received.size());
      m_received.append(QByteArray());
      // OpenConnections finds the sockets as children of this object.
      s->setParent(this);
      // The client's close closes this side too, so that OpenConnections
      // sees it.
      QObject::connect(s, &QTcpSocket::disconnected, s, [s] { s->close(); });
      QObject::connect(s, &QTcpSocket::readyRead, this, [this, s, index] {
        // Bytes accumulate per connection, so a handler sees the request from its start at each
        // read and must itself avoid answering twice.
        m_received[index] += s->readAll();
        if (m_handler) m_handler(s, m_received[index]);
      });
    }
  });
}

int FakePeer::OpenConnections() const {
  int open = 0;
  for (const QTcpSocket* s : findChildren<QTcpSocket*>())
    if (s->state() == QAbstractSocket::ConnectedState) ++open;
  return open;
}

QByteArray FakePeer::Received(int connection) const {
  // A connection not yet made reads as empty, so a test can poll for it.
  return connection < m_received.size() ? m_received.at(connection) : QByteArray();
}

QByteArray ExpectedRequest(const QByteArray& target, const QByteArray& hostHeader) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + hostHeader +
         "\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 5.13; Mac_PowerPC)\r\n"
         "Cache-Control: no-cache\r\n\r\n";
}

} // namespace peers

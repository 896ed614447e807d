#pragma once
// What the transport tests share: the ports of the running peers, the routes
// a download can take, a recording callback object, bounded waits on the
// event loop and a scriptable fake peer for byte-exact captures.

#include "net/ProxyHTTPSocketCallbacks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace peers {

struct Ports {
  int Http = 0;
  int Danted = 0;
  int Microsocks = 0;
  int Tinyproxy = 0;
};
// The ports the fixture wrote; a test fails when they are missing.
const Ports& Get();
// "http://127.0.0.1:<fixture port>" + path
QString Url(const QString& path);

inline constexpr char kSocksUser[] = "svuser";
inline constexpr char kSocksPass[] = "svpass";

enum class Route { Direct, Socks4, Socks5, Socks5Login, HttpProxy };
const char* RouteName(Route route);
// Points the proxy settings at the peer of that route.
void UseRoute(Route route);
// Points the proxy settings at a proxy of the given type on 127.0.0.1:port.
void UseProxy(int type, int port, const QString& login = QString(),
              const QString& password = QString());

// Runs the event loop until `done` holds or `ms` have passed; answers `done`.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000);
// Runs the event loop for `ms`, to see that nothing more arrives.
void Settle(int ms);
// Lets sockets that ended themselves go.
void FlushDeletes();

struct Outcome {
  enum Kind { Page, File, Error } What = Error;
  int Status = 0;
  int Code = 0;
  // The error's reason in words.
  QString Reason;
  QString Headers;
  QString Content;
  QString FilePath;
};

class Recorder : public ProxyHTTPSocketCallbacks {
public:
  void DataReceived(int bytes) override {
    Data.append(bytes);
    if (!Outcomes.isEmpty()) ++DataAfterOutcome;
  }
  void FileDownloaded(int status, const QString& headers, const QString& file) override;
  void SocketDownloadError(int code, const QString& reason) override;
  void PageReceived(int status, const QString& headers, const QString& content) override;

  QList<int> Data;
  QList<Outcome> Outcomes;
  // Data calls that came after the outcome.
  int DataAfterOutcome = 0;
};

// Starts a ProxyHTTPSocket for `url` (into `file` when given) and waits for
// its outcome.
std::shared_ptr<Recorder> Fetch(const QString& url, int timeoutSeconds = 5,
                                const QString& file = QString(), int waitMs = 30000);

// A scripted peer on 127.0.0.1: keeps every byte each connection sent and
// lets a handler answer as bytes arrive.
class FakePeer : public QObject {
public:
  // handler(socket, everything this connection sent so far)
  using Handler = std::function<void(QTcpSocket*, const QByteArray&)>;
  explicit FakePeer(Handler handler = {});
  int Port() const { return int(m_server.serverPort()); }
  int Connections() const { return int(m_received.size()); }
  // Connections the client has not closed yet.
  int OpenConnections() const;
  QByteArray Received(int connection = 0) const;

private:
  QTcpServer m_server;
  Handler m_handler;
  QList<QByteArray> m_received;
};

// An answer for a FakePeer: `body` after its header block, in `pieces`
// pieces `gapMs` apart. A busy machine delays these pieces and a watchdog of
// this process alike, where a server in another process could fall behind
// the watchdog.
FakePeer::Handler InPieces(QByteArray body, int pieces, int gapMs);

// The fixed request the program sends for `path` to `hostHeader`.
QByteArray ExpectedRequest(const QByteArray& target, const QByteArray& hostHeader);

} // namespace peers

#pragma once
// The second-generation HTTP/1.1 client: one object fetches one URL, as a page
// or into a file, directly or through a SOCKS4, SOCKS5 or HTTP proxy, and tells
// its subclass (ProxyHTTPSocket) by events. The proxy settings are copied once,
// when the object is made; the proxy password is not copied: the handshake
// takes it when the request starts.
//
// Events are the protected virtuals Connected, DataReceived,
// ProxyIncompatibleVersion, ProxyConnected, ProxyBadPassword, Error,
// ReceivedHeaders, PageReceived and FileDownloaded; a subclass handles one by
// overriding it. After its result (page, file or error) the object raises
// nothing more but the DataReceived of the read that brought the result.

#include "net/HttpExchange.h"
#include "net/HttpRequest.h"
#include "net/ProxyRoute.h"
#include "net/ProxySettings.h"
#include "net/TCPSocket.h"

#include <QString>
#include <QStringList>

class NewProxySock : public TCPSocket {
  Q_OBJECT
public:
  // Constructor(): copies the proxy settings.
  explicit NewProxySock(QObject* parent = nullptr);

  // Fetches `url` as a page. Returns at once; the result comes by event.
  virtual void GetFile(const QString& url);
  // Fetches `url` into `file` (a path).
  virtual void GetFile(const QString& url, const QString& file);
  // Makes the next request a POST of these form values.
  void SetFormData(const QStringList& names, const QStringList& values);
  // The largest body the request takes (its kind's, net/AnswerLimits.h); a
  // larger one fails the request with -999 as it arrives, and is logged.
  // Set before GetFile; the transport's cap when not set.
  void SetMaxBodyBytes(qint64 bytes) { m_limits.MaxBodyBytes = bytes; }
  qint64 MaxBodyBytes() const { return m_limits.MaxBodyBytes; }

  // The response's status code (0 until its header block is read).
  int HeaderCode() const { return m_exchange.Response().StatusCode(); }
  // The declared length, -1 without one.
  qint64 ContentLength() const { return m_exchange.Response().ContentLength(); }
  QString ContentType() const { return QString::fromLatin1(m_exchange.Response().ContentType()); }
  bool Chunked() const { return m_exchange.Response().Chunked(); }
  bool GotHeaders() const { return m_exchange.Response().HeadersDone(); }
  // A header field of the response, by name (any letter case); empty when absent.
  QString ResponseHeader(const QString& name) const;
  // The same, as the bytes that came.
  QByteArray ResponseHeaderBytes(const QString& name) const;
  // The URL being fetched, "http://" in front.
  const QString& URLLocal() const { return m_urlLocal; }
  // The request text as composed (for the log and for tests).
  const QByteArray& SendString() const { return m_sendString; }
  // The file of a file download; empty for a page.
  const QString& LFI() const { return m_lfi; }
  int ProxyType() const { return m_proxyType; }
  // Why the request failed, in words, for the log: the system's reason for a
  // file that could not be written, the transport's for a refused request or
  // answer, the socket's for a lost connection. Set before Error is raised.
  const QString& ErrorReason() const { return m_errorReason; }

  // Ends the request at whatever stage it is: the connection (or the look-up
  // before it) is dropped, a file download's temporary file removed and the
  // target left as it was; no event follows, and GetFile starts nothing more.
  virtual void Abort();

protected:
  virtual void Connected() {}
  virtual void DataReceived(int bytes) { Q_UNUSED(bytes); }
  virtual void ProxyIncompatibleVersion() {}
  virtual void ProxyConnected() {}
  virtual void ProxyBadPassword() {}
  virtual void Error(int code) { Q_UNUSED(code); }
  virtual void ReceivedHeaders(int status, const QString& headers) {
    Q_UNUSED(status);
    Q_UNUSED(headers);
  }
  virtual void PageReceived(const QByteArray& content) { Q_UNUSED(content); }
  virtual void FileDownloaded(const QString& file) { Q_UNUSED(file); }

  // The handshake state, as the proxy layer keeps it.
  int targetPort = 0;
  QString targetAddress;
  QString ProxyUsername;
  bool proxyLinked = false;
  bool sentPass = false;
  QString ProxyAddress;
  int ProxyPort = 0;

private:
  void SocketConnected() override;
  void SocketDataAvailable() override;
  void SocketError() override;

  void StartFile();
  void connectToProxyOrHost();
  void onSocks4Lookup();
  void ProcessData(const QByteArray& data);
  void FinishGetFile();
  void raiseError(int code, const QString& reason);
  void refuseLater(int code, const QString& reason);

  int m_proxyType = 0;
  // The settings of the object's making.
  net::ProxySettings m_settings;
  QString m_urlLocal;
  QString m_lfi;
  QString m_content;
  QString m_sendContentType;
  QByteArray m_sendString;
  net::HttpTarget m_target;
  net::HttpExchange m_exchange;
  net::HttpResponseParser::Limits m_limits;
  net::ProxyRoute m_route;
  QString m_errorReason;
  // The result has been raised; nothing more is.
  bool m_finished = false;
  bool m_started = false;
};

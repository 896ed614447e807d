#pragma once
// The first-generation HTTP/1.1 client: fetches one URL per request, as a page
// (GetFile) or into a file (DownloadFile), and serves request after request.
// The request and response format is the program's one (HttpRequest,
// HttpResponseParser); the proxy settings are read afresh at every start.
//
// Events raised to the subclass (protected virtuals): MoreData (after every
// read, before the data is looked at), ReceivedHeaders(status, content type),
// DLFinished(text: the page with every LF turned into CR, or empty after a
// file download), RequestConnected (the request has been written) and
// RequestError (LastErrorCode tells which: a socket error, or -999 for a
// refused target, a response past its caps or a file that cannot be
// written, -10 past the request's overall deadline). These two stand for the
// client's Connected and Error events;
// ProxySock's events of those names are handled here. After DLFinished or
// RequestError the request raises nothing more; the subclass closes the
// connection and may start the next request.

#include "net/HttpExchange.h"
#include "net/ProxySock.h"

#include <QStringList>
#include <QTimer>

class QuobSock : public ProxySock {
  Q_OBJECT
public:
  explicit QuobSock(QObject* parent = nullptr);

  virtual void GetFile(const QString& url);
  virtual void DownloadFile(const QString& url, const QString& file);
  virtual void SetFormData(const QStringList& names, const QStringList& values);
  // Ends the current request at whatever stage it is: the connection (or the
  // look-up before it) is dropped, a file download's temporary file removed
  // and its target left as it was, and no event of the request follows. The
  // owner may also simply destroy the object, even from inside its events.
  void Abort();
  // Why the latest request failed, in words, for the log: the system's
  // reason for a file that could not be written, the transport's for a
  // refused request or answer, the socket's for a lost connection. Set
  // before RequestError is raised.
  const QString& ErrorReason() const { return m_errorReason; }

  bool Chunked = false;
  // 0 until the header block is read, then the declared length or -1.
  int ContentLength = 0;
  QString ContentType;
  bool GotHeaders = false;
  int HeaderCode = 0;
  QByteArray SendString;
  QString SendContentType;
  QString Content;
  bool SaveFile = false;
  QString LFI;
  // The largest body a request takes (its kind's, net/AnswerLimits.h); a
  // larger one fails the request with -999 as it arrives, and is logged.
  // Read when a request starts; the transport's cap until set.
  qint64 MaxBodyBytes = net::HttpResponseParser::Limits().MaxBodyBytes;
  // Bytes of the latest read.
  int MoreDataLength = 0;

protected:
  virtual void DLFinished(const QString& text) { Q_UNUSED(text); }
  virtual void MoreData() {}
  virtual void ReceivedHeaders(int status, const QString& contentType) {
    Q_UNUSED(status);
    Q_UNUSED(contentType);
  }
  // Declared by the client and never raised.
  virtual void NeedLoginPass() {}
  virtual void LoginFailed() {}
  virtual void Cancelled() {}
  virtual void RequestConnected() {}
  virtual void RequestError() {}

  virtual void StartFile(const QString& url);

  void Connected() final;
  void DataAvailable() final;
  void Error() final;

private:
  void FinishGetFile();
  void failRequest(int code, const QString& reason);
  void syncFields();
  bool stale(quint64 request, quint64 connection) const;

  net::HttpExchange m_exchange;
  QString m_errorReason;
  quint64 m_request = 0;
  bool m_active = false;
  bool m_written = false;
  // The request's overall time limit (net::DeadlineSeconds).
  QTimer m_deadline;
};

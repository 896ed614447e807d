/*
 * Runs one HTTP request at a time over the inherited connection and reports its outcome to the
 * subclass. StartFile resets the state, builds the request and opens the connection; Connected
 * writes it, and DataAvailable feeds what arrives to the exchange. A request ends in
 * FinishGetFile, failRequest or Error, which clear m_active before raising the final event, so its
 * handler may start the next request. Handlers may also destroy the object, so code that goes on
 * after an event first checks for that.
 */
#include "net/QuobSock.h"

#include "net/HttpRequest.h"
#include "net/ProxySettings.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <QPointer>

QuobSock::QuobSock(QObject* parent) : ProxySock(parent) {
  m_deadline.setSingleShot(true);
  connect(&m_deadline, &QTimer::timeout, this, [this] {
    // Bytes that keep trickling in do not keep a request alive past this.
    if (m_active)
      failRequest(net::kTimedOut,
                  QStringLiteral("not done within %1 s").arg(net::DeadlineSeconds(0)));
  });
}

void QuobSock::Abort() {
  m_active = false;
  // A failure still queued by StartFile, or a handler further up the stack, now sees that its
  // request is over.
  ++m_request;
  m_deadline.stop();
  m_exchange.Abandon();
  StopConnection();
}

void QuobSock::GetFile(const QString& url) {
  ErrorReport::Guarded(QStringLiteral("QuobSock:GetFile"), [&] {
    SaveFile = false;
    StartFile(url);
  });
}

void QuobSock::DownloadFile(const QString& url, const QString& file) {
  ErrorReport::Guarded(QStringLiteral("QuobSock:DownloadFile"), [&] {
    SaveFile = true;
    LFI = file;
    StartFile(url);
  });
}

// Call it before GetFile or DownloadFile: the fields serve the next StartFile and are cleared
// there.
void QuobSock::SetFormData(const QStringList& names, const QStringList& values) {
  ErrorReport::Guarded(QStringLiteral("QuobSock:SetFormData"), [&] {
    Content = net::FormBody(names, values);
    SendContentType = QString::fromLatin1(net::kFormContentType);
  });
}

void QuobSock::StartFile(const QString& url) {
  ErrorReport::Guarded(QStringLiteral("QuobSock:StartFile"), [&] {
    const quint64 request = ++m_request;
    m_active = true;
    m_errorReason.clear();
    // An idle time of 0 counts as 1 s, so this is max(10 * 1, 120) = 120 s unless
    // DownloadDeadlineSeconds is set. A deadline still running from an earlier request starts
    // afresh.
    m_deadline.start(std::chrono::seconds(net::DeadlineSeconds(0)));
    m_written = false;
    Chunked = false;
    ContentLength = 0;
    ContentType.clear();
    GotHeaders = false;
    HeaderCode = 0;
    net::HttpResponseParser::Limits limits;
    limits.MaxBodyBytes = MaxBodyBytes;
    if (SaveFile)
      m_exchange.BeginFile(LFI, limits);
    else
      m_exchange.BeginPage(limits);
    const net::HttpTarget target = net::SplitUrl(url);
    // Read once, so that the form of the request and the route it takes follow the same settings.
    const net::ProxySettings settings = net::ProxySettings::Current();
    bool ok = target.Valid;
    if (ok) {
      SendString = net::BuildRequest(target, settings.Type == net::kHttpProxy, Content.toUtf8(),
                                     SendContentType.toLatin1());
      ok = StartConnection(target.Host, target.Port, settings);
    }
    // Cleared after a failed start too, so that form data does not go out with a later request.
    SendContentType.clear();
    Content.clear();
    if (!ok) {
      // Reported from the event loop, never from inside the start.
      QMetaObject::invokeMethod(
          this,
          [this, request] {
            // The request may have been aborted or replaced while this was queued: with request 1
            // captured and m_request at 2, the old failure is dropped.
            if (request == m_request && m_active)
              failRequest(net::kRefused, QStringLiteral("the request cannot be sent"));
          },
          Qt::QueuedConnection);
    }
  });
}

// Tells a handler that its request has ended or been replaced, or that the connection has changed.
// It reads members, so callers test their QPointer first.
bool QuobSock::stale(quint64 request, quint64 connection) const {
  return !m_active || request != m_request || connection != ConnectionSerial();
}

void QuobSock::syncFields() {
  const net::HttpResponseParser& r = m_exchange.Response();
  // Until the header block is whole, the fields keep the values StartFile gave them.
  if (!r.HeadersDone()) return;
  GotHeaders = true;
  HeaderCode = r.StatusCode();
  ContentType = QString::fromLatin1(r.ContentType());
  ContentLength = int(r.ContentLength());
  Chunked = r.Chunked();
}

void QuobSock::Connected() {
  ErrorReport::Guarded(QStringLiteral("QuobSock:Connected"), [&] {
    if (!m_active) return;
    Write(SendString);
    // Error needs this: a close by the peer can complete a response only after the request went
    // out.
    m_written = true;
    RequestConnected();
  });
}

void QuobSock::DataAvailable() {
  ErrorReport::Guarded(QStringLiteral("QuobSock:DataAvailable"), [&] {
    if (!m_active) {
      // Nothing is asked for: whatever comes after a result is dropped.
      ReadAll();
      return;
    }
    // The subclass's owner may destroy this object inside any event.
    QPointer<QuobSock> alive(this);
    const quint64 request = m_request;
    const quint64 connection = ConnectionSerial();
    const QByteArray data = ReadAll();
    MoreDataLength = int(data.size());
    // Raised before the exchange sees these bytes, so HeaderCode and the other fields still
    // describe earlier arrivals.
    MoreData();
    if (!alive || stale(request, connection)) return;
    const net::HttpExchange::Progress p = m_exchange.Feed(data);
    syncFields();
    // The headers are announced before the outcome, even when a single read brings the whole
    // response.
    if (p.HeadersNew) {
      ReceivedHeaders(HeaderCode, ContentType);
      if (!alive || stale(request, connection)) return;
    }
    if (p.Failed)
      failRequest(net::kRefused, m_exchange.Response().FailReason());
    else if (p.Complete)
      FinishGetFile();
  });
}

void QuobSock::Error() {
  ErrorReport::Guarded(QStringLiteral("QuobSock:Error"), [&] {
    if (!m_active) return;
    if (PeerClosed() && m_written) {
      // A body that runs to the close is whole now.
      QPointer<QuobSock> alive(this);
      const quint64 request = m_request;
      const quint64 connection = ConnectionSerial();
      const net::HttpExchange::Progress p = m_exchange.AtClose();
      syncFields();
      if (p.HeadersNew) {
        ReceivedHeaders(HeaderCode, ContentType);
        if (!alive || stale(request, connection)) return;
      }
      if (p.Complete) {
        FinishGetFile();
        return;
      }
    }
    // Also reached when the peer's close left the response incomplete. Unlike failRequest, this
    // path leaves the socket's own error code in place.
    m_active = false;
    m_deadline.stop();
    m_exchange.Abandon();
    m_errorReason = LastErrorText();
    RequestError();
  });
}

void QuobSock::FinishGetFile() {
  ErrorReport::Guarded(QStringLiteral("QuobSock:FinishGetFile"), [&] {
    m_active = false;
    m_deadline.stop();
    if (BytesAvailable() > 0) ReadAll();
    if (!SaveFile) {
      QByteArray page = m_exchange.TakePage();
      // Each LF becomes CR: a CR LF line end arrives as two CRs.
      page.replace('\n', '\r');
      DLFinished(net::PageText(page));
    } else if (!m_exchange.FinishFile()) {
      // The response was complete but the file could not be finished, so the request ends as an
      // error with the file's reason.
      m_errorReason = m_exchange.FileError();
      SetLastErrorCode(net::kRefused);
      RequestError();
    } else {
      // A file download passes no text; the body went to the path in LFI.
      DLFinished(QString());
    }
  });
}

// Ends the request with a code of its own instead of the socket's. The reason is copied before
// Abandon, because DataAvailable passes one obtained from the exchange. RequestError comes last,
// as its handler may start another request or destroy the object.
void QuobSock::failRequest(int code, const QString& reason) {
  m_active = false;
  m_errorReason = reason;
  m_deadline.stop();
  m_exchange.Abandon();
  SetLastErrorCode(code);
  Close();
  RequestError();
}

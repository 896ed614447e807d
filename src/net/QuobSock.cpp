#include "net/QuobSock.h"

#include "app/App.h"
#include "net/HttpRequest.h"

QuobSock::QuobSock(QObject* parent) : ProxySock(parent) {}

void QuobSock::GetFile(const QString& url) {
  try {
    SaveFile = false;
    StartFile(url);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:GetFile"));
  }
}

void QuobSock::DownloadFile(const QString& url, const QString& file) {
  try {
    SaveFile = true;
    LFI = file;
    StartFile(url);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:DownloadFile"));
  }
}

void QuobSock::SetFormData(const QStringList& names, const QStringList& values) {
  try {
    Content = net::FormBody(names, values);
    SendContentType = QString::fromLatin1(net::kFormContentType);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:SetFormData"));
  }
}

void QuobSock::StartFile(const QString& url) {
  try {
    const quint64 request = ++m_request;
    m_active = true;
    m_written = false;
    Chunked = false;
    ContentLength = 0;
    ContentType.clear();
    GotHeaders = false;
    HeaderCode = 0;
    if (SaveFile)
      m_exchange.BeginFile(LFI);
    else
      m_exchange.BeginPage();

    const net::HttpTarget target = net::SplitUrl(url);
    const net::ProxySettings settings = net::ProxySettings::Current();
    bool ok = target.Valid;
    if (ok) {
      SendString = net::BuildRequest(target, settings.Type == net::kHttpProxy, Content.toUtf8(),
                                     SendContentType.toLatin1());
      ok = StartConnection(target.Host, target.Port, settings);
    }
    SendContentType.clear();
    Content.clear();
    if (!ok) {
      // Reported from the event loop, never from inside the start.
      QMetaObject::invokeMethod(
          this,
          [this, request] {
            if (request == m_request && m_active) failRequest(net::kRefused);
          },
          Qt::QueuedConnection);
    }
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:StartFile"));
  }
}

bool QuobSock::stale(quint64 request, quint64 connection) const {
  return !m_active || request != m_request || connection != ConnectionSerial();
}

void QuobSock::syncFields() {
  const net::HttpResponseParser& r = m_exchange.Response();
  if (!r.HeadersDone()) return;
  GotHeaders = true;
  HeaderCode = r.StatusCode();
  ContentType = QString::fromLatin1(r.ContentType());
  ContentLength = int(r.ContentLength());
  Chunked = r.Chunked();
}

void QuobSock::Connected() {
  try {
    if (!m_active) return;
    Write(SendString);
    m_written = true;
    RequestConnected();
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:Connected"));
  }
}

void QuobSock::DataAvailable() {
  try {
    if (!m_active) {
      // Nothing is asked for: whatever comes after a result is dropped.
      ReadAll();
      return;
    }
    const quint64 request = m_request;
    const quint64 connection = ConnectionSerial();
    const QByteArray data = ReadAll();
    MoreDataLength = int(data.size());
    MoreData();
    if (stale(request, connection)) return;
    const net::HttpExchange::Progress p = m_exchange.Feed(data);
    syncFields();
    if (p.HeadersNew) {
      ReceivedHeaders(HeaderCode, ContentType);
      if (stale(request, connection)) return;
    }
    if (p.Failed)
      failRequest(net::kRefused);
    else if (p.Complete)
      FinishGetFile();
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:DataAvailable"));
  }
}

void QuobSock::Error() {
  try {
    if (!m_active) return;
    if (PeerClosed() && m_written) {
      // A body that runs to the close is whole now.
      const quint64 request = m_request;
      const quint64 connection = ConnectionSerial();
      const net::HttpExchange::Progress p = m_exchange.AtClose();
      syncFields();
      if (p.HeadersNew) {
        ReceivedHeaders(HeaderCode, ContentType);
        if (stale(request, connection)) return;
      }
      if (p.Complete) {
        FinishGetFile();
        return;
      }
    }
    m_active = false;
    m_exchange.Abandon();
    RequestError();
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:Error"));
  }
}

void QuobSock::FinishGetFile() {
  try {
    m_active = false;
    if (BytesAvailable() > 0) ReadAll();
    if (!SaveFile) {
      QByteArray page = m_exchange.TakePage();
      // Each LF becomes CR: a CR LF line end arrives as two CRs.
      page.replace('\n', '\r');
      DLFinished(net::PageText(page));
    } else if (!m_exchange.FinishFile()) {
      SetLastErrorCode(net::kRefused);
      RequestError();
    } else {
      DLFinished(QString());
    }
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("QuobSock:FinishGetFile"));
  }
}

void QuobSock::failRequest(int code) {
  m_active = false;
  m_exchange.Abandon();
  SetLastErrorCode(code);
  Close();
  RequestError();
}

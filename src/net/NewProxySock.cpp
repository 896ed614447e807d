/*
 * Fetches one URL and turns the socket's events into the protected virtuals a subclass overrides.
 * StartFile composes the request and connectToProxyOrHost picks the peer; SocketConnected then
 * sends the request or opens a SOCKS handshake, which SocketDataAvailable steps until it is
 * linked. After that ProcessData feeds the exchange until FinishGetFile or raiseError ends the
 * request. m_started bars a second request, and m_finished is set before a result is raised. An
 * override may call Abort, so m_finished is tested again after events that have more work behind
 * them.
 */
#include "net/NewProxySock.h"

#include "net/ProxySettings.h"
#include "platform/ErrorReport.h"
#include "platform/Log.h"

#include <climits>

using net::HttpExchange;
using net::SocksHandshake;

NewProxySock::NewProxySock(QObject* parent) : TCPSocket(parent) {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:Contructor"), [&] {
    m_settings = net::ProxySettings::Current();
    m_proxyType = m_settings.Type;
    if (m_proxyType != net::kDirect) {
      // Copies for subclasses: the route is planned from m_settings, so changing these does not
      // redirect the request.
      ProxyAddress = m_settings.Address;
      ProxyPort = m_settings.Port;
      ProxyUsername = m_settings.LoginName;
    }
  });
}

void NewProxySock::GetFile(const QString& url) {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:GetFile"), [&] {
    // Abort sets m_started too, so a GetFile after it also ends here.
    if (m_started) return; // one request per socket
    m_urlLocal = url;
    StartFile();
  });
}

void NewProxySock::GetFile(const QString& url, const QString& file) {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:GetFile"), [&] {
    // Set before the call below, because StartFile chooses between page and file by whether m_lfi
    // is empty; an empty path therefore fetches a page.
    m_lfi = file;
    GetFile(url);
  });
}

// Has to come before GetFile: StartFile builds the request from these two fields and then clears
// them.
void NewProxySock::SetFormData(const QStringList& names, const QStringList& values) {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:SetFormData"), [&] {
    m_content = net::FormBody(names, values);
    m_sendContentType = QString::fromLatin1(net::kFormContentType);
  });
}

QString NewProxySock::ResponseHeader(const QString& name) const {
  return QString::fromLatin1(m_exchange.Response().HeaderValue(name.toLatin1()));
}

QByteArray NewProxySock::ResponseHeaderBytes(const QString& name) const {
  return m_exchange.Response().HeaderValue(name.toLatin1());
}

void NewProxySock::StartFile() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:StartFile"), [&] {
    m_started = true;
    if (m_lfi.isEmpty())
      m_exchange.BeginPage(m_limits);
    else
      m_exchange.BeginFile(m_lfi, m_limits);

    m_target = net::SplitUrl(m_urlLocal);
    // From here URLLocal gives the form SplitUrl made of the address, no longer the caller's text.
    m_urlLocal = m_target.Url;
    if (!m_target.Valid) {
      refuseLater(net::kRefused, QStringLiteral("the address cannot be requested"));
      return;
    }
    m_sendString = net::BuildRequest(m_target, m_proxyType == net::kHttpProxy, m_content.toUtf8(),
                                     m_sendContentType.toLatin1());
    m_content.clear();
    m_sendContentType.clear();
    connectToProxyOrHost();
  });
}

void NewProxySock::connectToProxyOrHost() {
  if (!m_route.Plan(m_target.Host, m_target.Port, m_settings)) {
    refuseLater(net::kRefused, QStringLiteral("the proxy settings cannot carry the request"));
    return;
  }
  // Address and Port are where the socket connects; targetAddress and targetPort describe the host
  // wanted behind a proxy and stay unset on a direct connection.
  Address = m_route.Address();
  Port = m_route.Port();
  if (m_proxyType == net::kDirect) {
    Connect();
    return;
  }
  targetPort = m_route.TargetPort();
  if (m_route.NeedsLookup()) {
    // SOCKS4 carries an IPv4 address: the name is resolved first, without
    // blocking.
    m_route.StartLookup(this, [this] { onSocks4Lookup(); });
    return;
  }
  targetAddress = m_route.TargetAddress();
  Connect();
}

// Second half of connectToProxyOrHost for a name that had to be resolved: the target address is
// not read from the route until the look-up is over.
void NewProxySock::onSocks4Lookup() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:StartFile"), [&] {
    if (m_finished) return;
    targetAddress = m_route.TargetAddress();
    Connect();
  });
}

void NewProxySock::SocketConnected() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:Connected"), [&] {
    if (m_finished) return;
    if (m_route.Handshakes()) {
      ProxyConnected();
      if (m_finished) return;
      // While this is false, SocketDataAvailable gives incoming bytes to the handshake instead of
      // the response parser.
      proxyLinked = false;
      sentPass = false;
      Write(m_route.Opening());
    } else {
      // Set without a handshake too, because SocketError lets a close complete the body only when
      // proxyLinked is true.
      proxyLinked = true;
      Write(m_sendString);
      m_exchange.PrepareFile();
      Connected();
    }
  });
}

void NewProxySock::SocketDataAvailable() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:DataAvailable"), [&] {
    if (m_finished) {
      ReadAll();
      return;
    }
    if (m_route.Handshakes() && !proxyLinked) {
      const SocksHandshake::Result r = m_route.Step(*this);
      // Copied before the switch, so that the events raised below already see the new value.
      sentPass = m_route.SentPass();
      switch (r) {
      case SocksHandshake::Result::NeedMore:
        return;
      case SocksHandshake::Result::Linked:
        Write(m_sendString);
        m_exchange.PrepareFile();
        Connected();
        proxyLinked = true;
        // Answer bytes may already be waiting behind the last handshake reply. They go on to
        // ProcessData now; with none waiting, the next read event brings them.
        if (m_finished || BytesAvailable() <= 0) return;
        break;
      case SocksHandshake::Result::IncompatibleVersion:
      case SocksHandshake::Result::BadPassword:
      case SocksHandshake::Result::Refused:
        // The route has closed the connection; the request is over.
        m_finished = true;
        m_exchange.Abandon();
        if (r == SocksHandshake::Result::IncompatibleVersion)
          ProxyIncompatibleVersion();
        else if (r == SocksHandshake::Result::BadPassword)
          ProxyBadPassword();
        return;
      }
    }
    ProcessData(ReadAll());
  });
}

void NewProxySock::ProcessData(const QByteArray& data) {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:ProcessData"), [&] {
    const HttpExchange::Progress p = m_exchange.Feed(data);
    if (p.HeadersNew) {
      // Raised before failure or completion is looked at, so a subclass sees the headers ahead of
      // the result.
      ReceivedHeaders(HeaderCode(), QString::fromLatin1(m_exchange.Response().HeaderBlock()));
      if (m_finished) return;
    }
    if (p.Failed) {
      raiseError(net::kRefused, m_exchange.Response().FailReason());
      return;
    }
    if (p.Complete) FinishGetFile();
    // The figure is a running total, not the size of this read: body reads of 1000 and 500 bytes
    // give 1000, then 1500. It also runs after FinishGetFile, so a handler of the result must not
    // delete the object directly.
    DataReceived(int(std::min<qint64>(m_exchange.Response().HeldBytes(), INT_MAX)));
  });
}

void NewProxySock::FinishGetFile() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:FinishGetFile"), [&] {
    m_finished = true;
    if (BytesAvailable() > 0) ReadAll();
    if (!m_exchange.IsFile()) {
      PageReceived(m_exchange.TakePage());
    } else if (!m_exchange.FinishFile()) {
      // Error is raised directly here: m_finished is already true, and raiseError would return
      // without reporting.
      m_errorReason = m_exchange.FileError();
      SetLastErrorCode(net::kRefused);
      Error(net::kRefused);
    } else {
      FileDownloaded(m_lfi);
    }
  });
}

void NewProxySock::SocketError() {
  ErrorReport::Guarded(QStringLiteral("NewProxySock:Error"), [&] {
    if (m_finished) return;
    // A close during the handshake is an error. Once linked, the exchange decides: a body framed
    // by the close completes, but 60 bytes of a declared 100 fall through to raiseError with the
    // socket's own code and text.
    if (PeerClosed() && proxyLinked && m_started) {
      // A body that runs to the close is whole now.
      const HttpExchange::Progress p = m_exchange.AtClose();
      if (p.HeadersNew) {
        ReceivedHeaders(HeaderCode(), QString::fromLatin1(m_exchange.Response().HeaderBlock()));
        if (m_finished) return;
      }
      if (p.Complete) {
        FinishGetFile();
        return;
      }
    }
    raiseError(LastErrorCode(), LastErrorText());
  });
}

// The first ending wins. m_finished is set before Close, so an event the closing might raise is
// ignored, and the code and reason are stored before Error so that its handler can read them.
void NewProxySock::raiseError(int code, const QString& reason) {
  if (m_finished) return;
  m_finished = true;
  m_errorReason = reason;
  m_exchange.Abandon();
  SetLastErrorCode(code);
  Close();
  Error(code);
}

// Setting m_finished also silences a refusal already queued by refuseLater, since raiseError then
// returns at once.
void NewProxySock::Abort() {
  m_started = true;
  m_finished = true;
  m_route.CancelLookup();
  m_exchange.Abandon();
  Close();
}

// The code and reason are captured by value because the caller's strings are gone when the call
// runs; Qt drops the call if this object is destroyed first.
void NewProxySock::refuseLater(int code, const QString& reason) {
  // Reported from the event loop, never from inside GetFile, so that the
  // caller has finished setting up when the error arrives.
  QMetaObject::invokeMethod(
      this, [this, code, reason] { raiseError(code, reason); }, Qt::QueuedConnection);
}

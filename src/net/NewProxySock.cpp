#include "net/NewProxySock.h"

#include "app/App.h"
#include "net/ProxySettings.h"

#include <QHostAddress>
#include <climits>

using net::HttpExchange;
using net::SocksHandshake;

namespace {

QString Dotted(quint32 ip) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg((ip >> 24) & 0xFF)
      .arg((ip >> 16) & 0xFF)
      .arg((ip >> 8) & 0xFF)
      .arg(ip & 0xFF);
}

} // namespace

NewProxySock::NewProxySock(QObject* parent) : TCPSocket(parent) {
  try {
    const net::ProxySettings s = net::ProxySettings::Current();
    m_proxyType = s.Type;
    if (m_proxyType != net::kDirect) {
      ProxyAddress = s.Address;
      ProxyPort = s.Port;
      ProxyUsername = s.LoginName;
      ProxyPassword = s.Password;
    }
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:Contructor"));
  }
}

NewProxySock::~NewProxySock() {
  if (m_lookupId != -1) QHostInfo::abortHostLookup(m_lookupId);
}

void NewProxySock::GetFile(const QString& url) {
  try {
    if (m_started) return; // one request per socket
    m_urlLocal = url;
    StartFile();
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:GetFile"));
  }
}

void NewProxySock::GetFile(const QString& url, const QString& file) {
  try {
    m_lfi = file;
    GetFile(url);
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:GetFile"));
  }
}

void NewProxySock::SetFormData(const QStringList& names, const QStringList& values) {
  try {
    m_content = net::FormBody(names, values);
    m_sendContentType = QString::fromLatin1(net::kFormContentType);
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:SetFormData"));
  }
}

QString NewProxySock::ResponseHeader(const QString& name) const {
  return QString::fromLatin1(m_exchange.Response().HeaderValue(name.toLatin1()));
}

void NewProxySock::StartFile() {
  try {
    m_started = true;
    if (m_lfi.isEmpty())
      m_exchange.BeginPage();
    else
      m_exchange.BeginFile(m_lfi);

    m_target = net::SplitUrl(m_urlLocal);
    m_urlLocal = m_target.Url;
    if (!m_target.Valid) {
      refuseLater(net::kRefused);
      return;
    }
    m_sendString = net::BuildRequest(m_target, m_proxyType == net::kHttpProxy, m_content.toUtf8(),
                                     m_sendContentType.toLatin1());
    m_content.clear();
    m_sendContentType.clear();
    connectToProxyOrHost();
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:StartFile"));
  }
}

void NewProxySock::connectToProxyOrHost() {
  if (m_proxyType == net::kDirect) {
    Address = m_target.Host;
    Port = m_target.Port;
    Connect();
    return;
  }
  if (ProxyPort < 1 || ProxyPort > 65535) {
    refuseLater(net::kRefused);
    return;
  }
  Address = ProxyAddress;
  Port = ProxyPort;
  targetPort = m_target.Port;
  if (m_proxyType == net::kSocks5) {
    targetAddress = m_target.Host;
    m_socks = SocksHandshake::Socks5(targetAddress.toUtf8(), targetPort, ProxyUsername.toUtf8(),
                                     ProxyPassword.toUtf8());
    if (!m_socks->Valid()) {
      refuseLater(net::kRefused);
      return;
    }
  } else if (m_proxyType == net::kSocks4) {
    if (!SocksHandshake::Socks4(0, targetPort, ProxyUsername.toUtf8()).Valid()) {
      refuseLater(net::kRefused);
      return;
    }
    // SOCKS4 carries an IPv4 address: the name is resolved here, without
    // blocking, before the connection to the proxy is made.
    QHostAddress literal;
    if (literal.setAddress(m_target.Host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
      onSocks4Lookup(QHostInfo());
      return;
    }
    m_lookupId = QHostInfo::lookupHost(m_target.Host, this, &NewProxySock::onSocks4Lookup);
    return;
  } else {
    targetAddress = m_target.Host;
  }
  Connect();
}

void NewProxySock::onSocks4Lookup(const QHostInfo& info) {
  try {
    m_lookupId = -1;
    if (m_finished) return;
    // No IPv4 address: 0.0.0.1, and the proxy's answer decides.
    quint32 ip = 1;
    QHostAddress literal;
    if (literal.setAddress(m_target.Host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
      ip = literal.toIPv4Address();
    } else {
      for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
          ip = a.toIPv4Address();
          break;
        }
      }
    }
    targetAddress = Dotted(ip);
    m_socks = SocksHandshake::Socks4(ip, targetPort, ProxyUsername.toUtf8());
    if (!m_socks->Valid()) {
      raiseError(net::kRefused);
      return;
    }
    Connect();
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:StartFile"));
  }
}

void NewProxySock::SocketConnected() {
  try {
    if (m_finished) return;
    if ((m_proxyType == net::kSocks4 || m_proxyType == net::kSocks5) && m_socks) {
      ProxyConnected();
      if (m_finished) return;
      proxyLinked = false;
      sentPass = false;
      Write(m_socks->Opening());
    } else {
      proxyLinked = true;
      Write(m_sendString);
      Connected();
    }
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:Connected"));
  }
}

void NewProxySock::SocketDataAvailable() {
  try {
    if (m_finished) {
      ReadAll();
      return;
    }
    if ((m_proxyType == net::kSocks4 || m_proxyType == net::kSocks5) && !proxyLinked) {
      if (!m_socks) {
        ReadAll();
        return;
      }
      const SocksHandshake::Result r = net::RunHandshakeStep(*this, *m_socks);
      sentPass = m_socks->SentPass();
      switch (r) {
      case SocksHandshake::Result::NeedMore:
        return;
      case SocksHandshake::Result::Linked:
        Write(m_sendString);
        Connected();
        proxyLinked = true;
        if (m_finished || BytesAvailable() <= 0) return;
        break;
      case SocksHandshake::Result::IncompatibleVersion:
      case SocksHandshake::Result::BadPassword:
      case SocksHandshake::Result::Refused:
        // Closed before the event, so that nothing of this connection follows it.
        m_finished = true;
        m_exchange.Abandon();
        Close();
        if (r == SocksHandshake::Result::IncompatibleVersion)
          ProxyIncompatibleVersion();
        else if (r == SocksHandshake::Result::BadPassword)
          ProxyBadPassword();
        return;
      }
    }
    ProcessData(ReadAll());
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:DataAvailable"));
  }
}

void NewProxySock::ProcessData(const QByteArray& data) {
  try {
    const HttpExchange::Progress p = m_exchange.Feed(data);
    if (p.HeadersNew) {
      ReceivedHeaders(HeaderCode(), QString::fromLatin1(m_exchange.Response().HeaderBlock()));
      if (m_finished) return;
    }
    if (p.Failed) {
      raiseError(net::kRefused);
      return;
    }
    if (p.Complete) FinishGetFile();
    DataReceived(int(std::min<qint64>(m_exchange.Response().HeldBytes(), INT_MAX)));
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:ProcessData"));
  }
}

void NewProxySock::FinishGetFile() {
  try {
    m_finished = true;
    if (BytesAvailable() > 0) ReadAll();
    if (!m_exchange.IsFile()) {
      PageReceived(m_exchange.TakePage());
    } else if (!m_exchange.FinishFile()) {
      SetLastErrorCode(net::kRefused);
      Error(net::kRefused);
    } else {
      FileDownloaded(m_lfi);
    }
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:FinishGetFile"));
  }
}

void NewProxySock::SocketError() {
  try {
    if (m_finished) return;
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
    raiseError(LastErrorCode());
  } catch (const std::exception& e) {
    App::Instance().HandleError(e, QStringLiteral("NewProxySock:Error"));
  }
}

void NewProxySock::raiseError(int code) {
  if (m_finished) return;
  m_finished = true;
  m_exchange.Abandon();
  SetLastErrorCode(code);
  Close();
  Error(code);
}

void NewProxySock::Abort() {
  m_finished = true;
  if (m_lookupId != -1) QHostInfo::abortHostLookup(m_lookupId);
  m_lookupId = -1;
  m_exchange.Abandon();
  Close();
}

void NewProxySock::refuseLater(int code) {
  // Reported from the event loop, never from inside GetFile, so that the
  // caller has finished setting up when the error arrives.
  QMetaObject::invokeMethod(
      this, [this, code] { raiseError(code); }, Qt::QueuedConnection);
}

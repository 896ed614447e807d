#include "net/ProxyHTTPSocket.h"

#include "app/App.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>

ProxyHTTPTimer::ProxyHTTPTimer(ProxyHTTPSocket* socket, int trackingIndex)
    : Timer(socket), MyProxyHTTPSocket(socket), TrackingIndex(trackingIndex) {}

void ProxyHTTPTimer::Action() {
  if (MyProxyHTTPSocket) MyProxyHTTPSocket->TimerTimeout();
}

ProxyHTTPSocket::ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks,
                                 int timeoutSeconds, int trackingIndex)
    : ProxyHTTPSocket(std::move(callbacks), timeoutSeconds, trackingIndex, 0) {}

ProxyHTTPSocket::ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks,
                                 int timeoutSeconds, int trackingIndex, int hops)
    : m_timeoutSeconds(timeoutSeconds), m_hops(hops) {
  try {
    Success = false;
    TrackingIndex = trackingIndex;
    CallingObject = std::move(callbacks);
    MyProxyHTTPTimer = new ProxyHTTPTimer(this, TrackingIndex);
    MyProxyHTTPTimer->SetEnabled(false);
    MyProxyHTTPTimer->SetMode(Timer::ModeMultiple);
    // A time-out below one second would end every download at once; one past
    // what a timer can count in milliseconds would overflow.
    MyProxyHTTPTimer->SetPeriod(std::clamp(timeoutSeconds, 1, INT_MAX / 1000) * 1000);
    MyProxyHTTPTimer->Reset();
    MyProxyHTTPTimer->SetEnabled(true);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:Constructor"));
  }
}

ProxyHTTPSocket::~ProxyHTTPSocket() {
  try {
    CallingObject.reset();
    if (MyProxyHTTPTimer) MyProxyHTTPTimer->MyProxyHTTPSocket = nullptr;
    MyProxyHTTPTimer = nullptr;
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:Destructor"));
  }
}

void ProxyHTTPSocket::endTimer() {
  if (!MyProxyHTTPTimer) return;
  MyProxyHTTPTimer->SetEnabled(false);
  MyProxyHTTPTimer->SetMode(Timer::ModeOff);
  MyProxyHTTPTimer->MyProxyHTTPSocket = nullptr;
  MyProxyHTTPTimer->deleteLater();
  MyProxyHTTPTimer = nullptr;
}

void ProxyHTTPSocket::release() {
  // The download is over: the socket goes, with its connection, once the
  // current event has returned.
  m_ended = true;
  endTimer();
  deleteLater();
}

void ProxyHTTPSocket::reportError(int code) {
  const bool deliver = !m_ended && !Success && CallingObject;
  // Ended before the callback: a callback that starts new downloads finds this
  // one finished.
  release();
  if (deliver) CallingObject->SocketDownloadError(code);
}

void ProxyHTTPSocket::TimerTimeout() {
  if (!MyProxyHTTPTimer) return;
  Abort();
  reportError(kIdleTimeout);
}

void ProxyHTTPSocket::ProxyIncompatibleVersion() { reportError(kProxyIncompatibleVersionCode); }

void ProxyHTTPSocket::ProxyBadPassword() { reportError(kProxyBadPasswordCode); }

void ProxyHTTPSocket::ReceivedHeaders(int status, const QString& headers) {
  try {
    MyHeaderCode = status;
    MyHeaderContent = headers;
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:ReceivedHeaders"));
  }
}

void ProxyHTTPSocket::DataReceived(int bytes) {
  try {
    if (MyProxyHTTPTimer) MyProxyHTTPTimer->Reset();
    if (CallingObject) CallingObject->DataReceived(bytes);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:DataReceived"));
  }
}

void ProxyHTTPSocket::Error(int code) {
  try {
    endTimer();
    // After a result or a redirect hand-over the error is not passed on.
    reportError(code);
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:Error"));
  }
}

void ProxyHTTPSocket::PageReceived(const QByteArray& content) {
  try {
    endTimer();
    if (m_ended) return;
    if (MyHeaderCode == 301 || MyHeaderCode == 302) {
      followRedirect(false);
      return;
    }
    m_ended = true;
    deleteLater();
    if (CallingObject) {
      Success = true;
      CallingObject->PageReceived(MyHeaderCode, MyHeaderContent, net::PageText(txt::ToCR(content)));
    }
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:PageReceived"));
  }
}

void ProxyHTTPSocket::FileDownloaded(const QString& file) {
  try {
    endTimer();
    if (m_ended) return;
    if (MyHeaderCode == 301 || MyHeaderCode == 302) {
      followRedirect(true);
      return;
    }
    m_ended = true;
    deleteLater();
    if (CallingObject) {
      Success = true;
      CallingObject->FileDownloaded(MyHeaderCode, MyHeaderContent, file);
    }
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ProxyHTTPSocket:FileDownloaded"));
  }
}

void ProxyHTTPSocket::followRedirect(bool toFile) {
  // The Location header itself, resolved against this request's URL; only
  // http, and no further than kMaxRedirects hops.
  const QString next = net::ResolveRedirect(URLLocal(), ResponseHeader(QStringLiteral("Location")));
  if (next.isEmpty() || m_hops >= kMaxRedirects || !CallingObject) {
    reportError(net::kRefused);
    return;
  }
  auto* follow = new ProxyHTTPSocket(CallingObject, m_timeoutSeconds, 0, m_hops + 1);
  Success = true;
  release();
  if (toFile)
    follow->GetFile(next, LFI());
  else
    follow->GetFile(next);
  CallingObject.reset();
}

#include "net/ProxyHTTPSocket.h"

#include "net/ProxySettings.h"
#include "platform/ErrorReport.h"
#include "platform/Text.h"

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <climits>

ProxyHTTPTimer::ProxyHTTPTimer(ProxyHTTPSocket* socket, int trackingIndex)
    : Timer(socket), MyProxyHTTPSocket(socket), TrackingIndex(trackingIndex) {}

void ProxyHTTPTimer::Action() {
  if (MyProxyHTTPSocket) MyProxyHTTPSocket->TimerTimeout();
}

ProxyHTTPSocket::ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks,
                                 int timeoutSeconds, int trackingIndex, QObject* parent)
    : ProxyHTTPSocket(std::move(callbacks), timeoutSeconds, trackingIndex, 0, nullptr) {
  setParent(parent);
}

ProxyHTTPSocket::ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks,
                                 int timeoutSeconds, int trackingIndex, int hops,
                                 ProxyHTTPSocket* root)
    : m_timeoutSeconds(timeoutSeconds), m_hops(hops), m_root(root ? root : this) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:Constructor"), [&] {
    Success = false;
    TrackingIndex = trackingIndex;
    CallingObject = std::move(callbacks);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ProxyHTTPSocket::deadlinePassed);
    MyProxyHTTPTimer = new ProxyHTTPTimer(this, TrackingIndex);
    MyProxyHTTPTimer->SetEnabled(false);
    MyProxyHTTPTimer->SetMode(Timer::ModeMultiple);
    // A time-out below one second would end every download at once; one past
    // what a timer can count in milliseconds would overflow.
    MyProxyHTTPTimer->SetPeriod(std::clamp(timeoutSeconds, 1, INT_MAX / 1000) * 1000);
    MyProxyHTTPTimer->Reset();
    MyProxyHTTPTimer->SetEnabled(true);
  });
}

ProxyHTTPSocket::~ProxyHTTPSocket() {
  // Reports nothing and asks nothing of the application: it may be gone.
  // The follow-up chain, the connection, the look-up and a temporary file go
  // with the members; the idle timer, a child, with the object.
  m_aborted = true;
  m_follow.reset();
  if (MyProxyHTTPTimer) {
    MyProxyHTTPTimer->SetEnabled(false);
    MyProxyHTTPTimer->MyProxyHTTPSocket = nullptr;
  }
}

void ProxyHTTPSocket::GetFile(const QString& url) {
  if (m_aborted) return;
  startDeadline();
  NewProxySock::GetFile(url);
}

void ProxyHTTPSocket::GetFile(const QString& url, const QString& file) {
  if (m_aborted) return;
  startDeadline();
  NewProxySock::GetFile(url, file);
}

void ProxyHTTPSocket::startDeadline() {
  if (m_root != this || m_deadline.isActive() || m_ended) return;
  m_deadline.start(std::chrono::seconds(net::DeadlineSeconds(m_timeoutSeconds)));
}

void ProxyHTTPSocket::Abort() {
  m_aborted = true;
  m_ended = true;
  m_deadline.stop();
  stopIdleTimer();
  m_follow.reset();
  NewProxySock::Abort();
}

void ProxyHTTPSocket::stopIdleTimer() {
  if (!MyProxyHTTPTimer) return;
  MyProxyHTTPTimer->SetEnabled(false);
  MyProxyHTTPTimer->SetMode(Timer::ModeOff);
}

void ProxyHTTPSocket::settle() {
  m_ended = true;
  stopIdleTimer();
  m_root->m_deadline.stop();
}

void ProxyHTTPSocket::deliver(std::function<void(ProxyHTTPSocketCallbacks&)> call, bool thenClose) {
  if (m_aborted || !CallingObject) {
    if (thenClose) Close();
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, call = std::move(call), thenClose] {
        if (m_aborted) return;
        // The owner may destroy this socket inside the call: a copy of the
        // callbacks' handle keeps them alive through it, and nothing of the
        // socket is touched after it unless it is still there.
        const QPointer<ProxyHTTPSocket> alive(this);
        const std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks = CallingObject;
        if (callbacks) call(*callbacks);
        if (thenClose && alive) Close();
      },
      Qt::QueuedConnection);
}

void ProxyHTTPSocket::reportError(int code, const QString& reason) {
  if (m_ended) return;
  settle();
  NewProxySock::Abort();
  deliver([code, reason](ProxyHTTPSocketCallbacks& c) { c.SocketDownloadError(code, reason); });
}

void ProxyHTTPSocket::TimerTimeout() {
  if (!m_ended)
    reportError(kIdleTimeout, QStringLiteral("nothing received for %1 s").arg(m_timeoutSeconds));
}

void ProxyHTTPSocket::deadlinePassed() {
  // The whole chain ends; the first socket reports, whichever hop ran.
  if (m_aborted) return;
  m_follow.reset();
  m_ended = false;
  reportError(kIdleTimeout,
              QStringLiteral("not done within %1 s").arg(net::DeadlineSeconds(m_timeoutSeconds)));
}

void ProxyHTTPSocket::ProxyIncompatibleVersion() {
  reportError(kProxyIncompatibleVersionCode, QStringLiteral("the SOCKS proxy refused the request"));
}

void ProxyHTTPSocket::ProxyBadPassword() {
  reportError(kProxyBadPasswordCode, QStringLiteral("the SOCKS proxy refused the login"));
}

void ProxyHTTPSocket::ReceivedHeaders(int status, const QString& headers) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:ReceivedHeaders"), [&] {
    MyHeaderCode = status;
    MyHeaderContent = headers;
  });
}

void ProxyHTTPSocket::DataReceived(int bytes) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:DataReceived"), [&] {
    if (MyProxyHTTPTimer && !m_ended) MyProxyHTTPTimer->Reset();
    deliver([bytes](ProxyHTTPSocketCallbacks& c) { c.DataReceived(bytes); });
  });
}

void ProxyHTTPSocket::Error(int code) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:Error"), [&] {
    // After a result or a redirect hand-over the error is not passed on.
    reportError(code, ErrorReason());
  });
}

void ProxyHTTPSocket::PageReceived(const QByteArray& content) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:PageReceived"), [&] {
    if (m_ended) return;
    if (MyHeaderCode == 301 || MyHeaderCode == 302) {
      followRedirect(false);
      return;
    }
    settle();
    Success = true;
    // The connection is done with: it closes once the outcome is handed
    // over, and the socket waits for its owner.
    deliver([status = MyHeaderCode, headers = MyHeaderContent,
             text = net::PageText(txt::ToCR(content))](
                ProxyHTTPSocketCallbacks& c) { c.PageReceived(status, headers, text); },
            true);
  });
}

void ProxyHTTPSocket::FileDownloaded(const QString& file) {
  ErrorReport::Guarded(QStringLiteral("ProxyHTTPSocket:FileDownloaded"), [&] {
    if (m_ended) return;
    if (MyHeaderCode == 301 || MyHeaderCode == 302) {
      followRedirect(true);
      return;
    }
    settle();
    Success = true;
    deliver([status = MyHeaderCode, headers = MyHeaderContent,
             file](ProxyHTTPSocketCallbacks& c) { c.FileDownloaded(status, headers, file); },
            true);
  });
}

void ProxyHTTPSocket::followRedirect(bool toFile) {
  // The Location header's bytes, resolved against this request's URL; only
  // http, and no further than kMaxRedirects hops.
  const QString next =
      net::ResolveRedirectBytes(URLLocal(), ResponseHeaderBytes(QStringLiteral("Location")));
  if (next.isEmpty() || m_hops >= kMaxRedirects || !CallingObject) {
    reportError(net::kRefused, next.isEmpty()
                                   ? QStringLiteral("a redirect without a usable location")
                                   : QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
    return;
  }
  // This hop is over: its connection and idle timer stop, and the follow-up
  // reports from now on. The deadline of the chain keeps running.
  m_ended = true;
  stopIdleTimer();
  Close();
  m_follow.reset(new ProxyHTTPSocket(CallingObject, m_timeoutSeconds, 0, m_hops + 1, m_root));
  m_follow->SetMaxBodyBytes(MaxBodyBytes());
  if (toFile)
    m_follow->GetFile(next, LFI());
  else
    m_follow->GetFile(next);
}

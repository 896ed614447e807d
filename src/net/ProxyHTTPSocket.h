#pragma once
// The download socket of the city steps, the moon picture, the radar viewer's
// frames and the single radar refresh. Make one per request with new, start it
// with GetFile and keep no reference: it reports to its callback object and
// deletes itself once the download has ended. An idle timer ends a download
// that has received nothing for timeoutSeconds; a 301 or 302 answer is
// followed by a new socket (at most 5 hops, http only, each with its own idle
// timer) that reports to the same callback object.

#include "net/NewProxySock.h"
#include "net/ProxyHTTPSocketCallbacks.h"
#include "platform/Timer.h"

#include <memory>

class ProxyHTTPSocket;

class ProxyHTTPTimer : public Timer {
  Q_OBJECT
public:
  ProxyHTTPTimer(ProxyHTTPSocket* socket, int trackingIndex);

  ProxyHTTPSocket* MyProxyHTTPSocket = nullptr;
  int TrackingIndex = 0;

protected:
  void Action() override;
};

class ProxyHTTPSocket : public NewProxySock {
  Q_OBJECT
public:
  static constexpr int kIdleTimeout = -10;
  static constexpr int kProxyIncompatibleVersionCode = -91;
  static constexpr int kProxyBadPasswordCode = -93;
  static constexpr int kMaxRedirects = 5;

  ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks, int timeoutSeconds,
                  int trackingIndex);
  ~ProxyHTTPSocket() override;

  // Called by the idle timer.
  void TimerTimeout();

  std::shared_ptr<ProxyHTTPSocketCallbacks> CallingObject;
  int MyHeaderCode = 0;
  QString MyHeaderContent;
  ProxyHTTPTimer* MyProxyHTTPTimer = nullptr;
  int TrackingIndex = 0;
  bool Success = false;

protected:
  void ProxyIncompatibleVersion() override;
  void ProxyBadPassword() override;
  void ReceivedHeaders(int status, const QString& headers) override;
  void Error(int code) override;
  void FileDownloaded(const QString& file) override;
  void DataReceived(int bytes) override;
  void PageReceived(const QByteArray& content) override;

private:
  // A redirect's follow-up socket.
  ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks, int timeoutSeconds,
                  int trackingIndex, int hops);
  void endTimer();
  void release();
  void reportError(int code);
  void followRedirect(bool toFile);

  int m_timeoutSeconds = 20;
  int m_hops = 0;
  // An outcome was delivered or handed on; nothing more reaches the callbacks.
  bool m_ended = false;
};

#pragma once
// The download socket of the city steps, the moon picture, the radar viewer's
// frames and the single radar refresh.
//
// The requester owns the socket (a std::unique_ptr, or a QObject parent), makes
// one per request and starts it with GetFile. The socket reports to its
// callback object: any number of DataReceived calls, then exactly one outcome
// (PageReceived, FileDownloaded or SocketDownloadError). After the outcome it
// sits idle, its connection closed, until its owner destroys it; it never
// deletes itself.
//
// Every call to the callbacks comes from the event loop, with nothing of the
// socket's own work on the stack, so the owner may destroy the socket from
// inside any of them. Abort(), or destroying the socket, ends the download at
// any stage (connecting, SOCKS handshake, headers, body, between redirect
// hops): nothing more reaches the callbacks, the connection and every timer
// stop, and no file is written or left behind (the target of a file download
// stays as it was).
//
// The socket holds its callback object (a shared handle), so a callback
// object that also owns its socket must destroy the socket, or Abort() it,
// when it goes away itself.
//
// An idle timer ends a download that has received nothing for timeoutSeconds,
// and an overall deadline (net::DeadlineSeconds) one that takes too long in
// all, both with -10. A 301 or 302 answer is followed by a follow-up socket
// that this socket owns and that reports to the same callbacks (at most 5
// hops, http only, each hop with its own idle timer; the deadline covers them
// all).

#include "net/NewProxySock.h"
#include "net/ProxyHTTPSocketCallbacks.h"
#include "platform/Timer.h"

#include <QTimer>
#include <functional>
#include <memory>

class ProxyHTTPSocket;

// The idle timer: a child of its socket, so it stops and goes with it.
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
                  int trackingIndex, QObject* parent = nullptr);
  ~ProxyHTTPSocket() override;

  // Fetches `url` as a page, or into `file` (a path). Returns at once; one
  // request per socket.
  void GetFile(const QString& url) override;
  void GetFile(const QString& url, const QString& file) override;
  // Ends the download at whatever stage it is; nothing more is delivered.
  void Abort() override;

  // Called by the idle timer.
  void TimerTimeout();

  std::shared_ptr<ProxyHTTPSocketCallbacks> CallingObject;
  int MyHeaderCode = 0;
  QString MyHeaderContent;
  ProxyHTTPTimer* MyProxyHTTPTimer = nullptr;
  int TrackingIndex = 0;
  // The outcome was a page or a file.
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
  // A redirect's follow-up socket, owned by `root`'s chain.
  ProxyHTTPSocket(std::shared_ptr<ProxyHTTPSocketCallbacks> callbacks, int timeoutSeconds,
                  int trackingIndex, int hops, ProxyHTTPSocket* root);
  void startDeadline();
  void deadlinePassed();
  void stopIdleTimer();
  // The outcome is decided: no other follows from this socket's chain.
  void settle();
  void reportError(int code, const QString& reason);
  void followRedirect(bool toFile);
  // Hands `call` to the callbacks from the event loop, unless the download is
  // aborted or the socket gone by then. With `thenClose`, the connection is
  // closed once the callbacks have the outcome, if the socket is still there.
  void deliver(std::function<void(ProxyHTTPSocketCallbacks&)> call, bool thenClose = false);

  int m_timeoutSeconds = 20;
  int m_hops = 0;
  // The first socket of the chain (this one unless a follow-up).
  ProxyHTTPSocket* m_root = nullptr;
  std::unique_ptr<ProxyHTTPSocket> m_follow;
  // The overall deadline, kept by the first socket.
  QTimer m_deadline;
  // An outcome was delivered or handed on; nothing more is decided here.
  bool m_ended = false;
  // Abort(): nothing at all reaches the callbacks any more.
  bool m_aborted = false;
};

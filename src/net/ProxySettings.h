#pragma once
// The transport's settings: where downloads go (the proxy), how long one may
// take in all, and the one place the proxy password is held in memory. The
// preferences reader and the proxy window write them; GlobalStuff gives the
// proxy settings their program-wide names.

#include <QString>

namespace net {

// Proxy types as the settings store them.
enum ProxyKind { kDirect = 0, kSocks4 = 4, kSocks5 = 5, kHttpProxy = 6 };

// The proxy settings as stored.
struct StoredProxySettings {
  bool UseProxy = false;
  QString Address = QStringLiteral("127.0.0.1");
  int Port = 1080;
  // 4 SOCKS4, 5 SOCKS5, 6 HTTP proxy.
  int Type = kSocks4;
  QString LoginName;
  // Held in memory only: its lasting home is the credential store, from which
  // LoadProxyPassword reads it once. Never log it.
  QString LoginPassword;
};
inline StoredProxySettings StoredProxy;

// Reads the proxy password from the program's credential store into
// StoredProxy, once: later calls keep what the first read (or the proxy
// window) left there. Call it before the first download; it may wait for the
// store's answer. False when the store did not answer (nothing changes then).
bool LoadProxyPassword();
// Asks the credential store for the password without waiting; its answer is
// taken as LoadProxyPassword takes it, once it comes.
void LoadProxyPasswordLater();
// The password the preferences file itself held: the password of this run,
// whatever the credential store answers later.
void UseProxyPassword(const QString& password);
// The proxy password for a handshake that is about to run.
const QString& ProxyPassword();

// The longest a download may take in all, in seconds, however steadily bytes
// arrive. 0 (the default): ten times the download's idle time-out, and at
// least 120 s.
inline int DownloadDeadlineSeconds = 0;
// The deadline for a download with this idle time-out, in seconds.
int DeadlineSeconds(int idleTimeoutSeconds);

// Where a request goes, as one value. The password is not part of it: it is
// taken from StoredProxy when the handshake that sends it is planned.
struct ProxySettings {
  // 0 for a direct connection; otherwise the stored type (4, 5, 6, or a value
  // only a hand-edited preferences file holds).
  int Type = kDirect;
  QString Address;
  int Port = 0;
  QString LoginName;

  // The settings as they are now: Type 0 unless UseProxy is on and the type
  // is at least 1.
  static ProxySettings Current();
};

} // namespace net

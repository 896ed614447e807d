#pragma once
// The proxy settings as one value, taken from GlobalStuff, and the one place
// the proxy password is read from.

#include <QString>

namespace net {

// The proxy password. The only reader of the setting in the transport, so that
// its lasting home (the credential store) can be connected here. Never log it.
QString ProxyPassword();

// Proxy types as the settings store them.
enum ProxyKind { kDirect = 0, kSocks4 = 4, kSocks5 = 5, kHttpProxy = 6 };

struct ProxySettings {
  // 0 for a direct connection; otherwise the stored type (4, 5, 6, or a value
  // only a hand-edited preferences file holds).
  int Type = kDirect;
  QString Address;
  int Port = 0;
  QString LoginName;
  QString Password;

  // The settings as they are now: Type 0 unless GlobalUseProxy is on and
  // ProxyType is at least 1.
  static ProxySettings Current();
};

} // namespace net

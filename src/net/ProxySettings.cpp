#include "net/ProxySettings.h"

#include "platform/CredentialStore.h"

#include <algorithm>
#include <climits>

namespace net {

namespace {
bool g_passwordLoaded = false;
} // namespace

bool LoadProxyPassword() {
  if (g_passwordLoaded) return true;
  const std::optional<QString> stored =
      CredentialStore::Instance().Read(CredentialStore::ProxyPasswordKey());
  if (!stored) return false;
  g_passwordLoaded = true;
  // A password the proxy window set this session wins over an empty entry.
  if (!stored->isEmpty() || StoredProxy.LoginPassword.isEmpty())
    StoredProxy.LoginPassword = *stored;
  return true;
}

void LoadProxyPasswordLater() {
  CredentialStore::Instance().ReadLater(CredentialStore::ProxyPasswordKey(),
                                        [](const std::optional<QString>& secret) {
                                          if (secret) LoadProxyPassword();
                                        });
}

void UseProxyPassword(const QString& password) {
  // The store may still be answering a read it was asked before the file was
  // read: that answer is older than the file.
  g_passwordLoaded = true;
  StoredProxy.LoginPassword = password;
}

const QString& ProxyPassword() { return StoredProxy.LoginPassword; }

int DeadlineSeconds(int idleTimeoutSeconds) {
  if (DownloadDeadlineSeconds > 0) return DownloadDeadlineSeconds;
  const int idle = std::clamp(idleTimeoutSeconds, 1, INT_MAX / 10);
  return std::max(10 * idle, 120);
}

ProxySettings ProxySettings::Current() {
  ProxySettings s;
  if (StoredProxy.UseProxy && StoredProxy.Type >= 1) {
    s.Type = StoredProxy.Type;
    s.Address = StoredProxy.Address;
    s.Port = StoredProxy.Port;
    s.LoginName = StoredProxy.LoginName;
  }
  return s;
}

} // namespace net

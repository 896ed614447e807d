#include "net/ProxySettings.h"

#include "app/GlobalStuff.h"

namespace net {

QString ProxyPassword() { return GlobalStuff::ProxyLoginPassword; }

ProxySettings ProxySettings::Current() {
  ProxySettings s;
  if (GlobalStuff::GlobalUseProxy && GlobalStuff::ProxyType >= 1) {
    s.Type = GlobalStuff::ProxyType;
    s.Address = GlobalStuff::ProxyAddress;
    s.Port = GlobalStuff::ProxyPort;
    s.LoginName = GlobalStuff::ProxyLoginName;
    s.Password = ProxyPassword();
  }
  return s;
}

} // namespace net

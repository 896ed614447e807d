#include "app/SharedServices.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/MoonSock.h"
#include "app/ServiceHosts.h"
#include "app/UiHooks.h"
#include "net/DialUp.h"

namespace GlobalStuff {

bool WeAreConnected() {
  if (!App::Exists() || !App::Instance().DialUp) return true;
  return DialUp::Current().PPPStatus() == DialUp::kLinkUp;
}

void UpdateManager() {
  // The City Manager window installs the hook once it exists.
  if (UiHooks::UpdateManager) UiHooks::UpdateManager();
}

void UpdateFloat() {
  // The mini windows install the hook once they exist.
  if (UiHooks::UpdateFloat) UiHooks::UpdateFloat();
}

void GetMoonImage() {
  // Offline or without a temporary file the picture stays due: the dial-up
  // thread or the next tick asks again.
  if (!WeAreConnected()) {
    MoonDirty = true;
    return;
  }
  const App* app = App::InstanceOrNull();
  const int timeout = app ? app->TimeoutInSeconds : 20;
  if (!MoonSock::Request(
          QStringLiteral("http://") + MoonHost + QStringLiteral("/cgi-bin/phase.gif"), timeout))
    MoonDirty = true;
}

} // namespace GlobalStuff

void App::DisconnectPPP() {
  if (PPPShouldDisconnect && DialUp && (DisconnectAlways || SVStartedConnection))
    DialUp::Current().PPPDisconnect();
}

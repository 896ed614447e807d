#include "app/SharedServices.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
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
  // The moon-picture receiver is not built yet: the picture stays due, so the
  // dial-up thread or the next tick asks again.
  MoonDirty = true;
}

} // namespace GlobalStuff

void App::DisconnectPPP() {
  if (PPPShouldDisconnect && DialUp && (DisconnectAlways || SVStartedConnection))
    DialUp::Current().PPPDisconnect();
}

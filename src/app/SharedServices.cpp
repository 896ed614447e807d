#include "app/SharedServices.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/UiHooks.h"
#include "net/DialUp.h"
#include "platform/ErrorReport.h"

namespace GlobalStuff {

bool WeAreConnected() {
  return ErrorReport::Guarded(QStringLiteral("WeAreConnected"), false, [&] {
    // Off dial-up the platform is never asked.
    if (!App::Exists() || !App::Instance().DialUp) return true;
    return DialUp::Current().PPPStatus() == DialUp::kLinkUp;
  });
}

void UpdateManager() {
  // The City Manager window installs the hook once it exists.
  ErrorReport::Guarded(QStringLiteral("UpdateManager"), [&] {
    if (UiHooks::UpdateManager) UiHooks::UpdateManager();
  });
}

void UpdateFloat() {
  // The mini windows install the hook once they exist.
  ErrorReport::Guarded(QStringLiteral("UpdateFloat"), [&] {
    if (UiHooks::UpdateFloat) UiHooks::UpdateFloat();
  });
}

void GetMoonImage() {
  // The moon-picture receiver is not built yet: the picture stays due, so the
  // dial-up thread or the next tick asks again.
  MoonDirty = true;
}

} // namespace GlobalStuff

void App::DisconnectPPP() {
  ErrorReport::Guarded(QStringLiteral("app:DisconnectPPP"), [&] {
    if (PPPShouldDisconnect && DialUp && (DisconnectAlways || SVStartedConnection))
      DialUp::Current().PPPDisconnect();
  });
}

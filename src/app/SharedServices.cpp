#include "app/SharedServices.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/MoonSock.h"
#include "app/ServiceHosts.h"
#include "app/Shell.h"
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
  // The shell rebuilds the open City Manager's list, if one is open.
  ErrorReport::Guarded(QStringLiteral("UpdateManager"), [&] { TheShell().UpdateManager(); });
}

void UpdateManagerRow(const cCity& city) {
  ErrorReport::Guarded(QStringLiteral("UpdateManager"), [&] { TheShell().UpdateManagerRow(city); });
}

void UpdateFloat() {
  // The shell refreshes the open mini windows, if any.
  ErrorReport::Guarded(QStringLiteral("UpdateFloat"), [&] { TheShell().UpdateFloat(); });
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
  ErrorReport::Guarded(QStringLiteral("app:DisconnectPPP"), [&] {
    if (PPPShouldDisconnect && DialUp && (DisconnectAlways || SVStartedConnection))
      DialUp::Current().PPPDisconnect();
  });
}

/*
 * Picks the shell that callers reach: App's own while an App exists, otherwise one shared null
 * shell.
 */
#include "app/Shell.h"

#include "app/App.h"
#include "app/GlobalStuff.h"

#include <QCoreApplication>

NullShell& NullShell::Instance() {
  static NullShell shell;
  return shell;
}

bool NullShell::MiniWindowOpen(bool floating) {
  // Only the pointer is compared, so a hidden window still counts as open.
  return floating ? GlobalStuff::FloatPTR.get() != nullptr
                  : GlobalStuff::NonFloatPTR.get() != nullptr;
}

void NullShell::QuitApplication() { QCoreApplication::quit(); }

Shell& TheShell() noexcept {
  if (App* app = App::InstanceOrNull()) return app->Shell();
  return NullShell::Instance();
}

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "program/Lifetime.h"
#include "program/gui/ProgramShell.h"
#include "program/gui/StratovaneApplication.h"

#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace {
// The handler goes in before the shared libraries' own start-up code runs
// (Qt's among them, which takes milliseconds), so that only the loader's
// mapping of the libraries is left unguarded.
void CatchQuitSignalsAtLoad(int, char**, char**) { Lifetime::CatchQuitSignals(); }
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kCatchQuitSignalsAtLoad)(int, char**, char**) = CatchQuitSignalsAtLoad;
} // namespace

int main(int argc, char** argv) {
  // Already done as the program was loaded; again here in case a library
  // set its own handler since. From here on SIGTERM and SIGINT end the
  // program as Quit does, with status 0; one that comes before the
  // preferences are read ends it without writing anything.
  Lifetime::CatchQuitSignals();
  StratovaneApplication application(argc, argv);
  // One copy per preferences file, settled before anything reads or writes
  // them, so that two starts close together cannot both run.
  const Lifetime::Claim claim = Lifetime::ClaimSession(
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  if (!claim.run) {
    std::fprintf(stderr, "%s\n", claim.message.toLocal8Bit().constData());
    return claim.exitCode;
  }
  ProgramShell shell;
  App app(shell);
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX started"));
  application.OpenOnFirstTurn();
  const int rc = application.exec();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX quit"));
  // Everything the user keeps was saved before the event loop ended, and
  // every download ended with it (App::Event_Close). What is left may only
  // wait: the network layer's tear-down waits for every host look-up still
  // under way, which a resolver that does not answer keeps for seconds. So
  // the process ends here, without that tear-down.
  if (claim.lock) claim.lock->Release();
  std::fflush(nullptr);
  std::_Exit(rc);
}

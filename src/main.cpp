#include "app/GlobalStuff.h"
#include "app/gui/StratovaneApplication.h"
#include "program/Lifetime.h"
#include "program/gui/ProgramWindows.h"

#include <QStandardPaths>
#include <cstdio>

int main(int argc, char** argv) {
  StratovaneApplication application(argc, argv);
  // One copy per session, settled before anything reads or writes the
  // preferences, so that two starts close together cannot both run.
  const Lifetime::Claim claim = Lifetime::ClaimSession(
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  if (!claim.run) {
    std::fprintf(stderr, "%s\n", claim.message.toLocal8Bit().constData());
    return claim.exitCode;
  }
  ProgramWindows::InstallProgram();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX started"));
  application.OpenOnFirstTurn();
  const int rc = application.exec();
  GlobalStuff::WriteToConsole(QStringLiteral("StratovaneX quit"));
  return rc;
}

#pragma once
// The program's lifetime outside the menu commands: one copy per user
// session, and the rule that no save is made before the start-up has read the
// preferences nor after Quit has saved them.

#include <QString>
#include <memory>

class QLockFile;

namespace Lifetime {

// What a start found about another copy of the program.
struct Claim {
  // This copy runs on.
  bool run = true;
  // Otherwise it ends with this status; `message` says why (standard error).
  int exitCode = 0;
  QString message;
  // Without a session bus: the lock held beside the preferences until exit.
  std::shared_ptr<QLockFile> lock;
};

// Takes the program's name on the session bus before anything reads or
// writes the preferences. When another copy holds it, asks that copy to
// bring its windows forward and answers that this one ends with status 0.
// Without a session bus a lock file in `preferencesFolder` stands in, and a
// second copy does not start.
Claim ClaimSession(const QString& preferencesFolder);

// The lock file's path in `preferencesFolder`.
QString LockPath(const QString& preferencesFolder);

// Whether a save may be made now: not before the load has finished (it would
// replace the file with what little was read), nor after Quit has made its
// save (a window that closes then would save over it).
bool SaveAllowed();

} // namespace Lifetime

#pragma once
// The program's lifetime outside the menu commands: SIGTERM and SIGINT from
// the first moment, one copy per preferences file, and the rule that no save
// is made before the start-up has read the preferences nor after Quit has
// saved them.

#include <QByteArray>
#include <QString>
#include <memory>

namespace Lifetime {

// ---- quit signals ----
// Catches SIGTERM and SIGINT from now on, for the rest of the process: the
// handler only notes the signal and wakes QuitSignalDescriptor, which the
// application turns into Quit once its event loop runs. main calls it before
// anything else, so that no moment of the start ends the program with the
// signal's default status. Both signals are let through from then on (the
// program's front door holds them back while the program loads).
void CatchQuitSignals();
// Whether SIGTERM or SIGINT has come.
bool QuitSignalled();
// Readable once a signal has come, one byte per signal, never blocking; -1
// when none could be made (the flag alone tells then).
int QuitSignalDescriptor();

// ---- one copy per preferences file ----
// The lock file beside the preferences, held by the running copy.
class PreferencesLock {
public:
  PreferencesLock(int fd, QString path, bool kernelLock);
  ~PreferencesLock();
  PreferencesLock(const PreferencesLock&) = delete;
  PreferencesLock& operator=(const PreferencesLock&) = delete;

  // Gives the lock up and removes its file; the process's end gives it up
  // too, and the file it leaves is taken over by the next start.
  void Release();
  const QString& Path() const { return m_path; }

private:
  int m_fd = -1;
  QString m_path;
  // Held by the kernel (flock); otherwise only the file's content tells.
  bool m_kernelLock = true;
};

// What a start found about another copy of the program.
struct Claim {
  // This copy runs on.
  bool run = true;
  // Otherwise it ends with this status; `message` says why (standard error).
  int exitCode = 0;
  QString message;
  // The lock beside the preferences, held until exit.
  std::shared_ptr<PreferencesLock> lock;
};

// Settles, before anything reads or writes the preferences, whether this copy
// runs. First the program's name on the session bus: when another copy of
// this session holds it, that copy is asked to bring its windows forward and
// this one ends with status 0. Then, with a bus or without, the lock beside
// the preferences file in `preferencesFolder` (ClaimPreferences), which a
// copy of another session (another bus, or none) on the same file holds.
Claim ClaimSession(const QString& preferencesFolder);

// The lock beside the preferences file in `preferencesFolder`. A lock that a
// live copy holds ends this one with status 1, naming that copy's process and
// the preferences file. A lock that no live copy holds is taken over whatever
// its file holds (nothing, junk, a process that ended, a process of another
// program). A lock that cannot be made or written ends this copy with status
// 1 and the system's reason; a path that holds no plain file (a link, a
// folder, a FIFO...) ends it with status 1, naming what it holds, untouched.
Claim ClaimPreferences(const QString& preferencesFolder);

// Where the file system keeps no locks, the lock file's content decides:
// whether `content` names a live process of `program` (its name as the
// system gives it) on this machine, other than this one.
bool NamesLiveCopy(const QByteArray& content, const QByteArray& program);

// The lock file's path in `preferencesFolder`.
QString LockPath(const QString& preferencesFolder);

// Whether a save may be made now: not before the load has finished (it would
// replace the file with what little was read), nor after Quit has made its
// save (a window that closes then would save over it).
bool SaveAllowed();

} // namespace Lifetime

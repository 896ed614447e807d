#include "program/Lifetime.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "platform/ReplaceFile.h"
#include "prefs/prefFileItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lifetime {

// ---- quit signals ----------------------------------------------------------------

namespace {
int g_quitPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_quitSignalled = 0;

void onQuitSignal(int) {
  // Only async-signal-safe work here: note it and wake the event loop. The
  // pipe never blocks; a full one has enough bytes to wake it already.
  const int saved = errno;
  g_quitSignalled = 1;
  if (g_quitPipe[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &c, 1);
  }
  errno = saved;
}
} // namespace

void CatchQuitSignals() {
  if (g_quitPipe[0] < 0 &&
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_quitPipe) != 0)
    g_quitPipe[0] = g_quitPipe[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // The program's front door holds both back while the program loads: one
  // that came meanwhile is answered now, by the handler.
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGINT);
  sigprocmask(SIG_UNBLOCK, &quit, nullptr);
}

bool QuitSignalled() { return g_quitSignalled != 0; }

int QuitSignalDescriptor() { return g_quitPipe[0]; }

// ---- one copy per preferences file -----------------------------------------------

namespace {
const QString kServiceName = QStringLiteral("org.stratovane.StratovaneX");
const QString kObjectPath = QStringLiteral("/org/stratovane/StratovaneX");
// How long the running copy may take to answer the hand-over, its start
// included: on a busy machine it may own the name for seconds before its
// object answers.
constexpr int kHandOverMs = 30000;
// How often a copy still starting up is asked again.
constexpr int kHandOverRetryMs = 50;
// How long the copy that holds the lock may take to write its process into
// it, between taking it and writing.
constexpr int kHolderWritesMs = 1000;

// What a lock file names: "process\nprogram\nhost\n", as Qt's lock files do.
struct Holder {
  qint64 pid = 0;
  QByteArray host;
};

Holder ParseHolder(const QByteArray& content) {
  const QList<QByteArray> lines = content.split('\n');
  bool ok = false;
  const qint64 pid = lines.value(0).toLongLong(&ok);
  Holder holder;
  if (!ok || pid <= 0) return holder;
  holder.pid = pid;
  holder.host = lines.value(2);
  return holder;
}

QByteArray ReadContent(int fd) {
  char buffer[512];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

QByteArray ProcessName(const QByteArray& pid) {
  QFile comm(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/comm"));
  if (!comm.open(QIODevice::ReadOnly)) return QByteArray();
  return comm.readAll().trimmed();
}

QByteArray OwnHost() { return QSysInfo::machineHostName().toUtf8(); }

// File systems whose kernel keeps no locks (some network ones): the lock
// file's content alone tells then.
bool NoKernelLocks(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

bool WriteHolder(int fd) {
  const QByteArray text =
      QByteArray::number(qint64(::getpid())) + '\n' + ProcessName("self") + '\n' + OwnHost() + '\n';
  if (::ftruncate(fd, 0) != 0) return false;
  qsizetype done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pwrite(fd, text.constData() + done, size_t(text.size() - done), done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += n;
  }
  return true;
}

// What stands at a path that is not a plain file, in words.
QString KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return QStringLiteral("a symbolic link");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  return QStringLiteral("of an unknown kind");
}

// The same file, by device and inode.
bool SameFile(int fd, const QByteArray& path) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

PreferencesLock::PreferencesLock(int fd, QString path, bool kernelLock)
    : m_fd(fd), m_path(std::move(path)), m_kernelLock(kernelLock) {}

PreferencesLock::~PreferencesLock() { Release(); }

void PreferencesLock::Release() {
  if (m_fd < 0) return;
  const QByteArray path = QFile::encodeName(m_path);
  // Removed while still held: a start that opens the file meanwhile finds it
  // held, or, once it is free, no longer under its name, and makes a new one.
  // A lock told by content alone is removed only while it still names us.
  if (m_kernelLock || (SameFile(m_fd, path) && ParseHolder(ReadContent(m_fd)).pid == ::getpid()))
    ::unlink(path.constData());
  ::close(m_fd);
  m_fd = -1;
}

bool NamesLiveCopy(const QByteArray& content, const QByteArray& program) {
  const Holder holder = ParseHolder(content);
  if (holder.pid <= 0 || holder.pid == ::getpid()) return false;
  if (!holder.host.isEmpty() && holder.host != OwnHost()) return false;
  if (::kill(pid_t(holder.pid), 0) != 0 && errno != EPERM) return false;
  const QByteArray name = ProcessName(QByteArray::number(holder.pid));
  return !name.isEmpty() && name == program;
}

QString LockPath(const QString& preferencesFolder) {
  return QDir(preferencesFolder).filePath(kServiceName + QStringLiteral(".lock"));
}

Claim ClaimPreferences(const QString& preferencesFolder) {
  Claim claim;
  const QString path = LockPath(preferencesFolder);
  const QString preferences =
      QDir::toNativeSeparators(QDir(preferencesFolder).filePath(prefFileItem::DefaultFileName()));
  const auto refuse = [&](int error) {
    claim.run = false;
    claim.exitCode = 1;
    claim.message = QStringLiteral("StratovaneX cannot take the lock %1 of its preferences file "
                                   "%2: %3; this copy does not start.")
                        .arg(QDir::toNativeSeparators(path), preferences, SystemText(error));
    return claim;
  };
  // Nothing but a plain file is ever taken as the lock: a link is not
  // followed (its target is none of ours), and a folder, pipe or device is
  // neither written nor removed. Every start is refused until it is gone.
  const auto notPlain = [&](mode_t mode) {
    claim.run = false;
    claim.exitCode = 1;
    claim.message = QStringLiteral("StratovaneX cannot take the lock of its preferences file %1: "
                                   "%2: is not a plain file (%3); remove it to start.")
                        .arg(preferences, QDir::toNativeSeparators(path), KindOf(mode));
    return claim;
  };
  const auto held = [&](qint64 pid) {
    claim.run = false;
    claim.exitCode = 1;
    claim.message =
        (pid > 0 ? QStringLiteral("StratovaneX is already running (process %1)").arg(pid)
                 : QStringLiteral("StratovaneX is already running")) +
        QStringLiteral(" with the preferences file %1; this copy does not start.").arg(preferences);
    return claim;
  };

  QDir().mkpath(preferencesFolder);
  const QByteArray name = QFile::encodeName(path);
  // A copy that gives the lock up removes its file: a file taken just then
  // is no longer the lock, and the next turn takes the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat found {};
    if (::lstat(name.constData(), &found) == 0 && !S_ISREG(found.st_mode))
      return notPlain(found.st_mode);
    // Something put in its place meanwhile is told apart after the open: it
    // does not wait for a pipe's writer, nor follow a link.
    const int fd =
        ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
      const int error = errno;
      if (::lstat(name.constData(), &found) == 0 && !S_ISREG(found.st_mode))
        return notPlain(found.st_mode);
      return refuse(error);
    }
    if (::fstat(fd, &found) != 0) {
      const int error = errno;
      ::close(fd);
      return refuse(error);
    }
    if (!S_ISREG(found.st_mode)) {
      ::close(fd);
      return notPlain(found.st_mode);
    }
    bool kernelLock = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        // Held by a live process, which writes its number right after
        // taking the lock.
        Holder holder = ParseHolder(ReadContent(fd));
        for (int waited = 0; holder.pid <= 0 && waited < kHolderWritesMs; waited += 20) {
          QThread::msleep(20);
          holder = ParseHolder(ReadContent(fd));
        }
        ::close(fd);
        return held(holder.pid);
      }
      if (!NoKernelLocks(error)) {
        ::close(fd);
        return refuse(error);
      }
      const QByteArray content = ReadContent(fd);
      if (NamesLiveCopy(content, ProcessName("self"))) {
        ::close(fd);
        return held(ParseHolder(content).pid);
      }
      kernelLock = false;
    } else if (!SameFile(fd, name)) {
      ::close(fd);
      continue;
    }
    // Whatever the file held before (nothing, junk, a process that ended or
    // one of another program) names this copy from now on.
    if (!WriteHolder(fd)) {
      const int error = errno;
      if (kernelLock) ::unlink(name.constData());
      ::close(fd);
      return refuse(error);
    }
    claim.lock = std::make_shared<PreferencesLock>(fd, path, kernelLock);
    return claim;
  }
  return refuse(EAGAIN);
}

Claim ClaimSession(const QString& preferencesFolder) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bool named = false;
  if (bus.isConnected() && bus.interface()) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kServiceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    named = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (reply.isValid() && !named) {
      // Another copy of this session owns the name: it shows its windows,
      // this one ends. A copy still starting up has no object yet: it is
      // asked again until it answers, so that the request is not lost.
      Claim claim;
      claim.run = false;
      claim.exitCode = 0;
      const QDeadlineTimer deadline(kHandOverMs);
      QDBusMessage answer;
      for (;;) {
        answer = bus.call(QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceName,
                                                         QStringLiteral("ReopenApplication")),
                          QDBus::Block, int(std::max<qint64>(1, deadline.remainingTime())));
        const QDBusError::ErrorType error = QDBusError(answer).type();
        const bool starting =
            answer.type() == QDBusMessage::ErrorMessage &&
            (error == QDBusError::UnknownObject || error == QDBusError::UnknownInterface ||
             error == QDBusError::UnknownMethod);
        if (!starting || deadline.remainingTime() <= kHandOverRetryMs) break;
        QThread::msleep(kHandOverRetryMs);
      }
      claim.message =
          answer.type() == QDBusMessage::ErrorMessage
              ? QStringLiteral("StratovaneX is already running in this session (%1); this copy "
                               "ends.")
                    .arg(answer.errorMessage())
              : QStringLiteral("StratovaneX is already running in this session; its windows "
                               "were brought forward.");
      return claim;
    }
    // A bus that does not answer is no bus: the lock alone decides.
  }
  // The bus name settles one session only: a copy of another session (its
  // own bus, or none) with the same home holds the lock.
  Claim claim = ClaimPreferences(preferencesFolder);
  if (!claim.run && named) bus.interface()->unregisterService(kServiceName);
  return claim;
}

bool SaveAllowed() {
  const App* app = App::InstanceOrNull();
  return app && app->PrefsLoaded && !GlobalStuff::DidQuitMenu;
}

} // namespace Lifetime

#include "program/Lifetime.h"

#include "app/App.h"
#include "app/GlobalStuff.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLockFile>

namespace Lifetime {

namespace {
const QString kServiceName = QStringLiteral("org.stratovane.StratovaneX");
const QString kObjectPath = QStringLiteral("/org/stratovane/StratovaneX");
// How long the running copy may take to answer the hand-over.
constexpr int kHandOverMs = 5000;
} // namespace

QString LockPath(const QString& preferencesFolder) {
  return QDir(preferencesFolder).filePath(kServiceName + QStringLiteral(".lock"));
}

Claim ClaimSession(const QString& preferencesFolder) {
  Claim claim;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected() && bus.interface()) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kServiceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
      return claim;
    if (reply.isValid()) {
      // Another copy owns the name: it shows its windows, this one ends. A
      // copy still starting up has no object yet; its windows come anyway.
      claim.run = false;
      claim.exitCode = 0;
      const QDBusMessage answer =
          bus.call(QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceName,
                                                  QStringLiteral("ReopenApplication")),
                   QDBus::Block, kHandOverMs);
      claim.message =
          answer.type() == QDBusMessage::ErrorMessage
              ? QStringLiteral("StratovaneX is already running in this session (%1); this copy "
                               "ends.")
                    .arg(answer.errorMessage())
              : QStringLiteral("StratovaneX is already running in this session; its windows "
                               "were brought forward.");
      return claim;
    }
    // A bus that does not answer is no bus: the lock decides.
  }
  QDir().mkpath(preferencesFolder);
  auto lock = std::make_shared<QLockFile>(LockPath(preferencesFolder));
  // The lock of a copy that died is taken over, whatever its age.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    claim.lock = lock;
    return claim;
  }
  qint64 pid = 0;
  QString host, application;
  lock->getLockInfo(&pid, &host, &application);
  claim.run = false;
  claim.exitCode = 1;
  claim.message = QStringLiteral("StratovaneX is already running (process %1) with the "
                                 "preferences in %2; without a session bus it cannot be asked "
                                 "to show its windows, and this copy does not start.")
                      .arg(pid)
                      .arg(QDir::toNativeSeparators(preferencesFolder));
  return claim;
}

bool SaveAllowed() {
  const App* app = App::InstanceOrNull();
  return app && app->PrefsLoaded && !GlobalStuff::DidQuitMenu;
}

} // namespace Lifetime

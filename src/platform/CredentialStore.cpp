#include "platform/CredentialStore.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
std::unique_ptr<CredentialStore>& InstanceSlot() {
  static std::unique_ptr<CredentialStore> store;
  return store;
}

CredentialStore::Status StatusOf(QKeychain::Error error) {
  switch (error) {
  case QKeychain::NoError:
    return CredentialStore::Status::Ok;
  case QKeychain::EntryNotFound:
    return CredentialStore::Status::NotFound;
  case QKeychain::NoBackendAvailable:
  case QKeychain::NotImplemented:
    return CredentialStore::Status::Unavailable;
  default:
    return CredentialStore::Status::Refused;
  }
}

void LogFailure(const QString& what, const QString& key, const QString& why) {
  // The key and the store's own error text only: neither holds the secret.
  Log::Write(QStringLiteral("Credential store: ") + what + QStringLiteral(" \"") + key +
             QStringLiteral("\" failed: ") + why);
}

// Whether anything on the session bus answers for the Secret Service, now or
// through activation. Asked only after a failure, to tell a store that is not
// there from one that refused: the backend reports both as "other error".
bool SecretServiceOnBus() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  const QDBusConnectionInterface* iface = bus.isConnected() ? bus.interface() : nullptr;
  if (!iface) return false;
  const QString name = QStringLiteral("org.freedesktop.secrets");
  const QDBusReply<bool> registered = iface->isServiceRegistered(name);
  if (registered.isValid() && registered.value()) return true;
  const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(name);
}

struct JobResult {
  CredentialStore::Status status = CredentialStore::Status::TimedOut;
  QString errorText;
  QString secret;
};

// Starts `job` without waiting: `finish` runs once, on the job's answer or
// when `timeoutMs` has passed, whichever comes first. A job that times out is
// left to finish on its own and delete itself; deleting it early would leave
// the backend's pending callback with a dangling job.
void StartJob(QKeychain::Job* job, int timeoutMs, std::function<void(const JobResult&)> finish) {
  auto answered = std::make_shared<bool>(false);
  auto once = [answered, finish = std::move(finish)](JobResult result) {
    if (std::exchange(*answered, true)) return;
    if (result.status == CredentialStore::Status::Refused && !SecretServiceOnBus())
      result.status = CredentialStore::Status::Unavailable;
    finish(result);
  };
  QObject::connect(job, &QKeychain::Job::finished, job, [once](QKeychain::Job* finished) {
    JobResult result;
    result.status = StatusOf(finished->error());
    result.errorText = finished->errorString();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
      result.secret = read->textData();
    once(result);
  });
  // The application outlives every job that matters; a job that never ends
  // stays with its backend.
  QTimer::singleShot(timeoutMs, QCoreApplication::instance(), [once] {
    JobResult result;
    result.errorText = QStringLiteral("no answer in time");
    once(result);
  });
  job->setAutoDelete(true);
  job->setInsecureFallback(false); // never a plain-text copy in a settings file
  job->start();
}

// QtKeychain's jobs finish only through the event loop (the Secret Service
// answers over D-Bus, libsecret through the GLib main context), while a save
// at quit must have stored the password before the program ends. So this
// wait is a nested loop, kept strictly local: it ends on the job's answer or
// its time-out, and ignores user input meanwhile. Once it has returned, the
// job's late answer or time-out finds the answer given and reaches nothing of
// ours.
JobResult RunJob(QKeychain::Job* job, int timeoutMs) {
  JobResult result;
  bool done = false;
  QEventLoop loop;
  StartJob(job, timeoutMs, [&](const JobResult& r) {
    result = r;
    done = true;
    loop.quit();
  });
  if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return result;
}

// What a read answered: the secret, empty when none is stored, none (logged)
// when the store failed.
std::optional<QString> SecretOf(const JobResult& r, const QString& key) {
  if (r.status == CredentialStore::Status::Ok) return r.secret;
  if (r.status == CredentialStore::Status::NotFound) return QString();
  LogFailure(QStringLiteral("reading"), key, r.errorText);
  return std::nullopt;
}
} // namespace

void CredentialStore::ReadLater(const QString& key, ReadDone done) {
  const std::optional<QString> secret = Read(key);
  if (done) done(secret);
}

QString CredentialStore::ServiceName() { return QStringLiteral("org.stratovane.StratovaneX"); }

QString CredentialStore::ProxyPasswordKey() { return QStringLiteral("ProxyLoginPassword"); }

CredentialStore& CredentialStore::Instance() {
  auto& slot = InstanceSlot();
  if (!slot)
    slot = std::make_unique<SessionCredentialStore>(std::make_unique<KeychainCredentialStore>());
  return *slot;
}

void CredentialStore::SetInstance(std::unique_ptr<CredentialStore> store) {
  InstanceSlot() = std::move(store);
}

// ---- memory -------------------------------------------------------------------

bool MemoryCredentialStore::Store(const QString& key, const QString& secret) {
  LastStatus = Status::Ok;
  if (secret.isEmpty())
    m_secrets.remove(key);
  else
    m_secrets.insert(key, secret);
  return true;
}

std::optional<QString> MemoryCredentialStore::Read(const QString& key) {
  return m_secrets.value(key);
}

bool MemoryCredentialStore::Delete(const QString& key) {
  m_secrets.remove(key);
  return true;
}

// ---- QtKeychain -------------------------------------------------------------------

bool KeychainCredentialStore::Store(const QString& key, const QString& secret) {
  if (secret.isEmpty()) return Delete(key);
  auto* job = new QKeychain::WritePasswordJob(ServiceName());
  job->setKey(key);
  job->setTextData(secret);
  const JobResult r = RunJob(job, TimeoutMs);
  LastStatus = r.status;
  if (r.status == Status::Ok) return true;
  LogFailure(QStringLiteral("storing"), key, r.errorText);
  return false;
}

std::optional<QString> KeychainCredentialStore::Read(const QString& key) {
  auto* job = new QKeychain::ReadPasswordJob(ServiceName());
  job->setKey(key);
  const JobResult r = RunJob(job, TimeoutMs);
  LastStatus = r.status;
  return SecretOf(r, key);
}

void KeychainCredentialStore::ReadLater(const QString& key, ReadDone done) {
  auto* job = new QKeychain::ReadPasswordJob(ServiceName());
  job->setKey(key);
  StartJob(job, TimeoutMs,
           [self = std::weak_ptr<KeychainCredentialStore*>(m_self), key, done](const JobResult& r) {
             const auto alive = self.lock();
             KeychainCredentialStore* store = alive ? *alive : nullptr;
             if (!store) return;
             store->LastStatus = r.status;
             const std::optional<QString> secret = SecretOf(r, key);
             if (done) done(secret);
           });
}

bool KeychainCredentialStore::Delete(const QString& key) {
  auto* job = new QKeychain::DeletePasswordJob(ServiceName());
  job->setKey(key);
  const JobResult r = RunJob(job, TimeoutMs);
  LastStatus = r.status;
  if (r.status == Status::Ok || r.status == Status::NotFound) return true;
  LogFailure(QStringLiteral("deleting"), key, r.errorText);
  return false;
}

// ---- platform with memory fallback -------------------------------------------------

SessionCredentialStore::SessionCredentialStore(std::unique_ptr<CredentialStore> platform)
    : m_platform(std::move(platform)), m_self(std::make_shared<SessionCredentialStore*>(this)) {}

SessionCredentialStore::~SessionCredentialStore() { *m_self = nullptr; }

void SessionCredentialStore::NotePlatformFailure() {
  // A store that did not answer would make every later save wait again for
  // nothing; one that answered with a refusal may take the next secret.
  if (m_platform->LastStatus == Status::Unavailable || m_platform->LastStatus == Status::TimedOut) {
    if (!m_platformGone)
      Log::Write(QStringLiteral(
          "Credential store: no store answers; secrets are kept in memory for this session"));
    m_platformGone = true;
  }
}

bool SessionCredentialStore::Store(const QString& key, const QString& secret) {
  if (!m_platformGone) {
    // The reader takes a failed read as no password, and every save hands the
    // password back: passing that on as a delete would wipe the stored one
    // because the keyring was locked at start-up.
    if (secret.isEmpty() && m_unread.contains(key)) {
      // A read still on its way is no failure worth a line: the quit came
      // first.
      if (!m_pending.contains(key))
        Log::Write(QStringLiteral("Credential store: \"") + key +
                   QStringLiteral("\" was not read this session; kept as stored"));
      return m_memory.Store(key, secret);
    }
    // The store holds it already: no wait for nothing (every save hands the
    // password back).
    const auto known = m_known.constFind(key);
    if (known != m_known.cend() && *known == secret && !m_memory.Contains(key)) return true;
    if (m_platform->Store(key, secret)) {
      m_memory.Delete(key);
      m_unread.remove(key);
      m_known.insert(key, secret);
      if (m_pending.contains(key)) m_changedWhilePending.insert(key);
      return true;
    }
    NotePlatformFailure();
  }
  return m_memory.Store(key, secret);
}

std::optional<QString> SessionCredentialStore::Read(const QString& key) {
  if (m_memory.Contains(key) || m_platformGone) return m_memory.Read(key);
  const auto known = m_known.constFind(key);
  if (known != m_known.cend()) return *known;
  // Its answer is on the way; whoever started the read applies it.
  if (m_pending.contains(key)) return std::nullopt;
  if (auto secret = m_platform->Read(key)) {
    m_unread.remove(key);
    m_known.insert(key, *secret);
    return secret;
  }
  m_unread.insert(key);
  NotePlatformFailure();
  return m_memory.Read(key);
}

bool SessionCredentialStore::Delete(const QString& key) {
  m_memory.Delete(key);
  if (m_platformGone) return true;
  if (m_platform->Delete(key)) {
    m_unread.remove(key);
    m_known.insert(key, QString());
    if (m_pending.contains(key)) m_changedWhilePending.insert(key);
    return true;
  }
  NotePlatformFailure();
  return false;
}

void SessionCredentialStore::ReadLater(const QString& key, ReadDone done) {
  if (m_memory.Contains(key) || m_platformGone || m_known.contains(key) ||
      m_pending.contains(key)) {
    if (done) done(Read(key));
    return;
  }
  m_pending.insert(key);
  // Until the answer comes the key counts as unread: an empty secret handed
  // back meanwhile leaves the stored one alone.
  m_unread.insert(key);
  m_platform->ReadLater(key, [self = std::weak_ptr<SessionCredentialStore*>(m_self), key,
                              done](const std::optional<QString>& secret) {
    const auto alive = self.lock();
    SessionCredentialStore* store = alive ? *alive : nullptr;
    if (!store) return;
    store->m_pending.remove(key);
    const bool changed = store->m_changedWhilePending.remove(key);
    if (secret) {
      store->m_unread.remove(key);
      // A secret stored meanwhile is newer than the one read.
      if (!changed) store->m_known.insert(key, *secret);
    } else {
      store->NotePlatformFailure();
    }
    // A failed read is not tried again here: that would wait.
    if (done) done(secret ? store->Read(key) : std::nullopt);
  });
}

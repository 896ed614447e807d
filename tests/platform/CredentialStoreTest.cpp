#include "platform/CredentialStore.h"

#include "OwnBus.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

// The Secret Service tests run on a bus of their own (OwnBus.h).

namespace {

const QString kSecret = QStringLiteral("s3cr3t-Pässword");

QString UniqueKey() {
  return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

using testsupport::KeyringDaemon;
using testsupport::RunOnOwnBus;

// A platform store that refuses everything, as a denied access does.
class RefusingStore : public CredentialStore {
public:
  bool Store(const QString&, const QString&) override { return Refuse(), false; }
  std::optional<QString> Read(const QString&) override { return Refuse(), std::nullopt; }
  bool Delete(const QString&) override { return Refuse(), false; }
  int calls = 0;
  Status status = Status::Refused;

private:
  void Refuse() {
    ++calls;
    LastStatus = status;
  }
};

} // namespace

TEST(CredentialStore, RealKeyringStoresReadsAndDeletes) {
  RunOnOwnBus(QStringLiteral("keyring"), QStringLiteral("CredentialStoreOnItsOwnBus.Keyring"));
}

TEST(CredentialStore, MemoryFallbackWhenNoSecretServiceIsOnTheBus) {
  // A bus without service activation: nothing answers for the Secret Service.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath(QStringLiteral("bus.conf"));
  QFile f(config);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
          "<busconfig><type>session</type><listen>unix:tmpdir=" +
          dir.path().toUtf8() +
          "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
          "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
          "<allow own=\"*\"/></policy></busconfig>\n");
  f.close();
  RunOnOwnBus(QStringLiteral("nobus"), QStringLiteral("CredentialStoreOnItsOwnBus.NoSecretService"),
              {QStringLiteral("--config-file=") + config});
}

namespace {

void KeyringOnItsOwnBus() {
  KeyringDaemon daemon;
  QString why;
  ASSERT_TRUE(daemon.Start(&why)) << why.toStdString();
  testsupport::ClearLog();

  KeychainCredentialStore store;
  store.TimeoutMs = 5000;
  const QString key = UniqueKey();
  EXPECT_EQ(store.Read(key), QString()); // nothing there yet: empty, no failure
  EXPECT_EQ(store.LastStatus, CredentialStore::Status::NotFound);

  ASSERT_TRUE(store.Store(key, kSecret)) << testsupport::LogContents().toStdString();
  EXPECT_EQ(store.Read(key), kSecret);
  EXPECT_EQ(KeychainCredentialStore().Read(key), kSecret);
  EXPECT_TRUE(store.Store(key, QStringLiteral("replaced")));
  EXPECT_EQ(store.Read(key), QStringLiteral("replaced"));

  // An empty password deletes the entry.
  EXPECT_TRUE(store.Store(key, QString()));
  EXPECT_EQ(store.Read(key), QString());
  EXPECT_EQ(store.LastStatus, CredentialStore::Status::NotFound);
  EXPECT_TRUE(store.Store(key, kSecret));
  EXPECT_TRUE(store.Delete(key));
  EXPECT_EQ(store.Read(key), QString());
  EXPECT_TRUE(store.Delete(key)); // deleting a missing entry is no failure

  // The program's store takes the platform's while it answers.
  SessionCredentialStore session(std::make_unique<KeychainCredentialStore>());
  EXPECT_TRUE(session.Store(CredentialStore::ProxyPasswordKey(), kSecret));
  EXPECT_FALSE(session.InMemory(CredentialStore::ProxyPasswordKey()));
  EXPECT_EQ(store.Read(CredentialStore::ProxyPasswordKey()), kSecret);
  EXPECT_TRUE(session.Delete(CredentialStore::ProxyPasswordKey()));
  EXPECT_FALSE(session.PlatformGone());

  EXPECT_FALSE(testsupport::LogContents().contains(kSecret));
}

void NoSecretServiceOnItsOwnBus() {
  testsupport::ClearLog();
  const QString key = UniqueKey();

  KeychainCredentialStore keychain;
  keychain.TimeoutMs = 5000;
  EXPECT_FALSE(keychain.Store(key, kSecret));
  EXPECT_EQ(keychain.LastStatus, CredentialStore::Status::Unavailable);
  EXPECT_FALSE(keychain.Read(key).has_value());

  SessionCredentialStore session(std::make_unique<KeychainCredentialStore>());
  EXPECT_TRUE(session.Store(key, kSecret));
  EXPECT_TRUE(session.InMemory(key));
  EXPECT_TRUE(session.PlatformGone());
  EXPECT_EQ(session.Read(key), kSecret);
  EXPECT_TRUE(session.Store(key, QString()));
  EXPECT_EQ(session.Read(key), QString());

  const QString log = testsupport::LogContents();
  EXPECT_TRUE(log.contains(QStringLiteral("Credential store: storing \"") + key))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("kept in memory for this session")));
  EXPECT_FALSE(log.contains(kSecret)) << log.toStdString();
}

// The tests that run on their own bus exist only in the program run for them.
const bool kRegistered = [] {
  testsupport::RegisterOwnBusTest("keyring", "CredentialStoreOnItsOwnBus", "Keyring",
                                  &KeyringOnItsOwnBus, __FILE__, __LINE__);
  testsupport::RegisterOwnBusTest("nobus", "CredentialStoreOnItsOwnBus", "NoSecretService",
                                  &NoSecretServiceOnItsOwnBus, __FILE__, __LINE__);
  return true;
}();

} // namespace

TEST(CredentialStore, RefusedSecretsAreKeptForTheSessionAndNeverLogged) {
  testsupport::ClearLog();
  auto refusing = std::make_unique<RefusingStore>();
  RefusingStore* platform = refusing.get();
  SessionCredentialStore session(std::move(refusing));

  EXPECT_TRUE(session.Store(QStringLiteral("k"), kSecret));
  EXPECT_TRUE(session.InMemory(QStringLiteral("k")));
  EXPECT_EQ(session.Read(QStringLiteral("k")), kSecret);
  // A refusal is no silence: the next secret goes to the platform again.
  EXPECT_FALSE(session.PlatformGone());
  EXPECT_TRUE(session.Store(QStringLiteral("k"), QStringLiteral("other")));
  EXPECT_EQ(platform->calls, 2);
  EXPECT_EQ(session.Read(QStringLiteral("k")), QStringLiteral("other"));

  // A platform that does not answer is asked no more this session.
  platform->status = CredentialStore::Status::TimedOut;
  EXPECT_EQ(session.Read(QStringLiteral("absent")), QString());
  EXPECT_TRUE(session.PlatformGone());
  const int calls = platform->calls;
  EXPECT_TRUE(session.Store(QStringLiteral("k"), kSecret));
  EXPECT_TRUE(session.Delete(QStringLiteral("k")));
  EXPECT_EQ(session.Read(QStringLiteral("k")), QString());
  EXPECT_EQ(platform->calls, calls);

  EXPECT_FALSE(testsupport::LogContents().contains(kSecret));
  EXPECT_FALSE(testsupport::LogContents().contains(QStringLiteral("other")));
}

namespace {
// A platform store that holds its entries and can be made to refuse reads, as
// a locked keyring whose unlock prompt was dismissed does.
class LockedAtFirstStore : public CredentialStore {
public:
  bool Store(const QString& key, const QString& secret) override {
    LastStatus = Status::Ok;
    if (secret.isEmpty()) return Delete(key);
    entries.insert(key, secret);
    return true;
  }
  std::optional<QString> Read(const QString& key) override {
    if (refuseReads) return LastStatus = Status::Refused, std::nullopt;
    LastStatus = Status::Ok;
    return entries.value(key);
  }
  bool Delete(const QString& key) override {
    LastStatus = Status::Ok;
    entries.remove(key);
    return true;
  }
  QHash<QString, QString> entries;
  bool refuseReads = true;
};
} // namespace

TEST(CredentialStore, AnEmptySaveAfterAFailedReadKeepsTheStoredSecret) {
  auto locked = std::make_unique<LockedAtFirstStore>();
  LockedAtFirstStore* platform = locked.get();
  platform->entries.insert(QStringLiteral("k"), kSecret);
  SessionCredentialStore session(std::move(locked));

  // The reader gets nothing and the session's password stays empty; the save
  // that hands that empty password back must not wipe the stored one.
  EXPECT_EQ(session.Read(QStringLiteral("k")), QString());
  platform->refuseReads = false;
  EXPECT_TRUE(session.Store(QStringLiteral("k"), QString()));
  EXPECT_EQ(platform->entries.value(QStringLiteral("k")), kSecret);
  EXPECT_EQ(session.Read(QStringLiteral("k")), kSecret);

  // Once the session has read or set the secret, an empty one deletes it.
  EXPECT_TRUE(session.Store(QStringLiteral("k"), QString()));
  EXPECT_FALSE(platform->entries.contains(QStringLiteral("k")));

  platform->entries.insert(QStringLiteral("j"), kSecret);
  platform->refuseReads = true;
  EXPECT_EQ(session.Read(QStringLiteral("j")), QString());
  EXPECT_TRUE(session.Store(QStringLiteral("j"), QStringLiteral("new")));
  EXPECT_EQ(platform->entries.value(QStringLiteral("j")), QStringLiteral("new"));
  EXPECT_TRUE(session.Store(QStringLiteral("j"), QString()));
  EXPECT_FALSE(platform->entries.contains(QStringLiteral("j")));
  // An explicit delete is always carried out.
  platform->entries.insert(QStringLiteral("i"), kSecret);
  EXPECT_EQ(session.Read(QStringLiteral("i")), QString());
  EXPECT_TRUE(session.Delete(QStringLiteral("i")));
  EXPECT_FALSE(platform->entries.contains(QStringLiteral("i")));
}

namespace {

// A platform store whose reads answer only when the test says so, and which
// counts every call that would make the program wait.
class LateStore : public CredentialStore {
public:
  bool Store(const QString& key, const QString& secret) override {
    ++waits;
    held[key] = secret;
    LastStatus = Status::Ok;
    return true;
  }
  std::optional<QString> Read(const QString& key) override {
    ++waits;
    LastStatus = Status::Ok;
    return held.value(key);
  }
  bool Delete(const QString& key) override {
    ++waits;
    held.remove(key);
    return true;
  }
  void ReadLater(const QString& key, ReadDone done) override {
    pending << [this, key, done](bool answers) {
      LastStatus = answers ? Status::Ok : Status::TimedOut;
      done(answers ? std::optional<QString>(held.value(key)) : std::nullopt);
    };
  }
  QHash<QString, QString> held;
  QList<std::function<void(bool)>> pending;
  int waits = 0;
};

} // namespace

TEST(CredentialStore, AReadUnderWayMakesNobodyWait) {
  struct Case {
    const char* name;
    bool answers;            // the read's answer comes (else it is given up)
    QString storedMeanwhile; // a secret the user saves before the answer
  };
  const Case cases[] = {
      {"answers", true, QString()},
      {"never answers", false, QString()},
      {"a newer secret saved meanwhile", true, QStringLiteral("newer")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto platform = std::make_unique<LateStore>();
    LateStore* late = platform.get();
    late->held[QStringLiteral("k")] = kSecret;
    SessionCredentialStore store(std::move(platform));
    QList<std::optional<QString>> answers;
    store.ReadLater(QStringLiteral("k"),
                    [&](const std::optional<QString>& secret) { answers << secret; });
    EXPECT_EQ(late->waits, 0);
    // Meanwhile a reader gets no value at once, and a save of the empty text
    // (nothing read yet) keeps the stored secret, all without a wait.
    EXPECT_EQ(store.Read(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(store.Store(QStringLiteral("k"), QString()));
    EXPECT_EQ(late->waits, 0);
    EXPECT_EQ(late->held.value(QStringLiteral("k")), kSecret);
    if (!c.storedMeanwhile.isEmpty()) {
      EXPECT_TRUE(store.Store(QStringLiteral("k"), c.storedMeanwhile));
    }
    const int waitsBefore = late->waits;
    ASSERT_EQ(late->pending.size(), 1);
    late->pending.takeFirst()(c.answers);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(late->waits, waitsBefore) << "the answer made a second call";
    if (!c.answers) {
      EXPECT_EQ(answers.first(), std::nullopt);
      EXPECT_TRUE(store.PlatformGone());
      continue;
    }
    const QString expected = c.storedMeanwhile.isEmpty() ? kSecret : c.storedMeanwhile;
    EXPECT_EQ(answers.first(), std::optional<QString>(expected));
    // What the store holds is known now: reading it or handing it back (as
    // every save does) costs no wait.
    EXPECT_EQ(store.Read(QStringLiteral("k")), std::optional<QString>(expected));
    EXPECT_TRUE(store.Store(QStringLiteral("k"), expected));
    EXPECT_EQ(late->waits, waitsBefore);
    EXPECT_TRUE(store.Store(QStringLiteral("k"), QStringLiteral("changed")));
    EXPECT_EQ(late->held.value(QStringLiteral("k")), QStringLiteral("changed"));
  }
}

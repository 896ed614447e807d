#pragma once
// The protected credential store: secrets (the proxy password) kept under a
// key for the program's id, never in a file of ours. The platform's store is
// the Secret Service reached through QtKeychain; where no store answers, the
// secret lives in memory for the session. No secret is ever logged, shown or
// put into an exception message.

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CredentialStore {
public:
  enum class Status { Ok, NotFound, Unavailable, Refused, TimedOut };

  virtual ~CredentialStore() = default;

  // Puts `secret` under `key`, replacing what the store held there; an empty
  // secret deletes the entry. False when the store refused or did not answer
  // (logged, without the secret).
  virtual bool Store(const QString& key, const QString& secret) = 0;
  // The secret under `key`; the empty text when there is none; no value when
  // the store did not answer (logged).
  virtual std::optional<QString> Read(const QString& key) = 0;
  // Removes the entry; a missing entry is no failure.
  virtual bool Delete(const QString& key) = 0;
  // The same as Read, without waiting: `done` gets the answer once it has
  // come (or the wait was given up), on the event loop. Here it is called at
  // once with what Read answers.
  using ReadDone = std::function<void(const std::optional<QString>&)>;
  virtual void ReadLater(const QString& key, ReadDone done);

  // The outcome of the last operation.
  Status LastStatus = Status::Ok;
  // True when what is stored now lasts only until the program ends: no
  // store has answered.
  virtual bool SessionOnly() const { return false; }

  // The program's id, under which every secret is kept.
  static QString ServiceName();
  // The key of the proxy password.
  static QString ProxyPasswordKey();

  // The program's store: the platform's, with the in-memory fallback.
  static CredentialStore& Instance();
  // Replaces the program's store (tests); null restores the default on next use.
  static void SetInstance(std::unique_ptr<CredentialStore> store);
};

// Secrets held for the session only.
class MemoryCredentialStore : public CredentialStore {
public:
  bool Store(const QString& key, const QString& secret) override;
  std::optional<QString> Read(const QString& key) override;
  bool Delete(const QString& key) override;
  bool Contains(const QString& key) const { return m_secrets.contains(key); }
  bool SessionOnly() const override { return true; }

private:
  QHash<QString, QString> m_secrets;
};

// The Secret Service (gnome-keyring, KWallet) through QtKeychain.
class KeychainCredentialStore : public CredentialStore {
public:
  KeychainCredentialStore() = default;
  ~KeychainCredentialStore() override { *m_self = nullptr; }
  KeychainCredentialStore(const KeychainCredentialStore&) = delete;
  KeychainCredentialStore& operator=(const KeychainCredentialStore&) = delete;
  bool Store(const QString& key, const QString& secret) override;
  std::optional<QString> Read(const QString& key) override;
  bool Delete(const QString& key) override;
  void ReadLater(const QString& key, ReadDone done) override;

  // How long one operation may wait for the store's answer.
  int TimeoutMs = 20000;

private:
  // Lets an answer that comes after this store is gone find nothing.
  std::shared_ptr<KeychainCredentialStore*> m_self =
      std::make_shared<KeychainCredentialStore*>(this);
};

// The platform's store while it answers; memory for the rest of the session
// once it has not answered, and for a secret it refused to take. What the
// platform last gave or took is remembered, so that handing the same secret
// back (every save does) costs no wait; while a read started by ReadLater is
// under way, Read answers no value at once instead of waiting.
class SessionCredentialStore : public CredentialStore {
public:
  explicit SessionCredentialStore(std::unique_ptr<CredentialStore> platform);
  ~SessionCredentialStore() override;
  // True for a secret held in the platform store or, failing that, in memory.
  // An empty secret for a key the platform failed to read this session leaves
  // the platform's entry alone: the empty text is then what the failed read
  // gave, not the user's choice.
  bool Store(const QString& key, const QString& secret) override;
  std::optional<QString> Read(const QString& key) override;
  bool Delete(const QString& key) override;
  void ReadLater(const QString& key, ReadDone done) override;

  // True once the platform store has failed to answer this session.
  bool PlatformGone() const { return m_platformGone; }
  bool SessionOnly() const override { return m_platformGone; }
  // True when `key` is held in memory in place of the platform store.
  bool InMemory(const QString& key) const { return m_memory.Contains(key); }

private:
  void NotePlatformFailure();
  std::unique_ptr<CredentialStore> m_platform;
  MemoryCredentialStore m_memory;
  QSet<QString> m_unread;  // keys the platform failed to read this session
  QSet<QString> m_pending; // keys whose read is under way
  QSet<QString> m_changedWhilePending;
  QHash<QString, QString> m_known; // what the platform holds, as far as we know
  bool m_platformGone = false;
  // Lets an answer that comes after this store is gone find nothing.
  std::shared_ptr<SessionCredentialStore*> m_self;
};

// The transport's settings: the proxy password read once from the credential
// store into its one place, and the overall deadline.

#include "net/ProxySettings.h"
#include "net/ProxyRoute.h"
#include "platform/CredentialStore.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Counts the reads of a store that holds one secret.
class CountingStore : public MemoryCredentialStore {
public:
  std::optional<QString> Read(const QString& key) override {
    ++Reads;
    if (!Answers) return std::nullopt;
    return MemoryCredentialStore::Read(key);
  }
  int Reads = 0;
  bool Answers = true;
};

} // namespace

TEST(ProxySettings, PasswordIsReadFromTheStoreOnceIntoOnePlace) {
  auto owned = std::make_unique<CountingStore>();
  CountingStore* store = owned.get();
  store->Store(CredentialStore::ProxyPasswordKey(), QStringLiteral("s3cret"));
  store->Answers = false;
  CredentialStore::SetInstance(std::move(owned));
  net::StoredProxy.LoginPassword.clear();

  // A store that does not answer leaves the password as it was and is asked
  // again next time.
  EXPECT_FALSE(net::LoadProxyPassword());
  EXPECT_EQ(net::ProxyPassword(), "");
  store->Answers = true;
  EXPECT_TRUE(net::LoadProxyPassword());
  EXPECT_EQ(net::ProxyPassword(), "s3cret");
  EXPECT_EQ(&net::ProxyPassword(), &net::StoredProxy.LoginPassword);
  store->Store(CredentialStore::ProxyPasswordKey(), QStringLiteral("changed"));
  EXPECT_TRUE(net::LoadProxyPassword());
  EXPECT_EQ(net::ProxyPassword(), "s3cret") << "read once";
  EXPECT_EQ(store->Reads, 2);

  // The settings value a socket copies holds no password; the SOCKS5
  // handshake takes it when the request starts.
  net::StoredProxy.UseProxy = true;
  net::StoredProxy.Type = net::kSocks5;
  net::StoredProxy.LoginName = QStringLiteral("user");
  const net::ProxySettings settings = net::ProxySettings::Current();
  net::ProxyRoute route;
  ASSERT_TRUE(route.Plan(QStringLiteral("example.com"), 80, settings));
  EXPECT_TRUE(route.Handshakes());
  net::StoredProxy = net::StoredProxySettings();
  CredentialStore::SetInstance(nullptr);
}

TEST(ProxySettings, DeadlineDefaultsToTenIdleTimeOutsAndAtLeast120s) {
  const int old = net::DownloadDeadlineSeconds;
  net::DownloadDeadlineSeconds = 0;
  EXPECT_EQ(net::DeadlineSeconds(20), 200);
  EXPECT_EQ(net::DeadlineSeconds(5), 120);
  EXPECT_EQ(net::DeadlineSeconds(0), 120);
  EXPECT_EQ(net::DeadlineSeconds(INT_MAX), (INT_MAX / 10) * 10);
  net::DownloadDeadlineSeconds = 30;
  EXPECT_EQ(net::DeadlineSeconds(20), 30);
  net::DownloadDeadlineSeconds = old;
}

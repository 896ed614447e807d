// The proxy window's Save with the real Secret Service: the password reaches
// the keyring, and neither the preferences file nor the log.

#include "OwnBus.h"
#include "TestSupport.h"
#include "app/GlobalStuff.h"
#include "net/ProxySettings.h"
#include "net/gui/wProxySettings.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/Base64.h"
#include "prefs/prefFileItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUuid>

namespace {

void SaveWithTheKeyring() {
  testsupport::KeyringDaemon daemon;
  QString why;
  ASSERT_TRUE(daemon.Start(&why)) << why.toStdString();
  // The program's own store: the keyring, with the session fallback.
  CredentialStore::SetInstance(nullptr);
  net::StoredProxy = net::StoredProxySettings();
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  const QString path =
      QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
  // A file without cities, read as at start-up: a save needs a load first.
  QDir().mkpath(prefFileItem::PreferencesFolder());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write((prefFileItem::CommentLine() + QStringLiteral("\r[System]\rCityCount=-1\r")).toUtf8());
  file.close();
  GlobalStuff::ReadPref();
  testsupport::ClearLog();

  const QString password =
      QStringLiteral("Pw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  auto* w = new wProxySettings(QStringLiteral("x"));
  w->cbUseProxy->setChecked(true);
  w->efProxyAddress->setText(QStringLiteral("127.0.0.1"));
  w->efProxyPort->setText(QStringLiteral("1080"));
  w->pmProxyType->setCurrentIndex(1); // SOCKS5, with a login
  w->efLoginName->setText(QStringLiteral("bob"));
  w->efLoginPassword->setText(password);
  QPointer<wProxySettings> alive = w;
  w->pbProxySave->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);

  // In the keyring itself, as a new reader of it sees it.
  KeychainCredentialStore keyring;
  keyring.TimeoutMs = 5000;
  EXPECT_EQ(keyring.Read(CredentialStore::ProxyPasswordKey()).value_or(QString()), password);

  // The next preferences write keeps it out of the file.
  ASSERT_TRUE(GlobalStuff::WritePref()) << testsupport::LogContents().toStdString();
  const QByteArray bytes = testsupport::ReadFile(path);
  EXPECT_TRUE(bytes.contains("ProxyLoginName=bob")) << bytes.toStdString();
  EXPECT_FALSE(bytes.contains(password.toUtf8()));
  EXPECT_FALSE(bytes.contains(B64methods::base64_encode(password).trimmed().toUtf8()));
  EXPECT_FALSE(bytes.contains("ProxyLoginPassword"));
  EXPECT_EQ(keyring.Read(CredentialStore::ProxyPasswordKey()).value_or(QString()), password);

  const QString log = testsupport::LogContents();
  EXPECT_FALSE(log.contains(password)) << log.toStdString();

  keyring.Delete(CredentialStore::ProxyPasswordKey());
  CredentialStore::SetInstance(nullptr);
  GlobalStuff::PrefFile.reset();
  net::StoredProxy = net::StoredProxySettings();
}

const bool kRegistered = [] {
  testsupport::RegisterOwnBusTest("proxysave", "ProxySaveOnItsOwnBus", "Keyring",
                                  &SaveWithTheKeyring, __FILE__, __LINE__);
  return true;
}();

} // namespace

TEST(ProxySave, ThePasswordGoesToTheKeyringOnly) {
  testsupport::RunOnOwnBus(QStringLiteral("proxysave"),
                           QStringLiteral("ProxySaveOnItsOwnBus.Keyring"));
}

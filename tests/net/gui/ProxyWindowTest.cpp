/*
 * Drives the proxy settings window through its real controls and checks what reaches the two
 * places a save writes to, the process-wide net::StoredProxy and the credential store. The fixture
 * fills the first with known values and puts an empty in-memory store behind the second, so a test
 * can tell a save from a refusal or a cancel by comparing both. Windows that delete themselves on
 * closing are made on the heap and watched through a QPointer, and posted deletions are sent by
 * hand before the pointer is checked.
 */
#include "RefusalPicture.h"
#include "TestSupport.h"
#include "app/gui/wRTError.h"
#include "net/ProxySettings.h"
#include "net/gui/wProxySettings.h"
#include "platform/CredentialStore.h"
#include "platform/gui/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A store that keeps what it is given beyond the session, as a keyring does.
class LastingStore : public MemoryCredentialStore {
public:
  // With a lasting store the window is expected to hide its session-only line and keep its size of
  // 293 by 248.
  bool SessionOnly() const override { return false; }
};

class ProxyWindow : public ::testing::Test {
protected:
  // The raw pointer is taken before the move, since the store belongs to CredentialStore
  // afterwards. The password is set only in StoredProxy, not in the store, so finding the key
  // there later means that a save wrote it.
  void SetUp() override {
    auto store = std::make_unique<LastingStore>();
    memory = store.get();
    CredentialStore::SetInstance(std::move(store));
    net::StoredProxy = net::StoredProxySettings();
    net::StoredProxy.UseProxy = true;
    net::StoredProxy.Address = QStringLiteral("proxy.example");
    net::StoredProxy.Port = 3128;
    net::StoredProxy.Type = 6;
    net::StoredProxy.LoginName = QStringLiteral("ann");
    net::StoredProxy.LoginPassword = QStringLiteral("s3cret");
    testsupport::ClearLog();
  }
  // Both are global to the process and would otherwise reach the tests that run next.
  void TearDown() override {
    CredentialStore::SetInstance(nullptr);
    net::StoredProxy = net::StoredProxySettings();
  }
  // Not owned; use it only while SetUp's store is still the installed one.
  MemoryCredentialStore* memory = nullptr;
};

} // namespace

TEST_F(ProxyWindow, OpensWithTheStoredSettings) {
  wProxySettings w(QStringLiteral("support@example.org"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Proxy Settings"));
  EXPECT_EQ(w.size(), QSize(293, 248));
  EXPECT_TRUE(w.isModal());
  EXPECT_TRUE(w.cbUseProxy->isChecked());
  EXPECT_EQ(w.efProxyAddress->text(), QStringLiteral("proxy.example"));
  EXPECT_EQ(w.efProxyPort->text(), QStringLiteral("3128"));
  EXPECT_EQ(w.pmProxyType->currentText(), QStringLiteral("HTTP"));
  EXPECT_EQ(w.efLoginPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.pbProxyCancel->isDefault());
  EXPECT_FALSE(w.pbProxySave->isDefault());
  // HTTP disables the login; SOCKS5 enables it again.
  EXPECT_FALSE(w.efLoginName->isEnabled());
  EXPECT_FALSE(w.efLoginPassword->isEnabled());
  // Index 1 is SOCKS5, which is saved as type 5.
  w.pmProxyType->setCurrentIndex(1);
  EXPECT_TRUE(w.efLoginName->isEnabled());
  EXPECT_TRUE(w.efLoginPassword->isEnabled());
  for (const char* name : {"cbUseProxy", "StaticText1", "StaticText2", "StaticText3", "StaticText4",
                           "StaticText5", "pmProxyType", "efProxyAddress", "efProxyPort",
                           "efLoginName", "efLoginPassword", "pbProxySave", "pbProxyCancel"})
    EXPECT_NE(w.Controls.Find(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_TRUE(w.Controls.Get<QLabel>(QStringLiteral("StaticText1"))
                  ->text()
                  .contains(QStringLiteral("support@example.org")));
}

TEST_F(ProxyWindow, APortThatIsNoPortIsRefusedByNameAndNothingIsSaved) {
  // 99x999 would pass as 99 if reading stopped at the letter, 0 and 65536 lie just outside the
  // range, and 99999999999 does not fit a 32-bit int.
  const char* const refused[] = {"99x999", "0", "65536", "-1", "abc", "", "80.5", "99999999999"};
  for (const char* text : refused) {
    auto* w = new wProxySettings(QStringLiteral("x"));
    w->show();
    QPointer<wProxySettings> alive = w;
    // The address and password are changed too, so that a save which stored some fields before
    // checking the port would show.
    w->efProxyAddress->setText(QStringLiteral("changed"));
    w->efProxyPort->setText(QString::fromLatin1(text));
    w->efLoginPassword->setText(QStringLiteral("changed"));
    w->pbProxySave->click();
    // A deletion posted by deleteLater() waits for the event loop, which does not run here;
    // sending it now makes the QPointer tell whether the window really stayed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive) << text << ": the window stays open";
    // The refusal is a child of the window and is still open after click() has returned, so it can
    // be looked up by its object name.
    const auto* box = w->findChild<QMessageBox*>(QString::fromLatin1(NumberField::kRefusalName));
    ASSERT_NE(box, nullptr) << text;
    EXPECT_EQ(box->text(),
              QStringLiteral("\"Proxy Port\" must be a whole number from 1 to 65535."));
    EXPECT_EQ(net::StoredProxy.Port, 3128) << text;
    EXPECT_EQ(net::StoredProxy.Address, QStringLiteral("proxy.example")) << text;
    EXPECT_FALSE(memory->Contains(CredentialStore::ProxyPasswordKey())) << text;
    if (QString::fromLatin1(text) == QStringLiteral("99x999")) {
      EXPECT_TRUE(testsupport::SaveWithRefusal(w, "proxy-window-refused-port.png"));
    }
    // The refused window did not close, so the test has to free it, and the message box goes with
    // it.
    delete w;
  }
  // Both ends of the range are accepted. No delete is needed, because a successful save closes the
  // window and the posted deletion frees it.
  for (const int port : {1, 65535}) {
    auto* w = new wProxySettings(QStringLiteral("x"));
    w->efProxyPort->setText(QString::number(port));
    w->pbProxySave->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(net::StoredProxy.Port, port);
  }
}

TEST_F(ProxyWindow, ThePortFieldTakesOnlyDigits) {
  wProxySettings w(QStringLiteral("x"));
  w.show();
  // Without this the typed digits would be added to the stored 3128.
  w.efProxyPort->clear();
  w.efProxyPort->setFocus();
  // Real key presses go through the field's input filter. It drops x, the minus and the point and
  // leaves 99999, which is above 65535: typing limits the characters, and the range is checked on
  // saving.
  QTest::keyClicks(w.efProxyPort, QStringLiteral("99x-9.99"));
  EXPECT_EQ(w.efProxyPort->text(), QStringLiteral("99999"));
}

TEST_F(ProxyWindow, WithoutAStoreTheWindowSaysThePasswordLastsTheSession) {
  {
    wProxySettings w(QStringLiteral("x"));
    EXPECT_TRUE(w.stSessionOnly->isHidden());
    EXPECT_EQ(w.size(), QSize(293, 248));
  }
  // A desktop whose store never answers: the program's store falls back to memory.
  struct Silent : MemoryCredentialStore {
    // Each operation fails with Unavailable, which differs from a store that answers but has no
    // such key.
    bool Store(const QString&, const QString&) override {
      LastStatus = Status::Unavailable;
      return false;
    }
    std::optional<QString> Read(const QString&) override {
      LastStatus = Status::Unavailable;
      return std::nullopt;
    }
    bool Delete(const QString&) override {
      LastStatus = Status::Unavailable;
      return false;
    }
  };
  auto session = std::make_unique<SessionCredentialStore>(std::make_unique<Silent>());
  // The read comes before the window is made, so the session store has already met the silent one
  // and fallen back to memory when the window asks about it.
  session->Read(CredentialStore::ProxyPasswordKey());
  CredentialStore::SetInstance(std::move(session));
  wProxySettings w(wRTError::SupportAddress);
  w.show();
  // Positions are compared only once the window is on screen; the wait gives up after 30 seconds.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
  EXPECT_FALSE(w.stSessionOnly->isHidden());
  EXPECT_EQ(w.stSessionOnly->text(), QString::fromLatin1(wProxySettings::kSessionOnlyText));
  // The line lies under the password field, above the buttons.
  EXPECT_GE(w.stSessionOnly->y(), w.efLoginPassword->geometry().bottom());
  EXPECT_LE(w.stSessionOnly->geometry().bottom(), w.pbProxySave->y());
  // The buttons must still fit inside the window with the extra line above them.
  EXPECT_LE(w.pbProxySave->geometry().bottom(), w.height());
  EXPECT_TRUE(w.grab().save(testsupport::OutputPath("proxy-window-session-only.png")));
}

TEST_F(ProxyWindow, SaveStoresEverythingAndThePasswordOnlyInTheStore) {
  auto* w = new wProxySettings(QStringLiteral("x"));
  w->cbUseProxy->setChecked(false);
  // The blanks around the address are deliberate: it is saved as typed, not trimmed.
  w->efProxyAddress->setText(QStringLiteral(" 10.0.0.1 "));
  w->efProxyPort->setText(QStringLiteral("1080"));
  w->pmProxyType->setCurrentIndex(1);
  w->efLoginName->setText(QStringLiteral("bob"));
  w->efLoginPassword->setText(QStringLiteral("hunter2"));
  QPointer<wProxySettings> alive = w;
  w->pbProxySave->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  const net::StoredProxySettings& p = net::StoredProxy;
  // Unchecked "Use Proxy" still saves the rest.
  EXPECT_FALSE(p.UseProxy);
  EXPECT_EQ(p.Address, QStringLiteral(" 10.0.0.1 "));
  EXPECT_EQ(p.Port, 1080);
  EXPECT_EQ(p.Type, 5);
  EXPECT_EQ(p.LoginName, QStringLiteral("bob"));
  EXPECT_EQ(p.LoginPassword, QStringLiteral("hunter2"));
  // The password goes to the store as well as to the running settings; the log, emptied in SetUp,
  // must not contain it.
  EXPECT_EQ(memory->Read(CredentialStore::ProxyPasswordKey()), QStringLiteral("hunter2"));
  EXPECT_FALSE(testsupport::LogContents().contains(QStringLiteral("hunter2")));
}

TEST_F(ProxyWindow, CancelEscapeAndClosingStoreNothing) {
  // The three turns are the Cancel button, the Escape key and closing the window.
  for (int way = 0; way < 3; ++way) {
    auto* w = wProxySettings::OpenOrShow(QStringLiteral("x"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 30000));
    // A second call while the window is open returns the same one instead of making another.
    EXPECT_EQ(wProxySettings::OpenOrShow(QStringLiteral("x")), w) << "one window at a time";
    w->efProxyAddress->setText(QStringLiteral("changed"));
    w->efLoginPassword->setText(QStringLiteral("changed"));
    QPointer<wProxySettings> alive = w;
    if (way == 0)
      w->pbProxyCancel->click();
    else if (way == 1)
      QTest::keyClick(w, Qt::Key_Escape);
    else
      w->close();
    // The old window has to be gone before the next turn, which needs a fresh one from
    // OpenOrShow().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << way;
    EXPECT_EQ(net::StoredProxy.Address, QStringLiteral("proxy.example")) << way;
    EXPECT_EQ(net::StoredProxy.LoginPassword, QStringLiteral("s3cret")) << way;
    EXPECT_FALSE(memory->Contains(CredentialStore::ProxyPasswordKey())) << way;
  }
}

TEST_F(ProxyWindow, AnUnknownTypeShowsNoItemAndIsKept) {
  net::StoredProxy.Type = 9;
  wProxySettings w(QStringLiteral("x"));
  EXPECT_EQ(w.pmProxyType->currentIndex(), -1);
  EXPECT_TRUE(w.efLoginName->isEnabled());
  EXPECT_TRUE(w.efLoginPassword->isEnabled());
  // Saving with no item selected must leave the type at 9 and not derive one from index -1.
  w.pbProxySave->click();
  EXPECT_EQ(net::StoredProxy.Type, 9);
}

TEST_F(ProxyWindow, Pictures) {
  for (const int type : {5, 6}) {
    // Set before the window is made, because the window fills its controls from StoredProxy when
    // it opens. The two types show the login fields enabled and disabled.
    net::StoredProxy.Type = type;
    wProxySettings w(wRTError::SupportAddress);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    const QString name = QStringLiteral("proxy-window-%1.png")
                             .arg(type == 5 ? QStringLiteral("socks5") : QStringLiteral("http"));
    EXPECT_TRUE(w.grab().save(testsupport::OutputPath(name)));
  }
}

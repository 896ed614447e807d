/*
 * Builds and runs a small modal window for editing net::StoredProxy. The constructor places the
 * controls by hand, connects the signals and then has Event_Open copy the stored settings into
 * them. Save checks the port first and only then writes the fields back, with the password also
 * going to CredentialStore; Cancel just closes. OpenOrShow keeps a single window through a static
 * QPointer, which empties itself once the closed dialog is deleted, so the next call builds a new
 * window that reads the settings afresh.
 */
#include "net/gui/wProxySettings.h"

#include "net/ProxySettings.h"
#include "platform/CredentialStore.h"
#include "platform/gui/NumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// The pointer is handed out by reference so that OpenOrShow can assign to it. QPointer turns null
// when the dialog is destroyed, so it cannot dangle.
QPointer<wProxySettings>& openWindow() {
  static QPointer<wProxySettings> window;
  return window;
}
} // namespace

wProxySettings::wProxySettings(const QString& supportAddress, QWidget* parent) : QDialog(parent) {
  using WindowBuilder::Place;
  setObjectName(QStringLiteral("wProxySettings"));
  setWindowTitle(QStringLiteral("Proxy Settings"));
  // Closing deletes the dialog, and that is what empties the pointer in openWindow.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  WindowBuilder::SetFixedContentSize(this, kWidth, kHeight);
  const QFont font = WindowBuilder::SystemFont(12);
  const auto label = [&](const char* name, const QString& text, int left, int top, int width) {
    auto* l = Place<WindowBuilder::StaticText>(this, left, top, width, 20);
    l->setText(text);
    l->setFont(font);
    Controls.Register(QString::fromLatin1(name), WindowDescription::kNotInArray, l);
    return l;
  };
  const auto field = [&](const char* name, int left, int top, int width) {
    auto* f = Place<QLineEdit>(this, left, top, width, 22);
    f->setFont(font);
    Controls.Register(QString::fromLatin1(name), WindowDescription::kNotInArray, f);
    return f;
  };

  cbUseProxy = Place<QCheckBox>(this, 20, 50, 150, 20);
  cbUseProxy->setText(QStringLiteral("Use Proxy"));
  cbUseProxy->setFont(font);
  Controls.Register(QStringLiteral("cbUseProxy"), WindowDescription::kNotInArray, cbUseProxy);
  label("StaticText2", QStringLiteral("Proxy Address"), 20, 79, 100);
  label("StaticText3", QStringLiteral("Proxy Port"), 20, 107, 100);
  pmProxyType = Place<QComboBox>(this, 20, 134, 110, 22);
  pmProxyType->addItems(
      {QStringLiteral("SOCKS4"), QStringLiteral("SOCKS5"), QStringLiteral("HTTP")});
  pmProxyType->setFont(font);
  Controls.Register(QStringLiteral("pmProxyType"), WindowDescription::kNotInArray, pmProxyType);
  label("StaticText4", QStringLiteral("Login Name"), 20, 167, 100);
  label("StaticText5", QStringLiteral("Password"), 20, 195, 100);
  efProxyAddress = field("efProxyAddress", 125, 77, 148);
  efProxyPort = field("efProxyPort", 125, 105, 60);
  efLoginName = field("efLoginName", 125, 165, 148);
  efLoginPassword = field("efLoginPassword", 125, 193, 148);
  efLoginPassword->setEchoMode(QLineEdit::Password);
  // The same rule is used again by Take at Save, so typing and saving agree on what a port is.
  NumberField::Restrict(efProxyPort, PortRule());
  // Without a store the password is gone at the next start: the user is told
  // under the field, and the window grows by the line.
  stSessionOnly = Place<WindowBuilder::StaticText>(this, 20, 218, 253, 30);
  stSessionOnly->setText(QString::fromLatin1(kSessionOnlyText));
  stSessionOnly->setFont(WindowBuilder::SystemFont(10));
  stSessionOnly->setWordWrap(true);
  Controls.Register(QStringLiteral("stSessionOnly"), WindowDescription::kNotInArray, stSessionOnly);
  // Two lines across the top, in the system's alert red.
  auto* note = Place<WindowBuilder::StaticText>(this, 12, 8, 275, 34);
  note->setText(QStringLiteral("Proxy Support is in Beta!\nReport problems to ") + supportAddress);
  note->setFont(WindowBuilder::SystemFont(11));
  note->setStyleSheet(QStringLiteral("color: rgb(237, 24, 30);"));
  Controls.Register(QStringLiteral("StaticText1"), WindowDescription::kNotInArray, note);
  pbProxySave = Place<QPushButton>(this, 108, 220, 80, 22);
  pbProxySave->setText(QStringLiteral("Save"));
  // Enter clicks a dialog's default button, which is Cancel here; without autoDefault, Save does
  // not take over that role when it has the focus.
  pbProxySave->setAutoDefault(false);
  Controls.Register(QStringLiteral("pbProxySave"), WindowDescription::kNotInArray, pbProxySave);
  pbProxyCancel = Place<QPushButton>(this, 193, 220, 80, 22);
  pbProxyCancel->setText(QStringLiteral("Cancel"));
  pbProxyCancel->setDefault(true);
  Controls.Register(QStringLiteral("pbProxyCancel"), WindowDescription::kNotInArray, pbProxyCancel);

  // Connected after addItems, so filling the list does not run the handler while the login fields
  // are still null.
  connect(pmProxyType, &QComboBox::currentIndexChanged, this, &wProxySettings::pmProxyType_Change);
  connect(pbProxySave, &QPushButton::clicked, this, &wProxySettings::pbProxySave_Action);
  connect(pbProxyCancel, &QPushButton::clicked, this, &wProxySettings::pbProxyCancel_Action);
  Event_Open();
}

wProxySettings* wProxySettings::Current() { return openWindow(); }

// The address is used only when a window is built; a window already open keeps its note.
wProxySettings* wProxySettings::OpenOrShow(const QString& supportAddress) {
  QPointer<wProxySettings>& window = openWindow();
  if (!window) {
    window = new wProxySettings(supportAddress);
    window->open();
  } else {
    window->show();
    window->raise();
    window->activateWindow();
  }
  return window;
}

void wProxySettings::Event_Open() {
  const net::StoredProxySettings& proxy = net::StoredProxy;
  cbUseProxy->setChecked(proxy.UseProxy);
  efProxyAddress->setText(proxy.Address);
  efProxyPort->setText(QString::number(proxy.Port));
  // A type only a hand-edited file holds shows no item, with the login
  // fields usable.
  const int index = proxy.Type - net::kSocks4;
  pmProxyType->setCurrentIndex(index >= 0 && index < pmProxyType->count() ? index : -1);
  // Called directly because setCurrentIndex emits nothing when the index is unchanged, as with
  // SOCKS4 on a fresh list.
  pmProxyType_Change();
  efLoginName->setText(proxy.LoginName);
  efLoginPassword->setText(proxy.LoginPassword);
  const bool sessionOnly = CredentialStore::Instance().SessionOnly();
  stSessionOnly->setVisible(sessionOnly);
  const int below = sessionOnly ? kSessionLineHeight : 0;
  // With the session line shown the buttons go to 250, below the line that ends at 248, and the
  // window grows from 248 to 278.
  pbProxySave->move(108, 220 + below);
  pbProxyCancel->move(193, 220 + below);
  WindowBuilder::SetFixedContentSize(this, kWidth, kHeight + below);
}

NumberField::Rule wProxySettings::PortRule() {
  return {QStringLiteral("Proxy Port"), NumberField::Kind::Whole, 1, 65535, {}};
}

void wProxySettings::pmProxyType_Change() {
  // Index 2 is HTTP in the item list. Disabled fields keep their text, so switching back to a
  // SOCKS type loses nothing.
  const int index = pmProxyType->currentIndex();
  if (index < 0) {
    efLoginName->setEnabled(true);
    efLoginPassword->setEnabled(true);
    return;
  }
  // An HTTP proxy is sent no login.
  const bool login = index != 2;
  efLoginName->setEnabled(login);
  efLoginPassword->setEnabled(login);
}

void wProxySettings::pbProxySave_Action() {
  const std::optional<double> port = NumberField::Take(efProxyPort, PortRule());
  // Leaves before anything is written, so a refused port changes no setting and the window stays
  // open.
  if (!port) return;
  net::StoredProxySettings& proxy = net::StoredProxy;
  proxy.UseProxy = cbUseProxy->isChecked();
  proxy.Address = efProxyAddress->text();
  proxy.Port = int(*port);
  // With no item selected the stored type stays as it was.
  if (pmProxyType->currentIndex() >= 0) proxy.Type = pmProxyType->currentIndex() + net::kSocks4;
  proxy.LoginName = efLoginName->text();
  const QString password = efLoginPassword->text();
  proxy.LoginPassword = password;
  // The password's lasting home; the rest waits for the next preferences write.
  CredentialStore::Instance().Store(CredentialStore::ProxyPasswordKey(), password);
  close();
}

// The edits live only in the controls, so closing is enough to drop them.
void wProxySettings::pbProxyCancel_Action() { close(); }

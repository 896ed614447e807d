/*
 * Builds a small fixed-size window and fills it in separate steps. SetDownloadURL stores the
 * address and gives the link label its text; ShowNotice puts in the message, enables Close and
 * makes the window visible. Close starts disabled, so it works only once there is a notice to
 * read. The button releases the window through VersionCheck before closing it, while CloseUnseen
 * only closes it.
 */
#include "windows/gui/wVersionCheck.h"

#include "app/GlobalStuff.h"

#include "platform/gui/WindowBuilder.h"
#include "windows/gui/LinkLabel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <cmath>

wVersionCheck::wVersionCheck(QWidget* parent) : QWidget(parent) {
  using WindowBuilder::Place;
  using WindowBuilder::SystemFont;
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("Checking Version"));
  WindowBuilder::SetFixedContentSize(this, 440, 236);
  efVerText = Place<QPlainTextEdit>(this, 13, 40, 414, 152);
  efVerText->setReadOnly(true);
  efVerText->setFont(SystemFont(12));
  efVerText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  efVerText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bClose = Place<QPushButton>(this, 13, 205, 69, 20, QStringLiteral("Close"));
  WindowBuilder::SetDefaultButton(bClose);
  WindowBuilder::SetCancelButton(bClose);
  bClose->setEnabled(false);
  stVerCheck = Place<QLabel>(this, 14, 11, 413, 20);
  stVerCheck->setTextFormat(Qt::PlainText);
  stVerCheck->setFont(SystemFont(10));
  stVerCheck->setText(QStringLiteral("Checking for most recent version"));
  stDLURL = Place<LinkLabel>(this, 94, 205, 333, 20);
  stDLURL->setFont(SystemFont(12));
  stDLURL->setStyleSheet(QStringLiteral("color: #1822cd;"));
  // Only a web address is a link; anything else stays plain text.
  stDLURL->IsLink = [this] { return VersionCheck::IsOpenableLink(TheURL); };
  stDLURL->Clicked = [this] { stDLURL_MouseDown(); };
  connect(bClose, &QPushButton::clicked, this, [this] { bClose_Action(); });

  // Centred across the main screen, 100 from its top.
  int screenWidth = 0;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    screenWidth = screen->geometry().width();
  // Needs the width set by SetFixedContentSize above. A 1920 wide screen and a 440 wide window
  // give 960 - 220 = 740 as the left edge.
  move(int(std::lround(screenWidth / 2.0 - width() / 2.0)), 100);
}

void wVersionCheck::SetDownloadURL(const QString& url) {
  TheURL = url;
  stDLURL->setText(QStringLiteral("Click Here to go to download page"));
}

void wVersionCheck::ShowNotice(const QString& notice) {
  stVerCheck->setText(QStringLiteral("Important messages follow."));
  // CR is the program's line end; the editor breaks lines at LF.
  QString text = notice;
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  efVerText->setPlainText(text);
  bClose->setEnabled(true);
  show();
}

void wVersionCheck::CloseUnseen() { close(); }

void wVersionCheck::bClose_Action() {
  // The window still closes itself after this call, so the release must not destroy it on the
  // spot.
  VersionCheck::ReleaseWindow(this);
  close();
}

void wVersionCheck::stDLURL_MouseDown() {
  if (TheURL.isEmpty()) return;
  // The same test that decides whether the label is a link, repeated here so that no other text
  // reaches openUrl however the click arrives. The console line takes at most 200 characters of
  // the address.
  if (!VersionCheck::IsOpenableLink(TheURL)) {
    GlobalStuff::WriteToConsole(QStringLiteral("Version window: not a web address, not opened: ") +
                                TheURL.left(200));
    return;
  }
  QDesktopServices::openUrl(QUrl(TheURL, QUrl::StrictMode));
}

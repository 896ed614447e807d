/*
 * Builds two small fixed-size windows out of labels, links and buttons, and passes their addresses
 * to the desktop. ShowAbout makes the About window, whose constructor lays out the controls, fills
 * in the version and shows itself. A click on either link goes through openLink, which asks
 * IsOpenableLink before anything leaves the program. Both windows delete themselves on closing, so
 * the pointers that keep them single must be empty by the next request: closeEvent clears the
 * App's pointer, while g_thanks empties itself.
 */
#include "windows/gui/AboutBoxWin.h"

#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/Resources.h"

#include "platform/ErrorReport.h"
#include "platform/gui/WindowBuilder.h"
#include "windows/gui/LinkLabel.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <functional>

namespace {

// The program's icon, drawn on every paint at its own size.
class IconView : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    // The picture is neither scaled nor centred, so the size asked for here has to match the 128
    // by 128 bounds that the constructor gives the canvas.
    g.drawImage(0, 0, Resources::ProgramIcon(QSize(128, 128)));
  }
};

// Plain text is forced, so a text holding markup characters shows as written.
QLabel* Text(QWidget* parent, int left, int top, int width, int height, int pixelSize,
             const QString& text = QString()) {
  auto* label = WindowBuilder::Place<QLabel>(parent, left, top, width, height);
  label->setTextFormat(Qt::PlainText);
  label->setFont(WindowBuilder::SystemFont(pixelSize));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(text);
  return label;
}

void WhiteBackground(QWidget* window) {
  QPalette p = window->palette();
  // Changes a copy of the palette, which takes effect only once it is set back on the window.
  p.setColor(QPalette::Window, Qt::white);
  window->setPalette(p);
  window->setAutoFillBackground(true);
}

// A QPointer turns null when its window is deleted, so Instance needs no close handler to know
// that it must build another.
QPointer<wThanks> g_thanks;

} // namespace

const QString AboutBoxWin::kWebAddress = QStringLiteral("https://stratovane.example.org/");
const QString AboutBoxWin::kMailAddress = QStringLiteral("info@example.org");

AboutBoxWin::AboutBoxWin(QWidget* parent) : QWidget(parent) {
  using WindowBuilder::Place;
  setAttribute(Qt::WA_DeleteOnClose);
  // CustomizeWindowHint drops the default title bar buttons. Only those named here come back, and
  // maximise is left out because the content has a fixed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("About Stratovane"));
  WhiteBackground(this);
  WindowBuilder::SetFixedContentSize(this, 440, 210);
  Canvas1 = Place<IconView>(this, 13, 10, 128, 128);
  stABTitle = Text(this, 148, 3, 171, 37, 24);
  StaticText4 = Text(this, 323, 15, 100, 20, 12, QStringLiteral("Local weather"));
  stVersion = Text(this, 150, 38, 279, 25, 9);
  stVersion->setWordWrap(true);
  const QString linkColour = QStringLiteral("color: #1822cd;");
  stWebSite = Place<LinkLabel>(this, 148, 116, 212, 20);
  stWebSite->setFont(WindowBuilder::SystemFont(12));
  stWebSite->setStyleSheet(linkColour);
  // The address without its scheme, so that it fits its line.
  stWebSite->setText(QStringLiteral("Web: ") + QUrl(kWebAddress).host());
  stWebSite->Clicked = [this] { stWebSite_MouseDown(); };
  stMailTo = Place<LinkLabel>(this, 148, 139, 173, 18);
  stMailTo->setFont(WindowBuilder::SystemFont(12));
  stMailTo->setStyleSheet(linkColour);
  stMailTo->setText(QStringLiteral("Mail: ") + kMailAddress);
  stMailTo->Clicked = [this] { stMailTo_MouseDown(); };
  bClose = Place<QPushButton>(this, 35, 168, 69, 20, QStringLiteral("Close"));
  WindowBuilder::SetDefaultButton(bClose);
  WindowBuilder::SetCancelButton(bClose);
  pbThanks = Place<QPushButton>(this, 341, 168, 69, 20, QStringLiteral("Thanks"));
  connect(bClose, &QPushButton::clicked, this, [this] { bClose_Action(); });
  connect(pbThanks, &QPushButton::clicked, this, [this] { pbThanks_Action(); });
  WindowBuilder::CentreOnScreen(this);
  // The version text is filled in before show, so the window never appears without it.
  Event_Open();
  show();
}

void AboutBoxWin::Event_Open() {
  // Without an App the version stays empty and the line reads just "Version ".
  const QString version = App::Exists() ? App::Instance().Version : QString();
  stVersion->setText(QStringLiteral("Version ") + version + QLatin1Char('\n') +
                     QStringLiteral("Free software, offered without any warranty."));
  stABTitle->setText(QStringLiteral("StratovaneX"));
}

void AboutBoxWin::ShowAbout() {
  ErrorReport::Guarded(QStringLiteral("app:AppleAboutStratovane"), [] {
    App& app = App::Instance();
    if (app.AboutBoxPTR) return;
    // No show is needed here, since the constructor has already done it.
    app.AboutBoxPTR = new AboutBoxWin();
  });
}

void AboutBoxWin::closeEvent(QCloseEvent* event) {
  // Without this, ShowAbout could go on finding a window that is closing and open nothing. App may
  // already be gone when the window closes at shutdown, hence the test.
  if (App::Exists()) App::Instance().AboutBoxPTR = nullptr;
  QWidget::closeEvent(event);
}

bool AboutBoxWin::IsOpenableLink(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid()) return false;
  const QString scheme = parsed.scheme().toLower();
  // In a mailto address the recipient is the path and there is no host, so a bare "mailto:" is
  // refused here.
  if (scheme == QLatin1String("mailto")) return !parsed.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty();
}

void AboutBoxWin::openLink(const QString& url) {
  if (!IsOpenableLink(url)) {
    GlobalStuff::WriteToConsole(QStringLiteral("About: address not opened: ") + url);
    return;
  }
  // Parsed in the same strict mode as the check, so what opens is what was judged.
  QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void AboutBoxWin::bClose_Action() { close(); }

void AboutBoxWin::pbThanks_Action() {
  wThanks* thanks = wThanks::Instance();
  thanks->show();
  // A window that was already open may lie behind others, so it is brought forward as well as
  // shown.
  thanks->raise();
  thanks->activateWindow();
}

void AboutBoxWin::stWebSite_MouseDown() { openLink(kWebAddress); }
// kMailAddress carries no scheme because the label shows it as it is; IsOpenableLink needs one, so
// it is added here.
void AboutBoxWin::stMailTo_MouseDown() { openLink(QStringLiteral("mailto:") + kMailAddress); }

wThanks::wThanks(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("Thanks..."));
  WhiteBackground(this);
  WindowBuilder::SetFixedContentSize(this, 345, 175);
  // The empty third entry becomes a blank line between the two sentences when the five are joined.
  StaticText1 = Text(this, 12, 13, 321, 111, 12,
                     QStringList{QStringLiteral("Thanks to everyone who tested Stratovane,"),
                                 QStringLiteral("reported problems and suggested ideas,"),
                                 QString(), QStringLiteral("and to the public weather services"),
                                 QStringLiteral("whose data make this program possible.")}
                         .join(QLatin1Char('\n')));
  // Replaces the left alignment that Text sets.
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  StaticText1->setWordWrap(true);
  WindowBuilder::SetEscapeCloses(this);
}

wThanks* wThanks::Instance() {
  if (!g_thanks) {
    g_thanks = new wThanks();
    g_thanks->show();
  }
  return g_thanks.data();
}

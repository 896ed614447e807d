// The version window, About and Thanks on the offscreen platform.

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/LinkLabel.h"
#include "windows/gui/wVersionCheck.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Deletes the windows that are waiting for a deferred delete, since no event loop does it between
// the steps of a test.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Sends the enter or leave event straight to the widget, so the real pointer position plays no
// part. sendEvent returns after the widget has handled the event, so the font can be checked on
// the next line, and the event can live on the stack.
void Hover(QWidget* w, bool in) {
  if (in) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(w, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
  }
}

// Runs the version check without a network: each test supplies the answer text, and the shell hook
// makes a real window for it.
class VersionWindowTest : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    shell.on.MakeVersionWindow = []() -> VersionWindowInterface* { return new wVersionCheck(); };
    App::Instance().Version = QStringLiteral("2.1.0");
    App::Instance().OKToCheckVersion = true;
    GlobalStuff::ThreadVerWindow = nullptr;
  }
  // The reference holds an interface pointer, so the window is deleted as a QObject, whose
  // destructor is virtual. Closing would not be enough, because a window closed by its close box
  // stays in the reference.
  void TearDown() override {
    if (QObject* w = dynamic_cast<QObject*>(GlobalStuff::ThreadVerWindow.get())) delete w;
    GlobalStuff::ThreadVerWindow = nullptr;
  }
  // Puts the text where the check looks for the answer, runs the check, and returns the window it
  // holds, or null if it holds none.
  wVersionCheck* Check(const QString& text) {
    GlobalStuff::VerText = text;
    App::Instance().VerVerify();
    return dynamic_cast<wVersionCheck*>(GlobalStuff::ThreadVerWindow.get());
  }
};

TEST_F(VersionWindowTest, MadeHiddenAndPlacedThenShownWithTheNotice) {
  // This window is made directly, not by the check, so the test deletes it itself further down.
  wVersionCheck* w = static_cast<wVersionCheck*>(TheShell().MakeVersionWindow());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->bClose->isEnabled());
  EXPECT_EQ(w->y(), 100);
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  // The left edge lies 220 pixels left of the middle: on a screen 800 wide, at 400 - 220 = 180.
  EXPECT_EQ(w->x(), screenWidth / 2 - 220);
  delete w;

  // A carriage return ends each entry, and a bar separates its key from its value. Version 3.0 is
  // newer than the 2.1.0 from SetUp, so there is something to tell. The address appears in the
  // message and also turns the caption into a link.
  w = Check(QStringLiteral("appver|3.0\rur|http://example.org/get\rtx|Faster radar."));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->bClose->isEnabled());
  EXPECT_TRUE(w->efVerText->isReadOnly());
  EXPECT_EQ(w->stVerCheck->text(), QStringLiteral("Important messages follow."));
  EXPECT_EQ(w->efVerText->toPlainText(),
            QStringLiteral("A new version of Stratovane is available.\n"
                           "Version 3.0 is available for download.\n"
                           "To get the new version visit...\n"
                           "http://example.org/get\nFaster radar.\n"));
  EXPECT_EQ(w->stDLURL->text(), QStringLiteral("Click Here to go to download page"));
  Hover(w->stDLURL, true);
  EXPECT_TRUE(w->stDLURL->font().underline());
  Hover(w->stDLURL, false);
  EXPECT_FALSE(w->stDLURL->font().underline());
  w->grab().save(testsupport::OutputPath(QStringLiteral("wVersionCheck.png")));

  // The close box closes the window and leaves the reference set.
  w->close();
  EXPECT_EQ(GlobalStuff::ThreadVerWindow.get(), w);
}

TEST_F(VersionWindowTest, TheCloseButtonEmptiesTheReference) {
  wVersionCheck* w = Check(QStringLiteral("appver|3.0"));
  ASSERT_NE(w, nullptr);
  // No "ur" line: no caption, and the link is no link.
  EXPECT_EQ(w->stDLURL->text(), QString());
  w->bClose->click();
  EXPECT_FALSE(GlobalStuff::ThreadVerWindow);
  // The button has emptied the reference, so TearDown no longer finds this window, and its pending
  // delete is carried out here.
  Flush();
}

TEST_F(VersionWindowTest, AWindowTheCheckStillHoldsGoesWithTheApp) {
  // Closed unseen (no newer version) and closed by its close box.
  for (const char* text : {"appver|2.1.0", "appver|3.0"}) {
    SCOPED_TRACE(text);
    // A QPointer turns null when its object is destroyed, so the check below can tell a deleted
    // window from one that is merely closed.
    const QPointer<wVersionCheck> w = Check(QString::fromLatin1(text));
    ASSERT_TRUE(w);
    w->close();
    EXPECT_EQ(GlobalStuff::ThreadVerWindow.get(), w.data());
    // The callback is empty because only the end of the App matters here: it must take the window
    // with it and empty the reference.
    testsupport::WithoutApp([] {});
    EXPECT_FALSE(w);
    EXPECT_FALSE(GlobalStuff::ThreadVerWindow);
    // The next round needs the shell, the version and the permission to check again, as SetUp had
    // set them.
    App::Instance().SwapShell(&shell);
    App::Instance().Version = QStringLiteral("2.1.0");
    App::Instance().OKToCheckVersion = true;
  }
}

TEST_F(VersionWindowTest, OnlyWebAddressesAreLinks) {
  // An address that is present but empty still gives the caption, unlike an answer with no address
  // entry, but none of these three may behave as a link.
  for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
    GlobalStuff::ThreadVerWindow = nullptr;
    wVersionCheck* w = Check(QStringLiteral("appver|3.0\rur|") + QString::fromLatin1(url));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->stDLURL->text(), QStringLiteral("Click Here to go to download page"));
    Hover(w->stDLURL, true);
    EXPECT_FALSE(w->stDLURL->font().underline()) << url;
    testsupport::ClearLog();
    // Calls the click handler directly. A refused address must leave a note in the log, which was
    // cleared just before so that an older entry cannot satisfy the check.
    w->stDLURL_MouseDown();
    if (*url) {
      EXPECT_TRUE(testsupport::LogContents().contains(QStringLiteral("not opened")));
    }
    delete w;
  }
}

// The offered version equals the running one. The window object still exists but stays hidden, and
// the check counts as done.
TEST_F(VersionWindowTest, NothingToTellClosesTheWindowUnseen) {
  wVersionCheck* w = Check(QStringLiteral("appver|2.1.0"));
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(GlobalStuff::VersionChecked);
}

class AboutTest : public ::testing::Test {
protected:
  FakeShell shell;
  void SetUp() override {
    shell.on.ShowAbout = [] { AboutBoxWin::ShowAbout(); };
  }
  // Either window may be missing, depending on the test. Flush then deletes the closed ones, so
  // the next test starts without them.
  void TearDown() override {
    if (auto* w = App::Instance().AboutBoxPTR.get()) w->close();
    if (wThanks* t = wThanks::Instance()) t->close();
    Flush();
  }
};

TEST_F(AboutTest, OneAboutWindowAndOneThanksWindow) {
  TheShell().ShowAbout();
  AboutBoxWin* about = App::Instance().AboutBoxPTR.get();
  ASSERT_NE(about, nullptr);
  // Moved away from where it opened, so the second ShowAbout has to leave the position alone as
  // well as reuse the window.
  about->move(10, 10);
  TheShell().ShowAbout();
  EXPECT_EQ(App::Instance().AboutBoxPTR.get(), about);
  EXPECT_EQ(about->pos(), QPoint(10, 10));
  EXPECT_TRUE(about->stVersion->text().startsWith(QStringLiteral("Version ")));
  EXPECT_EQ(about->stABTitle->text(), QStringLiteral("StratovaneX"));
  EXPECT_EQ(about->size(), QSize(440, 210));

  about->pbThanks->click();
  wThanks* thanks = wThanks::Instance();
  about->pbThanks->click();
  EXPECT_EQ(wThanks::Instance(), thanks);
  int open = 0;
  // Comparing Instance() alone would miss a second window that it does not report, so the visible
  // ones are counted among all top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<wThanks*>(w) && w->isVisible()) ++open;
  EXPECT_EQ(open, 1);

  about->bClose->click();
  // The close button empties the reference at once, so after the pending delete ShowAbout can open
  // a window again.
  EXPECT_FALSE(App::Instance().AboutBoxPTR);
  Flush();
  TheShell().ShowAbout();
  EXPECT_TRUE(App::Instance().AboutBoxPTR);
}

TEST_F(AboutTest, LinksUnderlineOnHoverAndOnlyWebAndMailOpen) {
  TheShell().ShowAbout();
  AboutBoxWin* about = App::Instance().AboutBoxPTR.get();
  // Both labels carry openable addresses, so each must gain the underline on entering and lose it
  // on leaving.
  for (LinkLabel* link : {about->stWebSite, about->stMailTo}) {
    EXPECT_FALSE(link->font().underline());
    Hover(link, true);
    EXPECT_TRUE(link->font().underline());
    Hover(link, false);
    EXPECT_FALSE(link->font().underline());
  }
  EXPECT_TRUE(AboutBoxWin::IsOpenableLink(AboutBoxWin::kWebAddress));
  // The constant holds the bare mail address, so the scheme is put in front before the test for an
  // openable link.
  EXPECT_TRUE(AboutBoxWin::IsOpenableLink(QStringLiteral("mailto:") + AboutBoxWin::kMailAddress));
  EXPECT_FALSE(AboutBoxWin::IsOpenableLink(QStringLiteral("file:///etc/passwd")));
  EXPECT_TRUE(AboutBoxWin::kWebAddress.contains(QStringLiteral("example.org")));
  EXPECT_TRUE(AboutBoxWin::kMailAddress.endsWith(QStringLiteral("example.org")));
}

TEST_F(AboutTest, Pictures) {
  TheShell().ShowAbout();
  App::Instance().AboutBoxPTR->grab().save(
      testsupport::OutputPath(QStringLiteral("AboutBoxWin.png")));
  wThanks::Instance()->grab().save(testsupport::OutputPath(QStringLiteral("wThanks.png")));
}

} // namespace

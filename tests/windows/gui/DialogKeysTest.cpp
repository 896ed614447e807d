// Return and Escape in the plain windows that name a default or cancel
// button, as one table: each key goes where a user's key goes, to the focused
// control first, and must press the window's button.

#include "../WindowsTestSupport.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "citysetup/gui/wCityPref.h"
#include "citysetup/gui/wUSSetup.h"
#include "windows/gui/AboutBoxWin.h"
#include "windows/gui/AppPrefs.h"
#include "windows/gui/wVersionCheck.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// What a window under test offers: the window itself, the control that has
// the focus when the key comes (none: the window), and the buttons that
// Return and Escape must press (none: the key presses nothing).
struct Opened {
  QWidget* Window = nullptr;
  QWidget* Focus = nullptr;
  QAbstractButton* OnReturn = nullptr;
  QAbstractButton* OnEscape = nullptr;
};

struct Case {
  const char* Name;
  std::function<Opened()> Open;
  // Whether each key leaves the window closed.
  bool ReturnCloses;
  bool EscapeCloses;
};

class DialogKeysTest : public CityListTest {
protected:
  void SetUp() override {
    CityListTest::SetUp();
    shell.on.WritePref = [] { return true; };
    shell.on.OpenAppPreferences = [] { AppPrefs::ShowWindow(); };
    shell.on.ShowAbout = [] { AboutBoxWin::ShowAbout(); };
    shell.on.MakeVersionWindow = []() -> VersionWindowInterface* { return new wVersionCheck(); };
    App::Instance().OKToCheckVersion = true;
    App::Instance().Version = QStringLiteral("2.1.0");
    // The settings a load leaves: each within what its field accepts.
    App::Instance().TimeoutInSeconds = 20;
    GlobalStuff::UpdMinute = 10;
    GlobalStuff::UpdInterval = 60;
    GlobalStuff::ThreadVerWindow = nullptr;
    // Nothing listens there: a look-up fails at once.
    GlobalStuff::PlaceSearchHost = QStringLiteral("127.0.0.1:1");
    AddCity(QStringLiteral("Muskegon, MI"), true);
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    Flush();
    GlobalStuff::ThreadVerWindow = nullptr;
    GlobalStuff::wUSSetupPTR = nullptr;
    CityListTest::TearDown();
  }

  static QList<Case> Cases() {
    return {
        {"Stratovane Preferences",
         [] {
           AppPrefs* w = AppPrefs::ShowWindow();
           return Opened{w, nullptr, w->SaveButton, w->CancelButton};
         },
         true, true},
        {"Stratovane Preferences, typing in a field",
         [] {
           AppPrefs* w = AppPrefs::ShowWindow();
           return Opened{w, w->eUTCOffset, w->SaveButton, w->CancelButton};
         },
         true, true},
        {"City Preferences",
         [] {
           wCityPref* w = wCityPref::Open(App::Instance().arrCity.first());
           return Opened{w, nullptr, w->bCancel, w->bCancel};
         },
         true, true},
        {"Checking Version",
         [] {
           GlobalStuff::VerText = QStringLiteral("appver|3.0\rtx|Faster radar.");
           App::Instance().VerVerify();
           auto* w = dynamic_cast<wVersionCheck*>(GlobalStuff::ThreadVerWindow.get());
           return Opened{w, nullptr, w->bClose, w->bClose};
         },
         true, true},
        {"About Stratovane",
         [] {
           TheShell().ShowAbout();
           AboutBoxWin* w = App::Instance().AboutBoxPTR.get();
           return Opened{w, nullptr, w->bClose, w->bClose};
         },
         true, true},
        {"Thanks",
         [] {
           wThanks* w = wThanks::Instance();
           return Opened{w, nullptr, nullptr, nullptr};
         },
         false, true},
        {"New city assistant, look-up text",
         [] {
           wUSSetup::StartNewCity(false);
           auto* w = dynamic_cast<wUSSetup*>(GlobalStuff::wUSSetupPTR.get());
           w->efLookup->setText(QStringLiteral("Muskegon, MI"));
           return Opened{w, w->efLookup, w->pbLookup, nullptr};
         },
         false, false},
    };
  }

  // Opens the window anew, presses the key where the focus is, and answers
  // how often each of the two buttons was pressed, and whether the window is
  // still shown afterwards.
  struct Result {
    int Return = 0;
    int Escape = 0;
    bool StillShown = false;
    // Whether the window has each button, and whether they are one.
    bool HasReturn = false, HasEscape = false, Same = false;
  };
  static Result Press(const Case& c, Qt::Key key) {
    Opened o = c.Open();
    EXPECT_NE(o.Window, nullptr);
    if (!o.Window) return {};
    o.Window->show();
    if (o.Focus) o.Focus->setFocus();
    int onReturn = 0, onEscape = 0;
    if (o.OnReturn)
      QObject::connect(o.OnReturn, &QAbstractButton::clicked, [&onReturn] { ++onReturn; });
    if (o.OnEscape)
      QObject::connect(o.OnEscape, &QAbstractButton::clicked, [&onEscape] { ++onEscape; });
    const QPointer<QWidget> window = o.Window;
    QTest::keyClick(o.Focus ? o.Focus : o.Window, key);
    Flush();
    Result r{onReturn,     onEscape,     window && window->isVisible(),
             !!o.OnReturn, !!o.OnEscape, o.OnReturn == o.OnEscape};
    if (window) {
      // The counters die with this call.
      if (o.OnReturn) QObject::disconnect(o.OnReturn, &QAbstractButton::clicked, nullptr, nullptr);
      if (o.OnEscape) QObject::disconnect(o.OnEscape, &QAbstractButton::clicked, nullptr, nullptr);
      window->close();
      Flush();
    }
    return r;
  }
};

} // namespace

TEST_F(DialogKeysTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    const Result r = Press(c, Qt::Key_Return);
    EXPECT_EQ(r.Return, r.HasReturn ? 1 : 0);
    EXPECT_EQ(r.Escape, r.Same && r.HasEscape ? 1 : 0);
    EXPECT_EQ(r.StillShown, !c.ReturnCloses);

    const Result e = Press(c, Qt::Key_Escape);
    EXPECT_EQ(e.Escape, e.HasEscape ? 1 : 0);
    EXPECT_EQ(e.Return, e.Same && e.HasReturn ? 1 : 0);
    EXPECT_EQ(e.StillShown, !c.EscapeCloses);
  }
}

TEST_F(DialogKeysTest, AButtonThatCannotBePressedTakesTheKeyAndDoesNothing) {
  // The version window opens with its Close disabled until it is filled.
  auto* w = static_cast<wVersionCheck*>(TheShell().MakeVersionWindow());
  ASSERT_FALSE(w->bClose->isEnabled());
  w->show();
  QSignalSpy clicked(w->bClose, &QAbstractButton::clicked);
  QTest::keyClick(w, Qt::Key_Return);
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(w->isVisible());
  delete w;
}

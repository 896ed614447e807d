// The application preferences window on the offscreen platform.

#include "windows/gui/AppPrefs.h"
#include "../WindowsTestSupport.h"
#include "RefusalPicture.h"
#include "TestSupport.h"
#include "platform/gui/WindowBuilder.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Deferred deletions wait for an event loop, which these tests don't run. Sending them by hand
// destroys closed windows at a known point.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class AppPrefsTest : public CityListTest {
protected:
  // The numbers all lie within the ranges their fields accept. Otherwise Apply would be refused
  // over a field that the test never touched.
  void SetUp() override {
    CityListTest::SetUp();
    App& a = App::Instance();
    a.TimeoutInSeconds = 20;
    a.OKToCheckVersion = true;
    a.DialUp = false;
    a.PPPShouldDisconnect = false;
    a.PPPAutoConnect = false;
    a.DisconnectAlways = true;
    a.PrefsOnline = false;
    GlobalStuff::ComputerUTC = false;
    GlobalStuff::UTCConvertOK = true;
    GlobalStuff::UTCOffset = -300;
    GlobalStuff::UpdAppStart = true;
    GlobalStuff::UpdMinute = 10;
    GlobalStuff::UpdInterval = 60;
    // Counts the saves instead of writing a file, and reports success.
    shell.on.WritePref = [this] {
      ++Writes;
      return true;
    };
    shell.on.OpenAppPreferences = [] { AppPrefs::ShowWindow(); };
  }
  // Closes and destroys a window left open while the shell hooks and the city list it may use
  // still stand.
  void TearDown() override {
    if (auto* w = App::Instance().AppPrefPTR.get()) w->close();
    Flush();
    CityListTest::TearDown();
  }
  AppPrefs* Window() { return AppPrefs::ShowWindow(); }
  int Writes = 0;
};

TEST_F(AppPrefsTest, OneWindowWhichTheMenuStateFollows) {
  AppPrefs* w = Window();
  EXPECT_EQ(Window(), w);
  TheShell().OpenAppPreferences();
  EXPECT_EQ(App::Instance().AppPrefPTR.get(), w);
  EXPECT_TRUE(App::Instance().PrefsOnline);
  EXPECT_EQ(w->size(), QSize(463, 350));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Stratovane Preferences"));
  w->CancelButton->click();
  EXPECT_FALSE(App::Instance().PrefsOnline);
  // Empty as soon as the window closes, before Flush has run any deferred deletion.
  EXPECT_FALSE(App::Instance().AppPrefPTR);
  Flush();
}

TEST_F(AppPrefsTest, LostFocusRewritesANumberAndLeavesTheRestForSave) {
  AppPrefs* w = Window();
  struct Case {
    // Text that reads as a whole number is rewritten in its plain form ("+07" to "7", " 15 " to
    // "15"). Anything else stays as typed, "7.9" and "12abc" included, so that Save can refuse it.
    const char *typed, *shown;
  } cases[] = {{"abc", "abc"}, {"12abc", "12abc"}, {"-300", "-300"}, {"+07", "7"},
               {"", ""},       {"7.9", "7.9"},     {" 15 ", "15"}};
  for (const Case& c : cases) {
    w->eUpdateMinute->setText(QString::fromLatin1(c.typed));
    w->eUpdateMinute_LostFocus();
    EXPECT_EQ(w->eUpdateMinute->text(), QString::fromLatin1(c.shown)) << c.typed;
    w->eUTCOffset->setText(QString::fromLatin1(c.typed));
    w->eUTCOffset_LostFocus();
    EXPECT_EQ(w->eUTCOffset->text(), QString::fromLatin1(c.shown)) << c.typed;
  }
  // The field's own loss of focus does it, not only a direct call.
  for (QLineEdit* field : {w->eUpdateMinute, w->eUTCOffset}) {
    field->setText(QStringLiteral("-0300"));
    // A hand-made event, so the check doesn't depend on the platform really moving the focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(field, &out);
    EXPECT_EQ(field->text(), QStringLiteral("-300"));
  }
}

TEST_F(AppPrefsTest, ANumberOutOfRangeOrMalformedIsRefusedByNameAndNothingIsSaved) {
  struct Case {
    const char* field;
    const char* text;
    const char* message;
    // The page of PrefPanel1 that holds the field, which the refusal must bring to the front.
    int page;
  };
  const char* const offset = "\"UTC offset\" must be a whole number from -1440 to 1440.";
  const char* const minute =
      "\"Start Auto Update at\" must be a whole number from -10080 to 10080.";
  const char* const interval = "\"Then update every\" must be a whole number from 5 to 10080.";
  const char* const timeout = "\"Download timeout\" must be a whole number from 10 to 3600.";
  // Covers text that is no number, empty text, values just past a bound, and numbers too large for
  // an int. 2147483647 still fits an int, so only the range check can refuse it.
  const Case cases[] = {
      {"offset", "abc", offset, 0},        {"offset", "-1441", offset, 0},
      {"offset", "-300 word", offset, 0},  {"minute", "abc", minute, 1},
      {"minute", "7.9", minute, 1},        {"minute", "99999999999999", minute, 1},
      {"minute", "2147483647", minute, 1}, {"minute", "10081", minute, 1},
      {"minute", "-10081", minute, 1},     {"minute", "99999999999", minute, 1},
      {"minute", "", minute, 1},           {"interval", "2", interval, 1},
      {"interval", "20000", interval, 1},  {"interval", "", interval, 1},
      {"timeout", "5", timeout, 1},        {"timeout", "9999", timeout, 1},
      {"timeout", "45s", timeout, 1}};
  AppPrefs* w = Window();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    // Reloads each field from the settings, so that the one changed below is the only bad one.
    w->LoadPrefs();
    // Page 2 holds none of the fields tried here, so landing on c.page proves that the refusal
    // switched to it.
    w->PrefPanel1->SetValue(2);
    // A valid change made along with the bad number. UpdAppStart must still be true afterwards,
    // which shows that the fields are checked before any setting is stored.
    w->cbImmUpdate->setChecked(false);
    const QByteArray f(c.field);
    QLineEdit* field = f == "offset"     ? w->eUTCOffset
                       : f == "minute"   ? w->eUpdateMinute
                       : f == "interval" ? w->efUpdateInterval
                                         : w->eTimeout;
    field->setText(QString::fromLatin1(c.text));
    w->ApplyButton->click();
    EXPECT_EQ(Writes, 0);
    EXPECT_EQ(GlobalStuff::UTCOffset, -300);
    EXPECT_EQ(GlobalStuff::UpdMinute, 10);
    EXPECT_EQ(GlobalStuff::UpdInterval, 60);
    EXPECT_EQ(App::Instance().TimeoutInSeconds, 20);
    EXPECT_TRUE(GlobalStuff::UpdAppStart) << "no setting is stored";
    EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << "the text stays to be mended";
    QMessageBox* box = testsupport::RefusalBox(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromLatin1(c.message));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->PrefPanel1->Value(), c.page);
    // One case is enough for the picture of the refusal.
    if (QByteArray(c.text) == "9999") {
      EXPECT_TRUE(testsupport::SaveWithRefusal(w, "app-preferences-refused-timeout.png"));
    }
    // Removed so that the next look-up can only find a box raised by the next click.
    delete box;
    // Turns null if Save closed the window and Flush destroyed it, which the assertion below would
    // catch.
    QPointer<AppPrefs> alive = w;
    w->SaveButton->click();
    Flush();
    ASSERT_TRUE(alive) << "Save refuses the same way";
    EXPECT_EQ(Writes, 0);
    delete testsupport::RefusalBox(w);
  }
  // The bounds themselves are taken; the minute may lie outside the hour.
  struct Taken {
    const char *offset, *minute, *interval, *timeout;
  } taken[] = {{"-1440", "-10080", "5", "10"},
               {"1440", "10080", "10080", "3600"},
               {"+330", "75", "90", "45"},
               {"0", "-10", "60", "20"}};
  for (const Taken& t : taken) {
    w->eUTCOffset->setText(QString::fromLatin1(t.offset));
    w->eUpdateMinute->setText(QString::fromLatin1(t.minute));
    w->efUpdateInterval->setText(QString::fromLatin1(t.interval));
    w->eTimeout->setText(QString::fromLatin1(t.timeout));
    w->ApplyButton->click();
    EXPECT_EQ(testsupport::RefusalBox(w), nullptr) << t.minute;
    EXPECT_EQ(GlobalStuff::UTCOffset, QByteArray(t.offset).toInt());
    EXPECT_EQ(GlobalStuff::UpdMinute, QByteArray(t.minute).toInt());
    EXPECT_EQ(GlobalStuff::UpdInterval, QByteArray(t.interval).toInt());
    EXPECT_EQ(App::Instance().TimeoutInSeconds, QByteArray(t.timeout).toInt());
  }
}

TEST_F(AppPrefsTest, NumberFieldsTakeOnlyWhatTheirNumberCanHold) {
  AppPrefs* w = Window();
  // Keys are typed one at a time here because setText bypasses a field's validator. The interval
  // can't be negative, so "-6.0" loses both its minus and its point and leaves "60".
  const std::tuple<QLineEdit*, const char*, const char*> typed[] = {
      {w->eUTCOffset, "a-3b00.", "-300"},
      {w->eUpdateMinute, "-1x5", "-15"},
      {w->efUpdateInterval, "-6.0", "60"},
      {w->eTimeout, "4s5", "45"}};
  for (const auto& [field, keys, shown] : typed) {
    // A disabled field would ignore the keys.
    field->setEnabled(true);
    field->clear();
    QTest::keyClicks(field, QString::fromLatin1(keys));
    EXPECT_EQ(field->text(), QString::fromLatin1(shown)) << keys;
  }
}

TEST_F(AppPrefsTest, TheEnablingRulesHoldAfterLoadingAndAfterClicks) {
  struct Case {
    bool convert, computer, dialUp, disconnect;
  } cases[] = {{false, false, false, false}, {true, false, false, false}, {true, true, true, false},
               {true, false, true, true},    {false, true, false, true},  {true, true, true, true}};
  // States the rules as relations between the controls, so the same check fits after a load and
  // after each click, whatever the starting case.
  auto check = [](AppPrefs* w, const char* when) {
    EXPECT_EQ(w->cbComputerUTC->isEnabled(), w->cbUTCConvertOK->isChecked()) << when;
    EXPECT_EQ(w->eUTCOffset->isEnabled(),
              w->cbUTCConvertOK->isChecked() && !w->cbComputerUTC->isChecked())
        << when;
    EXPECT_EQ(w->cbDialUpDisconnect->isEnabled(), w->rbDialUp->isChecked()) << when;
    EXPECT_EQ(w->cbAutoConnect->isEnabled(), w->rbDialUp->isChecked()) << when;
    // The two disconnect choices need both dial-up and a ticked disconnect box; with either
    // missing they are greyed out.
    const bool choice = w->cbDialUpDisconnect->isEnabled() && w->cbDialUpDisconnect->isChecked();
    EXPECT_EQ(w->rbDisconnectAlways->isEnabled(), choice) << when;
    EXPECT_EQ(w->rbDisconnectOnly->isEnabled(), choice) << when;
    EXPECT_TRUE(w->pbProxy->isEnabled()) << when;
  };
  AppPrefs* w = Window();
  for (const Case& c : cases) {
    GlobalStuff::UTCConvertOK = c.convert;
    GlobalStuff::ComputerUTC = c.computer;
    App::Instance().DialUp = c.dialUp;
    App::Instance().PPPShouldDisconnect = c.disconnect;
    // Revert loads the settings just assigned into the open window, so one window serves all
    // cases.
    w->RevertButton->click();
    check(w, "loaded");
    w->cbUTCConvertOK->click();
    check(w, "convert clicked");
    // A click on a disabled button does nothing, so the step is skipped then.
    if (w->cbComputerUTC->isEnabled()) w->cbComputerUTC->click();
    check(w, "computer clicked");
    (c.dialUp ? w->rbLAN : w->rbDialUp)->click();
    check(w, "connection clicked");
    if (w->cbDialUpDisconnect->isEnabled()) w->cbDialUpDisconnect->click();
    check(w, "disconnect clicked");
  }
}

TEST_F(AppPrefsTest, AConnectionClickResetsTheDisconnectChoiceAndApplyStoresItAll) {
  App::Instance().DialUp = true;
  App::Instance().PPPShouldDisconnect = true;
  App::Instance().DisconnectAlways = true;
  AppPrefs* w = Window();
  ASSERT_TRUE(w->rbDisconnectOnly->isEnabled());
  w->rbDisconnectOnly->click();
  EXPECT_TRUE(w->rbDisconnectOnly->isChecked());
  w->rbLAN->click();
  EXPECT_TRUE(w->rbDisconnectAlways->isChecked());
  EXPECT_FALSE(w->rbDisconnectAlways->isEnabled());
  EXPECT_FALSE(w->cbAutoConnect->isEnabled());
  w->rbDialUp->click();
  w->rbDisconnectOnly->click();
  // Dial-up is selected already, yet clicking it again still sets the choice back to Always.
  w->rbDialUp->click();
  EXPECT_TRUE(w->rbDisconnectAlways->isChecked());

  // On LAN the dial-up boxes are still stored as they stand.
  w->rbDisconnectOnly->click();
  w->cbAutoConnect->click();
  // setChecked doesn't emit clicked, so the reset that a click brings stays out and the choice of
  // Only survives to be stored.
  w->rbLAN->setChecked(true);
  w->ApplyButton->click();
  const App& a = App::Instance();
  EXPECT_FALSE(a.DialUp);
  EXPECT_TRUE(a.PPPAutoConnect);
  EXPECT_TRUE(a.PPPShouldDisconnect);
  EXPECT_FALSE(a.DisconnectAlways);
  EXPECT_EQ(Writes, 1);
}

TEST_F(AppPrefsTest, ApplyWritesReschedulesAndVisitsEachCityInOrder) {
  AppPrefs* w = Window();
  // Emptied so that a value found after Apply must come from Apply itself.
  App::Instance().NextAutoUpdateDate.reset();
  w->ApplyButton->click();
  EXPECT_EQ(Writes, 1);
  EXPECT_TRUE(App::Instance().NextAutoUpdateDate);

  auto a = AddCity(QStringLiteral("A"));
  auto b = AddCity(QStringLiteral("B"));
  // A gap in the list, which the walk over the cities has to step across to reach B.
  App::Instance().arrCity.insert(1, nullptr);
  a->CreateWindow();
  b->CreateWindow();
  // Drops what creating the window recorded, leaving only the calls that Save causes.
  WindowOf(*a)->Calls.clear();
  WindowOf(*b)->Calls.clear();
  w->SaveButton->click();
  EXPECT_EQ(Writes, 2);
  for (cCity* city : {a.get(), b.get()})
    EXPECT_EQ(WindowOf(*city)->Calls, QStringList({"UpdateTab 98", "UpdateTab 99", "UpdateTab 0"}));
  EXPECT_FALSE(App::Instance().AppPrefPTR);
  Flush();
}

TEST_F(AppPrefsTest, TickingComputerUTCThenCancelKeepsTheOffset) {
  // A value unlike the clock's offset, so a wrongly stored offset would show.
  GlobalStuff::UTCOffset = 123;
  AppPrefs* w = Window();
  w->cbComputerUTC->click();
  ASSERT_TRUE(w->cbComputerUTC->isChecked());
  EXPECT_FALSE(w->eUTCOffset->isEnabled());
  // Ticking the box puts the computer's offset into the field only. The setting keeps 123 until
  // Apply, so Cancel has nothing to undo.
  EXPECT_EQ(w->eUTCOffset->text(), QString::number(Clock::UTCOffsetMinutes()));
  w->CancelButton->click();
  EXPECT_EQ(GlobalStuff::UTCOffset, 123);
  EXPECT_FALSE(GlobalStuff::ComputerUTC);
  Flush();

  w = Window();
  w->cbComputerUTC->click();
  w->ApplyButton->click();
  EXPECT_EQ(GlobalStuff::UTCOffset, Clock::UTCOffsetMinutes());
  EXPECT_TRUE(GlobalStuff::ComputerUTC);
}

TEST_F(AppPrefsTest, ProxySetupAsksForTheOneProxyWindow) {
  int asked = 0;
  shell.on.OpenProxySettings = [&] { ++asked; };
  AppPrefs* w = Window();
  // The button only calls the shell's hook, once per click; keeping to a single proxy window is
  // left to whoever answers it.
  w->pbProxy->click();
  w->pbProxy->click();
  EXPECT_EQ(asked, 2);
}

// Checks nothing; it saves one picture of each page, 0 to 2, to be looked at.
TEST_F(AppPrefsTest, Pictures) {
  AppPrefs* w = Window();
  const char* names[] = {"AppPrefs-Time.png", "AppPrefs-Connection.png", "AppPrefs-Updates.png"};
  for (int i = 0; i < 3; ++i) {
    w->PrefPanel1->SetValue(i);
    w->grab().save(testsupport::OutputPath(QString::fromLatin1(names[i])));
  }
}

} // namespace

// The application preferences window on the offscreen platform.

#include "windows/gui/AppPrefs.h"
#include "../WindowsTestSupport.h"
#include "TestSupport.h"
#include "app/PrefsHooks.h"
#include "platform/gui/WindowBuilder.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class AppPrefsTest : public CityListTest {
protected:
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
    PrefsHooks::WritePref = [this] {
      ++Writes;
      return true;
    };
    AppPrefs::Install();
  }
  void TearDown() override {
    if (auto* w = App::Instance().AppPrefPTR.get()) w->close();
    Flush();
    PrefsHooks::WritePref = {};
    CityListTest::TearDown();
  }
  AppPrefs* Window() { return AppPrefs::ShowWindow(); }
  int Writes = 0;
};

TEST_F(AppPrefsTest, OneWindowWhichTheMenuStateFollows) {
  AppPrefs* w = Window();
  EXPECT_EQ(Window(), w);
  UiHooks::OpenAppPreferences();
  EXPECT_EQ(App::Instance().AppPrefPTR.get(), w);
  EXPECT_TRUE(App::Instance().PrefsOnline);
  EXPECT_EQ(w->size(), QSize(463, 350));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Stratovane Preferences"));
  w->CancelButton->click();
  EXPECT_FALSE(App::Instance().PrefsOnline);
  EXPECT_FALSE(App::Instance().AppPrefPTR);
  Flush();
}

TEST_F(AppPrefsTest, LostFocusRewritesTheFieldAsItsNumber) {
  AppPrefs* w = Window();
  struct Case {
    const char *typed, *shown;
  } cases[] = {{"abc", "0"}, {"12abc", "12"}, {"-300 word", "-300"},
               {"", "0"},    {"7.9", "7"},    {"99999999999999", "2147483647"}};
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
    field->setText(QStringLiteral("-300 word"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(field, &out);
    EXPECT_EQ(field->text(), QStringLiteral("-300"));
  }
  w->eUpdateMinute->setText(QStringLiteral("abc"));
  w->ApplyButton->click();
  EXPECT_EQ(GlobalStuff::UpdMinute, 0);
}

TEST_F(AppPrefsTest, IntervalAndTimeOutStayInTheirBounds) {
  AppPrefs* w = Window();
  struct Case {
    const char* interval;
    int stored;
    const char* shown;
  } intervals[] = {
      {"2", 5, "2"}, {"0", 5, "0"}, {"", 5, ""}, {"20000", 10080, "10080"}, {"90", 90, "90"}};
  for (const Case& c : intervals) {
    w->efUpdateInterval->setText(QString::fromLatin1(c.interval));
    w->ApplyButton->click();
    EXPECT_EQ(GlobalStuff::UpdInterval, c.stored) << c.interval;
    EXPECT_EQ(w->efUpdateInterval->text(), QString::fromLatin1(c.shown)) << c.interval;
  }
  w->efUpdateInterval->setText(QStringLiteral("2"));
  w->ApplyButton->click();
  w->RevertButton->click();
  EXPECT_EQ(w->efUpdateInterval->text(), QStringLiteral("5"));

  Case timeouts[] = {{"5", 10, "10"}, {"", 10, "10"}, {"9999", 3600, "3600"}, {"45", 45, "45"}};
  for (const Case& c : timeouts) {
    w->eTimeout->setText(QString::fromLatin1(c.interval));
    w->ApplyButton->click();
    EXPECT_EQ(App::Instance().TimeoutInSeconds, c.stored) << c.interval;
    EXPECT_EQ(w->eTimeout->text(), QString::fromLatin1(c.shown)) << c.interval;
  }
}

TEST_F(AppPrefsTest, TheEnablingRulesHoldAfterLoadingAndAfterClicks) {
  struct Case {
    bool convert, computer, dialUp, disconnect;
  } cases[] = {{false, false, false, false}, {true, false, false, false}, {true, true, true, false},
               {true, false, true, true},    {false, true, false, true},  {true, true, true, true}};
  auto check = [](AppPrefs* w, const char* when) {
    EXPECT_EQ(w->cbComputerUTC->isEnabled(), w->cbUTCConvertOK->isChecked()) << when;
    EXPECT_EQ(w->eUTCOffset->isEnabled(),
              w->cbUTCConvertOK->isChecked() && !w->cbComputerUTC->isChecked())
        << when;
    EXPECT_EQ(w->cbDialUpDisconnect->isEnabled(), w->rbDialUp->isChecked()) << when;
    EXPECT_EQ(w->cbAutoConnect->isEnabled(), w->rbDialUp->isChecked()) << when;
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
    w->RevertButton->click();
    check(w, "loaded");
    w->cbUTCConvertOK->click();
    check(w, "convert clicked");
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
  w->rbDialUp->click();
  EXPECT_TRUE(w->rbDisconnectAlways->isChecked());

  // On LAN the dial-up boxes are still stored as they stand.
  w->rbDisconnectOnly->click();
  w->cbAutoConnect->click();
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
  App::Instance().NextAutoUpdateDate.reset();
  w->ApplyButton->click();
  EXPECT_EQ(Writes, 1);
  EXPECT_TRUE(App::Instance().NextAutoUpdateDate);

  auto a = AddCity(QStringLiteral("A"));
  auto b = AddCity(QStringLiteral("B"));
  App::Instance().arrCity.insert(1, nullptr);
  a->CreateWindow();
  b->CreateWindow();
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
  GlobalStuff::UTCOffset = 123;
  AppPrefs* w = Window();
  w->cbComputerUTC->click();
  ASSERT_TRUE(w->cbComputerUTC->isChecked());
  EXPECT_FALSE(w->eUTCOffset->isEnabled());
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
  UiHooks::OpenProxySettings = [&] { ++asked; };
  AppPrefs* w = Window();
  w->pbProxy->click();
  w->pbProxy->click();
  EXPECT_EQ(asked, 2);
  UiHooks::OpenProxySettings = {};
}

TEST_F(AppPrefsTest, Pictures) {
  AppPrefs* w = Window();
  const char* names[] = {"AppPrefs-Time.png", "AppPrefs-Connection.png", "AppPrefs-Updates.png"};
  for (int i = 0; i < 3; ++i) {
    w->PrefPanel1->SetValue(i);
    w->grab().save(testsupport::OutputPath(QString::fromLatin1(names[i])));
  }
}

} // namespace

#include "CityTestSupport.h"
#include "app/PPPConnectThread.h"

namespace {
const QString kMuskegon = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
} // namespace

// The end of a run hangs the link up only when no city needs it any more.
TEST_F(CityTest, TheLastCityToFinishHangsUp) {
  FakeDialUp* link = FakeDialUp::Install();
  app().DialUp = true;
  app().PPPShouldDisconnect = true;
  app().DisconnectAlways = true;
  auto other = MakeCity(kMuskegon, 0);
  auto city = MakeCity(kMuskegon, 1);
  // Its run has no step that applies, so it ends within its start.
  city->CCOk = city->ForecastOK = city->SpecialStatementsOK = city->DLAllRadar = false;

  struct Row {
    const char* what;
    bool otherDownloading, otherWaiting, attemptRunning, hangUp;
  };
  const Row rows[] = {{"another city downloading", true, false, false, false},
                      {"another city waiting", false, true, false, false},
                      {"an attempt running", false, false, true, false},
                      {"all idle", false, false, false, true}};
  for (const Row& r : rows) {
    link->Disconnects = 0;
    other->ImDownloading = r.otherDownloading;
    other->PostPPPUpdate = r.otherWaiting;
    PPPConnectThread* attempt = r.attemptRunning ? new PPPConnectThread({}) : nullptr;
    app().PPPConnectThreadPTR = attempt;
    city->StartDownLoad();
    ASSERT_FALSE(city->ImDownloading) << r.what;
    EXPECT_EQ(link->Disconnects, r.hangUp ? 1 : 0) << r.what;
    app().PPPConnectThreadPTR = nullptr;
    delete attempt;
  }
  other->ImDownloading = false;
  other->PostPPPUpdate = false;
}

// With automatic dialling off, a city whose run is under way is left alone.
TEST_F(CityTest, WithoutAutomaticDiallingARunningCityShowsNoError) {
  FakeDialUp* link = FakeDialUp::Install();
  link->Up = false;
  app().DialUp = true;
  app().PPPAutoConnect = false;
  auto running = MakeCity(kMuskegon, 0);
  auto waiting = MakeCity(kMuskegon, 1);
  FakeCityWindow* wr = OpenWindow(*running);
  FakeCityWindow* ww = OpenWindow(*waiting);
  running->ImDownloading = true;
  waiting->StartDownLoad();
  ASSERT_TRUE(app().PPPConnectThreadPTR);
  app().PPPConnectThreadPTR->Step();
  EXPECT_EQ(app().PPPConnectThreadPTR, nullptr);
  EXPECT_EQ(ww->Status, "Error: Check Dial-Up Settings");
  EXPECT_NE(wr->Status, "Error: Check Dial-Up Settings");
  running->ImDownloading = false;
}

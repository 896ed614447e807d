// The new-city assistant end to end against the fixture server's look-up
// route: a US search to Add, several matches then Continue, and the non-US
// path from the country list to the first city's position.

#include "PeerSupport.h"

#include "FakeShell.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ServiceHosts.h"
#include "city/CityRequests.h"
#include "city/cCity.h"
#include "citysetup/gui/ChasingArrows.h"
#include "citysetup/gui/wUSSetup.h"
#include "citywindow/gui/wNewCity.h"
#include "platform/gui/WindowBuilder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace peers;

namespace {

// The fixture gives each test a fresh App, a FakeShell and a download starter whose downloads do
// nothing, so that adding a city fetches nothing unless the test clears the starter. The tests
// drive the real assistant window through its action methods, then wait for its fields to change,
// since the answers come over the network.
class AssistantPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseRoute(Route::Direct);
    app.TimeoutInSeconds = 5;
    // Alerts are gathered here, so an empty list later shows that Add accepted the fields without
    // complaint.
    shell.on.ShowAlert = [this](const QString& m, const QString&) { Alerts << m; };
    CityRequests::SetStarter([](const CityRequest&) -> std::unique_ptr<CityDownload> {
      struct Nowhere : CityDownload {
        void Abort() override {}
      };
      return std::make_unique<Nowhere>();
    });
  }
  // The window is closed and its deferred deletion run while the App and the shell still exist,
  // because the fixture's members are destroyed only after TearDown. Window() is null when the
  // assistant has already closed itself after Add.
  void TearDown() override {
    if (auto* w = Window()) w->close();
    FlushDeletes();
    CityRequests::SetStarter({});
    for (const auto& c : app.arrCity) c->Retire();
  }
  // The scenario is the last path part of the host and picks the server's behaviour: "albany"
  // gives a host ending in /lookup/albany. Both look-up hosts carry it, and neither has a scheme.
  void UseScenario(const QString& scenario) {
    const QString host = QStringLiteral("127.0.0.1:%1/lookup/").arg(Get().Http) + scenario;
    GlobalStuff::PlaceSearchHost = host;
    GlobalStuff::StationListHost = host;
  }
  // The global pointer is read afresh at each call; the cast gives null when no assistant is open.
  static wUSSetup* Window() { return dynamic_cast<wUSSetup*>(GlobalStuff::wUSSetupPTR.get()); }

  App app;
  // Made after the App above, so that it stands in for that App's shell.
  FakeShell shell;
  QStringList Alerts;
};

} // namespace

TEST_F(AssistantPeerTest, AlbanySearchFillsCodesAndPositionThenAdds) {
  UseScenario("albany");
  wUSSetup::StartNewCity(false);
  wUSSetup* w = Window();
  ASSERT_TRUE(w);
  w->efTitle->setText("Albany");
  w->efLookup->setText("Albany, NY");
  w->PopupMenu1->setCurrentIndex(1);
  w->pbLookup_Action();
  // The latitude marks the look-up as complete: the three codes below are checked after it, with
  // no wait of their own.
  ASSERT_TRUE(WaitUntil([&] { return !w->efLat->text().isEmpty(); }, 30000));
  EXPECT_FALSE(w->caLookup->isVisible());
  EXPECT_TRUE(WaitUntil([&] { return !w->caLatLong->isVisible(); }));
  EXPECT_EQ(w->efCondCode->text(), "KALB");
  EXPECT_EQ(w->efFCSTCode->text(), "NYZ054");
  EXPECT_EQ(w->efRadarCode->text(), "KENX");
  // The place search answered with the place's page at once: the address kept
  // is still a whole one, which the city's forecast step can fetch.
  const QString searched = QStringLiteral("http://127.0.0.1:%1/lookup/albany/zipcity.php"
                                          "?inputstring=Albany%2C%20NY")
                               .arg(Get().Http);
  EXPECT_EQ(w->FCSTURL(), searched);
  EXPECT_EQ(w->stFCSTURL->text(), searched);
  // A QPointer empties when its object is destroyed, so it can be tested after the deletion, where
  // w would dangle.
  QPointer<wUSSetup> alive(w);
  w->pbAdd_Action();
  EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(", ").toStdString();
  ASSERT_EQ(app.arrCity.size(), 1);
  EXPECT_EQ(app.arrCity[0]->Title, "Albany");
  EXPECT_EQ(app.arrCity[0]->CityUTCOffset, -300);
  EXPECT_EQ(app.arrCity[0]->FCSTURL, searched);
  // The assistant is deleted through the event queue, so it is gone only after this call; w must
  // not be used below.
  FlushDeletes();
  EXPECT_FALSE(alive);
}

TEST_F(AssistantPeerTest, SeveralMatchesThenContinue) {
  UseScenario("several2");
  wUSSetup::StartNewCity(false);
  wUSSetup* w = Window();
  w->efLookup->setText("Portland");
  w->pbLookup_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->pmAllCities->count() > 0; }, 30000));
  EXPECT_TRUE(w->pbContinue->isVisible());
  // Site-relative links were given the place-search host, which serves the
  // single-place page for them.
  int local = -1;
  // Each item's data holds its link. The last one on the place-search host wins, and -1 remains
  // when there is none, which stops the test before a wrong row is followed.
  for (int i = 0; i < w->pmAllCities->count(); ++i)
    if (w->pmAllCities->itemData(i).toString().startsWith(GlobalStuff::PlaceSearchHost)) local = i;
  ASSERT_GE(local, 0);
  w->pmAllCities->setCurrentIndex(local);
  w->pbContinue_Action();
  // The codes and the position are waited for separately, so the test does not depend on both
  // arriving at once.
  ASSERT_TRUE(WaitUntil([&] { return w->efCondCode->text() == "KALB"; }, 30000));
  EXPECT_TRUE(WaitUntil([&] { return !w->efLong->text().isEmpty(); }, 30000));
}

TEST_F(AssistantPeerTest, NonUSCountriesCitiesAndFirstPosition) {
  UseScenario("ok");
  wUSSetup::StartNewCity(true);
  wUSSetup* w = Window();
  // More than one row is needed, because row 1 is chosen next.
  ASSERT_TRUE(WaitUntil([&] { return w->pmCountry->count() > 1; }, 30000));
  EXPECT_FALSE(w->caNonUS->isVisible());
  w->pmCountry->setCurrentIndex(1);
  w->pbGetNonUSCities_Action();
  ASSERT_TRUE(WaitUntil([&] { return w->pmNonUSCity->count() > 0; }, 30000));
  // No city has been picked: filling the list is enough to put the first city's code, kept as item
  // data, into the field and to fetch its position.
  EXPECT_EQ(w->efCondCode->text(), w->pmNonUSCity->itemData(0).toString());
  EXPECT_TRUE(WaitUntil([&] { return !w->efLat->text().isEmpty(); }, 30000));

  // A failed country page gives the failure row.
  UseScenario("dropped");
  w->pbGetNonUSCities_Action();
  // Both conditions matter: a single row alone does not show that the request is over, so the
  // arrows must be gone too.
  ASSERT_TRUE(WaitUntil([&] { return w->pmNonUSCity->count() == 1 && !w->caNonUS->isVisible(); }));
  EXPECT_EQ(w->pmNonUSCity->itemText(0), "No Cities Possible for this Country");
}

// A US city whose codes were typed, without a look-up, has no forecast page of
// its own: its runs take the zone page, and the Forecast page shows it; when
// that fails too, the page says so.
TEST_F(AssistantPeerTest, ACityOfTypedCodesGetsItsForecastFromTheZonePage) {
  // Clearing the fixture's starter lets this city's download really run.
  CityRequests::SetStarter({});
  shell.on.MakeCityWindow = [](cCity& city) -> CityWindowInterface* { return new wNewCity(city); };
  GlobalStuff::VersionChecked = true;
  // The hosts are globals that outlive this test, so they are kept here and put back at the end.
  const QString hosts[] = {GlobalStuff::ObservationHost, GlobalStuff::RegionalHost,
                           GlobalStuff::ZoneForecastHost, GlobalStuff::HazardHost,
                           GlobalStuff::CustomRadarHost};
  // The second scenario names the page of the zone code typed below, so the forecast is what fails
  // in that pass.
  struct Case {
    const char* scenario;
    bool forecast;
  } cases[] = {{"ok", true}, {"404~MIZ050.php", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const QString base = QStringLiteral("127.0.0.1:%1/%2").arg(Get().Http).arg(c.scenario);
    GlobalStuff::ObservationHost = GlobalStuff::RegionalHost = GlobalStuff::ZoneForecastHost =
        GlobalStuff::HazardHost = GlobalStuff::CustomRadarHost = base;
    wUSSetup::StartNewCity(false);
    wUSSetup* w = Window();
    ASSERT_TRUE(w);
    w->efTitle->setText("Muskegon");
    w->efCondCode->setText("KMKG");
    w->efFCSTCode->setText("MIZ050");
    w->efRadarCode->setText("GRR");
    w->efLong->setText("-86.2381");
    w->efLat->setText("43.1694");
    w->efUTCOffset->setText("-300");
    // click() goes through the button itself, so unlike a direct call of the action it also needs
    // the button to be enabled.
    w->pbAdd->click();
    EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(", ").toStdString();
    ASSERT_FALSE(app.arrCity.isEmpty());
    // The first pass leaves its city in the list, so the second pass must take the last entry.
    cCity& city = *app.arrCity.last();
    // No look-up ran, so there is no forecast address; this is the state that sends the run to the
    // zone page. The radar address, by contrast, is built from the typed code: GRR gives
    // GRR19_0.gif.
    EXPECT_TRUE(city.FCSTURL.isEmpty());
    EXPECT_EQ(city.CRURL, "http://" + base + "/data/nids/GRR19_0.gif");
    auto* window = dynamic_cast<wNewCity*>(city.NewCityPTR.get());
    ASSERT_TRUE(window);
    city.StartDownLoad();
    ASSERT_TRUE(WaitUntil([&] { return !city.ImDownloading; }, 60000));
    FlushDeletes();
    // Entry 7 is the forecast step's own result, so it turns red in the second case even though
    // the run as a whole comes to its end.
    EXPECT_EQ(city.DLStatus[7], c.forecast ? "green" : "red");
    window->Tabs()->SetValue(2); // the Forecast page
    const QString full = WindowBuilder::Text(window->Control(QStringLiteral("efFFullDesc")));
    const QString first = WindowBuilder::Text(window->Control(QStringLiteral("stFT"), 0));
    // On success the page must mirror the first forecast entry; on failure the day label stays
    // empty and the message takes the place of the long text.
    if (c.forecast) {
      ASSERT_GT(city.FCSTList.size(), 4);
      EXPECT_EQ(first, city.FCSTList[0].DayDesc);
      EXPECT_FALSE(first.isEmpty());
      EXPECT_EQ(full, city.FCSTList[0].LongDesc);
    } else {
      EXPECT_TRUE(city.FCSTList.isEmpty());
      EXPECT_TRUE(first.isEmpty());
      EXPECT_EQ(full, "No forecast could be downloaded for this city.");
    }
    window->show();
    // The outcome is part of the file name, so the second pass does not overwrite the first
    // picture.
    EXPECT_TRUE(window->grab().save(testsupport::OutputPath(
        QStringLiteral("typed-codes-city-forecast-%1.png").arg(c.forecast ? "shown" : "failed"))));
  }
  GlobalStuff::ObservationHost = hosts[0];
  GlobalStuff::RegionalHost = hosts[1];
  GlobalStuff::ZoneForecastHost = hosts[2];
  GlobalStuff::HazardHost = hosts[3];
  GlobalStuff::CustomRadarHost = hosts[4];
  shell.on.MakeCityWindow = {};
}
